#pragma once

// What the contacts and companies windows share: their place beside the main window, the entry
// counters, the stored list filters and sorts, the list layouts and the attachments of a row.

#include <QString>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataGrid;
class DataSource;
class RecordNavigator;
} // namespace Toolkit

namespace RegisterWindows {

// The main window's client area less its tool docks, 30 lower and 20 narrower, below the top
// dock plus 52 and centred; nothing without a main window.
void placeBesideMain(QWidget &window);

// "No entries", "1 entry", "n entries".
QString counterText(int count);

// The list's stored filter (FilterNumber) and sort (IndexNbr) of the section on its table.
void applyStoredFilter(const QString &section, QWidget *form, Engine::DataSet &table);

// The filter panel's cancel image: the list's filter cleared (filter 0 of the section); errors
// are reported as "(PRG) " + routine.
QWidget *filterCancelButton(const QString &name, const QString &routine, const QString &section, QWidget &form,
                            Engine::DataSet &table);

// The left side of a register window: the list (grid "dxDBGrid1" with its Tag), below it the
// navigator "fxDBNav1" (its own insert and delete suppressed), the counter "lblCounter", Attach,
// Refresh and the filter panel's cancel image "imgFilterCancel" of the section.
struct ListPanel
{
    QWidget *panel = nullptr;
    QVBoxLayout *layout = nullptr;
    Toolkit::DataGrid *grid = nullptr;
    Toolkit::RecordNavigator *navigator = nullptr;
    QLabel *counter = nullptr;
    QPushButton *attach = nullptr;
    QPushButton *refresh = nullptr;
};
// What the list's buttons do. The navigator's insert and delete call insert and remove, its moves
// moved (when given), guarded as routinePrefix + "fxDBNav1NavClick"; Attach opens the
// attachments of the owner that attachOwner names (nothing when it names none) and then calls
// afterAttach, guarded as routinePrefix + "AttachClick"; Refresh calls refresh.
struct ListCommands
{
    struct Owner
    {
        QString attachCode; // "comContact" + code ...; empty for none
        QString caption;
    };
    std::function<void()> insert;
    std::function<void()> remove;
    std::function<void()> moved;
    std::function<Owner()> attachOwner;
    std::function<void()> afterAttach;
    std::function<void()> refresh;
};
ListPanel buildListPanel(QWidget *parent, Toolkit::DataSource &source, int tag, const QString &routinePrefix,
                         const QString &section, QWidget &form, Engine::DataSet &table, const ListCommands &commands);

// The list's stored layout, or the default columns (';' list) when none is stored.
void assignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const QString &defaultColumns);

// The attachments of an owner ("comContact" + code ...): how many there are, and the
// attachments window over them. The window comes with its own unit; until then the opener says
// "Not Available This Release".
int attachmentCount(const QString &attachCode);
void openAttachments(const QString &attachCode, const QString &caption);

} // namespace RegisterWindows
