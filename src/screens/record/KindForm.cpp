/*
 * Turns a record kind's declaration into a tabbed form of data-bound widgets. The constructor
 * makes an empty sheet for each declared page, and ensurePage() fills a sheet the first time it is
 * shown or something on it is asked for. Building draws names and resolved controls from the name
 * plan in m_names through per-page counters, so the build order must match the plan's. Finished
 * widgets are entered in m_controls under upper-case names, where control() finds them. Page
 * numbers are 1-based throughout, and 0 stands for the form itself.
 */
#include "KindForm.h"

#include "FormSources.h"
#include "TabFilters.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLabel.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBMemo.h"
#include "toolkit/DBNumberEdit.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/StepButtons.h"
#include "screens/main/TFMain.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace RecordForms;

namespace {

// A file-name edit: the name is typed, or chosen through the browse button at its right end (the
// edit's action named "browse", which the form's handlers answer).
QLineEdit *fileNameEdit(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    QAction *browse = edit->addAction(edit->style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    browse->setObjectName(QStringLiteral("browse"));
    browse->setToolTip(QStringLiteral("Browse"));
    return edit;
}

// The caption is used only by the kinds that show their own text: check box, button and caption.
// Edit, and a kind still left at Auto, fall to the default and become a one-line edit.
QWidget *makeControl(Ctl kind, const QString &caption, QWidget *parent)
{
    switch (kind) {
    case Ctl::Number: return new Toolkit::DBNumberEdit(parent);
    case Ctl::Date: return new Toolkit::DBDateEdit(parent);
    case Ctl::Check: return new Toolkit::DBCheckBox(caption, parent);
    case Ctl::Lookup: return new Toolkit::DBLookupCombo(parent);
    case Ctl::Memo: {
        auto *memo = new Toolkit::DBMemo(parent);
        memo->setMaximumHeight(64);
        return memo;
    }
    case Ctl::Rich: {
        auto *rich = new Toolkit::DBRichEdit(parent);
        rich->setMinimumHeight(48);
        rich->setMaximumHeight(96);
        return rich;
    }
    case Ctl::Picture: {
        auto *picture = new Toolkit::DBPictureView(parent);
        picture->setFixedSize(120, 140);
        picture->setFrameShape(QFrame::StyledPanel);
        // Without a main window the picture is still made, but gets none of these handlers.
        if (TFMain *main = TFMain::instance())
            main->SetImageDefaults(*picture); // click to load, the picture popup
        return picture;
    }
    case Ctl::Label: {
        auto *label = new Toolkit::DBLabel(parent);
        label->setFrameShape(QFrame::StyledPanel);
        return label;
    }
    case Ctl::Button: return new QPushButton(caption, parent);
    case Ctl::Caption: return new QLabel(caption, parent);
    case Ctl::Stepper: return new Toolkit::StepButtons(parent);
    case Ctl::FileEdit: return fileNameEdit(parent);
    default: return new Toolkit::DBLineEdit(parent);
    }
}

// A cast across from QWidget to the binding interface, giving null for controls that do not
// implement it, such as a plain push button or label. Callers use that null to skip binding.
Toolkit::DataAware *dataAware(QWidget *control)
{
    return dynamic_cast<Toolkit::DataAware *>(control);
}

// A sheet of the page control. The page control takes the largest size hints of all its sheets,
// which would lay out every panel of every hidden sheet when the window is first laid out; a
// sheet behind the one in front gives no hints (shown, it asks for a new layout).
//
// A sheet has its page made as it is about to show: its new widgets then show with it.
class Sheet : public QWidget
{
public:
    Sheet(const TKindForm &form, int tab, QWidget *parent)
        : QWidget(parent)
        , m_form(form)
        , m_tab(tab)
    {
    }
    QSize sizeHint() const override { return isHidden() ? QSize() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return isHidden() ? QSize() : QWidget::minimumSizeHint(); }
    void setVisible(bool visible) override
    {
        // The page is built before the base call so that its widgets exist when the sheet becomes
        // visible. Until makePageWhenShown() the flag holds this back, because adding the first
        // sheet to a tab widget can show it while build() is still adding the others.
        if (visible && m_makesPage)
            m_form.ensurePage(m_tab);
        QWidget::setVisible(visible);
    }
    // From now on (every sheet is in the page control) showing makes the page.
    void makePageWhenShown() { m_makesPage = true; }

private:
    const TKindForm &m_form;
    int m_tab;
    bool m_makesPage = false;
};

} // namespace

TKindForm::TKindForm(const KindFormDecl &declaration, QWidget *parent)
    : QWidget(parent)
    , m_declaration(declaration)
    , m_names(declaration)
{
    setObjectName(QLatin1String(declaration.objectName));
    setWindowTitle(QLatin1String(declaration.caption));
    build();
}

TKindForm::~TKindForm() = default;

// Sheets are created and added first, then allowed to build themselves, and last the front page is
// built explicitly, since its sheet may have been shown before that was allowed.
void TKindForm::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pageControl = new QTabWidget(this);
    m_pageControl->setObjectName(QStringLiteral("PageControl1"));
    // The record window shows the pages at 8 points. Set before the pages exist, every widget
    // takes the font as it is made instead of having it pushed through a finished form.
    QFont font = m_pageControl->font();
    font.setPointSize(8);
    m_pageControl->setFont(font);
    layout->addWidget(m_pageControl);
    // The sheets now, their pages when first needed (the one in front at once). Each widget is
    // made inside its final parent: made loose and put in place afterwards, every subtree would
    // have its font, palette and size hints worked out again at each level it is moved into.
    QList<Sheet *> sheets;
    for (const PageDecl &decl : m_declaration.pages) {
        // The size is read before the append below, so the first sheet gets tab 1 and m_pages[tab
        // - 1] is its entry.
        auto *sheet = new Sheet(*this, int(m_pages.size()) + 1, m_pageControl);
        PageParts parts;
        parts.page = sheet;
        m_pages.append(parts);
        sheets << sheet;
        m_pageControl->addTab(sheet, QLatin1String(decl.caption));
    }
    // Tab 0 marks a widget that belongs to the form and not to a page, so it can be found without
    // building one.
    remember(m_pageControl, 0);
    for (Sheet *sheet : std::as_const(sheets))
        sheet->makePageWhenShown();
    // The current index is 0-based, so index 0 builds page 1. With no pages it is -1, giving tab
    // 0, which ensurePage() ignores.
    ensurePage(m_pageControl->currentIndex() + 1);
}

