/*
 * Turns the tab chosen above a child list into a filter on the child table, then brings the page's
 * panels in line with the rows that are left. The declaration of the tab control gives the table
 * and the page; the filter is set first, the chosen index is stored for the user, and only then
 * are the rows counted and the panel rule for that kind and page applied. A page that is not built
 * yet has its table filtered at once and its panels settled when the form signals that the page
 * exists. The last functions serve the lists: they keep filter texts under the table's name, apply
 * them, and keep a child list empty until it has a filter.
 */
#include "TabFilters.h"

#include "FormSources.h"
#include "KindForm.h"
#include "KindFormSetUp.h"
#include "KindForms.h"
#include "forms/TFKnowledge.h"
#include "forms/TFPositionForm.h"
#include "window/KindFiles.h"
#include "window/RecordWindowRoutines.h"

#include "data/filters/ListFilters.h"
#include "data/filters/TabFilters.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "screens/main/ScreenState.h"
#include "shared/DataModule.h"
#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <iterator>

namespace Custom {

namespace {

using CustomData::TabFilterDecl;

// The forms' own steps that follow a handler's or a page's panels.
struct FormStep
{
    const char *name;
    void (*run)(TKindForm &form);
};

// Steps are found by their text, so a name here must equal the one in PanelTable or in a
// declaration's afterPanels, case included. The casts make a step do nothing on a form of another
// class.
const FormStep FormSteps[] = {
    {"TFKnowledge.AreaLocationArrange",
     [](TKindForm &form) {
         if (auto *knowledge = qobject_cast<TFKnowledge *>(&form))
             knowledge->AreaLocationArrange();
     }},
    {"TFPositionForm.ShowAreaFields",
     [](TKindForm &form) {
         if (auto *position = qobject_cast<TFPositionForm *>(&form))
             position->ShowAreaFields();
     }},
};

void runFormStep(const char *name, TKindForm &form)
{
    // A null name means that no step follows. A name missing from the table passes silently as
    // well.
    if (!name)
        return;
    for (const FormStep &step : FormSteps)
        if (qstrcmp(step.name, name) == 0)
            step.run(form);
}

// Gives the Code of the main table's current row, or 0 when the table is missing, closed or lacks
// the field. filterChild passes that 0 on like any other code.
qint64 mainCodeOf(int kind)
{
    const Engine::DataSet *main = RecordForms::formDataSet(kindFiles(kind).mainTable);
    const Engine::Field *code = main && main->isActive() ? main->findField(QStringLiteral("Code")) : nullptr;
    return code ? code->asInteger() : 0;
}

// A missing or closed table counts as 0 rows, which the panel rules treat just like an empty
// result.
int countOf(Engine::DataSet *dataSet)
{
    return dataSet && dataSet->isActive() ? dataSet->recordCount() : 0;
}

// How a page's panels follow its rows.
enum class PanelRule {
    TabControlled, // details and list show while there are rows or a tab is chosen; the details
                   // are the entries panel
    RowsOnly,      // details and list show while there are rows
    RowsOverBackground, // the same, and the "NO ENTRIES" background shows exactly without rows
    Successors,    // the same as RowsOnly, the details also an entries panel
};

// One rule for a run of pages of one kind. Pages are counted from 1 and both ends belong to the
// run, so {3, 1, 5, ...} covers pages 1 to 5 of kind 3.
struct PanelRow
{
    int kind;
    int firstTab;
    int lastTab;
    PanelRule rule;
    // Compared without regard to case; nullptr lets the rule work for any child, a missing one
    // included.
    const char *onlyForTable; // the row applies only to this child table
    const char *after;        // the form's step that follows
};

// A page without a row here is left untouched by panelEnable. The page ranges of one kind must not
// overlap, because panelRowOf stops at the first match.
const PanelRow PanelTable[] = {
    {2, 5, 5, PanelRule::RowsOverBackground, nullptr, nullptr},
    {2, 6, 6, PanelRule::TabControlled, nullptr, nullptr},
    {2, 7, 7, PanelRule::RowsOnly, nullptr, nullptr},
    {2, 8, 8, PanelRule::TabControlled, nullptr, nullptr},
    {3, 1, 5, PanelRule::TabControlled, nullptr, nullptr},
    {4, 1, 1, PanelRule::TabControlled, nullptr, nullptr},
    {4, 2, 2, PanelRule::RowsOnly, nullptr, nullptr},
    {5, 1, 1, PanelRule::TabControlled, nullptr, nullptr},
    {6, 2, 2, PanelRule::TabControlled, nullptr, nullptr},
    {6, 3, 3, PanelRule::RowsOnly, nullptr, nullptr},
    {7, 3, 3, PanelRule::RowsOnly, nullptr, nullptr},
    {7, 4, 6, PanelRule::TabControlled, nullptr, nullptr},
    {8, 2, 2, PanelRule::TabControlled, nullptr, nullptr},
    {9, 1, 4, PanelRule::TabControlled, nullptr, nullptr},
    {10, 2, 2, PanelRule::TabControlled, nullptr, nullptr},
    {10, 3, 3, PanelRule::RowsOnly, nullptr, nullptr},
    {11, 1, 1, PanelRule::RowsOnly, "FPosition", nullptr},
    {11, 2, 2, PanelRule::TabControlled, nullptr, nullptr},
    {12, 1, 1, PanelRule::RowsOnly, nullptr, nullptr},
    {12, 2, 2, PanelRule::TabControlled, nullptr, "TFPositionForm.ShowAreaFields"},
    {12, 3, 3, PanelRule::TabControlled, nullptr, nullptr},
    {12, 4, 4, PanelRule::Successors, nullptr, nullptr},
};

const PanelRow *panelRowOf(int kind, int tab)
{
    // For kind 7 and tab 5 the row {7, 3, 3} fails on its range and {7, 4, 6} is returned; kind 7
    // with tab 2 matches nothing and gives nullptr.
    for (const PanelRow &row : PanelTable)
        if (row.kind == kind && tab >= row.firstTab && tab <= row.lastTab)
            return &row;
    return nullptr;
}

// The page's details: the panel that is not its list.
QWidget *detailsOf(const TKindForm &form, int tab)
{
    // Relies on pagePanels naming the details last. If the page has a single panel, that panel is
    // the one returned.
    const QList<QWidget *> panels = form.pagePanels(tab);
    return panels.isEmpty() ? nullptr : panels.last();
}

const char *const EntriesCaptionText = "No Entries for selected filter";
// Used in two ways: as the object name by which EntriesCaption::of finds its helper, and as the
// property of the content widget that holds the text now shown.
const char *const CaptionProperty = "entriesCaption";

// The caption of an entries panel: a label over the whole panel, shown while its controls hide.
class EntriesCaption : public QObject
{
public:
    // The panel is the parent of both this object and the label, so they are destroyed with it.
    // The label is in no layout; its place is set by setText and again by the event filter when
    // the panel is resized.
    explicit EntriesCaption(QWidget *panel)
        : QObject(panel)
        , m_label(new QLabel(panel))
    {
        setObjectName(QLatin1String(CaptionProperty));
        m_label->setObjectName(panel->objectName() + QStringLiteral("Caption"));
        m_label->setAlignment(Qt::AlignCenter);
        QFont font = m_label->font();
        font.setBold(true);
        m_label->setFont(font);
        // Hidden until setText brings a text, so that making the caption changes nothing on the
        // screen.
        m_label->hide();
        panel->installEventFilter(this);
    }

