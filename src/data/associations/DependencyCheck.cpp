/*
 * Forwards dependency questions to one replaceable check, held in a function-local static so that
 * it exists before any caller, even another static's constructor, needs it.
 */
#include "DependencyCheck.h"

namespace CustomData {

namespace {

DependencyCheck &installed()
{
    static DependencyCheck check;
    return check;
}

} // namespace

bool DependenciesFound(const QString &table, qint64 code, bool silent, const QString &mode)
{
    const DependencyCheck &check = installed();
    return check ? check(table, code, silent, mode) : true;
}

void installDependencyCheck(DependencyCheck check)
{
    installed() = std::move(check);
}

} // namespace CustomData
