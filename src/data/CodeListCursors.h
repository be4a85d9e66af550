#pragma once

// The lookup cursors of the code lists: a cursor on TableCode.DAT filtered to one list's
// entries, in the list's order, its Tag holding the list number (an entry typed into a lookup on
// the cursor takes the Tag as its ParentCode).

#include "shared/catalogue/CodeLists.h"

#include <QString>

#include <memory>

namespace Engine {
class Session;
class Table;
} // namespace Engine

namespace Data {

// The cursor as declared for the list, reading through the cursor's database of the session;
// filtered and ready to open. Throws Engine::NotFound for a database the session lacks.
std::unique_ptr<Engine::Table> makeCodeListCursor(Engine::Session &session,
                                                  const Catalogue::CodeListCursor &declaration);
// The same by component name ("QcomTitle"); throws Engine::NotFound for an unknown name.
std::unique_ptr<Engine::Table> makeCodeListCursor(Engine::Session &session, const QString &cursorName);

} // namespace Data
