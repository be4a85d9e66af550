/*
 * Lets the user pick a payroll data set, look at its comparison in a grid, filter and select rows,
 * or watch the log of an automatic run. The caller fills the list through prepare; choosing an
 * entry goes to view, which fetches the comparison, attaches the filter, builds the columns and
 * applies the options. The members m_comparison and m_options are shared by nearly every step, and
 * a null m_comparison means that no data set is on show. Every change of filter clears the
 * selection, and the count line follows it.
 */
#include "PayrollImportPanel.h"

#include "PanelLabels.h"

#include "PayrollImport.h"
#include "TFProcessCustom.h"

#include "data/modules/CommonTables.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "screens/main/ModuleLookup.h"
#include "screens/main/TFMain.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/GridSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Starts disabled; chkAutoClick and view decide when it may be used.
QToolButton *toolButton(QWidget *parent, const char *name, const char *text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    // The hint "View Import|View available items in import file": short and long part.
    button->setToolTip(QStringLiteral("View Import"));
    button->setStatusTip(QStringLiteral("View available items in import file"));
    button->setEnabled(false);
    return button;
}

} // namespace

PayrollImportPanel::PayrollImportPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grpProcess1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelLabels::heading(this, QStringLiteral("lblImportHeading"),
                                           QStringLiteral("Integration Add & Update")));

    // The area is made before its controls, because checkBox uses it as the parent.
    m_gridArea = new QWidget(this);
    m_gridArea->setObjectName(QStringLiteral("pnlImportGrid"));
    auto *area = new QVBoxLayout(m_gridArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_auto = new QCheckBox(QStringLiteral("Auto?"), m_gridArea);
    m_auto->setObjectName(QStringLiteral("chkAuto"));
    m_company = new QComboBox(m_gridArea);
    m_company->setObjectName(QStringLiteral("cboCompany"));
    m_company->setMinimumContentsLength(40);
    m_company->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_view = toolButton(m_gridArea, "btnDatasetView", "View");
    m_print = toolButton(m_gridArea, "btnPrintDataset", "Print");
    m_count = new QLabel(QStringLiteral("0 Entries"), m_gridArea);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_addAll = checkBox("chkAddAll", "Add All?", false);
    // The doubled ampersand shows as a single one; alone it would mark a shortcut letter.
    m_showAll = checkBox("chkShowAll", "New && Upd?", true);
    m_newOnly = checkBox("chkNewOnly", "New Only?", false);
    m_changedOnly = checkBox("chkChangedOnly", "Updated Only?", false);
    m_terminated = checkBox("chkTerminated", "Display Terminated?", true);
    m_terminated->setVisible(false);
    for (QWidget *control : {static_cast<QWidget *>(m_auto), static_cast<QWidget *>(m_company),
                             static_cast<QWidget *>(m_view), static_cast<QWidget *>(m_print)})
        bar->addWidget(control);
    bar->addStretch();
    bar->addWidget(m_count);
    area->addLayout(bar);
    auto *options = new QHBoxLayout;
    for (QCheckBox *box : {m_addAll, m_showAll, m_newOnly, m_changedOnly, m_terminated})
        options->addWidget(box);
    options->addStretch();
    area->addLayout(options);
    m_grid = new Toolkit::DataGrid(m_gridArea);
    m_grid->setObjectName(QStringLiteral("dbgUnlinked"));
    m_grid->setMultiSelect(true);
    area->addWidget(m_grid, 1);
    layout->addWidget(m_gridArea, 1);

    m_notLinked = PanelLabels::redLine(this, QStringLiteral("lblNotLinked"),
                                       QStringLiteral("Import data is not linked to this Peplar"));
    layout->addWidget(m_notLinked);

    m_source = new Toolkit::DataSource(this);
    m_grid->setDataSource(m_source);
    // The handlers hang on clicked and activated, which Qt emits for user actions only. The
    // setChecked calls in showOptions and the setCurrentIndex in prepare therefore don't run them,
    // which keeps showOptions from calling itself through displayOptionClicked.
    connect(m_auto, &QCheckBox::clicked, this, &PayrollImportPanel::chkAutoClick);
    connect(m_company, qOverload<int>(&QComboBox::activated), this, &PayrollImportPanel::chooseDataset);
    connect(m_view, &QToolButton::clicked, this, &PayrollImportPanel::view);
    connect(m_print, &QToolButton::clicked, this, &PayrollImportPanel::print);
    connect(m_addAll, &QCheckBox::clicked, this, &PayrollImportPanel::addAll);
    connect(m_grid, &Toolkit::DataGrid::selectedCountChanged, this, &PayrollImportPanel::updateCount);
    for (QCheckBox *box : {m_showAll, m_newOnly, m_changedOnly, m_terminated})
        connect(box, &QCheckBox::clicked, this, [this, box] { displayOptionClicked(box); });
}

QCheckBox *PayrollImportPanel::checkBox(const char *name, const char *text, bool checked)
{
    auto *box = new QCheckBox(QString::fromLatin1(text), m_gridArea);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setEnabled(false);
    return box;
}

