#pragma once

#include <QStringList>

namespace Engine {
class Database;
}

// The employees whose payroll key no longer names an employee in their company's payroll data.
namespace InvalidLinks {

// "registration/company/payroll key/name" for each such employee, sorted. Companies without a
// payroll connection, or whose employee data has no payroll key, are passed over.
QStringList lines(Engine::Database &payLink);

} // namespace InvalidLinks
