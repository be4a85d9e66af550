#pragma once

#include <QString>

namespace Engine {
class Database;
}

namespace PayrollTemplateIds {

// The next template id of the program on the payroll-link database: the program's counter
// advanced in one transaction under the program row's lock (empty counts as 0), ids already in
// PLTemplate passed over, and the program id cut so that the id, with at least two digits, fits
// the 10 characters of PLTemplate.Id. An unknown program is a NotFound naming it.
QString next(Engine::Database &payLink, const QString &programId);

} // namespace PayrollTemplateIds
