#include "Catalogue.h"

namespace Catalogue {

void registerTables(Engine::SchemaCatalogue &catalogue)
{
    for (const Engine::TableDef &table : tables()) {
        if (!catalogue.find(table.name))
            catalogue.add(table);
    }
}

} // namespace Catalogue
