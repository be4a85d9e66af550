#pragma once

namespace Engine {
class Database;
}

// The rows the payroll link starts with: the import-script row and the display categories of
// payroll fields. First-time set-up and the upgrade's payroll step both write them through here.
namespace PayrollLinkSeeds {

// Writes the rows that are missing: PLGlobal row 1 with every script empty, the display
// categories the product delivers, and one category (Id and Name alike) for every import
// category of the field dictionary that has none. Rows already there are left as they are.
// `product` holds the payroll-link tables (the product folder); `common` holds rbField. Throws on
// a failure; the caller's transaction decides what stays.
void writeMissing(Engine::Database &product, Engine::Database &common);

} // namespace PayrollLinkSeeds
