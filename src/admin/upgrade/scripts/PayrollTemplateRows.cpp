#include "PayrollTemplateRows.h"

#include "PayrollPrograms.h"

namespace PayrollTemplateRows {

namespace {

struct Place
{
    const char *version;
    int step;
    void (*write)();
};
// The places whose rows are written so far.
const Place places[] = {
    {"4.0.0", 6, &PayrollPrograms::insertFirstPrograms},
};

} // namespace

void apply(const QString &version, int step)
{
    for (const Place &place : places)
        if (place.step == step && version == QLatin1String(place.version))
            place.write();
}

} // namespace PayrollTemplateRows
