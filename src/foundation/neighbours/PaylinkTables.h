#pragma once

// The payroll link's data module as the start-up needs it until the payroll subsystem brings its
// own: made in the "Loading Payroll" step, it opens the companies' payroll connections through
// the installed payroll services.
class TPaylinkTables
{
public:
    TPaylinkTables();
    ~TPaylinkTables();
    TPaylinkTables(const TPaylinkTables &) = delete;
    TPaylinkTables &operator=(const TPaylinkTables &) = delete;

    // Reloads every registered company's payroll connection; may throw.
    void OpenPayrollConnections();

    static TPaylinkTables *instance();
};