// Builds a page once, and ignores numbers out of range, so lookups may pass on the 0 of an unknown
// name. The order is fixed: widgets first, then the pageBuilt signal, then the steps queued by
// whenBuilt().
void TKindForm::ensurePage(int tab) const
{
    if (tab < 1 || tab > m_pages.size() || m_pages.at(tab - 1).built)
        return;
    // Making a page on demand changes nothing its callers can tell apart.
    auto *self = const_cast<TKindForm *>(this);
    // Set before building, so that a call for the same page from within buildPage(), a pageBuilt
    // handler or a queued step returns at once instead of building it again.
    self->m_pages[tab - 1].built = true;
    self->buildPage(tab);
    emit self->pageBuilt(tab);
    // The queue is swapped for an empty list before it runs, so each step runs once and nothing
    // alters the list being walked.
    for (const std::function<void()> &step : std::exchange(self->m_pages[tab - 1].whenBuilt, {}))
        step();
}

void TKindForm::buildAllPages() const
{
    for (int tab = 1; tab <= m_pages.size(); ++tab)
        ensurePage(tab);
}

// Runs the step now if the page that owns the name is built, or if no page owns it; otherwise the
// step waits in that page's queue. Unlike control(), this does not force the page to be made.
void TKindForm::whenBuilt(const QString &name, const std::function<void()> &step)
{
    const int tab = m_names.ownerOf(name);
    if (!tab || isPageBuilt(tab))
        step();
    else
        m_pages[tab - 1].whenBuilt << step;
}

