#pragma once

#include <QString>

// The review tables' fields by mode: to other positions ("PE", "PS") the employee's columns
// stand for the target position and the fields a position does not have are not written.
namespace ReviewModes {

// The field's name in the mode ("StaffCode" is "PositionCode" in "PE" and "PS").
QString nameIn(const QString &mode, const char *field);
// Whether the mode hides the field's column and never writes it.
bool hides(const QString &mode, const QString &field);
// Whether a mode writes to positions rather than employees.
bool toPositions(const QString &mode);

} // namespace ReviewModes
