/*
 * Tracks the rostering module that was built last and makes it through a replaceable factory. The
 * base constructor does the registering, so a derived module from an installed factory is found by
 * instance() too.
 */
#include "RuvasterTables.h"

namespace {
RuvasterTablesModule *g_instance = nullptr;

RuvasterTablesModule::Factory &factory()
{
    static RuvasterTablesModule::Factory installed;
    return installed;
}
} // namespace

RuvasterTablesModule::RuvasterTablesModule()
{
    g_instance = this;
}

RuvasterTablesModule::~RuvasterTablesModule()
{
    // With two modules alive, destroying the older one keeps the newer one registered.
    if (g_instance == this)
        g_instance = nullptr;
}

void RuvasterTablesModule::setFactory(Factory made)
{
    factory() = std::move(made);
}

std::unique_ptr<RuvasterTablesModule> RuvasterTablesModule::create()
{
    return factory() ? factory()() : std::make_unique<RuvasterTablesModule>();
}

RuvasterTablesModule *RuvasterTablesModule::instance()
{
    return g_instance;
}
