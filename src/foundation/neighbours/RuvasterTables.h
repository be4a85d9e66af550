#pragma once

#include <functional>
#include <memory>

// The rostering link's data module as the start-up sees it: made right after the security
// module and freed just before it; the record window offers the rostering entries only while it
// exists. The payroll link installs the factory of its module; until then a stand-in that is
// never connected.
class RuvasterTablesModule
{
public:
    RuvasterTablesModule();
    virtual ~RuvasterTablesModule();
    RuvasterTablesModule(const RuvasterTablesModule &) = delete;
    RuvasterTablesModule &operator=(const RuvasterTablesModule &) = delete;

    using Factory = std::function<std::unique_ptr<RuvasterTablesModule>()>;
    static void setFactory(Factory factory); // an empty factory restores the stand-in
    static std::unique_ptr<RuvasterTablesModule> create();

    static RuvasterTablesModule *instance();
};
