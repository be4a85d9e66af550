#pragma once

#include <QList>
#include <QString>

#include <functional>

class TtvnDBISAMTable;

namespace Engine {
class DataSet;
}

// What the foundation needs of the main window: the wiring of the table hooks when it is
// created, its last-error button, its handler of unhandled exceptions and the program-wide
// values its creation fills.
namespace MainWindowServices {

// The e-mail mode in which alerts are sent by hand, whose tables get no e-mail hooks.
constexpr int ManualEmailMode = 2;

// TFMain.FormCreate's wiring: every table gets the e-mail hooks when alerts are active and the
// mode is not manual, and the tracking hooks when the payroll link is loaded; the staff table
// gets the tracking hooks in every case. EmailAfterDelete is never set.
void AssignTableHooks(const QList<TtvnDBISAMTable *> &tables, TtvnDBISAMTable *staffTable, bool emailAlertsActive,
                      int emailMode, bool payrollLinkLoaded);

// TFMain.ReDisplayErrorMsg: the status bar's last-error button.
void ReDisplayErrorMsg();
// TFMain.AppEvents1Exception: the handler of exceptions that reach the event loop.
void AppEvents1Exception(const QString &message);

// Program-wide values set when the main window's creation ends.
struct Values
{
    int UserContactCode = -1;
    QString NewContactType;
    int ContactWindowCode = -1;
    int CompanyWindowCode = -1;
};
Values &values();

// Custom.CustomCommonSettings: the contact type of contacts made from the contact window and the
// contact lookups ("HROther"); a failure is reported, never raised.
void CustomCommonSettings();

// The record windows' handlers that the data modules forward to while the window's open-flag is
// set; the screens install them, and an empty one does nothing.
struct WindowHooks
{
    std::function<void()> ContactAfterScroll;    // TFContact.AfterScroll
    std::function<void()> CompanyAfterScroll;    // TFCompany.AfterScroll
    std::function<void()> AttachmentAfterScroll; // TFAttachment.AfterScroll
    std::function<bool()> ContactWindowActive;   // the contact window exists and is the active form
    std::function<void()> ReloadEmailSettings;   // TFMain.ReloadEmailSettings, after the e-mail options change
};
WindowHooks &windowHooks();

// Routines of the record windows that the data-module rules call; the main window installs them,
// and until then each does nothing.
struct RecordRoutines
{
    // Custom.NewSubRecord (record kind, child dataset or none, post now, parent code, tab): the
    // code of the new row; with no dataset only the next key of that tab's table, no row.
    std::function<qint64(int kind, Engine::DataSet *child, bool postNow, qint64 parentCode, int tab)> NewSubRecord;
    // Custom.ShowChecklist (form code, tab code, key): the checklist window of one record.
    std::function<void(int formCode, int tabCode, qint64 key)> ShowChecklist;
    // Custom.PreProcessing (mode): the daily pass over date-ranged records; the main window runs
    // it with 0 when it is created. Nothing until the daily pre-processing is installed.
    std::function<void(int mode)> PreProcessing;
};
RecordRoutines &recordRoutines();

// The installed routine, or the default: 0 (no row) and nothing shown.
qint64 NewSubRecord(int kind, Engine::DataSet *child, bool postNow, qint64 parentCode, int tab);
void ShowChecklist(int formCode, int tabCode, qint64 key);

// What the opening of a record kind's tables asks of the record-kind unit and the main window;
// the screens install them. Until then no visibility list is built and the catalogue and the
// security button answer "not shown", so pay fields stay out of the field lists.
struct RecordKindServices
{
    std::function<void(int which)> LocationPositionSync; // Custom.LocationPositionSync: 1 staff, 2 areas
    std::function<bool(int kind)> FormVisible;           // the form catalogue's Visible of the kind
    std::function<bool(int kind, int tab)> TabVisible;   // the tab catalogue's Visible (tab 1..10)
    std::function<bool()> SecurityButtonVisible;         // TFMain.IconSecurity is visible
};
RecordKindServices &recordKindServices();

// The installed routines, or their safe answers.
void LocationPositionSync(int which);
bool FormVisible(int kind);
bool TabVisible(int kind, int tab);
bool SecurityButtonVisible();

} // namespace MainWindowServices
