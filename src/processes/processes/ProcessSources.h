#pragma once

namespace Engine {
class Database;
}

// The databases the processes read and write: the program's sessions by default, the tests'
// own databases otherwise. A missing one leaves its process with nothing to read.
struct ProcessSources
{
    Engine::Database *security = nullptr; // registrations and the payroll settings
    Engine::Database *payLink = nullptr;  // the payroll link's statements over the staff
    Engine::Database *custom = nullptr;   // the product tables
    Engine::Database *common = nullptr;   // the company table

    static ProcessSources program();
};
