/*
 * Lets start-up code reach the payroll module through instance(), which gives the object built
 * last, or null once that one is destroyed.
 */
#include "PaylinkTables.h"

#include "PayrollServices.h"

namespace {
TPaylinkTables *g_instance = nullptr;
}

TPaylinkTables::TPaylinkTables()
{
    g_instance = this;
}

TPaylinkTables::~TPaylinkTables()
{
    // Destroying an earlier object must leave a later one registered.
    if (g_instance == this)
        g_instance = nullptr;
}

void TPaylinkTables::OpenPayrollConnections()
{
    PayrollServices::instance().OpenPayrollConnections();
}

TPaylinkTables *TPaylinkTables::instance()
{
    return g_instance;
}
