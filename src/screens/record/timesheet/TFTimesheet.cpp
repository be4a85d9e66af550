/*
 * Shows one year of timesheet figures as a tree of areas, with a worked time and a head count
 * column per month, and lets the user edit, save and change year. The figures live in the memory
 * table of a TimesheetYear; the tree is a view that is refilled from it. Execute creates that
 * object, so it must run before the window is used. An edit travels from the tree's change signal
 * into the memory table and back to the tree, while a flag keeps the program's own fills from
 * counting as edits. Closing with OK and changing year share one save routine.
 */
#include "TFTimesheet.h"

#include "data/modules/CustomTables.h"
#include "data/posting/PostingRules.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "screens/record/window/TFSub.h"
#include "shared/OptionValues.h"
#include "shared/TextLists.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using Posting::TimesheetYear;
namespace Periods = Posting::TimesheetPeriods;

namespace {

// Pixels between the top of the record window's frame and the top of this window.
constexpr int BelowRecordWindow = 105;
// Role on column 0 under which each tree item keeps its area code; edits and the current row are
// traced back to an area through it.
constexpr int AreaRole = Qt::UserRole + 1;
constexpr int DialogYes = 6;

const QString Question = QStringLiteral("Question?");

// Any answer other than Yes, a closed box included, counts as no.
bool askYes(const QString &text)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(0, Question, text, QString(), QString(), false, unused) == DialogYes;
}

QString decimalsFormat(const QString &option)
{
    return TovrinCommonShare::ZeroDecimalsFormat(int(OptionValues::integer(option)));
}

// Counts the characters after the point: "0.00" has size 4 and its point at 1, giving 2. A format
// without a point gives 0.
int decimalsOf(const QString &format)
{
    const qsizetype point = format.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : int(format.size() - point - 1);
}

// The areas the user may see (the visible-area list of the second custom module).
QSet<qint64> visibleAreas()
{
    // The set is returned empty when the module, the list or an open table is lacking.
    QSet<qint64> areas;
    TCustomTables *module = TCustomTables::instance();
    DataModule *second = module ? module->secondModule() : nullptr;
    Engine::DataSet *list = second ? second->component(QStringLiteral("memArea")) : nullptr;
    if (!list || !list->isActive())
        return areas;
    for (list->first(); !list->eof(); list->next())
        areas.insert(list->fieldByName(QStringLiteral("AreaCode"))->asInteger());
    return areas;
}

constexpr int CellWidth = 80;

// The bands over the tree's header: each period's caption across its "Worked" and "Head"
// columns, following the columns as they are resized, hidden or scrolled.
class BandBar : public QWidget
{
public:
    // Keeps a reference to the tree, so the tree has to exist first and outlive the bar's
    // painting.
    explicit BandBar(QTreeWidget &tree, QWidget *parent)
        : QWidget(parent)
        , m_tree(tree)
    {
        setObjectName(QStringLiteral("pnlBands"));
        setFixedHeight(fontMetrics().height() + 6);
        QHeaderView *header = tree.header();
        // The bar holds no positions of its own. Each of these signals just asks for a repaint,
        // which reads the header afresh.
        connect(header, &QHeaderView::sectionResized, this, qOverload<>(&QWidget::update));
        connect(header, &QHeaderView::geometriesChanged, this, qOverload<>(&QWidget::update));
        connect(tree.horizontalScrollBar(), &QScrollBar::valueChanged, this, qOverload<>(&QWidget::update));
    }
    // Month 1 is at index 0. The list is empty until applyColumns fills it, hence the size test in
    // paintEvent.
    QStringList captions; // per month

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QHeaderView *header = m_tree.header();
        // Section positions count from the tree's viewport, while painting counts from the bar's
        // own left edge. Going through global coordinates gives the difference between the two,
        // such as the tree's frame.
        const int offset = m_tree.viewport()->mapToGlobal(QPoint(0, 0)).x() - mapToGlobal(QPoint(0, 0)).x();
        for (int month = 1; month <= 12 && month <= captions.size(); ++month) {
            int left = -1, right = -1;
            for (int column : {TFTimesheet::workedColumn(month), TFTimesheet::headColumn(month)}) {
                if (m_tree.isColumnHidden(column))
                    continue;
                const int x = header->sectionViewportPosition(column) + offset;
                left = left < 0 ? x : std::min(left, x);
                right = std::max(right, x + header->sectionSize(column));
            }
            if (left < 0)
                continue;
            // With columns at 80 and 160, each 80 wide, left is 80 and right 240. The rectangle is
            // 159 wide because the pen draws one pixel beyond it, so neighbouring bands do not
            // overlap.
            const QRect band(left, 0, right - left - 1, height() - 1);
            painter.drawRect(band);
            painter.drawText(band, Qt::AlignCenter, captions.at(month - 1).trimmed());
        }
    }

