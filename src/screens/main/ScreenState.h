#pragma once

#include <QPointer>
#include <QStringList>
#include <QTabWidget>
#include <QWidget>

#include <array>

namespace Engine {
class DataSet;
}

// The current-screen state that the main window, its record window and the kind forms share,
// beside AppState's current record kind and open-window count. One program-wide instance.
struct ScreenState
{
    static ScreenState &instance();

    static constexpr int Slots = 15;
    // The list view of a slot.
    enum ViewMode { GridView = 0, TreeView = 1, OrgView = 2 };

    int CurrentKindSlot = 0;                     // list slot of the current kind, 0 when none
    // The widgets go with the kind forms, which may be freed while these still name them.
    QPointer<QWidget> CurrentKindForm;           // the kind form the record window hosts
    QPointer<QTabWidget> CurrentPageControl;     // its page control
    Engine::DataSet *CurrentMainTable = nullptr; // the current kind's main table
    Engine::DataSet *CurrentWorkTable = nullptr;
    QPointer<QWidget> CurrentChildGrid;          // the front page's child grid

    // Per slot 1..15 (index slot - 1): the view shown and the Code of the record shown when the
    // record window last closed (-1 at start).
    std::array<int, Slots> ListViewMode{};
    std::array<qint64, Slots> LastRecordCode{};

    bool CreateTopLevelFlag = false; // the next Insert makes a level-1 committee, area or position
    bool FullScreenActive = false;
    bool WhatsThisMode = false;
    bool LogOffRequested = false;
    bool FirstRun = true; // cleared at the main window's first activation

    // name=value lists keyed by table component name: the list filters and the tab filters.
    QStringList GridFilterList;
    QStringList TabFilterList;

    // Views and record codes of every slot back to their start.
    void resetSlots();
};
