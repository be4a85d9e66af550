#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTime>
#include <QVariant>
#include <functional>

class QTimer;

namespace Engine {
class DataSet;
}

// What the foundation needs of the log-in and start-up window and the administration screens:
// the start-up progress, the product settings and the logged-in user's rights. The
// administration subsystem fills these; until then the progress goes to the status bar.
namespace AdministrationServices {

// The log-in's program-wide values (the user code is AppState::userCode, the view scope bits
// ShareState::UserViewWhich, the user's settings OptionsStore::UserIni()).
struct Values
{
    bool SplashProgress = false; // start-up progress goes to the start-up window
    QString UserRights;          // 571 "Y"/"N" characters of the logged-in user (see Rights.h)
    int UserViewNbr = 0;
    bool UserViewNbrBelow = false;
    qint64 UserLinkedContact = 0;
    QString UserGroupCode;    // the group whose rights the user takes; empty for none
    QString SessionMachineId; // computer name + "_" + product code, as written to the user's row
    QTime AppStartTime;       // time of day the log-in was accepted; null before
    QElapsedTimer sinceLogin; // started with AppStartTime: start-up durations in seconds
    bool LoginAccepted = false;
    bool LoginMessageShown = false; // the last refusal showed its own message
    QString ProductTitle;           // set after the log-in by SetProductTitle
};
Values &values();

// TFSplash.Progress: the elapsed seconds and the current step; a text that is not blank becomes
// the step, a blank one only refreshes the elapsed time. It goes to the start-up's log-in window
// while SplashProgress is set and one is current, else to the status bar (StatusProgress).
void Progress(const QString &text);
void StatusProgress(const QString &text);

// Custom.CustomProductSettings: the product name "Dunsvale" and code "HR".
void CustomProductSettings();

// Custom.SetProductTitle: after the log-in, the application's title by product mode ("Safrin").
void SetProductTitle();

// The logged-in user's right at a position counted from 1, for rules written against that
// numbering; it reads through Rights::user (position - 1). New code names a Rights constant.
bool UserRight(int position);

// Custom.SetLevelFields: the display labels of the location level fields of the open tables,
// from the options' level names. The options subsystem installs the routine; until then the
// labels stay as they are. Errors reach the caller.
void SetLevelFields();
void setLevelFieldsRoutine(std::function<void()> routine);

// The option values in force: read once when the main window's creation ends, changed later only
// by the option pages. The user's linked contact is MainWindowServices::values().UserContactCode,
// the full name AppState::userFullName and the level names AppState::locationLevelNames.
struct OptionsInForce
{
    bool StructureActive = true;
    int LevelCount = 0;                // location levels in use
    bool UserSelectedAreasOnly = false; // the user sees only the areas chosen for him or his group
    QHash<QString, QVariant> values;   // the other option keys read at start, by key (any case)

    // A value read at start, converted; the type's empty value for a key not read.
    bool boolean(const QString &key) const;
    qint64 integer(const QString &key) const;
    double real(const QString &key) const;
    QString text(const QString &key) const;
};
OptionsInForce &optionsInForce();

// What the main window's creation asks of the administration: the option values read at its
// end (Custom.FMainFormCreateEnd, which arms the payroll synchronise timer it is given) and
// whether a record kind is offered to the user (Custom.KindAvailable). The option values
// subsystem installs them; until then nothing is read and no kind is offered.
struct MainFormStart
{
    std::function<void(QTimer &payrollTimer)> FMainFormCreateEnd;
    std::function<bool(int kind)> KindAvailable;
};
MainFormStart &mainFormStart();
void FMainFormCreateEnd(QTimer &payrollTimer);
bool KindAvailable(int kind);

// The users-and-rights screen: its open mark and its handling of the user table's rows, which
// the security module passes on while the mark is set. The screen's scroll handlers do
// nothing while it is busy (created, copying a group's rights, walking the rows itself).
struct SecurityScreen
{
    bool SecurityScreenOpen = false;
    bool SecurityFormBusy = false;
    std::function<void(Engine::DataSet &)> BeforeScroll;
    std::function<void(Engine::DataSet &)> AfterScroll;
    std::function<void(Engine::DataSet &)> AfterPost;
};
SecurityScreen &securityScreen();

} // namespace AdministrationServices
