#pragma once

#include <QString>

#include <functional>
#include <memory>

class WizardType;

// The nine wizard types: choice line, title, who is offered it and the shell's rules that differ
// by type, as one table; and the implementations the types' own units register by number. A
// type is offered when it is registered and its condition holds for the logged-in user.
namespace WizardCatalogue {

inline constexpr int TypeCount = 9;

struct TypeEntry
{
    int type;
    const char *choiceLine;
    const char *title;
    bool keepsData;                // the caller's data code is kept (DataCode)
    bool keepsAction;              // the caller's action is kept (WizardAction)
    bool resetNextPage;            // entering page n clears the mark of page n + 1
    bool previousFromSecondFree;   // Previous from page 2 returns without asking the rule
    bool reenablesProcess;         // each page preparation enables the Process button again
    bool lastPageHidesPrevious;    // Previous never shows on the last page
};

// The entry of a type 1..9; nullptr for any other number.
const TypeEntry *entry(int type);

// Whether the logged-in user may run the type by its rights and options (the payroll option is
// read now), registered or not.
bool conditionHolds(int type);

using Factory = std::function<std::unique_ptr<WizardType>()>;
// An empty factory removes the type's implementation.
void registerType(int type, Factory factory);
bool isRegistered(int type);
std::unique_ptr<WizardType> create(int type);

// Registered and its condition holds.
bool offered(int type);

} // namespace WizardCatalogue
