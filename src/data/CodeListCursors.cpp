/*
 * Builds lookup cursors that all read the one TableCode table, each narrowed to its list by a
 * filter. The overload taking a name finds the declaration in the catalogue and passes it to the
 * other, which does the set-up. The caller owns the returned table and still has to open it.
 */
#include "CodeListCursors.h"

#include "engine/Errors.h"
#include "engine/Session.h"
#include "engine/Table.h"

namespace Data {

namespace {

// The index that orders every list by its text; a few lists read in code order (primary index).
const QString LongTextIndex = QStringLiteral("idx_TableCodeLongDesc");

} // namespace

std::unique_ptr<Engine::Table> makeCodeListCursor(Engine::Session &session,
                                                  const Catalogue::CodeListCursor &declaration)
{
    auto cursor = std::make_unique<Engine::Table>();
    cursor->setName(QString::fromLatin1(declaration.name));
    cursor->setDatabase(session.databaseByName(QString::fromLatin1(declaration.database)));
    cursor->setTableName(QStringLiteral("TableCode"));
    // An empty index name selects the primary index, so such a list reads in code order.
    cursor->setIndexName(declaration.order == Catalogue::ListOrder::ByDescriptionLong ? LongTextIndex
                                                                                      : QString());
    cursor->setFilter(Catalogue::listFilter(declaration.list));
    cursor->setFiltered(true);
    cursor->setTag(declaration.list);
    return cursor;
}

std::unique_ptr<Engine::Table> makeCodeListCursor(Engine::Session &session, const QString &cursorName)
{
    const Catalogue::CodeListCursor *declaration = Catalogue::codeListCursor(cursorName);
    // The lookup answers an unknown name with null, which must be caught before the dereference
    // below.
    if (!declaration)
        throw Engine::NotFound(QStringLiteral("No code-list cursor named \"%1\"").arg(cursorName));
    return makeCodeListCursor(session, *declaration);
}

} // namespace Data
