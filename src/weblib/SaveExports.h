#pragma once

#include <QString>

class TDMDLL;

// The save-details exports: one record of a table from field '^' value words joined by '~',
// with its addresses, phones, emergency contacts or incident employees.
namespace SaveExports {

enum class Export { Employee, Contact, Company, Education, Performance, Hazard, Incident };

QString save(TDMDLL &dm, Export which, const QString &pairs);

} // namespace SaveExports
