/*
 * Three modal editors work on copies of report settings: a page setup, a list of groups and a list
 * of search criteria. Each constructor fills its widgets from the values passed in, and the caller
 * reads the result back through page(), groups() or criteria() once the dialog is accepted. The
 * page and criteria dialogs build their result from the widgets on demand, while the groups dialog
 * edits one group at a time and copies the shared editors back into its list whenever the row
 * changes. Only GroupsDialog::apply() writes to a report.
 */
#include "DesignerDialogs.h"

#include "reportengine/Report.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ReportEngine {

namespace {

// The box is parented to the dialog and wired to accept() and reject(), so the caller only has to
// add it to a layout.
QDialogButtonBox *okCancel(QDialog *dialog)
{
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// The range has to be set before the value: a new spin box stops at 99.99, so a height of 297 set
// first would be cut to 99.99. Values are rounded to two decimals. The box has no parent until a
// layout takes it.
QDoubleSpinBox *millimetres(double value, double maximum)
{
    auto *spin = new QDoubleSpinBox;
    spin->setDecimals(2);
    spin->setRange(0, maximum);
    spin->setSuffix(QStringLiteral(" mm"));
    spin->setValue(value);
    return spin;
}

} // namespace

// ---- page setup ---------------------------------------------------------------------------

PageSetupDialog::PageSetupDialog(const PageSetup &page, QWidget *parent)
    : QDialog(parent)
    , m_page(page)
{
    setWindowTitle(tr("Page Setup"));
    auto *form = new QFormLayout;
    m_paper = new QComboBox;
    m_paper->setObjectName(QStringLiteral("cboPaper"));
    m_paper->addItems(PageSetup::paperNames());
    m_paper->addItem(tr("Custom"));
    // A paper name that is not in the known list is shown as Custom; the size boxes still get the
    // page's own size.
    m_paper->setCurrentText(PageSetup::paperNames().contains(page.paperName) ? page.paperName : tr("Custom"));
    m_orientation = new QComboBox;
    m_orientation->setObjectName(QStringLiteral("cboOrientation"));
    m_orientation->addItems({tr("Portrait"), tr("Landscape")});
    m_orientation->setCurrentIndex(page.orientation == Orientation::Landscape ? 1 : 0);
    m_width = millimetres(page.paperSize.width(), 2000);
    m_height = millimetres(page.paperSize.height(), 2000);
    form->addRow(tr("Paper"), m_paper);
    form->addRow(tr("Width"), m_width);
    form->addRow(tr("Height"), m_height);
    form->addRow(tr("Orientation"), m_orientation);
    // Left, top, right, bottom is also the argument order of QMarginsF, and page() reads the boxes
    // back by the same indexes.
    const char *captions[] = {"Left Margin", "Top Margin", "Right Margin", "Bottom Margin"};
    const double margins[] = {page.margins.left(), page.margins.top(), page.margins.right(), page.margins.bottom()};
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = millimetres(margins[i], 200);
        form->addRow(tr(captions[i]), m_margins[i]);
    }
    m_printer = new QLineEdit(page.printerName);
    form->addRow(tr("Printer"), m_printer);
    // Connected after the initial paper is set, so opening the dialog does not replace the page's
    // own size with the paper's standard one. A name that setPaper() does not know, such as
    // Custom, leaves the typed sizes alone.
    connect(m_paper, &QComboBox::currentTextChanged, this, [this](const QString &name) {
        PageSetup known;
        if (known.setPaper(name)) {
            m_width->setValue(known.paperSize.width());
            m_height->setValue(known.paperSize.height());
        }
    });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
}

// Starts from the page given to the constructor, so that settings without an editor here come
// through unchanged.
PageSetup PageSetupDialog::page() const
{
    PageSetup page = m_page;
    // The name is stored untranslated for a custom paper, whatever caption the box shows.
    if (!page.setPaper(m_paper->currentText()))
        page.paperName = QStringLiteral("Custom");
    // Set after setPaper(), so the width and height in the boxes have the last word on the size.
    page.paperSize = QSizeF(m_width->value(), m_height->value());
    page.orientation = m_orientation->currentIndex() == 1 ? Orientation::Landscape : Orientation::Portrait;
    page.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(), m_margins[2]->value(), m_margins[3]->value());
    // A blank printer name is stored as "Default".
    page.printerName = m_printer->text().trimmed().isEmpty() ? QStringLiteral("Default") : m_printer->text().trimmed();
    return page;
}

// ---- groups -------------------------------------------------------------------------------

