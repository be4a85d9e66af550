#pragma once

#include <QString>
#include <array>

// The program-wide state that the rules and the screens share.
struct AppState
{
    static AppState &instance();

    bool starting = false;      // handlers that refresh, post or synchronise do nothing while set
    bool databaseError = false; // a start-up step failed; nothing more is created
    int currentRecordKind = 0;  // 0 root ... 12 company positions
    QString userCode;
    QString userFullName;
    std::array<bool, 15> kindTablesOpened{};
    bool recordWindowMayClose = true;
    bool dateValidationPassed = true;
    bool fieldChangeRunning = false;
    bool calculationRunning = false;
    bool newPositionRunning = false; // a new position is being created: its date-order rules wait
    bool newAreaRunning = false;     // a new area is being created: its parent check waits
    // The position summary an employee held is copied into the Previous columns before it is
    // rebuilt; the termination process keeps one copy per termination.
    bool savePreviousPosition = true;
    // Open-window flags the data modules check before forwarding to a window.
    bool contactWindowOpen = false;
    bool companyWindowOpen = false;
    bool attachmentWindowOpen = false;
    bool emailWindowOpen = false;        // the e-mail window of a record
    bool emailDefaultWindowOpen = false; // the alert definitions window
    bool reportDesignerActive = false;   // the report designer is the active window: e-mail passes wait
    int openRecordWindows = 0;
    // The names of location levels 1 to 10, as the options screen sets them.
    std::array<QString, 10> locationLevelNames{};
    // The widest position box of the organisation chart computed in the session; it only grows,
    // so that every position box of a chart shares the widest width met so far.
    int positionOrgWidth = 0;

    void reset() { *this = AppState(); }
};
