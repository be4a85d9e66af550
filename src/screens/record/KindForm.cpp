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
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace RecordForms;

namespace {

// The sub-navigator's buttons of a child page, named with the page's tab number.
struct SubButton
{
    const char *name;
    const char *text;
    const char *hint;
};
const SubButton SubButtons[] = {
    {"SubFirst", "|<", "First entry"},     {"SubPrevious", "<", "Previous entry"},
    {"SubNext", ">", "Next entry"},        {"SubLast", ">|", "Last entry"},
    {"SubAdd", "+", "Add new entry"},      {"SubDelete", "-", "Delete current entry"},
    {"SubAttach", "Attach", "Attach documents to the current entry"},
    {"SubEmail", "Email", "Set up or modify an e-mail alert for the current entry"},
    {"SubChecklist", "Checklist", "Checklist of the current entry"},
};

// Name prefixes of the controls the builder names itself.
const char *prefixOf(Ctl kind)
{
    switch (kind) {
    case Ctl::Number: return "num";
    case Ctl::Date: return "dte";
    case Ctl::Check: return "chk";
    case Ctl::Lookup: return "lcb";
    case Ctl::Memo: return "mem";
    case Ctl::Rich: return "rich";
    case Ctl::Picture: return "img";
    case Ctl::Label: return "lbl";
    case Ctl::Button: return "btn";
    case Ctl::FileEdit: return "fed";
    case Ctl::Caption: return "lbl";
    default: return "edt";
    }
}

QString plainName(const QString &text)
{
    QString name;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            name += c;
        else if (c == QLatin1Char('$'))
            name += QLatin1String("Amt");
        else if (c == QLatin1Char('%'))
            name += QLatin1String("Pct");
    }
    return name;
}

// "RequiredPercent" -> "Required Percent".
QString captionOf(const QString &field)
{
    QString caption;
    const QString plain = field.startsWith(QLatin1Char('@')) ? field.mid(1) : field;
    for (int i = 0; i < plain.size(); ++i) {
        if (i > 0 && plain.at(i).isUpper() && plain.at(i - 1).isLower())
            caption += QLatin1Char(' ');
        caption += plain.at(i);
    }
    return caption;
}

QString tableOf(const Engine::DataSet *dataSet)
{
    const auto *table = dynamic_cast<const Engine::Table *>(dataSet);
    if (!table)
        return QString();
    QString name = table->tableName();
    if (name.endsWith(QLatin1String(".DAT"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

Ctl kindOfField(const Engine::Field *field)
{
    if (!field)
        return Ctl::Edit;
    if (field->isCalculated() || field->fieldName().startsWith(QLatin1Char('@')))
        return Ctl::Label;
    switch (field->dataType()) {
    case Engine::FieldType::Boolean: return Ctl::Check;
    case Engine::FieldType::Date:
    case Engine::FieldType::DateTime: return Ctl::Date;
    case Engine::FieldType::SmallInt:
    case Engine::FieldType::Integer:
    case Engine::FieldType::Word:
    case Engine::FieldType::Float:
    case Engine::FieldType::Currency:
    case Engine::FieldType::BCD: return Ctl::Number;
    case Engine::FieldType::Memo: return Ctl::Memo;
    case Engine::FieldType::Graphic:
    case Engine::FieldType::Blob: return Ctl::Picture;
    default: return Ctl::Edit;
    }
}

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
        return picture;
    }
    case Ctl::Label: {
        auto *label = new Toolkit::DBLabel(parent);
        label->setFrameShape(QFrame::StyledPanel);
        return label;
    }
    case Ctl::Button: return new QPushButton(caption, parent);
    case Ctl::Caption: return new QLabel(caption, parent);
    case Ctl::FileEdit: return new QLineEdit(parent);
    default: return new Toolkit::DBLineEdit(parent);
    }
}

Toolkit::DataAware *dataAware(QWidget *control)
{
    return dynamic_cast<Toolkit::DataAware *>(control);
}

// A sheet of the page control. The page control takes the largest size hints of all its sheets,
// which would lay out every panel of every hidden sheet when the window is first laid out; a
// sheet behind the one in front gives no hints (shown, it asks for a new layout).
class Sheet : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return isHidden() ? QSize() : QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return isHidden() ? QSize() : QWidget::minimumSizeHint(); }
};

} // namespace

TKindForm::TKindForm(const KindFormDecl &declaration, QWidget *parent)
    : QWidget(parent)
    , m_declaration(declaration)
{
    setObjectName(QLatin1String(declaration.objectName));
    setWindowTitle(QLatin1String(declaration.caption));
    build();
}

TKindForm::~TKindForm() = default;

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
    // Each widget is made inside its final parent, page by page: made loose and put in place
    // afterwards, every subtree would have its font, palette and size hints worked out again at
    // each level it is moved into.
    int tab = 0;
    for (const PageDecl &decl : m_declaration.pages) {
        ++tab;
        m_pages.append(PageParts{});
        auto *page = new Sheet(m_pageControl);
        m_pageControl->addTab(page, QLatin1String(decl.caption));
        buildPage(decl, tab, page);
        m_pages[tab - 1].page = page;
    }
    remember(m_pageControl);
}

