#pragma once

#include "shared/DataModule.h"
#include "shared/catalogue/CodeLists.h"

#include <QByteArray>

#include <functional>
#include <vector>

// The code-list cursors the catalogue gives one data module: table-class cursors on
// TableCode.DAT, each filtered to its list and ordered as the list is, its Tag the list number,
// e-mail hooks on, no tracking, the start-up clock as BeforeOpen and no edit-error handler.
// The module's adjustment gives each declaration what that module sets apart.
struct CodeListComponents
{
    using Adjust = std::function<void(const Catalogue::CodeListCursor &, ComponentDecl &)>;
    enum class Order { AsCatalogued, ProductListsFirst };

    static CodeListComponents of(const char *module, const Adjust &adjust, Order order = Order::AsCatalogued);

    std::vector<QByteArray> texts; // the filter texts the declarations point at
    std::vector<ComponentDecl> decls;
};