private:
    QTreeWidget &m_tree;
};

} // namespace

// Builds the widgets and connects them but loads nothing; the year, the captions and the level
// menu come with Execute.
TFTimesheet::TFTimesheet(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FTimesheet"));
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    const auto toolButton = [this, bar](const QString &name, const QString &text, const QString &hint) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setText(text);
        button->setToolTip(hint);
        bar->addWidget(button);
        return button;
    };
    QToolButton *previous = toolButton(QStringLiteral("btnPrevious"), QStringLiteral("Previous Year"),
                                       QStringLiteral("Back to previous year"));
    m_yearLabel = new QLabel(this);
    m_yearLabel->setObjectName(QStringLiteral("lblYear"));
    bar->addWidget(m_yearLabel);
    QToolButton *next = toolButton(QStringLiteral("btnNext"), QStringLiteral("Next Year"),
                                   QStringLiteral("Forward to next year"));
    m_levelButton = toolButton(QStringLiteral("btnLevel"), QStringLiteral("Level"), QStringLiteral("Areas shown"));
    m_levelButton->setPopupMode(QToolButton::InstantPopup);
    // The menu belongs to the button and is kept for its lifetime; fillLevelMenu replaces only its
    // actions.
    m_levelButton->setMenu(new QMenu(m_levelButton));
    m_levelLabel = new QLabel(this);
    m_levelLabel->setObjectName(QStringLiteral("lblLevel"));
    bar->addWidget(m_levelLabel);
    bar->addWidget(new QLabel(QStringLiteral("Show Period Range"), this));
    m_periodRange = new QComboBox(this);
    m_periodRange->setObjectName(QStringLiteral("cboPeriodRange"));
    bar->addWidget(m_periodRange);
    m_showWorked = toolButton(QStringLiteral("btnShowWorked"), QStringLiteral("Show Worked Time Columns"), QString());
    m_showHead = toolButton(QStringLiteral("btnShowHead"), QStringLiteral("Show Head Count Columns"), QString());
    // Both toggles start down and hidden, and Execute shows them when bands are in use. They are
    // set before their signals are connected, because the slots end in applyColumns, which needs a
    // loaded year.
    for (QToolButton *toggle : {m_showWorked, m_showHead}) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
        toggle->hide();
    }
    bar->addStretch();
    layout->addLayout(bar);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tlTimesheet"));
    // One name column plus two for each of the 12 months.
    m_tree->setColumnCount(25);
    m_tree->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed);
    m_tree->header()->setDefaultSectionSize(CellWidth);
    m_tree->header()->setStretchLastSection(false);
    // Created after the tree it reads from, yet added to the layout before it so that it sits on
    // top.
    m_bandBar = new BandBar(*m_tree, this);
    m_bandBar->hide();
    layout->addWidget(m_bandBar);
    layout->addWidget(m_tree, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_save = new QPushButton(QStringLiteral("  &Save"), this);
    m_save->setObjectName(QStringLiteral("btnSave"));
    auto *cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(previous, &QToolButton::clicked, this, [this] { ChangeYear(-1); });
    connect(next, &QToolButton::clicked, this, [this] { ChangeYear(1); });
    // This signal comes from a choice by the user and not from changes in code, so filling the box
    // or setting its index does not call ShowPeriodRange again.
    connect(m_periodRange, &QComboBox::textActivated, this, &TFTimesheet::ShowPeriodRange);
    connect(m_showWorked, &QToolButton::toggled, this, &TFTimesheet::ToggleWorkedColumns);
    connect(m_showHead, &QToolButton::toggled, this, &TFTimesheet::ToggleHeadCountColumns);
    // Fires for texts set by the program too; cellChanged tells them apart by m_filling.
    connect(m_tree, &QTreeWidget::itemChanged, this, &TFTimesheet::cellChanged);
    // Both buttons end in done(), where saving and the question about unsaved changes are handled.
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Defined here, where the types held by the unique pointers are complete.
TFTimesheet::~TFTimesheet() = default;

// Prepares the window for one area and period length without showing it. The steps depend on each
// other: context, year object, loaded figures, tree, level menu, columns, then the current row.
void TFTimesheet::Execute(Engine::DataSet &timesheets, Engine::DataSet &areas, qint64 areaCode, int periodMonths,
                          const QString &title)
{
    UiServices::instance().setStatusText(QStringLiteral("Processing"));
    if (const TFSub *window = TFSub::instance()) {
        const QRect frame = window->frameGeometry();
        setGeometry(frame.left(), frame.top() + BelowRecordWindow, window->width(), window->height());
    }
    TCustomTables *module = TCustomTables::instance();
    // Without the custom tables module the context gets an empty data set finder, so the year
    // object can still be built.
    m_context = std::make_unique<Posting::RuleContext>(
        module ? PostingRules::context(*module) : Posting::RuleContext(DataRules::DataSetFinder()));
    m_year = std::make_unique<TimesheetYear>(*m_context, timesheets, areas, periodMonths);
    if (AdministrationServices::optionsInForce().UserSelectedAreasOnly)
        m_visibleAreas = visibleAreas();
    m_level = 10;
    setWindowTitle(title + QStringLiteral(" Timesheets"));
    // Bands need both options on. Otherwise the head count columns stay hidden and the period
    // captions go straight into the tree's header.
    m_bands = OptionValues::boolean(QStringLiteral("areaShowWorkedTime"))
              && OptionValues::boolean(QStringLiteral("areaShowHeadCount"));
    m_showWorked->setVisible(m_bands);
    m_showHead->setVisible(m_bands);
    // The year object reads the figures into its memory table first; LoadYear below then puts them
    // on screen.
    m_year->loadYear(Clock::today().year());
    LoadYear();
    fillLevelMenu();
    m_periodRange->clear();
    m_periodRange->addItems(Periods::rangeChoices(periodMonths));
    // A period length without range choices leaves the box empty, and it is then hidden.
    m_periodRange->setVisible(m_periodRange->count() > 0);
    m_range = QStringLiteral("All");
    applyColumns();
    goToArea(areaCode);
    m_levelLabel->setText(QStringLiteral("Showing up to level %1").arg(m_level));
    UiServices::instance().setStatusText(QString());
}

// Shows the year already held by m_year. It also resets the level to the deepest one, so a level
// picked by the user does not survive a change of year.
void TFTimesheet::LoadYear()
{
    // At least 1, so the level menu has an entry even for a year without rows.
    m_level = std::max(1, m_year->deepestLevel());
    m_yearLabel->setText(QStringLiteral("Year %1").arg(m_year->year()));
    showChanged(false);
    fillTree();
}

// Offers levels 1 to m_level, so it must run while m_level is still the deepest one, right after
// LoadYear. Called after ShowLevel(2) it would drop the levels below 2 from the menu.
void TFTimesheet::fillLevelMenu()
{
    QMenu *menu = m_levelButton->menu();
    menu->clear();
    for (int level = 1; level <= m_level; ++level)
        menu->addAction(QStringLiteral("Level %1").arg(level), this, [this, level] { ShowLevel(level); });
}

void TFTimesheet::ShowLevel(int level)
{
    // Read before the refill, which deletes the items and with them the current row.
    const qint64 area = currentArea();
    m_level = level;
    fillTree();
    goToArea(area);
    m_levelLabel->setText(QStringLiteral("Showing up to level %1").arg(m_level));
}

// Rebuilds the tree in two passes: the first makes an item for each row to show, the second hangs
// them under their parents. Afterwards m_items maps area codes to the new items.
void TFTimesheet::fillTree()
{
    m_filling = true;
    m_tree->clear();
    // The pointers in the map went with the items just deleted by the tree.
    m_items.clear();
    Engine::MemTable &memory = m_year->memory();
    // Parents are linked later because a child's row may come before its parent's in the memory
    // table.
    QList<QPair<QTreeWidgetItem *, qint64>> pending; // items and their parents
    for (memory.first(); !memory.eof(); memory.next()) {
        const qint64 area = memory.fieldByName(QStringLiteral("AreaCode"))->asInteger();
        const int level = int(memory.fieldByName(QStringLiteral("Level"))->asInteger());
        if (!TimesheetYear::rowShown(level, area, m_level, m_visibleAreas))
            continue;
        // Made without an owner; the second pass hands each item to its parent or to the tree.
        auto *item = new QTreeWidgetItem;
        item->setText(0, memory.fieldByName(QStringLiteral("Name"))->asString());
        item->setData(0, AreaRole, area);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_items.insert(area, item);
        pending << qMakePair(item, memory.fieldByName(QStringLiteral("ParentCode"))->asInteger());
    }
    for (const auto &[item, parent] : std::as_const(pending)) {
        // A row whose parent is not shown stands at the top.
        if (QTreeWidgetItem *above = m_items.value(parent); above && above != item)
            above->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
    m_filling = false;
    refreshValues();
    // Expanding comes before the resize so that the names of nested areas count towards the width
    // of column 0.
    m_tree->expandAll();
    m_tree->resizeColumnToContents(0);
}

// Writes the stored figures into the shown cells, which also undoes typed text that was not
// accepted. It raises and lowers m_filling itself, so fillTree lowers the flag before calling it.
void TFTimesheet::refreshValues()
{
    m_filling = true;
    const int timeDecimals = decimalsOf(decimalsFormat(QStringLiteral("areaTimeDecimal")));
    const int headDecimals = decimalsOf(decimalsFormat(QStringLiteral("areaHeadDecimal")));
    Engine::MemTable &memory = m_year->memory();
    // The loop leaves the table at its end, so the current row is remembered and restored below.
    const Engine::Bookmark kept = memory.bookmark();
    for (memory.first(); !memory.eof(); memory.next()) {
        QTreeWidgetItem *item = m_items.value(memory.fieldByName(QStringLiteral("AreaCode"))->asInteger());
        // Rows held back by the level or the visible areas have no item.
        if (!item)
            continue;
        for (int month = 1; month <= 12; ++month) {
            item->setText(workedColumn(month), QString::number(memory.fieldByName(TimesheetYear::monthField(month))->asFloat(),
                                                               'f', timeDecimals));
            item->setText(headColumn(month),
                          QString::number(memory.fieldByName(TimesheetYear::headCountField(month))->asFloat(), 'f',
                                          headDecimals));
        }
    }
    if (kept.isValid())
        memory.gotoBookmark(kept);
    m_filling = false;
}

// Sets captions, bands and column visibility from the period length, the chosen range and the two
// toggles. It changes no figures, so it can be called after any of these change.
void TFTimesheet::applyColumns()
{
    const int months = m_year->periodMonths();
    const bool valid = Periods::isValidLength(months);
    QStringList captions{QStringLiteral("Area")};
    QStringList bands;
    for (int month = 1; month <= 12; ++month) {
        const QString band = Periods::caption(months, month);
        bands << band;
        // Two captions per month, one for each column; with "Area" that makes the 25 the tree has.
        captions << (m_bands ? QStringLiteral("Worked") : band) << (m_bands ? QStringLiteral("Head") : band);
    }
    m_tree->setHeaderLabels(captions);
    // The cast holds because the constructor puts nothing but a BandBar into m_bandBar.
    auto *bar = static_cast<BandBar *>(m_bandBar);
    bar->captions = bands;
    bar->setVisible(m_bands);
    bar->update();
    for (int month = 1; month <= 12; ++month) {
        // A period is shown in the columns of its first month and the other months are hidden.
        // With an invalid period length each month shows.
        const bool period = !valid || Periods::startsPeriod(months, month);
        const QString caption = Periods::caption(months, month).trimmed();
        // Both sides are trimmed, so padding in a caption does not stop the chosen range from
        // matching.
        const bool inRange = m_range == QLatin1String("All") || caption == m_range.trimmed();
        const bool shown = period && inRange;
        m_tree->setColumnHidden(workedColumn(month), !shown || (m_bands && !m_showWorked->isChecked()));
        // Without bands the head count is hidden whatever its toggle says, while the worked column
        // above ignores its toggle.
        m_tree->setColumnHidden(headColumn(month), !shown || !m_bands || !m_showHead->isChecked());
    }
}

// Also works when called from code: the box is moved to the choice if it has it, and the range
// applies either way.
void TFTimesheet::ShowPeriodRange(const QString &choice)
{
    m_range = choice;
    if (const int at = m_periodRange->findText(choice); at >= 0)
        m_periodRange->setCurrentIndex(at);
    applyColumns();
}

void TFTimesheet::ToggleWorkedColumns(bool down)
{
    // One kind of column always shows.
    if (!down && !m_showHead->isChecked())
        m_showHead->setChecked(true);
    applyColumns();
}

void TFTimesheet::ToggleHeadCountColumns(bool down)
{
    if (!down && !m_showWorked->isChecked())
        m_showWorked->setChecked(true);
    applyColumns();
}

// Gives 0 without a current row; goToArea then falls back to the first row.
qint64 TFTimesheet::currentArea() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, AreaRole).toLongLong() : 0;
}