void TKindForm::revertPageControl()
{
    if (m_pageControl->parentWidget() == this)
        return;
    layout()->addWidget(m_pageControl);
}

void TKindForm::remember(QWidget *widget)
{
    if (!widget->objectName().isEmpty())
        m_controls.insert(widget->objectName().toUpper(), widget);
}

QString TKindForm::uniqueName(const QString &wanted, int tab)
{
    if (!m_controls.contains(wanted.toUpper()))
        return wanted;
    const QString onPage = wanted + QString::number(tab);
    if (!m_controls.contains(onPage.toUpper()))
        return onPage;
    for (int n = 2;; ++n) {
        const QString next = onPage + QLatin1Char('_') + QString::number(n);
        if (!m_controls.contains(next.toUpper()))
            return next;
    }
}

void TKindForm::buildPage(const PageDecl &decl, int tab, QWidget *page)
{
    page->setObjectName(uniqueName(QStringLiteral("ts") + plainName(QLatin1String(decl.caption)), tab));
    remember(page);
    QWidget *content = page;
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
        remember(background);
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
        remember(name);
        header->addWidget(name);
        if (qstrcmp(decl.headerField, "FullName") == 0) {
            auto *terminated = new Toolkit::DBLabel(content);
            terminated->setObjectName(uniqueName(QStringLiteral("lblTerminate") + QString::number(tab), tab));
            terminated->bind(formSource(QLatin1String(decl.headerSource)), QStringLiteral("@TerminateText"));
            terminated->setStyleSheet(QStringLiteral("color: #b00000"));
            remember(terminated);
            header->addWidget(terminated);
        }
        header->addStretch();
    }
    if (decl.subNavigator)
        column->addWidget(buildSubNavigator(decl, tab, content));
    // The list and the details; hidden, they let the "NO ENTRIES" background show through.
    auto *body = new QWidget(content);
    body->setObjectName(QStringLiteral("pnlBody") + QString::number(tab));
    column->addWidget(body, 1);
    column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (decl.list.grid) {
        QWidget *list = nullptr;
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
        for (size_t i = 0; i < decl.inner.panels.size() && !parent; ++i)
            if (std::find(decl.inner.panels[i].cbegin(), decl.inner.panels[i].cend(), index) != decl.inner.panels[i].cend())
                parent = innerPages.at(int(i));
        panels << buildPanel(decl.panels[size_t(index)], tab, parent);
    }
    for (size_t i = 0; i < decl.inner.pages.size(); ++i) {
        for (int index : decl.inner.panels[i])
            innerColumns.at(int(i))->addWidget(panels.at(index));
        innerColumns.at(int(i))->addStretch();
    }
    remember(inner);
    for (QWidget *innerPage : std::as_const(innerPages))
        remember(innerPage);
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
    const bool twoColumns = !decl.list.grid && count > 2;
    int row = 0, side = 0;
    for (int i = 0; i < count; ++i) {
        QWidget *panel = buildPanel(decl.panels[size_t(i)], tab, inside);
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
    grid->setRowStretch(row + 1, 1);
    column->addWidget(scroll, decl.list.grid ? 2 : 1);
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
    for (const SubButton &button : SubButtons) {
        auto *tool = new QToolButton(strip);
        tool->setObjectName(QLatin1String(button.name) + number);
        tool->setText(QLatin1String(button.text));
        tool->setToolTip(QLatin1String(button.hint));
        tool->setAutoRaise(true);
        remember(tool);
        row->addWidget(tool);
        if (qstrcmp(button.name, "SubAttach") == 0) {
            auto *count = new QLabel(QStringLiteral("(0)"), strip);
            count->setObjectName(QStringLiteral("lblSubAttach") + number);
            remember(count);
            row->addWidget(count);
        }
    }
    row->addSpacing(12);
    auto *counter = new QLabel(QStringLiteral("No entries"), strip);
    counter->setObjectName(QStringLiteral("SubLabel") + number);
    remember(counter);
    row->addWidget(counter);
    row->addStretch();
    return strip;
}

QWidget *TKindForm::buildList(const ListDecl &decl, int tab, bool tabControl, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(uniqueName(QLatin1String(decl.panel), tab));
    remember(panel);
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
        connect(tabs, &QTabBar::currentChanged, this, [this, tabs] { Custom::TabFilterChange(*this, *tabs); });
        remember(tabs);
        column->addWidget(tabs);
    }
    auto *grid = new Toolkit::DataGrid(panel);
    grid->setObjectName(QLatin1String(decl.grid));
    grid->setTag(decl.tag);
    grid->setMinimumHeight(90);
    if (Toolkit::DataSource *source = formSource(QLatin1String(decl.source)))
        grid->setDataSource(source);
    remember(grid);
    column->addWidget(grid);
    if (!m_pages[tab - 1].grid)
        m_pages[tab - 1].grid = grid;
    return panel;
}