// Everything automatic mode switches off. The Auto box itself is left out, or the user could not
// return to manual mode.
QList<QWidget *> PayrollImportPanel::topBarControls() const
{
    return {m_company, m_view, m_print, m_addAll, m_showAll, m_newOnly, m_changedOnly, m_terminated};
}

// Resets the panel for a new list and returns whether there is anything to import. With an empty
// list the grid area gives way to the red line.
bool PayrollImportPanel::prepare(const QList<PayrollDatasets::Row> &datasets)
{
    m_datasets = datasets;
    // The grid lets go of the old comparison before the pointer and the columns are dropped.
    m_source->setDataSet(nullptr);
    m_comparison = nullptr;
    m_grid->removeAllColumns();
    m_count->setText(QStringLiteral("0 Entries"));
    m_company->clear();
    // Entries are added in list order, because chosen and chooseDataset use the combo box's index
    // directly as an index into m_datasets.
    for (const PayrollDatasets::Row &row : datasets)
        m_company->addItem(row.dataset);
    m_company->setCurrentIndex(-1);
    const bool any = !datasets.isEmpty();
    m_gridArea->setVisible(any);
    m_notLinked->setVisible(!any);
    m_terminated->setVisible(false);
    m_view->setEnabled(false);
    m_print->setEnabled(false);
    // Runs last, so that the controls follow the Auto box as it stands now; its tick survives a
    // new prepare.
    chkAutoClick();
    return any;
}

// Automatic mode disables all the controls and stops there. In manual mode View needs a chosen
// entry, Print also needs an active comparison, and the option boxes need only the latter.
void PayrollImportPanel::chkAutoClick()
{
    const bool manual = !m_auto->isChecked();
    m_company->setEnabled(manual);
    if (!manual) {
        for (QWidget *control : topBarControls())
            control->setEnabled(false);
        return;
    }
    m_view->setEnabled(m_company->currentIndex() >= 0);
    m_print->setEnabled(m_view->isEnabled() && m_comparison && m_comparison->isActive());
    enableDatasetControls(m_comparison && m_comparison->isActive());
}

void PayrollImportPanel::enableDatasetControls(bool enabled)
{
    for (QCheckBox *box : {m_addAll, m_showAll, m_newOnly, m_changedOnly, m_terminated})
        box->setEnabled(enabled);
}

// The pointer leads into m_datasets and is good only until prepare replaces that list; it is null
// when nothing is chosen.
const PayrollDatasets::Row *PayrollImportPanel::chosen() const
{
    const int index = m_company->currentIndex();
    return index >= 0 && index < m_datasets.size() ? &m_datasets.at(index) : nullptr;
}

void PayrollImportPanel::chooseDataset(int index)
{
    if (index < 0 || index >= m_datasets.size())
        return;
    // Only the employee master offers the choice of showing terminated employees.
    m_terminated->setVisible(m_datasets.at(index).isEmployeeSub);
    view();
    // After view, since it sets m_comparison: if the data set could not be fetched, the pointer is
    // null and the boxes are disabled.
    enableDatasetControls(m_comparison && m_comparison->isActive());
}

void PayrollImportPanel::view()
{
    const PayrollDatasets::Row *row = chosen();
    if (!row)
        return;
    Toolkit::BusyCursor busy;
    // The source is detached and the pointer cleared before the payroll link is asked for a new
    // comparison, so neither keeps hold of one that the link may replace, and a failure leaves the
    // panel with none.
    m_source->setDataSet(nullptr);
    m_comparison = nullptr;
    try {
        m_comparison = PayrollImport::createComparison(*row);
    } catch (...) {
        m_grid->removeAllColumns();
        updateCount();
        TovrinCommon::CallError(TovrinCommon::exceptionMessage(std::current_exception()));
        return;
    }
    if (!m_comparison)
        return;
    TovrinCommon::Guarded(QStringLiteral("Processes.btnDatasetViewClick"), [this] {
        // The filter reads m_options each time it is asked about a row, so changing an option
        // needs no new handler, only a fresh filter pass as in applyOptions.
        m_comparison->setOnFilterRecord([this](Engine::DataSet &data, bool &accept) {
            accept = PayrollRows::accept(m_options, data);
        });
        m_source->setDataSet(m_comparison);
        m_view->setEnabled(m_comparison->isActive());
        m_print->setEnabled(m_view->isEnabled());
        // Must come before applyOptions, which hides two of the columns made here.
        rebuildColumns();
        m_comparison->setFiltered(true);
        m_comparison->first();
        // Passes the "New & Upd?" box through the same rule as a click, so the options kept from
        // the previous data set are brought in line before they are applied.
        m_options = PayrollRows::clicked(m_options, PayrollRows::Choice::ShowAll, m_showAll->isChecked());
        applyOptions();
        TFProcessCustom::SetMismatchesColumn(*m_grid);
    });
    if (m_comparison->isActive()) {
        m_grid->view()->clearSelection();
        if (!m_comparison->isEmpty())
            m_comparison->first();
        updateCount();
    }
}