bool TKindForm::isPageBuilt(int tab) const
{
    // Already true while the page is under construction, because ensurePage() sets the flag before
    // it builds.
    return tab >= 1 && tab <= m_pages.size() && m_pages.at(tab - 1).built;
}

void TKindForm::revertPageControl()
{
    // Nothing to do while the page control is still in the form. If it was moved to another
    // parent, adding it to the form's layout also makes the form its parent again.
    if (m_pageControl->parentWidget() == this)
        return;
    layout()->addWidget(m_pageControl);
}

// Of two widgets of the same name the one the name plan gives it to answers, whichever page is
// made first.
void TKindForm::remember(QWidget *widget, int tab)
{
    Q_ASSERT(tab == 0 || m_names.pageOf(widget->objectName()) != 0);
    // If pages 1 and 3 both have a widget of one name and the plan gives it to 3, the one on page
    // 1 is made but not entered. Keys are upper case, which makes lookups by name ignore case.
    if (!widget->objectName().isEmpty() && m_names.ownerOf(widget->objectName()) == tab)
        m_controls.insert(widget->objectName().toUpper(), widget);
}

// A control's caption label answers to "lbl_" + the control's name, unless a declared widget
// already does.
void TKindForm::rememberLabel(QLabel *label)
{
    const QString key = label->objectName().toUpper();
    // The order of arrival does not matter: a label entered first is replaced when a declared
    // widget of that name comes later, because remember() inserts over it.
    if (!m_controls.contains(key))
        m_controls.insert(key, label);
}

// The names the plan worked out for the page, taken in the order the builder asks for them.
QString TKindForm::uniqueName(const QString &wanted, int tab)
{
    // The name depends on how many were claimed before it on this page, not on the wanted text,
    // which only the assertion checks. An added, dropped or moved call therefore shifts every
    // later name on the page.
    const QString name = m_names.claimed(tab, m_pages[tab - 1].claims++);
    Q_ASSERT(name.startsWith(wanted));
    return name;
}

