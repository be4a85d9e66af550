/*
 * Builds the declarations of one module's code-list cursors from the catalogue, as table
 * components on the shared code table. The finished declarations point into filter texts kept
 * beside them, so the whole result must live as long as the declarations are used.
 */
#include "CodeListComponents.h"

#include <algorithm>

CodeListComponents CodeListComponents::of(const char *module, const Adjust &adjust, Order order)
{
    QList<const Catalogue::CodeListCursor *> cursors;
    for (const Catalogue::CodeListCursor &cursor : Catalogue::codeListCursors())
        if (qstrcmp(cursor.module, module) == 0)
            cursors.append(&cursor);
    // The partition is stable: lists of the custom database move to the front, and within both
    // groups the catalogue's order holds.
    if (order == Order::ProductListsFirst)
        std::stable_partition(cursors.begin(), cursors.end(), [](const Catalogue::CodeListCursor *cursor) {
            return qstrcmp(cursor->database, "DBCustom") == 0;
        });

    CodeListComponents made;
    // Reserved, so that the pointers into the texts stay valid while the list grows.
    made.texts.reserve(cursors.size());
    made.decls.reserve(cursors.size());
    for (const Catalogue::CodeListCursor *cursor : cursors) {
        made.texts.push_back(Catalogue::listFilter(cursor->list).toLatin1());
        ComponentDecl decl{cursor->name};
        decl.table = "TableCode.DAT";
        decl.database = cursor->database;
        decl.index = cursor->order == Catalogue::ListOrder::ByDescriptionLong ? "idx_TableCodeLongDesc" : nullptr;
        decl.filter = made.texts.back().constData();
        decl.tag = cursor->list;
        decl.email = ComponentDecl::On;
        decl.audit = ComponentDecl::Off;
        decl.beforeOpen = "SplashUpdate";
        // Called last, so the module's adjustment can override the defaults set above.
        if (adjust)
            adjust(*cursor, decl);
        made.decls.push_back(decl);
    }
    return made;
}
