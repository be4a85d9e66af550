#pragma once

#include <QString>

// The controls of a record form that a payroll connection controls (the payroll field-control
// list of the record windows, by the connection's key) are enabled or locked together.
namespace FieldLocking {

// Each control named for the key is enabled or disabled and coloured as editable (the window
// colour) or locked (the disabled colour); a key without controls changes nothing. The record
// window services act on the front record window, whose form the caller names.
void SetFormControlsEnabled(const QString &form, const QString &key, bool enabled);

} // namespace FieldLocking