// The order in which the widgets are named here is the name plan's (KindFormNames::planPage).
void TKindForm::buildPage(int tab)
{
    const PageDecl &decl = m_declaration.pages[size_t(tab - 1)];
    QWidget *page = m_pages[tab - 1].page;
    page->setObjectName(uniqueName(QStringLiteral("ts") + plainName(QLatin1String(decl.caption)), tab));
    remember(page, tab);
    QWidget *content = page;
    // Background and content share one grid cell, so they overlap at the same size. The content is
    // raised to the front, and the background can be seen only once the panels over it are hidden.
    if (decl.entriesArrangement) {
        auto *stack = new QGridLayout(page);
        stack->setContentsMargins(0, 0, 0, 0);
        auto *background = new QFrame(page);
        background->setObjectName(uniqueName(QStringLiteral("pnlNoEntries") + QString::number(tab), tab));
        background->setFrameShape(QFrame::StyledPanel);
        auto *caption = new QLabel(QStringLiteral("NO ENTRIES"), background);
        caption->setObjectName(background->objectName() + QStringLiteral("Caption"));
        caption->setAlignment(Qt::AlignCenter);
        QFont font(QStringLiteral("Arial"), 12);
        font.setBold(true);
        caption->setFont(font);
        (new QVBoxLayout(background))->addWidget(caption);
        remember(background, tab);
        content = new QWidget(page);
        content->setObjectName(QStringLiteral("pnlPage") + QString::number(tab));
        stack->addWidget(background, 0, 0);
        stack->addWidget(content, 0, 0);
        content->raise();
        m_pages[tab - 1].background = background;
    }
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    if (decl.headerSource) {
        auto *header = new QHBoxLayout;
        column->addLayout(header);
        auto *name = new Toolkit::DBLabel(content);
        name->setObjectName(uniqueName(QStringLiteral("lblName") + QString::number(tab), tab));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        name->bind(formSource(QLatin1String(decl.headerSource)), QLatin1String(decl.headerField));
        remember(name, tab);
        header->addWidget(name);
        // Only a header showing FullName gets this second label, and with it one more claimed
        // name, so the condition has to agree with the name plan.
        if (qstrcmp(decl.headerField, "FullName") == 0) {
            auto *terminated = new Toolkit::DBLabel(content);
            terminated->setObjectName(uniqueName(QStringLiteral("lblTerminate") + QString::number(tab), tab));
            terminated->bind(formSource(QLatin1String(decl.headerSource)), QStringLiteral("@TerminateText"));
            terminated->setStyleSheet(QStringLiteral("color: #b00000"));
            remember(terminated, tab);
            header->addWidget(terminated);
        }
        header->addStretch();
    }
    // The strip stands above the body and is not added to the page's panels, so hiding what
    // pagePanels() returns leaves it on show.
    if (decl.subNavigator)
        column->addWidget(buildSubNavigator(decl, tab, content));
    // The list and the details; hidden, they let the "NO ENTRIES" background show through.
    auto *body = new QWidget(content);
    body->setObjectName(QStringLiteral("pnlBody") + QString::number(tab));
    column->addWidget(body, 1);
    // From here the variable means the body's own layout, so the list and details go inside the
    // body and no longer directly under the header.
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (decl.list.grid) {
        QWidget *list = nullptr;
        // Two lists share a row. The declared main list is built first because buildList() keeps
        // the first grid as the page's grid, and only that list may have a tab control.
        if (decl.secondList.grid) {
            auto *both = new QWidget(body);
            auto *row = new QHBoxLayout(both);
            row->setContentsMargins(0, 0, 0, 0);
            list = buildList(decl.list, tab, true, both);
            row->addWidget(list);
            row->addWidget(buildList(decl.secondList, tab, false, both));
            column->addWidget(both, 1);
        } else {
            list = buildList(decl.list, tab, true, body);
            column->addWidget(list, 1);
        }
        m_pages[tab - 1].panels << list;
    }
    // Inner pages take precedence: when they are declared, the panels go onto them and the
    // two-column arrangement is not used.
    if (decl.inner.name)
        buildInnerPages(decl, tab, body, column);
    else if (!decl.panels.empty())
        buildPanelColumns(decl, tab, body, column);
}

void TKindForm::buildInnerPages(const PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column)
{
    auto *inner = new QTabWidget(body);
    inner->setObjectName(QLatin1String(decl.inner.name));
    column->addWidget(inner, 2);
    QList<QWidget *> innerPages;
    QList<QVBoxLayout *> innerColumns;
    for (size_t i = 0; i < decl.inner.pages.size(); ++i) {
        auto *innerPage = new QWidget(inner);
        innerPage->setObjectName(QStringLiteral("ts") + plainName(QLatin1String(decl.caption))
                                 + plainName(QLatin1String(decl.inner.pages[i])));
        inner->addTab(innerPage, QLatin1String(decl.inner.pages[i]));
        auto *innerColumn = new QVBoxLayout(innerPage);
        innerColumn->setContentsMargins(2, 2, 2, 2);
        innerPages << innerPage;
        innerColumns << innerColumn;
    }
    // The panels are made in their declared order (their names are claimed in that order), each
    // on the inner page that lists it.
    QList<QWidget *> panels;
    for (int index = 0; index < int(decl.panels.size()); ++index) {
        QWidget *parent = nullptr;
        // The search ends at the first inner page that lists this index, and that page becomes the
        // parent, so the panel is made in its final place.
        for (size_t i = 0; i < decl.inner.panels.size() && !parent; ++i)
            if (std::find(decl.inner.panels[i].cbegin(), decl.inner.panels[i].cend(), index) != decl.inner.panels[i].cend())
                parent = innerPages.at(int(i));
        panels << buildPanel(decl.panels[size_t(index)], tab, parent);
    }
    for (size_t i = 0; i < decl.inner.pages.size(); ++i) {
        // The layout follows the inner page's own list, not the order of making: with {1, 0},
        // panel 1 stands on top although panel 0 was made first.
        for (int index : decl.inner.panels[i])
            innerColumns.at(int(i))->addWidget(panels.at(index));
        innerColumns.at(int(i))->addStretch();
    }
    remember(inner, tab);
    for (QWidget *innerPage : std::as_const(innerPages))
        remember(innerPage, tab);
    // The inner page control counts as one panel, so hiding it hides all its pages together.
    m_pages[tab - 1].panels << inner;
}