// The wanted area may be hidden by the level or absent from the year, in which case the first top
// row becomes current. An empty tree is left alone.
void TFTimesheet::goToArea(qint64 areaCode)
{
    QTreeWidgetItem *item = m_items.value(areaCode);
    if (!item)
        item = m_tree->topLevelItem(0);
    if (item)
        m_tree->setCurrentItem(item);
}

// Stores one figure and shows the result. An area that is not in the memory table is ignored.
void TFTimesheet::EnterCell(qint64 areaCode, const QString &field, double value)
{
    Engine::MemTable &memory = m_year->memory();
    // More than a test: it makes the area's row current, and setCell, which is given no area,
    // works on that row.
    if (!memory.locate(QStringLiteral("AreaCode"), areaCode))
        return;
    TovrinCommon::Guarded(QStringLiteral("TFTimesheet.CellEdit"), [&] {
        m_year->setCell(field, value);
        showChanged(m_year->changed());
    });
    // Runs after the guarded part whatever came of it, so the tree shows what is stored and not
    // what was typed.
    refreshValues();
}

void TFTimesheet::cellChanged(QTreeWidgetItem *item, int column)
{
    // Skips the program's own fills and column 0, which holds the area name and no figure.
    if (m_filling || column < 1)
        return;
    // Columns 5 and 6 both give month 3, by (5 + 1) / 2 and by 7 / 2 rounded down. The odd one is
    // worked time, the even one head count.
    const int month = (column + 1) / 2;
    const QString field = column % 2 ? TimesheetYear::monthField(month) : TimesheetYear::headCountField(month);
    bool isNumber = false;
    // This conversion expects a point as decimal sign whatever the system's locale, the same form
    // refreshValues writes, so "1,5" is not a number here.
    const double value = item->text(column).toDouble(&isNumber);
    if (!isNumber) {
        refreshValues(); // not a number: the stored value shows again
        return;
    }
    EnterCell(item->data(0, AreaRole).toLongLong(), field, value);
}

