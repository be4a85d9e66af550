#pragma once

#include "CalcSources.h"

#include <QString>
#include <QVariant>

#include <initializer_list>

namespace Engine {
class DataSet;
class Field;
}

// What the '@' routines of the custom tables are made of: a routine is a list of steps in the
// order its fields are filled, each a code-to-text lookup or a rule of its own, run under the
// routine's guards and failure mode.
namespace CalcSteps {

// The source cursors the routines read through.
namespace Src {
inline constexpr const char *Contact = "FcomContactLookup";
inline constexpr const char *ContactWork = "FcomContactWork";
inline constexpr const char *ContactMain = "FcomContact";
inline constexpr const char *Company = "FcomCompanyWork";
inline constexpr const char *CompanyMain = "TcomCompany";
inline constexpr const char *TableCode = "TcomTableCode";
inline constexpr const char *Hazard = "FHazardWork";
inline constexpr const char *Equipment = "FEquipmentWork";
inline constexpr const char *Incident = "FIncidentWork";
inline constexpr const char *Area = "FAreaLookup";
inline constexpr const char *AreaWork = "FAreaWork1";
inline constexpr const char *Location = "FLocationLookup";
inline constexpr const char *Committee = "FCommitteeWork";
inline constexpr const char *Position = "FPositionWork";
inline constexpr const char *Staff = "FStaffWork";
inline constexpr const char *StaffSkill = "FStaffSkillWork";
} // namespace Src

enum LookupFlag : unsigned {
    CodeAboveZero = 0, // the usual test: a code above 0
    ZeroToo = 1,       // any code that is not null, 0 included
    OpenFirst = 2,     // a closed source is opened first
};

struct Step
{
    const char *target;                    // the '@' field
    const char *code;                      // the row's code field
    const char *source;                    // the source component
    const char *result;                    // the source's column
    unsigned flags = CodeAboveZero;
    void (*rule)(Engine::DataSet &) = nullptr; // a rule of its own instead of a lookup
    const char *key = "Code";              // the source's key field
};

// A step that is a rule of its own.
constexpr Step rule(void (*body)(Engine::DataSet &))
{
    return Step{nullptr, nullptr, nullptr, nullptr, CodeAboveZero, body};
}

enum Guard : unsigned {
    NoGuards = 0,
    WhileStarting = 1, // does nothing while the program starts
    WhenEmpty = 2,     // does nothing on a dataset without rows
    BothGuards = WhileStarting | WhenEmpty,
};

enum class OnFailure {
    LeaveField, // a failing step leaves its own field(s) empty, the others still run
    EndRoutine  // a failing step ends the routine; the caller reports it
};

struct Routine
{
    unsigned guards;
    OnFailure failure;
    const char *errorTag; // "CustomDataCalc.TStaffCalcFields": reported here; nullptr: the caller does
};

void run(Engine::DataSet &dataSet, const Routine &routine, std::initializer_list<Step> steps);

// Whether the routine's guards let it run on the dataset now.
bool mayRun(const Engine::DataSet &dataSet, unsigned guards);

// The field when the dataset has it, else nullptr.
Engine::Field *field(const Engine::DataSet &dataSet, const char *name);
// Stores the value in the field when the dataset has it.
void store(Engine::DataSet &dataSet, const char *name, const QVariant &value);

// One lookup step, as the table rows do it.
void lookup(Engine::DataSet &dataSet, const Step &step);

// Number texts as the system writes them: no grouping, the locale's decimal point.
QString numberText(double value);
// Fixed notation with that many decimals and the locale's decimal point ("2.0").
QString fixedText(double value, int decimals);
// The amount in the locale's money format ("$250.00").
QString moneyText(double amount);

// The common texts: "@ContribCombined" (money "/" percent "%") and "@DurationCombined".
void contribCombined(Engine::DataSet &dataSet);
void durationCombined(Engine::DataSet &dataSet);
// "@DirectParent" from the row's own LevelDescription of its parent's level (levels 2 to 10).
void directParent(Engine::DataSet &dataSet);
// The organisation-chart box of an area, committee or location: its name, 30 high, 140 wide;
// only on the screen tables, whose component names begin with "T".
void fixedOrgBox(Engine::DataSet &dataSet, const char *nameField);
// "@LocLevelDescription1" to "@LocLevelDescription10": the level names of LocationCode's branch,
// each only where the dataset has the field.
void locationLevels(Engine::DataSet &dataSet);
bool isScreenTable(const Engine::DataSet &dataSet);

} // namespace CalcSteps