void TKindForm::buildPanelColumns(const PageDecl &decl, int tab, QWidget *body, QVBoxLayout *column)
{
    // The panels in two columns; a panel that stands alone on its line takes both. The scroll
    // area takes its (still empty) widget first, so that it sizes it once, when it is shown.
    auto *scroll = new QScrollArea(body);
    scroll->setObjectName(QStringLiteral("sclPage") + QString::number(tab));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inside = new QWidget(scroll->viewport());
    auto *grid = new QGridLayout(inside);
    grid->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(inside);
    const int count = int(decl.panels.size());
    // Two columns are used only without a list and with more than two panels; otherwise each panel
    // takes a full line.
    const bool twoColumns = !decl.list.grid && count > 2;
    int row = 0, side = 0;
    for (int i = 0; i < count; ++i) {
        QWidget *panel = buildPanel(decl.panels[size_t(i)], tab, inside);
        // With three panels, the first two go to row 0, left and right, and the third starts row 1
        // alone and spans both columns. With four, row 1 is filled by a pair.
        const bool lastAlone = i == count - 1 && side == 0;
        if (!twoColumns || lastAlone) {
            if (side == 1) {
                ++row;
                side = 0;
            }
            grid->addWidget(panel, row++, 0, 1, 2);
            continue;
        }
        grid->addWidget(panel, row, side);
        if (++side == 2) {
            side = 0;
            ++row;
        }
    }
    // An empty row below the last panel takes the spare height, so the panels stay at the top.
    grid->setRowStretch(row + 1, 1);
    // Beside a list, which has stretch 1, the details get two thirds of the spare height.
    column->addWidget(scroll, decl.list.grid ? 2 : 1);
    // Where a "NO ENTRIES" background lies behind, the whole scroll area is listed, since hiding
    // only its contents would leave the area itself in front.
    m_pages[tab - 1].panels << (decl.entriesArrangement ? static_cast<QWidget *>(scroll) : inside);
}

QWidget *TKindForm::buildSubNavigator(const PageDecl &, int tab, QWidget *parent)
{
    auto *strip = new QWidget(parent);
    strip->setObjectName(QStringLiteral("pnlSubNavigator") + QString::number(tab));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    const QString number = QString::number(tab);
    // These names are the button's name plus the tab number, so SubAdd on page 3 is SubAdd3. They
    // are set directly, without claiming a name from the plan, but remember() still expects the
    // plan to know them.
    for (const SubButton &button : SubButtons) {
        auto *tool = new QToolButton(strip);
        tool->setObjectName(QLatin1String(button.name) + number);
        tool->setText(QLatin1String(button.text));
        tool->setToolTip(QLatin1String(button.hint));
        tool->setAutoRaise(true);
        remember(tool, tab);
        row->addWidget(tool);
        // The attachment button alone is followed by a count label, which starts at "(0)".
        if (qstrcmp(button.name, "SubAttach") == 0) {
            auto *count = new QLabel(QStringLiteral("(0)"), strip);
            count->setObjectName(QStringLiteral("lblSubAttach") + number);
            remember(count, tab);
            row->addWidget(count);
        }
    }
    row->addSpacing(12);
    auto *counter = new QLabel(QStringLiteral("No entries"), strip);
    counter->setObjectName(QStringLiteral("SubLabel") + number);
    remember(counter, tab);
    row->addWidget(counter);
    row->addStretch();
    return strip;
}

