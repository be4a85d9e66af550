#pragma once

#include "OptionPageFields.h"

#include <functional>
#include <memory>

class MemIniFile;
class QTimer;
class TCommonTables;
class TCustomTables;
namespace Engine {
class Database;
class DataSet;
} // namespace Engine

namespace Admin {

// What the option pages work on. The program takes it from its data modules; tests give their
// own cursors. Every member may be missing: a page then offers what it can.
struct OptionsEnvironment
{
    Engine::DataSet *registration = nullptr; // Registration.DAT: the primary row holds the options
    Engine::DataSet *codes = nullptr;        // TableCode: the case-number counters 821 and 822
    std::shared_ptr<Engine::DataSet> ownCodes; // the program's own cursor for codes, unfiltered
    Engine::Database *custom = nullptr;      // the product database: staff, web logins, hazards, incidents
    TCommonTables *common = nullptr;
    TCustomTables *product = nullptr;
    QString productCode;

    // A cursor over a code list (list number) in DescriptionLong order, its Tag the list, as the
    // lookups and their not-in-list adders read it; the caller owns it.
    std::function<std::unique_ptr<Engine::DataSet>(int list)> codeListCursor;
    // Web profiles (Name, Code).
    std::function<OptionPage::Items()> webProfiles;

    // The store writes: the installation's options into the primary registration row, and the
    // user's settings into the user's row (both merge under the row's lock).
    std::function<void()> writeOptions;
    std::function<void()> writeUserSettings;
    // The main window's payroll synchronise timer, whose interval the General page sets.
    QTimer *payrollTimer = nullptr;

    // The environment of the running program.
    static OptionsEnvironment fromModules();
    // The same routines over explicit cursors (tests, and fromModules).
    void completeFrom(Engine::Database &commonDatabase);
};

} // namespace Admin
