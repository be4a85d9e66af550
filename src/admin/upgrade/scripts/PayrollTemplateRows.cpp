#include "PayrollTemplateRows.h"

#include "PayrollPrograms.h"

#include "admin/upgrade/payroll/TemplateRowFiles.h"

namespace PayrollTemplateRows {

namespace {

struct Place
{
    const char *version;
    int step;
    void (*write)();
};
// The places written in code; the others come from the delivered row files.
const Place places[] = {
    {"4.0.0", 6, &PayrollPrograms::insertFirstPrograms},
};

} // namespace

void apply(const QString &version, int step)
{
    for (const Place &place : places)
        if (place.step == step && version == QLatin1String(place.version))
            place.write();
    PayrollRows::runPlace(version, step);
}

} // namespace PayrollTemplateRows