QWidget *TKindForm::buildList(const ListDecl &decl, int tab, bool tabControl, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(uniqueName(QLatin1String(decl.panel), tab));
    remember(panel, tab);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (tabControl && decl.tabControl) {
        auto *tabs = new QTabBar(panel);
        tabs->setObjectName(QLatin1String(decl.tabControl));
        tabs->addTab(QStringLiteral("All"));
        tabs->setProperty("tag", tab);
        tabs->setExpanding(false);
        tabs->hide(); // until a tab filter is chosen
        // Connected after "All" is added, because adding the first tab makes it current and emits
        // currentChanged, which would run the filter change during the build.
        connect(tabs, &QTabBar::currentChanged, this, [this, tabs] { Custom::TabFilterChange(*this, *tabs); });
        remember(tabs, tab);
        column->addWidget(tabs);
    }
    auto *grid = new Toolkit::DataGrid(panel);
    grid->setObjectName(QLatin1String(decl.grid));
    grid->setTag(decl.tag);
    grid->setMinimumHeight(90);
    // If the source cannot be found, the grid is still made and entered under its name, but shows
    // no data.
    if (Toolkit::DataSource *source = formSource(QLatin1String(decl.source)))
        grid->setDataSource(source);
    remember(grid, tab);
    column->addWidget(grid);
    if (TFMain *main = TFMain::instance())
        main->HookListEvents(grid); // the list popup and the footer menu
    // Only the first grid on a page is kept for pageGrid(); a second list's grid is reached by
    // name.
    if (!m_pages[tab - 1].grid)
        m_pages[tab - 1].grid = grid;
    return panel;
}

// The grid has four columns: labels in 0 and 2, controls in 1 and 3, with only the control columns
// stretching. Here row is the current line and side is 0 for its left pair or 1 for its right
// pair.
QWidget *TKindForm::buildPanel(const PanelDecl &decl, int tab, QWidget *parent)
{
    auto *box = new QGroupBox(decl.caption ? QLatin1String(decl.caption) : QString(), parent);
    box->setObjectName(uniqueName(QLatin1String(decl.name), tab));
    if (!decl.caption)
        box->setFlat(true);
    remember(box, tab);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, decl.caption ? 6 : 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0, side = 0;
    for (const ControlDecl &control : decl.controls) {
        QString labelText;
        // The declaration in this loop supplies only the wide flag; buildControl() takes the next
        // resolved control by its own counter. It must therefore be called once for each declared
        // control, in order.
        QWidget *widget = buildControl(tab, &labelText, box);
        QLabel *label = nullptr;
        if (!labelText.isEmpty()) {
            label = new QLabel(labelText, box);
            label->setObjectName(QStringLiteral("lbl_") + widget->objectName());
            label->setBuddy(widget);
            rememberLabel(label);
        }
        if (control.wide) {
            // A wide control cannot share a line: if the left pair is already taken, it moves down
            // and the right half stays empty. After one narrow control in row 0, a wide one goes
            // to row 1 and the next control to row 2.
            if (side == 1) {
                ++row;
                side = 0;
            }
            if (label)
                grid->addWidget(label, row, 0, Qt::AlignTop);
            // With a label the control spans columns 1 to 3; without one it takes all four.
            grid->addWidget(widget, row, label ? 1 : 0, 1, label ? 3 : 4);
            ++row;
            continue;
        }
        if (label)
            grid->addWidget(label, row, side * 2);
        grid->addWidget(widget, row, side * 2 + 1);
        if (++side == 2) {
            side = 0;
            ++row;
        }
    }
    // The controls keep to the top of a panel that its neighbour makes taller.
    grid->setRowStretch(side == 0 ? row : row + 1, 1);
    return box;
}

