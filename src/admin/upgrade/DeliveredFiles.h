#pragma once

namespace Engine {
class Database;
}

namespace Upgrade {

// The field-dictionary rows and report items this program version delivers, as the tables
// upd_rbfield and upd_rbItem (the layouts of rbField and rbItem) of the product database, made
// afresh before the first item so that the items read them as they were written.
void loadDeliveredFiles(Engine::Database &product);

} // namespace Upgrade
