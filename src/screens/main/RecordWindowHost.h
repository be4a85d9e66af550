#pragma once

#include <QRect>

#include <functional>
#include <memory>

class QMdiArea;
class QWidget;
class TFMain;

// What the main window asks of its record window (TFSub). The main window shows at most one
// record window, inside its work area; it decides which kind opens and when (the selector, the
// Windows menu, the commands), the host makes, shows, drives and closes the window.
//
// The record-window unit installs its host with setFactory; until then the main window uses a
// stand-in that shows the kind's list alone in a sub-window.
class RecordWindowHost
{
public:
    enum class Move { First, Prior, Next, Last, Insert, Cancel, Delete };
    enum class SubMove { Insert, Delete };

    virtual ~RecordWindowHost() = default;

    // Creates the record window of the kind (AppState::currentRecordKind is already the kind)
    // as a sub-window of the area, shows it, and marks it open: the kind's FormInfo Open flag and
    // AppState::openRecordWindows. False when the creation failed (the host reported why and
    // left nothing open).
    virtual bool Create(QMdiArea &area, int kind) = 0;
    // TFSub.Swap: brings the open window of the kind to the front.
    virtual void Swap(int kind) = 0;
    // The close query, then the close: pending edits are posted or the window refuses. True when
    // no record window is open afterwards (also when none was). Closing clears the Open flag and
    // the count.
    virtual bool Close() = 0;
    // The open record window (nullptr when none) and its kind (0 when none).
    virtual QWidget *window() const = 0;
    virtual int openKind() const = 0;

    // The record window's navigator (commands 201-212) and the sub-navigator of the active child
    // tab (213, 214).
    virtual void Navigate(Move move) = 0;
    virtual void SubNavigate(SubMove move) = 0;
    // TFSub.AttachmentShow: the attachments of the current main record (215).
    virtual void AttachmentShow() = 0;
    // TFSub.FormMode: the next display mode (605).
    virtual void FormMode() = 0;
    // TFSub.StartNewEntry: the record window's Insert (250 runs it with CreateTopLevelFlag set).
    virtual void StartNewEntry() = 0;
    // TFSub.Position: places the window into the part of the work area the docks leave free.
    virtual void Position(const QRect &freeArea) = 0;
    // Posts the navigator's pending edit (the report viewer opens on posted data). True when
    // nothing is left unposted.
    virtual bool PostPendingEdit() = 0;

    // The record window's list panel PanelA, where the lists of the current slot are placed, and
    // its Delete button SpeedButton7, which the lists enable or disable. nullptr and nothing
    // while no window is open.
    virtual QWidget *listPanel() const = 0;
    virtual void setDeleteButtonEnabled(bool enabled) = 0;
    virtual bool deleteButtonEnabled() const = 0;
    // The slot's view was switched (grid, tree list or chart): show that one in the list panel.
    // The views belong to the main window: before the panel goes, the window hands them back
    // (KindLists::takeBack).
    virtual void showListView(QWidget *view) = 0;
    // TFSub.UpdateCounter: the record counter after the list's filter changed (mode 1).
    virtual void UpdateCounter(int mode) { (void)mode; }

    // The record-window unit's host; an empty factory restores the stand-in. The main window asks
    // for its host once, when it is created.
    using Factory = std::function<std::unique_ptr<RecordWindowHost>(TFMain &main)>;
    static void setFactory(Factory factory);
    static std::unique_ptr<RecordWindowHost> create(TFMain &main);
};
