#pragma once

#include <QString>

// The payroll-template rows the version scripts write at fixed places between their other
// statements; each place calls apply with its version and step.
namespace PayrollTemplateRows {

void apply(const QString &version, int step);

} // namespace PayrollTemplateRows
