#include "PayrollTemplateRows.h"

namespace PayrollTemplateRows {

// The rows come with the payroll templates; until then the places write nothing.
void apply(const QString &, int) {}

} // namespace PayrollTemplateRows
