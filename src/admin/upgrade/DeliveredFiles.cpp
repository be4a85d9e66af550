#include "DeliveredFiles.h"

#include "engine/Database.h"
#include "shared/catalogue/Catalogue.h"

namespace Upgrade {

namespace {

void makeFrom(Engine::Database &product, const QString &declared, const QString &name)
{
    if (product.tableExists(name))
        product.dropTable(name);
    Engine::TableDef table = *Catalogue::findTable(declared);
    table.name = name;
    table.database = product.name();
    product.ensureTable(table);
}

} // namespace

void loadDeliveredFiles(Engine::Database &product)
{
    makeFrom(product, QStringLiteral("rbField"), QStringLiteral("upd_rbfield"));
    makeFrom(product, QStringLiteral("rbItem"), QStringLiteral("upd_rbItem"));
}

} // namespace Upgrade
