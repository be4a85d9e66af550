/*
 * Builds the custom part of the Reports menu from database rows and opens the report, graph and
 * report builder windows. Each row becomes a menu entry that carries its ItemId; a click looks the
 * id up again to find the report's name and passes that to the filter window. A shared object name
 * prefix ties the parts together, since clearing the menu recognises custom items by it. When the
 * menu is rebuilt, clearing has to come before filling, or the entries would appear twice.
 */
#include "TFMain.h"

#include "ModuleLookup.h"
#include "RecordWindowHost.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/ReportServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"

#include <QMenu>
#include <QMenuBar>

namespace {

// Starts the object names of the submenus and entries created here. ClearCustomReportItems selects
// by it, so an item named otherwise would be left in the menu.
const QString CustomPrefix = QStringLiteral("mniRB");

// Rows without a caption or category are left out, as both are needed to place an entry. Entries
// are appended in this order, so they stand sorted by caption within a menu.
const char *const CustomReportSql =
    "select i.ItemId, i.Name, i.CustomDesc, i.MenuCategory from rbItem i where (i.CustomDesc is not null) "
    "and (i.MenuCategory is not null) and (i.FolderId <> -2) order by i.CustomDesc";

// The category's levels: the segments that a '\' follows.
QStringList categoryLevels(const QString &category)
{
    // "Sales\Monthly\" splits into "Sales", "Monthly" and an empty string, and dropping the last
    // leaves two levels. Text after the last backslash is dropped likewise, and a category without
    // one has no levels.
    QStringList segments = category.split(QLatin1Char('\\'));
    segments.removeLast();
    return segments;
}

// Finds a direct submenu by its exact caption, including case and any '&'; null when there is
// none.
QMenu *subMenuCaptioned(QMenu *parent, const QString &caption)
{
    for (QAction *action : parent->actions())
        if (action->menu() && action->text() == caption)
            return action->menu();
    return nullptr;
}

} // namespace

// Walks down the category's levels from parent, reusing submenus that exist and creating the
// others, and returns the deepest. Categories with a common beginning thus share menus. With no
// levels it returns parent itself, so the report lands directly in that menu.
QMenu *TFMain::CreateMenuItems(QMenu *parent, const QString &category, QAction *insertBefore)
{
    QMenu *level = parent;
    bool first = true;
    for (const QString &segment : categoryLevels(category)) {
        QMenu *next = subMenuCaptioned(level, segment);
        if (!next) {
            // Parented to the level above, so deleting a top submenu also deletes the menus and
            // entries beneath it.
            next = new QMenu(segment, level);
            next->setObjectName(CustomPrefix + QString(segment).replace(QLatin1Char(' '), QLatin1Char('_')));
            // ClearCustomReportItems goes through actions, not menus, so the action needs the name
            // as well.
            next->menuAction()->setObjectName(next->objectName());
            // insertBefore is an action of the top menu and means nothing further down, where new
            // submenus are appended.
            if (first && insertBefore)
                level->insertMenu(insertBefore, next);
            else
                level->addMenu(next);
            next->menuAction()->setVisible(true);
        }
        level = next;
        first = false;
    }
    return level;
}

void TFMain::SetCustomReportItems()
{
    // Declared outside the guarded block so that it can be released below whether or not the block
    // succeeded.
    std::unique_ptr<Engine::DataSet> query;
    const bool ok = TovrinCommon::Guarded(QStringLiteral("MainForm.SetCustomReportItems"), [this, &query] {
        // A query supplied through m_links takes precedence over the common tables.
        if (m_links.customReportQuery) {
            query = m_links.customReportQuery();
        } else if (TCommonTables *common = ModuleLookup::commonTables()) {
            query = common->OpenQuery(QLatin1String(CustomReportSql), true, false);
        }
        QMenu *reports = nullptr;
        for (QAction *top : menuBar()->actions())
            if (top->menu() && top->text() == QLatin1String("&Reports"))
                reports = top->menu();
        if (!query || !reports)
            return;
        if (!query->isActive())
            query->open();
        QAction *separator = item(QStringLiteral("mnuRepSeparator"));
        if (!query->isEmpty() && separator)
            separator->setVisible(true);
        for (query->first(); !query->eof(); query->next()) {
            const qint64 itemId = query->fieldByName(QStringLiteral("ItemId"))->asInteger();
            const QString category = query->fieldByName(QStringLiteral("MenuCategory"))->asString();
            // The first level goes right after the separator.
            QAction *afterSeparator = nullptr;
            // Read afresh for each row, because the previous one may have inserted a submenu. A
            // new first-level submenu therefore stands before those added earlier.
            const QList<QAction *> entries = reports->actions();
            const int at = entries.indexOf(separator);
            // When the separator is missing or last, afterSeparator stays null and the submenu is
            // appended.
            if (at >= 0 && at + 1 < entries.size())
                afterSeparator = entries.at(at + 1);
            QMenu *deepest = CreateMenuItems(reports, category, afterSeparator);
            auto *entry = new QAction(query->fieldByName(QStringLiteral("CustomDesc"))->asString(), deepest);
            entry->setObjectName(CustomPrefix + QString::number(itemId));
            // CustomReportClick reads this id back to find the report; the caption is not used for
            // that.
            entry->setProperty("tag", itemId);
            connect(entry, &QAction::triggered, this, [this, entry] { CustomReportClick(entry); });
            deepest->addAction(entry);
            if (QMenu *direct = subMenuCaptioned(reports, category)) {
                direct->menuAction()->setEnabled(true);
                direct->menuAction()->setVisible(true);
            }
        }
    });
    // Released before any cleanup, so the query is gone by the time the menu is cleared.
    query.reset();
    if (!ok)
        ClearCustomReportItems(); // a failing query leaves no custom entries
}

