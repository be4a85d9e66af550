/*
 * Adds each table that tables() lists to the schema catalogue the caller passes in, in list order.
 */
#include "Catalogue.h"

namespace Catalogue {

void registerTables(Engine::SchemaCatalogue &catalogue)
{
    for (const Engine::TableDef &table : tables())
        catalogue.add(table);
}

} // namespace Catalogue
