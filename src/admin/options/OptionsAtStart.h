#pragma once

#include <QString>
#include <QVariant>

#include <array>

class MemIniFile;
class QTimer;
namespace Engine {
class DataSet;
}

// The option values read once when the main window's creation ends, into the program-wide
// values in force (AdministrationServices::optionsInForce), and the values derived from them and
// from the logged-in user's row: the location levels, the user's linked employee and area view,
// and which record kinds the user is offered.
namespace Admin::OptionsAtStart {

// One option key read at start and the option page that edits it; its section, type and
// default are the option table's (OptionValues).
struct KeyDecl
{
    const char *key;
    int page;
};
// In the order they are read: structure, leave, education, remuneration, areas, web logins.
extern const KeyDecl keys[];
extern const int keyCount;
const KeyDecl *find(const QString &key); // any case; nullptr when not listed

// The key's value in the store, in the option table's type; absent or unreadable gives the
// table's default.
QVariant read(const MemIniFile &options, const KeyDecl &decl);

// The location levels: the non-empty items of the list (runs of ';' count as one separator);
// none while the structure option is off. Level n (1..10) is the n-th item with empty items
// counted, for the levels in use; the rest are empty.
int LevelCount(const QString &locationList, bool structureActive);
std::array<QString, 10> LevelDescriptions(const QString &locationList, int levelCount);

// The user's linked contact and area view from the user table and group list (the security
// module's TcomUser and QGroupList) and the contact lookup. A missing user or group row means the
// user sees only chosen areas (and is reported): no area is shown on a guess.
struct UserValues
{
    qint64 UserContactCode = -1;
    QString UserFullName;
    bool UserSelectedAreasOnly = false;
};
UserValues ReadUserValues(Engine::DataSet &users, Engine::DataSet &groups, Engine::DataSet *contacts,
                          const QString &userCode, const QString &groupCode);

// Custom.FMainFormCreateEnd, steps 1-9: reads the options, arms the payroll synchronise timer
// when a payroll connection is active, refreshes the leave-type and course-duration caches and
// reads the user's values. Reported as "(PRG) Custom.FMainFormCreateEnd".
void FMainFormCreateEnd(QTimer &payrollTimer);
// Arms the timer with PayrollRefreshRate minutes when a payroll connection is active; otherwise
// leaves it off. A failure is reported as "(P19) ..." and leaves it off.
void ArmPayrollTimer(QTimer &payrollTimer, int refreshMinutes);

// Custom.KindAvailable: whether record kind k (1..12) is offered to the logged-in user.
bool KindAvailable(int kind);

// Custom.SetLevelFields: captions and tags of the location level fields of the open tables.
void SetLevelFields();

// Custom.RefreshLeaveTypes, Custom.RefreshCourseDuration: the code caches from their lists.
void RefreshLeaveTypes();
void RefreshCourseDuration();

// Custom.IsBetaBuild: this build is a release; the splash shows no beta label.
constexpr bool IsBetaBuild() { return false; }
// Custom.ContactIsNotStaff: the contact row is not an employee's (its Type is not "HRStaff").
bool ContactIsNotStaff(const Engine::DataSet &contacts);

// Installs the routines above as the administration services the main window and the data
// modules call.
void install();

} // namespace Admin::OptionsAtStart
