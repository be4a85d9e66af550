/*
 * Holds one replaceable pointer to the window services and falls back to a do-nothing object while
 * none is installed.
 */
#include "RecordWindowServices.h"

namespace {

RecordWindowServices *&installed()
{
    static RecordWindowServices *services = nullptr;
    return services;
}

} // namespace

RecordWindowServices &RecordWindowServices::instance()
{
    static RecordWindowServices defaults;
    RecordWindowServices *services = installed();
    return services ? *services : defaults;
}

void RecordWindowServices::install(RecordWindowServices *services)
{
    installed() = services;
}
