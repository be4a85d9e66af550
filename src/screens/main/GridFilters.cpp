/*
 * Applies a numbered filter or sort to a list's table, updates the labels or menu lines that show
 * it, and records the choice in the user's settings. An edited filter is parsed into an
 * expression, kept in the shared GridFilterList under the table's name, and put in force by a call
 * to Custom::ApplyListFilters. Sorts are indexes with fixed names, selected through the table's
 * index name. The section helpers turn a list into the settings section that callers pass to the
 * two Assign functions.
 */
#include "GridFilters.h"

#include "KindLists.h"
#include "ModuleLookup.h"
#include "ScreenState.h"
#include "TFMain.h"

#include "data/filters/FilterString.h"
#include "data/filters/ListFilters.h"
#include "data/modules/CommonTables.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "screens/record/TabFilters.h"
#include "screens/utilities/TfrmFilter.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/DataTreeModel.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/OrgChartView.h"

#include <QAction>
#include <QLabel>
#include <QRegularExpression>

namespace MainLists {

namespace {

constexpr int SortIndexes = 9;

// Number 0 maps to the empty name, which stands for natural order; 3 gives "idxSort3".
QString sortIndexName(int n)
{
    return n == 0 ? QString() : QStringLiteral("idxSort%1").arg(n);
}

// Reads the slot from the object name, so "SelectTrees3" gives 3. Any other name gives 0, which
// callers take as "not a record list"; renaming the lists in KindLists would break this match.
int recordListSlot(const QWidget &list)
{
    static const QRegularExpression name(QStringLiteral("^Select(?:Grid|Trees|Orgs)(\\d+)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = name.match(list.objectName());
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Compares the dataset object itself, not its name, and is false while the common tables do not
// exist.
bool isCommonContactTable(const Engine::DataSet *table)
{
    TCommonTables *common = ModuleLookup::commonTables();
    return common && table && table == common->component(QStringLiteral("TcomContact"));
}

// The label and panel that tell the user which filter is in force. Either may be nullptr, as when
// no form is given or the form lacks them, and is then skipped.
struct FilterLine
{
    QLabel *label = nullptr;
    QWidget *panel = nullptr;
    void show(const QString &caption) const
    {
        if (label)
            label->setText(QStringLiteral("(%1)").arg(caption));
        // An empty caption hides the panel, so a filter line without a caption leaves no empty
        // brackets on screen.
        if (panel)
            panel->setVisible(!caption.isEmpty());
    }
    void hide() const
    {
        if (panel)
            panel->hide();
    }
};

// Falls back to no filter: the table's entry is emptied before the filters are applied again,
// since otherwise the rejected expression would still be in the list.
void clearListFilter(Engine::DataSet &table, const FilterLine &line)
{
    CustomData::setListValue(ScreenState::instance().GridFilterList, table.name(), QString());
    line.hide();
    Custom::ApplyListFilters(table);
}

} // namespace

QString listSection(const QWidget &list)
{
    return list.objectName() + QLatin1Char('_') + QString::number(list.property("tag").toInt());
}

bool isRecordList(const QWidget &list)
{
    return recordListSlot(list) > 0;
}

// The grid, tree and chart of a slot share one section, so "SelectOrgs3" and "SelectGrid3" both
// give "SelectGrid3_3" and a filter chosen in one view holds in the others.
QString filterSection(const QWidget &list)
{
    const int slot = recordListSlot(list);
    return slot > 0 ? QStringLiteral("SelectGrid%1_%1").arg(slot) : listSection(list);
}

// The chart has no source of its own and is reached through its tree model, which may not be set
// yet. A null or unknown widget fails each cast and gives nullptr.
Engine::DataSet *listDataSet(const QWidget *list)
{
    Toolkit::DataSource *source = nullptr;
    if (auto *grid = qobject_cast<const Toolkit::DataGrid *>(list))
        source = grid->dataSource();
    else if (auto *tree = qobject_cast<const Toolkit::DataTreeList *>(list))
        source = tree->dataSource();
    else if (auto *chart = qobject_cast<const Toolkit::OrgChartView *>(list))
        source = chart->treeModel() ? chart->treeModel()->dataSource() : nullptr;
    return source ? source->dataSet() : nullptr;
}

// Works in three steps: find the expression, apply it, then store the choice. The early returns on
// cancel and on errors come before the store, so the settings keep their previous filter in those
// cases.
void AssignGridFilter(int n, bool silent, const QString &section, QWidget *form, Engine::DataSet *table)
{
    if (n < 0 || n > 9)
        n = 0;
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, silent ? 0 : 1, 0, 0, QStringLiteral("Filtering"), true);
    // The destructor ends the gauge however the function is left, including by an exception.
    struct Stop
    {
        ~Stop() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }
    } stop;
    TovrinCommon::Guarded(QStringLiteral("MainForm.AssignGridFilter"), [&] {
        if (!table)
            return;
        const bool contacts = isCommonContactTable(table);
        FilterLine line;
        if (form) {
            // The contact table's filter is shown on a second label and panel, so it does not
            // overwrite the line of the form's main list.
            line.label = form->findChild<QLabel *>(contacts ? QStringLiteral("lblFilter2") : QStringLiteral("lblFilter"));
            line.panel = form->findChild<QWidget *>(contacts ? QStringLiteral("pnlFilter2") : QStringLiteral("pnlFilter"));
        }
        QStringList &filters = ScreenState::instance().GridFilterList;
        MemIniFile &settings = OptionsStore::UserIni();
        bool store = true;
        QString filterString;
        if (n == 0) {
            CustomData::setListValue(filters, table->name(), QString());
            line.hide();
        } else if (n == 9) {
            filterString = settings.readString(section, QStringLiteral("FilterString"));
            // Silent suppresses storing for filter 9 alone; a silent call with 0 to 8 still writes
            // FilterNumber.
            if (silent) {
                store = false;
            } else {
                TfrmFilter editor(form);
                editor.setUp(filterString, *table);
                if (editor.exec() != QDialog::Accepted)
                    return; // Cancel changes nothing
                filterString = editor.filterString();
            }
            CustomData::ParsedFilter parsed;
            try {
                parsed = CustomData::ParseFilterString(filterString);
            } catch (const Engine::EngineError &error) {
                // Clears the table's filter before reporting, so the list does not go on showing
                // rows under an older expression while the message names the new one.
                clearListFilter(*table, line);
                TovrinCommon::CallError(QStringLiteral("The filter stored under [%1] cannot be used and is not applied: %2")
                                            .arg(section, error.message()));
                return;
            }
            CustomData::setListValue(filters, table->name(), parsed.expression);
            line.show(parsed.readable);
        } else {
            QString caption;
            Custom::FilterLineExpression(*table, n, caption);
            line.show(caption);
        }
        try {
            Custom::ApplyListFilters(*table);
        } catch (const Engine::EngineError &error) {
            // The list shows unfiltered; the stored choice stays as it was.
            clearListFilter(*table, line);
            TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("Custom.ApplyListFilters"), error.message()));
            return;
        }
        if (!store)
            return;
        // FilterString is written for 9 alone, so choosing another filter keeps the edited text
        // for the next time the editor opens.
        settings.writeInteger(section, QStringLiteral("FilterNumber"), n);
        if (n == 9)
            settings.writeString(section, QStringLiteral("FilterString"), filterString);
    });
}

