#pragma once

// New entries of the code lists (TableCode.DAT) that the custom data module adds itself: the
// new-record defaults of its list cursors and the types the payroll import adds when a name is
// not in the list yet.

#include "shared/CommonDataShare.h"

#include <QString>

namespace Engine {
class Table;
}

namespace ListEntries {

// The counter of code-list entries.
constexpr int CodeListCounter = 12;
// What a code-list entry the module creates is protected by.
inline const QString ProtectedByModule = QStringLiteral("DMN");

// The defaults of a new entry of list `parent` on a cursor over TableCode.DAT (in insert):
// ParentCode, the next code of counter 12 (codes already in TableCode.DAT passed over, under the
// counter's lock) and Protected "DMN". Returns the code; 0 or less when none could be drawn (the
// key generator has reported why), and then no code is set.
qint64 SetNewEntryDefaults(Engine::Table &list, int parent, const CommonDataShare::KeyCursors &keys);

// Appends and posts an entry of list `parent` named by the descriptions (an empty one is left
// null) and returns its code. Refuses with a ShareError when no code could be drawn; a failed
// post leaves no pending row.
qint64 AddEntry(Engine::Table &list, int parent, const QString &descriptionLong, const QString &descriptionShort,
                const CommonDataShare::KeyCursors &keys);

} // namespace ListEntries