QWidget *TKindForm::buildPanel(const PanelDecl &decl, int tab, QWidget *parent)
{
    auto *box = new QGroupBox(decl.caption ? QLatin1String(decl.caption) : QString(), parent);
    box->setObjectName(uniqueName(QLatin1String(decl.name), tab));
    if (!decl.caption)
        box->setFlat(true);
    remember(box);
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, decl.caption ? 6 : 2, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    int row = 0, side = 0;
    for (const ControlDecl &control : decl.controls) {
        QString labelText;
        QWidget *widget = buildControl(control, decl.source, tab, &labelText, box);
        QLabel *label = nullptr;
        if (!labelText.isEmpty()) {
            label = new QLabel(labelText, box);
            label->setObjectName(QStringLiteral("lbl_") + widget->objectName());
            label->setBuddy(widget);
        }
        if (control.wide) {
            if (side == 1) {
                ++row;
                side = 0;
            }
            if (label)
                grid->addWidget(label, row, 0, Qt::AlignTop);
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

QWidget *TKindForm::buildControl(const ControlDecl &decl, const char *panelSource, int tab, QString *label,
                                  QWidget *parent)
{
    const QString sourceName = QLatin1String(decl.source ? decl.source : panelSource);
    Toolkit::DataSource *source = decl.field ? formSource(sourceName) : nullptr;
    Engine::DataSet *dataSet = source ? source->dataSet() : nullptr;
    const QString fieldName = decl.field ? QLatin1String(decl.field) : QString();
    const Engine::Field *field = dataSet && decl.field ? dataSet->findField(fieldName) : nullptr;
    const QString table = tableOf(dataSet);

    Ctl kind = decl.kind;
    LookupTarget target;
    if (decl.field && (kind == Ctl::Auto || kind == Ctl::Lookup)) {
        target = lookupTarget(table, fieldName);
        if (kind == Ctl::Auto)
            kind = target.kind != LookupKind::None && !fieldName.startsWith(QLatin1Char('@')) ? Ctl::Lookup
                                                                                               : kindOfField(field);
    }
    if (kind == Ctl::Auto)
        kind = Ctl::Edit;

    const QString caption = decl.caption ? QLatin1String(decl.caption) : captionOf(fieldName);
    QWidget *widget = makeControl(kind, caption, parent);
    const QString wanted = decl.name ? QLatin1String(decl.name)
                                     : QLatin1String(prefixOf(kind)) + plainName(fieldName.isEmpty() ? caption : fieldName);
    widget->setObjectName(uniqueName(wanted, tab));
    remember(widget);
    *label = kind == Ctl::Check || kind == Ctl::Button || kind == Ctl::Caption ? QString() : caption;

    if (Toolkit::DataAware *aware = dataAware(widget)) {
        if (source)
            aware->bind(source, fieldName);
        else
            aware->setDataField(fieldName);
    }
    if (auto *combo = qobject_cast<Toolkit::DBLookupCombo *>(widget)) {
        combo->setReadOnDemand(true);
        m_lookups.insert(combo, target);
        if (!target.dataSet.isEmpty()) {
            combo->setLookupField(target.keyField);
            combo->setDisplayFields({target.display});
            combo->setLookupDataSet(formDataSet(target.dataSet));
        }
    }
    return widget;
}

QWidget *TKindForm::control(const QString &name) const
{
    return m_controls.value(name.toUpper());
}

QStringList TKindForm::controlNames() const
{
    QStringList names;
    for (QWidget *widget : m_controls)
        names << widget->objectName();
    return names;
}

int TKindForm::pageCount() const
{
    return int(m_pages.size());
}

QWidget *TKindForm::page(int tab) const
{
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).page : nullptr;
}

Toolkit::DataGrid *TKindForm::pageGrid(int tab) const
{
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).grid : nullptr;
}

QWidget *TKindForm::entriesBackground(int tab) const
{
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).background : nullptr;
}

QList<QWidget *> TKindForm::pagePanels(int tab) const
{
    return tab >= 1 && tab <= m_pages.size() ? m_pages.at(tab - 1).panels : QList<QWidget *>();
}

QList<Toolkit::DBLookupCombo *> TKindForm::lookupCombos() const
{
    QList<Toolkit::DBLookupCombo *> combos;
    for (auto it = m_lookups.cbegin(); it != m_lookups.cend(); ++it)
        combos << const_cast<Toolkit::DBLookupCombo *>(qobject_cast<const Toolkit::DBLookupCombo *>(it.key()));
    return combos;
}

LookupTarget TKindForm::lookupOf(const QWidget *combo) const
{
    return m_lookups.value(combo);
}
