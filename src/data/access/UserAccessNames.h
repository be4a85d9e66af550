#pragma once

// The name a user-access row shows: the location or area it grants, with its parents.

namespace Engine {
class DataSet;
}

namespace UserAccess {

// The key types of UserAccess.DAT rows.
enum KeyType { LocationKey = 1, AreaKey = 2 };

// OnCalcFields of a user-access row: @Name is the NameWithParents of the location (key type 1) or
// area (2) whose Code is the row's Key; other key types and keys not found leave it empty. The
// cursor of the key type is opened or refreshed first; the other is not touched.
void UserAccessCalcFields(Engine::DataSet &access, Engine::DataSet &locations, Engine::DataSet &areas);

} // namespace UserAccess