// The result has nine entries whatever is found, with "idxSort1" at position 0, so callers may
// index it by n - 1 unchecked. A dataset that is not an Engine::Table, or has no database, gives
// nine empty lists.
QList<QStringList> sortIndexes(Engine::DataSet &dataSet)
{
    QList<QStringList> indexes(SortIndexes);
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    if (!table || !table->database())
        return indexes;
    for (const Engine::IndexDef &index : table->database()->storedIndexes(table->tableName()))
        for (int k = 1; k <= SortIndexes; ++k)
            if (index.name.compare(sortIndexName(k), Qt::CaseInsensitive) == 0)
                indexes[k - 1] = index.fields;
    return indexes;
}

// A field the table does not have appears under its raw name instead of being dropped.
QString sortCaption(Engine::DataSet &table, const QStringList &fields)
{
    QStringList labels;
    for (const QString &field : fields) {
        const Engine::Field *found = table.findField(field);
        labels << (found ? Toolkit::fieldCaption(table, *found, ModuleLookup::fieldDictionary()) : field);
    }
    return labels.join(QLatin1Char(','));
}

void AssignGridSort(int n, bool listMode, const QString &section, Engine::DataSet *table, TFMain *main)
{
    if (n < 0 || n > SortIndexes)
        n = 0;
    try {
        if (listMode && main && table) {
            bool any = false;
            QList<QStringList> indexes;
            // Unreadable indexes count as missing here: the sort lines are hidden and the check
            // marks below are still set, which the outer catch would have skipped.
            try {
                indexes = sortIndexes(*table);
            } catch (const Engine::EngineError &) {
                indexes = QList<QStringList>(SortIndexes);
            }
            for (int k = 1; k <= SortIndexes; ++k) {
                QAction *line = main->item(QStringLiteral("gridSort%1").arg(k));
                const bool exists = !indexes.at(k - 1).isEmpty();
                any = any || exists;
                if (line) {
                    line->setVisible(exists);
                    if (exists)
                        line->setText(sortCaption(*table, indexes.at(k - 1)));
                }
            }
            if (QAction *sorting = main->item(QStringLiteral("gridSorting")))
                sorting->setVisible(any);
        } else if (!listMode) {
            OptionsStore::UserIni().writeInteger(section, QStringLiteral("IndexNbr"), n);
        }
        // Runs from 0 so that the natural order line is checked or unchecked with the rest.
        if (main)
            for (int k = 0; k <= SortIndexes; ++k)
                if (QAction *line = main->item(QStringLiteral("gridSort%1").arg(k))) {
                    line->setCheckable(true);
                    line->setChecked(k == n);
                }
        // The cast also yields nullptr for a null table, so the menu and settings are updated even
        // when there is nothing to sort.
        auto *stored = dynamic_cast<Engine::Table *>(table);
        if (!stored)
            return;
        if (n == 0) {
            stored->setIndexName(QString());
            return;
        }
        // The index is looked up before it is named, because the stored number may refer to an
        // index this table lacks. The number stays stored in that case.
        const QList<QStringList> indexes = sortIndexes(*stored);
        if (!indexes.at(n - 1).isEmpty())
            stored->setIndexName(sortIndexName(n));
    } catch (const Engine::EngineError &) {
        // A sort that cannot be had leaves the order as it was.
    }
}

} // namespace MainLists
