/*
 * Gives list windows their common frame: position, list panel, stored filter, sort and column
 * layout, and access to attachments. A window builds its panel with a set of callbacks; the
 * navigator and buttons then call these, mostly through Guarded under a routine name made from the
 * window's prefix. Filters, sorts and layouts are kept per user under a section name, and the
 * layout is applied through the main window when there is one. Attachments all go through one
 * shared table, whose filter is switched to the owner being counted or opened.
 */
#include "RegisterWindows.h"

#include "engine/DataSet.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/GridFilters.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/GridSettings.h"
#include "toolkit/IniSettingsStore.h"
#include "toolkit/RecordNavigator.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace RegisterWindows {

namespace {

// Null when the data module isn't registered, which callers have to check for.
Engine::DataSet *attachments()
{
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    return common ? common->component(QStringLiteral("TcomAttachment")) : nullptr;
}

// Quotes are doubled so that the code stays one literal: a code of A'B gives AttachCode = 'A''B'.
QString attachFilter(const QString &attachCode)
{
    QString quoted = attachCode;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("AttachCode = '%1'").arg(quoted);
}

// The height (or width) the main window's tool bars take on one side.
int dockExtent(const QMainWindow &main, Qt::ToolBarArea area)
{
    // Takes the largest visible bar, not the sum: bars of 26 and 30 at the top give 30. Hidden
    // bars count nothing, so a side without visible bars gives 0.
    int extent = 0;
    for (const QToolBar *bar : main.findChildren<QToolBar *>())
        if (bar->isVisible() && main.toolBarArea(const_cast<QToolBar *>(bar)) == area)
            extent = std::max(extent, area == Qt::TopToolBarArea || area == Qt::BottomToolBarArea ? bar->height()
                                                                                                  : bar->width());
    return extent;
}

// The handlers hold their own copies of the prefix and callbacks, so the caller's struct may go
// out of scope. Only moved may be left empty; calling any other empty callback would throw. The
// panel is the context object, so the connections end with it.
void connectCommands(const ListPanel &list, const QString &routinePrefix, const ListCommands &commands)
{
    QObject::connect(list.navigator, &Toolkit::RecordNavigator::clicked, list.panel,
                     [routinePrefix, commands](Toolkit::RecordNavigator::Button button) {
                         TovrinCommon::Guarded(routinePrefix + QStringLiteral("fxDBNav1NavClick"), [&] {
                             // Insert and Delete are matched by name first; the last test relies
                             // on the enum placing the move buttons at or before Last.
                             if (button == Toolkit::RecordNavigator::Insert)
                                 commands.insert();
                             else if (button == Toolkit::RecordNavigator::Delete)
                                 commands.remove();
                             else if (button <= Toolkit::RecordNavigator::Last && commands.moved)
                                 commands.moved();
                         });
                     });
    QObject::connect(list.attach, &QPushButton::clicked, list.panel, [routinePrefix, commands] {
        TovrinCommon::Guarded(routinePrefix + QStringLiteral("AttachClick"), [&] {
            const ListCommands::Owner owner = commands.attachOwner();
            // With no owner neither the window opens nor afterAttach runs.
            if (owner.attachCode.isEmpty())
                return;
            openAttachments(owner.attachCode, owner.caption);
            commands.afterAttach();
        });
    });
    // Connected directly, so unlike the other commands refresh runs outside Guarded.
    QObject::connect(list.refresh, &QPushButton::clicked, list.panel, commands.refresh);
}

} // namespace

// For a client area of 1000 by 700 with a 40 high top bar and no others, the window becomes 980 by
// 630 and is placed 10 to the right of and 92 below the main window's origin.
void placeBesideMain(QWidget &window)
{
    TFMain *main = TFMain::instance();
    if (!main)
        return;
    const QRect client = main->contentsRect();
    const int top = dockExtent(*main, Qt::TopToolBarArea);
    const int height = client.height() - top - dockExtent(*main, Qt::BottomToolBarArea) - 30;
    const int width = client.width() - dockExtent(*main, Qt::LeftToolBarArea) - dockExtent(*main, Qt::RightToolBarArea) - 20;
    // Keeps the window at least 200 each way when the main window is very small.
    window.resize(std::max(width, 200), std::max(height, 200));
    const QPoint origin = main->mapToGlobal(QPoint(0, 0));
    window.move(origin.x() + int(std::lround((client.width() - width) / 2.0)), origin.y() + top + 52);
}