GroupsDialog::GroupsDialog(QList<GroupSettings> groups, QStringList fields, QWidget *parent)
    : QDialog(parent)
    , m_groups(std::move(groups))
{
    setWindowTitle(tr("Groups"));
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("lstGroups"));
    for (const GroupSettings &g : std::as_const(m_groups))
        m_list->addItem(g.name);
    m_field = new QComboBox;
    m_field->setObjectName(QStringLiteral("cboBreakField"));
    m_field->setEditable(true);
    m_field->addItems(fields);
    m_pipeline = new QLineEdit;
    m_newPage = new QCheckBox(tr("Start a new page for each group"));
    m_newPage->setObjectName(QStringLiteral("chkNewPage"));
    auto *add = new QPushButton(tr("&Add"));
    auto *remove = new QPushButton(tr("&Remove"));
    connect(add, &QPushButton::clicked, this, &GroupsDialog::addGroup);
    connect(remove, &QPushButton::clicked, this, &GroupsDialog::removeGroup);
    // The order matters: m_row still names the row being left, so its edits are saved before
    // showGroup() moves m_row on and overwrites the editors.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        storeGroup();
        showGroup(row);
    });
    auto *form = new QFormLayout;
    form->addRow(tr("Break Field"), m_field);
    form->addRow(tr("Pipeline"), m_pipeline);
    form->addRow(QString(), m_newPage);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_list);
    layout->addLayout(buttons);
    layout->addLayout(form);
    layout->addWidget(okCancel(this));
    // Edits to the group on show are otherwise saved only on a row change, so OK has to save them
    // as well.
    connect(this, &QDialog::accepted, this, &GroupsDialog::storeGroup);
    // Selecting row 0 fires the handler above, where storeGroup() does nothing because m_row is
    // still -1. With no groups the row stays at -1 and no signal comes, so the direct call below
    // is what disables the editors.
    m_list->setCurrentRow(m_groups.isEmpty() ? -1 : 0);
    showGroup(m_list->currentRow());
}

// Makes the row the one being edited. A row outside the list, such as -1, empties and disables the
// editors, and storeGroup() then ignores them.
void GroupsDialog::showGroup(int row)
{
    m_row = row;
    const bool shown = row >= 0 && row < m_groups.size();
    for (QWidget *w : {static_cast<QWidget *>(m_field), static_cast<QWidget *>(m_pipeline), static_cast<QWidget *>(m_newPage)})
        w->setEnabled(shown);
    const GroupSettings g = shown ? m_groups.at(row) : GroupSettings();
    m_field->setCurrentText(g.breakField);
    m_pipeline->setText(g.breakPipeline);
    m_newPage->setChecked(g.newPage);
}

// Writes the editors back to the group at m_row, not at the list's current row, which may already
// have moved on. The name has no editor and stays as it was given in addGroup().
void GroupsDialog::storeGroup()
{
    if (m_row < 0 || m_row >= m_groups.size())
        return;
    GroupSettings &g = m_groups[m_row];
    g.breakField = m_field->currentText().trimmed();
    g.breakPipeline = m_pipeline->text().trimmed();
    g.newPage = m_newPage->isChecked();
}

// The new group takes its break field from the editor, which at that moment still shows the
// previously selected group.
void GroupsDialog::addGroup()
{
    storeGroup();
    const QString field = m_field->currentText().trimmed();
    QString name = field.isEmpty() ? tr("Group") : field;
    // Names are kept unique regardless of case by counting up from 2: with "Region" and "region2"
    // present, the field Region gives "Region", then "Region2", then "Region3", which is free.
    for (int n = 2; std::any_of(m_groups.cbegin(), m_groups.cend(), [&](const GroupSettings &g) {
             return g.name.compare(name, Qt::CaseInsensitive) == 0;
         }); ++n)
        name = (field.isEmpty() ? tr("Group") : field) + QString::number(n);
    // The group must be in m_groups before its row becomes current, because that change makes
    // showGroup() look it up.
    m_groups.append({name, QString(), field, false});
    m_list->addItem(name);
    m_list->setCurrentRow(int(m_groups.size() - 1));
}

void GroupsDialog::removeGroup()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    // Taking the item out changes the current row and runs the handler, whose storeGroup() would
    // write the removed group's editors over whichever group now has that index. With m_row at -1
    // it does nothing. The last call then shows the row that is current once the removal is
    // complete.
    m_row = -1;
    m_groups.removeAt(row);
    delete m_list->takeItem(row);
    showGroup(m_list->currentRow());
}