    static EntriesCaption *of(QWidget *panel)
    {
        // Only direct children are searched, so the caption of a panel nested inside is not
        // mistaken for this one's. The class has no Q_OBJECT macro, hence dynamic_cast instead of
        // qobject_cast.
        auto *caption = dynamic_cast<EntriesCaption *>(
            panel->findChild<QObject *>(QLatin1String(CaptionProperty), Qt::FindDirectChildrenOnly));
        return caption ? caption : new EntriesCaption(panel);
    }

    QLabel *label() const { return m_label; }

    void setText(const QString &text)
    {
        m_label->setText(text);
        m_label->setGeometry(static_cast<QWidget *>(parent())->rect());
        m_label->setVisible(!text.isEmpty());
        // Raised because siblings created after the label would otherwise lie over it.
        m_label->raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && watched == parent())
            m_label->setGeometry(static_cast<QWidget *>(parent())->rect());
        // The base class returns false, so the panel still receives its own resize event.
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_label;
};

// The widget whose controls an entries panel shows and hides: a scrolling panel's content.
QWidget *entriesWidget(QWidget *panel)
{
    // The direct children of a scroll area are its viewport and scroll bar containers, not the
    // page's controls, so the content widget is the one to work on. An area without content is
    // treated as a plain panel.
    if (auto *scroll = qobject_cast<QScrollArea *>(panel))
        return scroll->widget() ? scroll->widget() : panel;
    return panel;
}

// Works on the current form, so the tab number is read against whichever kind is current. For
// example, kind 3, tab 2 and 0 rows: with tab index 1 chosen the panels stay and the details show
// the caption, with index 0 the panels hide.
void panelEnable(int tab, int count, Engine::DataSet *child)
{
    TKindForm *form = GetCurrentForm();
    if (!form)
        return;
    const PanelRow *row = panelRowOf(form->kind(), tab);
    if (!row)
        return;
    // Keeps the rule from reacting to another child table: kind 11, page 1 follows FPosition
    // alone.
    if (row->onlyForTable && (!child || child->name().compare(QLatin1String(row->onlyForTable), Qt::CaseInsensitive) != 0))
        return;
    const bool hasRows = count != 0;
    const QTabBar *tabs = pageTabControl(*form, tab);
    // Index 0 is the unrestricted tab and -1 means that none is selected. Neither counts as a
    // choice, so an empty list then hides its panels.
    const bool tabChosen = tabs && tabs->currentIndex() > 0;
    const bool shown = row->rule == PanelRule::TabControlled ? hasRows || tabChosen : hasRows;
    for (QWidget *panel : form->pagePanels(tab))
        panel->setVisible(shown);
    if (row->rule == PanelRule::RowsOverBackground)
        if (QWidget *background = form->entriesBackground(tab))
            background->setVisible(!hasRows);
    // Also done when the panels were just hidden, so that the details' controls are switched back
    // once rows return.
    if (row->rule == PanelRule::TabControlled || row->rule == PanelRule::Successors)
        ShowEntriesPanel(detailsOf(*form, tab), hasRows);
    // Run last, so that the form's step finds the visibility set above already in place.
    runFormStep(row->after, *form);
}

} // namespace

QTabBar *pageTabControl(const TKindForm &form, int tab)
{
    const RecordForms::KindFormDecl &decl = form.declaration();
    // Pages are numbered from 1 while decl.pages starts at 0, hence the range test before the
    // index is reduced by one.
    if (tab < 1 || tab > int(decl.pages.size()) || !decl.pages[size_t(tab - 1)].list.tabControl)
        return nullptr;
    QWidget *page = form.page(tab);
    const QString name = QLatin1String(decl.pages[size_t(tab - 1)].list.tabControl);
    return page ? page->findChild<QTabBar *>(name) : nullptr;
}

namespace {

// Kept on the page's sheet with three states: not set while nothing was ever connected, true while
// the panels wait for the page, false once they have followed the rows.
constexpr const char *PanelsPending = "tabFilterPanelsPending";

// The child table's filter for the tab chosen in a tab control with that Tag; the child table.
Engine::DataSet *filterChild(const TKindForm &form, const TabFilterDecl &decl, int selected, int tag,
                             const QString &value)
{
    Engine::DataSet *child = RecordForms::formDataSet(QLatin1String(decl.childTable));
    if (!child)
        return nullptr;
    // The base text depends on the main record's code and on the page now in front, counted from
    // 1, so a PageControl1 index of 2 is passed as 3.
    const QString base =
        CustomData::tabFilterBase(decl, mainCodeOf(decl.kind), form.PageControl1()->currentIndex() + 1);
    // Without a text the present filter stays in force. The child is returned all the same, so the
    // callers still store the tab and refresh the panels.
    if (const std::optional<QString> filter = CustomData::tabFilterText(decl, base, selected, tag, value))
        child->setFilter(*filter);
    return child;
}

void panelsFollowRows(TKindForm &form, const TabFilterDecl &decl, Engine::DataSet *child)
{
    // To be called after the filter is set, since the count taken here decides which panels show.
    // The declaration's own step follows the one PanelTable may name.
    PanelEnable(decl.panelTab, countOf(child), child);
    runFormStep(decl.afterPanels, form);
}

void writeTabFilterIndex(const QString &grid, int tag, int index)
{
    // Tab changes made during the start leave the stored index as it was.
    if (AppState::instance().starting)
        return;
    // A grid named dxDBGrid1 with Tag 4 gives the section dxDBGrid1_4.
    const QString section = grid + QLatin1Char('_') + QString::number(tag);
    OptionsStore::UserIni().writeInteger(section, QStringLiteral("TabFilterIndex"), index);
}

// A page not made yet has its tab control as the builder makes it: "All" chosen, its Tag the
// page's number. The child table is filtered and the tab stored as for that control; the page's
// panels follow the rows when the page is made.
void filterOnUnbuiltPage(TKindForm &form, const TabFilterDecl &decl, int tab)
{
    Engine::DataSet *child = filterChild(form, decl, 0, tab, QString());
    if (!child)
        return;
    // The section needs the grid's Tag from the declaration, whereas the filter above took the
    // page number as the tab control's Tag.
    const RecordForms::ListDecl &list = form.declaration().pages[size_t(tab - 1)].list;
    writeTabFilterIndex(QLatin1String(list.grid), list.tag, 0);
    QWidget *sheet = form.PageControl1()->widget(tab - 1);
    // Read before the property is set: a valid value means that an earlier call has already
    // connected, so this one only raises the flag again instead of adding a connection.
    const bool connected = sheet->property(PanelsPending).isValid();
    sheet->setProperty(PanelsPending, true);
    if (connected)
        return;
    // With the sheet as context the connection ends when the form or the sheet goes. The
    // declaration is captured by reference and must therefore outlive both.
    QObject::connect(&form, &TKindForm::pageBuilt, sheet, [&form, &decl, sheet, tab](int built) {
        if (built != tab || !sheet->property(PanelsPending).toBool())
            return;
        // Lowered so that another signal for the same page does nothing unless a new filter call
        // has raised the flag again.
        sheet->setProperty(PanelsPending, false);
        panelsFollowRows(form, decl, RecordForms::formDataSet(QLatin1String(decl.childTable)));
    });
}

} // namespace

void TabFilterChange(TKindForm &form, QTabBar &tabs)
{
    // The control is matched by its object name within the form's kind; a tab bar without a
    // declaration has no effect.
    const TabFilterDecl *decl = CustomData::tabFilterByControl(form.kind(), tabs.objectName());
    if (!decl)
        return;
    const int selected = tabs.currentIndex();
    // The first tab passes an empty value, a later one the data attached to it: with tab 2 chosen
    // the filter is built from index 2 and tabData(2).
    Engine::DataSet *child = filterChild(form, *decl, selected, tabs.property("tag").toInt(),
                                         selected > 0 ? tabs.tabData(selected).toString() : QString());
    // Without a child table the stored index and the panels stay as they are.
    if (!child)
        return;
    SaveTabFilterIndex(tabs);
    panelsFollowRows(form, *decl, child);
}

bool TabFilterChange(const QString &handler)
{
    const TabFilterDecl *decl = CustomData::tabFilterByHandler(handler);
    TKindForm *form = decl ? KindForm(decl->kind) : nullptr;
    if (!form)
        return false;
    const int tab = form->pageOf(QLatin1String(decl->tabControl));
    // The early path is only for a control on the very page whose panels follow it. It reports
    // true even if the child table is missing, as filterOnUnbuiltPage gives no result back.
    if (tab && tab == decl->panelTab && !form->isPageBuilt(tab)) {
        filterOnUnbuiltPage(*form, *decl, tab);
        return true;
    }
    QTabBar *tabs = form->controlAs<QTabBar>(QLatin1String(decl->tabControl));
    if (!tabs)
        return false;
    TabFilterChange(*form, *tabs);
    return true;
}

void SaveTabFilterIndex(QTabBar &tabs)
{
    if (AppState::instance().starting || !tabs.parentWidget())
        return;
    // The grid is taken by its type from the direct children of the tab bar's parent, so the two
    // must share that parent. The section uses the grid's Tag, not the tab bar's.
    const auto *grid = tabs.parentWidget()->findChild<Toolkit::DataGrid *>(QString(), Qt::FindDirectChildrenOnly);
    if (grid)
        writeTabFilterIndex(grid->objectName(), grid->tag(), tabs.currentIndex());
}

void ShowEntriesPanel(QWidget *panel, bool hasRows)
{
    if (!panel)
        return;
    QWidget *content = entriesWidget(panel);
    // The stored text is the panel's state: a caption while rows have returned, or no caption
    // while there are none, are the two cases that need work. In both, captioned equals hasRows.
    const bool captioned = !entriesPanelCaption(panel).isEmpty();
    // Only a change of state is acted on.
    if (captioned != hasRows)
        return;
    EntriesCaption *caption = EntriesCaption::of(content);
    // Direct children are enough, since nested controls follow their parent. When rows return,
    // each of them is shown, so a control that has to stay hidden must be hidden again afterwards.
    for (QWidget *control : content->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (control != caption->label())
            control->setVisible(hasRows);
    const QString text = hasRows ? QString() : QLatin1String(EntriesCaptionText);
    caption->setText(text);
    // Kept as a property so that entriesPanelCaption can read the state without creating a
    // caption.
    content->setProperty(CaptionProperty, text);
}

QString entriesPanelCaption(const QWidget *panel)
{
    // The cast only lets entriesWidget be shared; the panel is not changed.
    return panel ? entriesWidget(const_cast<QWidget *>(panel))->property(CaptionProperty).toString() : QString();
}

void PanelEnable(int tab, int count, Engine::DataSet *child)
{
    // An installed routine takes the call over completely: neither the rule table nor the guard
    // below is used then.
    if (const auto &routine = RecordWindowRoutines::instance().PanelEnable) {
        routine(tab, count, child);
        return;
    }
    TovrinCommon::Guarded(QStringLiteral("Custom.PanelEnable"), [&] { panelEnable(tab, count, child); });
}

void FilterLineExpression(Engine::DataSet &table, int line, QString &caption)
{
    const Engine::Field *level = table.findField(QStringLiteral("Level"));
    const Engine::Field *code = table.findField(QStringLiteral("Code"));
    const int kind = AppState::instance().currentRecordKind;
    const Engine::Field *name = table.findField(kind == 12 ? QStringLiteral("Description") : QStringLiteral("Name"));
    // For a closed or empty table level and code go in as 0 and the name as an empty text, so a
    // caption can still be made.
    const bool onRow = table.isActive() && !table.isEmpty();
    const CustomData::FilterLine filterLine =
        CustomData::filterLineExpression(kind, line, onRow && level ? level->asInteger() : 0,
                                         onRow && code ? code->asInteger() : 0,
                                         onRow && name ? name->asString() : QString());
    // The text is only stored here, under the table's name. It takes effect when ApplyListFilters
    // is called for that table.
    CustomData::setListValue(ScreenState::instance().GridFilterList, table.name(), filterLine.filter);
    caption = filterLine.caption;
}

void ApplyListFilters(Engine::DataSet &table)
{
    const ScreenState &screen = ScreenState::instance();
    // The two texts are kept apart, so either can change alone and both are read again here.
    CustomData::ApplyListFilters(table, CustomData::listValue(screen.GridFilterList, table.name()),
                                 CustomData::listValue(screen.TabFilterList, table.name()));
}

namespace {

// A child kept to its master's row by a master-detail link never shows another record's rows.
bool followsAMaster(const Engine::DataSet &table)
{
    // The first module that declares the table decides; a table declared by none counts as having
    // no master.
    for (const DataModule *module : DataModule::modules())
        if (const ComponentDecl *declaration = module->declarationOf(&table))
            return declaration->master != nullptr;
    return false;
}

} // namespace

void EmptyChildFilter(Toolkit::DataGrid &grid)
{
    // A grid without a table is passed over. An unset keyField property reads as an empty text,
    // for which the overload uses Code.
    if (Engine::DataSet *table = grid.dataSource() ? grid.dataSource()->dataSet() : nullptr)
        EmptyChildFilter(*table, grid.property("keyField").toString());
}

void EmptyChildFilter(Engine::DataSet &table, const QString &keyField)
{
    // A filter already present is kept, as it may hold the restriction to the main record.
    if (!table.filter().isEmpty() || followsAMaster(table))
        return;
    CustomData::EmptyChildFilter(table, keyField.isEmpty() ? QStringLiteral("Code") : keyField);
    // The filter matches no row only while filtering is on.
    if (!table.filter().isEmpty())
        table.setFiltered(true);
}

} // namespace Custom