QString counterText(int count)
{
    return (count == 0 ? QStringLiteral("No") : QString::number(count))
           + (count == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries"));
}

// A missing key reads as 0; for the filter that is the same number the clear button assigns.
void applyStoredFilter(const QString &section, QWidget *form, Engine::DataSet &table)
{
    const MemIniFile &settings = OptionsStore::UserIni();
    MainLists::AssignGridFilter(int(settings.readInteger(section, QStringLiteral("FilterNumber"), 0)), true, section,
                                form, &table);
    MainLists::AssignGridSort(int(settings.readInteger(section, QStringLiteral("IndexNbr"), 0)), false, section, &table,
                              TFMain::instance());
}

// The click handler copies the routine and section but refers to the form and table. The form is
// its context, so the connection ends with the form; the table has to live as long as the form
// does.
QWidget *filterCancelButton(const QString &name, const QString &routine, const QString &section, QWidget &form,
                            Engine::DataSet &table)
{
    auto *button = new QToolButton(&form);
    button->setObjectName(name);
    button->setText(QStringLiteral("Clear Filter"));
    button->setToolTip(QStringLiteral("Clears the list's filter"));
    QObject::connect(button, &QToolButton::clicked, &form, [routine, section, &form, &table] {
        TovrinCommon::Guarded(routine, [&] {
            MainLists::AssignGridFilter(0, false, section, &form, &table);
        });
    });
    return button;
}

// The returned struct holds plain pointers: the panel belongs to parent, and the widgets belong to
// the panel and are deleted with it. Callers must not delete them or use them after the panel has
// gone.
ListPanel buildListPanel(QWidget *parent, Toolkit::DataSource &source, int tag, const QString &routinePrefix,
                         const QString &section, QWidget &form, Engine::DataSet &table, const ListCommands &commands)
{
    ListPanel list;
    list.panel = new QWidget(parent);
    list.layout = new QVBoxLayout(list.panel);
    list.grid = new Toolkit::DataGrid(list.panel);
    list.grid->setObjectName(QStringLiteral("dxDBGrid1"));
    list.grid->setTag(tag);
    list.grid->setDataSource(&source);
    list.layout->addWidget(list.grid, 1);
    auto *bar = new QHBoxLayout;
    list.navigator = new Toolkit::RecordNavigator(list.panel);
    list.navigator->setObjectName(QStringLiteral("fxDBNav1"));
    list.navigator->setDataSource(&source);
    // The navigator then only reports the click, leaving the insert or delete to the callbacks, so
    // it isn't done twice.
    list.navigator->setSuppressAction(true);
    bar->addWidget(list.navigator);
    list.counter = new QLabel(list.panel);
    list.counter->setObjectName(QStringLiteral("lblCounter"));
    bar->addWidget(list.counter, 1);
    list.attach = new QPushButton(QStringLiteral("Attach"), list.panel);
    list.attach->setObjectName(QStringLiteral("btnAttach"));
    bar->addWidget(list.attach);
    list.refresh = new QPushButton(QStringLiteral("Refresh"), list.panel);
    list.refresh->setObjectName(QStringLiteral("btnRefresh"));
    bar->addWidget(list.refresh);
    bar->addWidget(filterCancelButton(QStringLiteral("imgFilterCancel"), routinePrefix + QStringLiteral("imgFilterCancelClick"),
                                      section, form, table));
    // Adding the row to the panel's layout also moves the filter button, created as a child of the
    // form, under the panel.
    list.layout->addLayout(bar);
    // Comes last because it connects to the navigator, attach and refresh widgets made above.
    connectCommands(list, routinePrefix, commands);
    return list;
}

void assignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const QString &defaultColumns)
{
    Toolkit::GridOptions options;
    options.loadFromSettings = true;
    options.defaultDisplayFields = defaultColumns;
    options.loadAllRecords = false;
    // The main window does the whole job when it exists; otherwise the same options are applied
    // here with the user's settings file and the field dictionary.
    if (TFMain *main = TFMain::instance()) {
        main->AssignGridSettings(grid, dataSet, options);
        return;
    }
    Toolkit::IniSettingsStore settings(OptionsStore::UserIni());
    Toolkit::assignGridSettings(grid, dataSet, ModuleLookup::fieldDictionary(), options, &settings);
}

// Counts by filtering the shared table, and leaves that filter on afterwards. Without the table
// the count is 0.
int attachmentCount(const QString &attachCode)
{
    Engine::DataSet *table = attachments();
    if (!table)
        return 0;
    TovrinCommon::CheckTableOpen(table);
    table->setFilter(attachFilter(attachCode));
    table->setFiltered(true);
    return table->recordCount();
}

void openAttachments(const QString &attachCode, const QString &caption)
{
    // Called for its side effect: the shared table is filtered to this owner before the window
    // opens, and the count is dropped.
    attachmentCount(attachCode);
    WindowOpeners::open(QStringLiteral("FAttachment"), {attachCode, caption});
}

} // namespace RegisterWindows