// Builds one column for each visible field except AutoInc, with Action in front.
void PayrollImportPanel::rebuildColumns()
{
    // These three are made visible first, or the loop below would pass over them; applyOptions
    // later hides the termination date and the mismatches as the options say.
    for (const char *name : {"Action", "staff_TerminateDate", "Mismatches"}) {
        if (Engine::Field *field = m_comparison->findField(QLatin1String(name)))
            field->setVisible(true);
    }
    TCommonTables *common = ModuleLookup::commonTables();
    QList<Toolkit::GridColumn> columns;
    for (int i = 0; i < m_comparison->fieldCount(); ++i) {
        Engine::Field *field = m_comparison->field(i);
        if (!field->isVisible() || field->fieldName() == QLatin1String("AutoInc"))
            continue;
        Toolkit::GridColumn column;
        column.fieldName = field->fieldName();
        // Field names are split at the first underscore into table and field:
        // "staff_TerminateDate" splits at 5, so the alias is looked up for "TerminateDate" in
        // "staff.DAT". Without an underscore, or with one in front, no alias is sought.
        const int split = field->fieldName().indexOf(QLatin1Char('_'));
        QString alias;
        if (common && split > 0
            && common->UserAliasFieldFound(field->fieldName().left(split) + QStringLiteral(".DAT"), field->fieldName().mid(split + 1),
                                           alias))
            column.caption = alias;
        if (column.fieldName == QLatin1String("Action")) {
            // At least 36 pixels, and room for its caption.
            column.width = qMax(36, m_grid->fontMetrics().horizontalAdvance(QStringLiteral("Action")) + 16);
            columns.prepend(column);
        } else {
            columns << column;
        }
    }
    m_grid->setColumns(columns);
    if (TFMain *main = TFMain::instance())
        main->AssignGridSettings(*m_grid, *m_comparison, Toolkit::GridOptions{});
    // Set again after the grid settings were assigned with default options, because the manual
    // import works on several selected rows.
    m_grid->setMultiSelect(true);
}

void PayrollImportPanel::showOptions()
{
    m_showAll->setChecked(m_options.showAll);
    m_newOnly->setChecked(m_options.newOnly);
    m_changedOnly->setChecked(m_options.changedOnly);
    m_terminated->setChecked(m_options.terminated);
}

// The boxes are brought in line even when there is no comparison; the rest needs an active one.
void PayrollImportPanel::applyOptions()
{
    showOptions();
    if (!m_comparison || !m_comparison->isActive())
        return;
    m_grid->setColumnHidden(QStringLiteral("staff_TerminateDate"), !m_options.terminated);
    m_grid->setColumnHidden(QStringLiteral("Mismatches"), !PayrollRows::mismatchesShown(m_options));
    // Switching the filter off and on makes the data set judge its rows again under the changed
    // options.
    m_comparison->setFiltered(false);
    m_comparison->setFiltered(true);
    m_comparison->first();
    // The rows picked before may be filtered away: the selection starts again.
    m_grid->view()->clearSelection();
    updateCount();
}

// The terminated choice stands on its own. The other three go through PayrollRows::clicked, which
// returns the whole set of options, and applyOptions then shows that result in the boxes, so a
// click can change more than the box clicked.
void PayrollImportPanel::displayOptionClicked(QCheckBox *box)
{
    if (box == m_terminated)
        m_options.terminated = box->isChecked();
    else
        m_options = PayrollRows::clicked(m_options,
                                         box == m_showAll   ? PayrollRows::Choice::ShowAll
                                         : box == m_newOnly ? PayrollRows::Choice::NewOnly
                                                            : PayrollRows::Choice::ChangedOnly,
                                         box->isChecked());
    applyOptions();
}

void PayrollImportPanel::addAll(bool checked)
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    if (checked)
        m_grid->view()->selectAll();
    else
        m_grid->view()->clearSelection();
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
    updateCount();
}

// Entries are counted only while the grid shows the comparison; with the log on show, or nothing,
// the count is zero.
void PayrollImportPanel::updateCount()
{
    const int entries = m_comparison && m_comparison->isActive() && m_source->dataSet() == m_comparison
                            ? m_comparison->recordCount()
                            : 0;
    m_count->setText(PayrollRows::countLine(entries, m_grid->selectedCount()));
}

void PayrollImportPanel::print()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview asks for the pages through this signal, so it must be connected before exec; the
    // connection ends with the local dialog.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *target) { m_grid->print(*target); });
    preview.exec();
}

void PayrollImportPanel::showLog(Engine::MemTable &log)
{
    // The run makes new comparisons: the one shown so far is the payroll link's to replace.
    m_comparison = nullptr;
    m_source->setDataSet(&log);
    Toolkit::GridColumn line;
    line.fieldName = QStringLiteral("Log");
    line.width = qMax(200, m_grid->width() - 24); // the whole line readable
    m_grid->setColumns({line});
    if (TFMain *main = TFMain::instance())
        main->AssignGridSettings(*m_grid, log, Toolkit::GridOptions{});
}
