#pragma once

#include <QHash>
#include <QString>

namespace Engine {
class DataSet;
}

namespace PayrollKeys {

// How many employees of the company hold each (trimmed, not empty) payroll key; the staff
// cursor is read, not moved.
QHash<QString, int> holders(const Engine::DataSet &staff, qint64 companyCode);

} // namespace PayrollKeys