// The save button is enabled just while there are changes to save.
void TFTimesheet::showChanged(bool changed)
{
    m_save->setEnabled(changed);
}

// Does nothing without changes. It returns no result: callers look at changed() afterwards, which
// still being true means the save did not go through.
void TFTimesheet::SaveChanges()
{
    if (!m_year || !m_year->changed())
        return;
    UiServices::instance().setStatusText(QStringLiteral("Saving Changes"));
    TovrinCommon::Guarded(QStringLiteral("TFTimesheet.SaveChanges"), [&] { m_year->save(); });
    UiServices::instance().setStatusText(QString());
    showChanged(m_year->changed());
}

// Moves by step years and returns whether the move took place. Both questions come before anything
// is saved or loaded, so a no to either leaves the year and its edits as they were.
bool TFTimesheet::ChangeYear(int step)
{
    if (m_year->changed()
        && !askYes(QStringLiteral("You have made some changes. These changes will be saved.\r\rDo you still wish to move to another year?")))
        return false;
    // From 2024 a step of -1 gives 2023; the rows of that year are looked for before the current
    // one is left.
    const int year = m_year->year() + step;
    if (!m_year->hasRowsIn(year)
        && !askYes(QStringLiteral("There are no prior entries for timesheet year %1\r\rWould you like to create a year's worth of entries for year %1")
                       .arg(year)))
        return false;
    UiServices::instance().setStatusText(QStringLiteral("Processing"));
    // Taken now because LoadYear rebuilds the tree; the same area is made current again in the new
    // year if it is shown there.
    const qint64 area = currentArea();
    SaveChanges();
    if (m_year->changed()) { // the save failed: the year's edits stay
        UiServices::instance().setStatusText(QString());
        return false;
    }
    m_year->loadYear(year);
    LoadYear();
    // Follows LoadYear, which has set m_level to the new year's deepest level. The chosen period
    // range is kept and applied again by applyColumns.
    fillLevelMenu();
    applyColumns();
    goToArea(area);
    m_levelLabel->setText(QStringLiteral("Showing up to level %1").arg(m_level));
    UiServices::instance().setStatusText(QString());
    return true;
}

// The single way out for Save, Cancel, Escape and the window's close button, since QDialog leads
// them all here.
void TFTimesheet::done(int result)
{
    const bool changed = m_year && m_year->changed();
    if (result == QDialog::Rejected && changed) {
        // Yes means drop the changes. Any other answer returns without calling the base class, so
        // the window stays open.
        if (!askYes(QStringLiteral("You have made some changes\r\rWould you like to cancel all changes?")))
            return;
        // Closes without passing SaveChanges, which is what discards the edits.
        QDialog::done(result);
        return;
    }
    // A cancel without changes also gets here, where SaveChanges returns at once.
    SaveChanges();
    if (m_year && m_year->changed())
        return; // not saved: the window stays open with the edits
    QDialog::done(result);
}

// Gives an empty text when bands are off, the month is outside 1 to 12 or no captions have been
// set yet.
QString TFTimesheet::bandCaption(int month) const
{
    const auto *bar = static_cast<const BandBar *>(m_bandBar);
    return m_bands && month >= 1 && month <= bar->captions.size() ? bar->captions.at(month - 1) : QString();
}
