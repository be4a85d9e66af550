/*
 * Makes the start-up's payroll module through a replaceable factory, kept in a function-local
 * static so that it exists on first use, even during another unit's static initialisation.
 */
#include "PayrollLinkModule.h"

#include "PayrollServices.h"

namespace {

PayrollLinkModule::Factory &factory()
{
    static PayrollLinkModule::Factory installed;
    return installed;
}

} // namespace

void PayrollLinkModule::OpenPayrollConnections()
{
    PayrollServices::instance().OpenPayrollConnections();
}

void PayrollLinkModule::setFactory(Factory made)
{
    factory() = std::move(made);
}

std::unique_ptr<PayrollLinkModule> PayrollLinkModule::create()
{
    return factory() ? factory()() : std::make_unique<PayrollLinkModule>();
}