// Removes items carrying the custom prefix from the top level of the Reports menu. The list is a
// copy, so removing actions does not disturb the loop.
void TFMain::ClearCustomReportItems()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.ClearCustomReportItems"), [this] {
        QMenu *reports = menu(QStringLiteral("MReports"));
        if (!reports)
            return;
        const QList<QAction *> entries = reports->actions();
        for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
            QAction *entry = *it;
            if (!entry->objectName().startsWith(CustomPrefix))
                continue;
            reports->removeAction(entry);
            // A submenu owns its menu action, so the menu is deleted rather than the action. In
            // both branches the parent check limits deletion to objects that belong to this menu.
            if (QMenu *sub = entry->menu(); sub && sub->parent() == reports)
                delete sub;
            else if (entry->parent() == reports)
                delete entry;
        }
    });
}

// Uses the linked report items if present, otherwise the common tables' component. If the id is
// not found the name stays empty, and RunCustomReport then opens nothing.
void TFMain::CustomReportClick(QAction *entry)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.CustomReportClick"), [this, entry] {
        Engine::DataSet *reportItems = m_links.reportItems;
        if (!reportItems)
            if (TCommonTables *common = ModuleLookup::commonTables())
                reportItems = common->component(QStringLiteral("TcomReportItem"));
        QString name;
        if (reportItems) {
            if (!reportItems->isActive())
                reportItems->open();
            if (reportItems->locate(QStringLiteral("ItemId"), entry->property("tag")))
                name = reportItems->fieldByName(QStringLiteral("Name"))->asString();
        }
        // Drops the first occurrence of the prefix from the stored name: "mniRBSales" is run as
        // "Sales".
        const int prefix = name.indexOf(CustomPrefix);
        if (prefix >= 0)
            name.remove(prefix, CustomPrefix.size());
        RunCustomReport(name, 0, true);
    });
}

void TFMain::RunCustomReport(const QString &name, int mode, bool show)
{
    if (!name.isEmpty())
        WindowOpeners::open(QStringLiteral("frmCustomFilter"), {name, mode, show});
}

// The viewers open on posted data.
void TFMain::ReportShow(int reportCode, int rowLimit)
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.ReportShow"), [this, reportCode, rowLimit] {
        // An edit still pending in the record window is posted first, so that the report can
        // include it. Without a current record kind or window there is nothing to post.
        if (AppState::instance().currentRecordKind > 0 && m_host->window())
            m_host->PostPendingEdit();
        WindowOpeners::open(QStringLiteral("FReport"), {reportCode, rowLimit});
    });
}

void TFMain::GraphShow()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.GraphShow"), [this] {
        if (AppState::instance().currentRecordKind > 0 && m_host->window())
            m_host->PostPendingEdit();
        WindowOpeners::open(QStringLiteral("FGraph"));
    });
}

// Opens the report builder if it is closed. If it is already open, it first waits out background
// emails and refreshes the custom menu when that has changed.
void TFMain::ReportBuilderShow()
{
    TovrinCommon::Guarded(QStringLiteral("MainForm.ReportBuilderShow"), [this] {
        if (!WindowOpeners::formIsOpen(QStringLiteral("FReportBuilder"))) {
            WindowOpeners::open(QStringLiteral("FReportBuilder"));
            return;
        }
        if (EmailServices::instance().busy) {
            QVariant unused;
            TovrinCommon::DisplayDialog(5, QStringLiteral("Warning!"), QStringLiteral("Emails are currently processing in the background"),
                                        QStringLiteral("Please try accessing ReportBuilder again soon"), QString(), false, unused);
            // Leaves CustomMenuChanged set, so the menu is rebuilt on a later call.
            return;
        }
        if (ReportServices::values().CustomMenuChanged) {
            ClearCustomReportItems();
            SetCustomReportItems();
            ReportServices::values().CustomMenuChanged = false;
        }
        WindowOpeners::open(QStringLiteral("FReportBuilder"), {QStringLiteral("ppReportExplorer1")});
    });
}