QWidget *TKindForm::buildControl(int tab, QString *label, QWidget *parent)
{
    // The counter runs across all panels of the page, so the panels must be built in declared
    // order for each control to get its own resolution.
    const ResolvedControl &resolved = m_names.control(tab, m_pages[tab - 1].controls++);
    QWidget *widget = makeControl(resolved.kind, resolved.caption, parent);
    widget->setObjectName(uniqueName(resolved.wanted, tab));
    remember(widget, tab);
    // Check boxes, buttons and captions carry their own text and a stepper needs none. The empty
    // string returned for them tells buildPanel() to make no label.
    const Ctl kind = resolved.kind;
    *label = kind == Ctl::Check || kind == Ctl::Button || kind == Ctl::Caption || kind == Ctl::Stepper ? QString() : resolved.caption;

    if (Toolkit::DataAware *aware = dataAware(widget)) {
        // With no source named or found, the control still learns its field name but is not bound
        // to data.
        if (Toolkit::DataSource *source = resolved.source.isEmpty() ? nullptr : formSource(resolved.source))
            aware->bind(source, resolved.field);
        else
            aware->setDataField(resolved.field);
    }
    if (auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(widget)) {
        const LookupTarget &target = resolved.target;
        combo->setReadOnDemand(true);
        // Recorded even when the target names no data set, so lookupOf() and the combo lists cover
        // every lookup combo made here. Such a combo is left without a lookup list.
        m_lookups.insert(combo, target);
        m_pages[tab - 1].combos << combo;
        if (!target.dataSet.isEmpty()) {
            combo->setLookupField(target.keyField);
            combo->setDisplayFields({target.display});
            combo->setLookupDataSet(formDataSet(target.dataSet));
        }
    }
    return widget;
}

// Asking for a control builds its page if needed, so this const call can create widgets and emit
// pageBuilt. An unknown name gives null.
QWidget *TKindForm::control(const QString &name) const
{
    ensurePage(m_names.pageOf(name));
    return m_controls.value(name.toUpper());
}

QStringList TKindForm::controlNames() const
{
    // Taken from the plan, so listing the names builds no page.
    return m_names.names();
}

int TKindForm::pageCount() const
{
    return int(m_pages.size());
}

QWidget *TKindForm::page(int tab) const
{
    ensurePage(tab);
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).page : nullptr;
}

Toolkit::DataGrid *TKindForm::pageGrid(int tab) const
{
    ensurePage(tab);
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).grid : nullptr;
}

QWidget *TKindForm::entriesBackground(int tab) const
{
    ensurePage(tab);
    // Null for a page declared without the entries arrangement as well as for a number out of
    // range.
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).background : nullptr;
}

QList<QWidget *> TKindForm::pagePanels(int tab) const
{
    ensurePage(tab);
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).panels : QList<QWidget *>();
}

QList<Toolkit::DBLookupCombo *> TKindForm::lookupCombos() const
{
    // Builds the whole form first, so the list is complete but the call can be costly;
    // builtLookupCombos() reads one page and builds nothing.
    buildAllPages();
    QList<Toolkit::DBLookupCombo *> combos;
    for (const PageParts &parts : m_pages)
        combos << parts.combos;
    return combos;
}

QList<Toolkit::DBLookupCombo *> TKindForm::builtLookupCombos(int tab) const
{
    return isPageBuilt(tab) ? m_pages.at(tab - 1).combos : QList<Toolkit::DBLookupCombo *>();
}

LookupTarget TKindForm::lookupOf(const QWidget *combo) const
{
    // A widget that is not one of the form's lookup combos gives a default-constructed target.
    return m_lookups.value(combo);
}
