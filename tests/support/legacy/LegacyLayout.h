#pragma once

#include "admin/upgrade/UpgradeItems.h"

namespace Engine {
class Database;
}

// The database a version left behind: the catalogue's tables less every table and column that
// the upgrade items after that version create or add, read from the items' own statements.
namespace LegacyLayout {

void build(Engine::Database &database, const Upgrade::Version &stored);

} // namespace LegacyLayout