QList<GroupSettings> GroupsDialog::settingsOf(const Report &report)
{
    QList<GroupSettings> list;
    for (const auto &g : report.groups())
        list.append({g->name, g->breakPipeline, g->breakField, g->newPage});
    return list;
}

// Groups are matched by exact name: those missing from the list are removed, new ones added, and
// the settings of all in the list overwritten.
void GroupsDialog::apply(Report &report, const QList<GroupSettings> &groups)
{
    // The names are collected first because removing a group inside the loop would change the list
    // being walked.
    QStringList gone;
    for (const auto &g : report.groups()) {
        if (std::none_of(groups.cbegin(), groups.cend(), [&](const GroupSettings &s) { return s.name == g->name; }))
            gone.append(g->name);
    }
    for (const QString &name : gone)
        report.removeGroup(name);
    for (const GroupSettings &s : groups) {
        Group *g = report.group(s.name);
        if (!g)
            g = report.addGroup(s.name);
        g->breakPipeline = s.breakPipeline;
        g->breakField = s.breakField;
        g->newPage = s.newPage;
    }
}

// ---- auto-search criteria -----------------------------------------------------------------

CriteriaDialog::CriteriaDialog(const QList<SearchCriterion> &criteria, QStringList searchableFields, QWidget *parent)
    : QDialog(parent)
    , m_fields(std::move(searchableFields))
{
    setWindowTitle(tr("Auto Search"));
    m_table = new QTableWidget(0, 6);
    m_table->setObjectName(QStringLiteral("tblCriteria"));
    m_table->setHorizontalHeaderLabels({tr("Pipeline"), tr("Field"), tr("Operator"), tr("Value"), tr("Mandatory"), tr("Show All")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    for (const SearchCriterion &c : criteria)
        addRow(c);
    auto *add = new QPushButton(tr("&Add"));
    auto *remove = new QPushButton(tr("&Remove"));
    connect(add, &QPushButton::clicked, this, [this] { addRow({}); });
    connect(remove, &QPushButton::clicked, this, [this] {
        // The current row is -1 when nothing is selected.
        if (m_table->currentRow() >= 0)
            m_table->removeRow(m_table->currentRow());
    });
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table);
    layout->addLayout(buttons);
    layout->addWidget(okCancel(this));
    resize(640, 300);
}

// Fills all six columns, which criteria() depends on: it reads every item and cell widget without
// checking for null.
void CriteriaDialog::addRow(const SearchCriterion &c)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, 0, new QTableWidgetItem(c.pipeline));
    auto *field = new QComboBox;
    field->setEditable(true);
    field->addItems(m_fields);
    field->setCurrentText(c.field);
    m_table->setCellWidget(row, 1, field);
    auto *op = new QComboBox;
    // The operators are added in enum order from 0, so an item's index is its enum value and
    // criteria() can cast the index straight back. The loop ends at NotBlank, so an operator
    // declared after it would not be offered.
    for (int i = 0; i <= int(SearchOperator::NotBlank); ++i)
        op->addItem(searchOperatorName(SearchOperator(i)));
    op->setCurrentIndex(int(c.op));
    m_table->setCellWidget(row, 2, op);
    m_table->setItem(row, 3, new QTableWidgetItem(c.value));
    for (const auto &[column, on] : {std::pair{4, c.mandatory}, std::pair{5, c.showAllValues}}) {
        auto *item = new QTableWidgetItem;
        // Without the editable flag the cell can be ticked but not typed in.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, column, item);
    }
}

QList<SearchCriterion> CriteriaDialog::criteria() const
{
    QList<SearchCriterion> list;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        SearchCriterion c;
        c.pipeline = m_table->item(row, 0)->text().trimmed();
        c.field = static_cast<QComboBox *>(m_table->cellWidget(row, 1))->currentText().trimmed();
        c.op = SearchOperator(static_cast<QComboBox *>(m_table->cellWidget(row, 2))->currentIndex());
        // Unlike the pipeline and the field, the value keeps its leading and trailing spaces.
        c.value = m_table->item(row, 3)->text();
        c.mandatory = m_table->item(row, 4)->checkState() == Qt::Checked;
        c.showAllValues = m_table->item(row, 5)->checkState() == Qt::Checked;
        // A row without a field is dropped, so one that was added and left blank adds no
        // criterion.
        if (!c.field.isEmpty())
            list.append(c);
    }
    return list;
}

} // namespace ReportEngine
