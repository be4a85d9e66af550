#pragma once

#include <functional>
#include <memory>

// The payroll link's data module as the start-up sees it: made in the "Loading Payroll" step, it
// opens the companies' payroll connections. The payroll link installs the factory of its own
// module; until then a stand-in hands the reload to the installed payroll services.
class PayrollLinkModule
{
public:
    PayrollLinkModule() = default;
    virtual ~PayrollLinkModule() = default;
    PayrollLinkModule(const PayrollLinkModule &) = delete;
    PayrollLinkModule &operator=(const PayrollLinkModule &) = delete;

    // Reloads every registered company's payroll connection; may throw.
    virtual void OpenPayrollConnections();

    using Factory = std::function<std::unique_ptr<PayrollLinkModule>()>;
    static void setFactory(Factory factory); // an empty factory restores the stand-in
    // The installed module, or the stand-in.
    static std::unique_ptr<PayrollLinkModule> create();
};
