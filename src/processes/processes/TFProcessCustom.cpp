/*
 * Owns the process panels, lends them to the window and runs the chosen process. chooseNode passes
 * a number to the selection, which calls back to hide the old panel and then to prepare and show
 * the new one. RunProcess looks up the current process in m_routines and runs its routine under
 * Guarded. The databases in m_sources feed the lists and the import, and may be replaced through
 * setSources. FormClose stores the Auto setting and has to run while the panels are alive.
 */
#include "TFProcessCustom.h"

#include "InvalidLinksPanel.h"
#include "LocationSync.h"
#include "PanelLabels.h"
#include "PayrollImport.h"
#include "PayrollImportPanel.h"
#include "ProcessCatalogue.h"

#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "shared/OptionValues.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

// One key for both directions: the constructor reads the Auto setting under it and FormClose
// writes it back.
const QString AutoOption = QStringLiteral("AutoProcess");

} // namespace

TFProcessCustom::TFProcessCustom(QObject *parent)
    : QObject(parent),
      m_selection({[this](int number) {
                       // The number is not needed, as the handler reads CurrentProcess(), which is
                       // still the old process at this point.
                       Q_UNUSED(number)
                       ProcessTreeViewChanging();
                   },
                   [this](int number) {
                       // By now the selection has moved on, so CurrentProcess() gives the new
                       // process.
                       Q_UNUSED(number)
                       ProcessTreeViewChange();
                   }})
{
    setObjectName(QStringLiteral("FProcessCustom"));
    // A parentless widget that holds the panels until ProcessOptions moves them into the window.
    // Having no parent, it must be deleted by the destructor.
    m_store = new QWidget;
    m_store->setObjectName(QStringLiteral("FProcessCustomPanels"));
    buildStandardPanel();
    m_process1 = new PayrollImportPanel(m_store);
    m_process2 = new InvalidLinksPanel(m_store);
    buildSmartImportPanel();
    // The casts give the braced list a single element type, QWidget *, which the loop needs.
    for (QWidget *panel : {m_standard.data(), static_cast<QWidget *>(m_process1), static_cast<QWidget *>(m_process2),
                           m_process4.data()})
        panel->setVisible(false);
    m_sources = ProcessSources::program();
    // The log's fields have to be defined before it is opened.
    PayrollImport::defineLog(m_log);
    m_log.open();
    chkAuto()->setChecked(OptionValues::boolean(AutoOption));
    installDefaultRoutines();
}

TFProcessCustom::~TFProcessCustom()
{
    // The panels may be lent to the window still: they are the holder's, and go with it.
    for (QWidget *panel : {m_standard.data(), static_cast<QWidget *>(m_process1), static_cast<QWidget *>(m_process2),
                           m_process4.data()})
        delete panel;
    // A deleted QWidget removes itself from its parent, so panels that were still in the store are
    // not deleted a second time here.
    delete m_store;
}

void TFProcessCustom::SecurityAdd(QStringList &list)
{
    TovrinCommon::Guarded(QStringLiteral("Processes.SecurityAdd"), [&] { list += ProcessCatalogue::rightsNames(); });
}

QCheckBox *TFProcessCustom::chkAuto() const
{
    return m_process1->chkAuto();
}

void TFProcessCustom::setSources(const ProcessSources &sources)
{
    m_sources = sources;
}

void TFProcessCustom::buildStandardPanel()
{
    m_standard = new QWidget(m_store);
    m_standard->setObjectName(QStringLiteral("grpProcessStandard"));
    auto *outer = new QVBoxLayout(m_standard);
    auto *inner = new QWidget(m_standard);
    inner->setObjectName(QStringLiteral("pnlStandard"));
    auto *layout = new QVBoxLayout(inner);
    m_heading = PanelLabels::heading(inner, QStringLiteral("lblStandardHeading"), QString());
    m_description = new QLabel(inner);
    m_description->setObjectName(QStringLiteral("lblStandardDescription"));
    // Plain text shows the catalogue's descriptions literally and keeps their line breaks.
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    layout->addWidget(m_heading);
    layout->addWidget(m_description);
    layout->addStretch();
    layout->addWidget(PanelLabels::redLine(inner, QStringLiteral("lblStandardClick"),
                                           QStringLiteral("Click on the process button to begin")));
    outer->addWidget(inner);
}

void TFProcessCustom::buildSmartImportPanel()
{
    m_process4 = new QWidget(m_store);
    m_process4->setObjectName(QStringLiteral("grpProcess4"));
    auto *layout = new QVBoxLayout(m_process4);
    layout->addWidget(PanelLabels::heading(m_process4, QStringLiteral("lblSmartHeading"),
                                           QStringLiteral("Import Common Fields from External Source")));
    layout->addStretch();
}

// Routines are indexed by process number. Process 2 gets none, because its list is filled as soon
// as its node is chosen; RunProcess skips an empty slot.
void TFProcessCustom::installDefaultRoutines()
{
    m_routines[1] = [this] { ImportPayrollRows(); };
    m_routines[3] = [] {
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
        try {
            // The callback is optional; when it is not set, the run only starts and finishes the
            // progress bar.
            if (MainWindowServices::recordRoutines().PreProcessing)
                MainWindowServices::recordRoutines().PreProcessing(1);
        } catch (...) {
            // The progress bar is finished on the failing path too, and the exception goes on to
            // the Guarded call in RunProcess.
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
            throw;
        }
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
    };
    m_routines[4] = [this] { SynchronizeLocationDescriptions(); };
    m_routines[5] = [] {
        if (TCustomTables *custom = TCustomTables::instance())
            custom->AddEmployeeLeaveAccrualDefaultsAll();
    };
    m_routines[6] = [] { WindowOpeners::open(QStringLiteral("FImport")); };
}

void TFProcessCustom::setRoutine(int number, Routine routine)
{
    // The number is used as an index, so anything outside 1..Count is ignored. An empty routine
    // makes RunProcess do nothing for that process.
    if (number >= 1 && number <= ProcessCatalogue::Count)
        m_routines[std::size_t(number)] = std::move(routine);
}

void TFProcessCustom::ProcessOptions(QTreeWidgetItem *root, QWidget *pnlProcess)
{
    // The nodes must follow the catalogue's order, since the window derives the process number
    // from a node's place under the root. The root item owns the new nodes.
    for (const ProcessCatalogue::Entry &process : ProcessCatalogue::entries())
        new QTreeWidgetItem(root, {QString::fromLatin1(process.caption)});
    if (!pnlProcess)
        return;
    // A QVBoxLayout already on the area is reused, because a widget can have only one layout.
    auto *layout = qobject_cast<QVBoxLayout *>(pnlProcess->layout());
    if (!layout) {
        layout = new QVBoxLayout(pnlProcess);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    for (QWidget *panel : {m_standard.data(), static_cast<QWidget *>(m_process1), static_cast<QWidget *>(m_process2),
                           m_process4.data()}) {
        // The panels share one layout and start hidden. Hidden widgets take no room in it, so the
        // one shown later fills the area.
        panel->setParent(pnlProcess);
        panel->setVisible(false);
        layout->addWidget(panel);
    }
}

// Several processes can share a panel: 3, 4 and 5 all give m_standard, whose texts are swapped on
// choice. The root and unknown numbers give nullptr.
QWidget *TFProcessCustom::panelOf(int number) const
{
    const ProcessCatalogue::Entry *process = ProcessCatalogue::entry(number);
    if (!process)
        return nullptr;
    switch (process->panel) {
    case ProcessCatalogue::Panel::PayrollImport:
        return m_process1;
    case ProcessCatalogue::Panel::InvalidLinks:
        return m_process2;
    case ProcessCatalogue::Panel::Standard:
        return m_standard;
    case ProcessCatalogue::Panel::SmartImport:
        return m_process4;
    }
    return nullptr;
}

bool TFProcessCustom::chooseNode(int number)
{
    return m_selection.choose(number);
}

// Also called by FormClose, to hide the panel of the process that is current then.
void TFProcessCustom::ProcessTreeViewChanging()
{
    if (QWidget *panel = panelOf(CurrentProcess()))
        panel->setVisible(false);
}

QList<PayrollDatasets::Row> TFProcessCustom::companyDatasets() const
{
    // Without a security database the list is empty, which the callers treat as having no payroll
    // data sets.
    return m_sources.security ? PayrollDatasets::CompanyDatasetnames(*m_sources.security)
                              : QList<PayrollDatasets::Row>();
}

void TFProcessCustom::ProcessTreeViewChange()
{
    const int number = CurrentProcess();
    const ProcessCatalogue::Entry *process = ProcessCatalogue::entry(number);
    if (!process)
        return;
    // Enabled by default; the cases below turn it off where there is nothing to run.
    m_selection.setProcessEnabled(true);
    switch (process->panel) {
    case ProcessCatalogue::Panel::PayrollImport:
        // prepare returns false when there are no data sets, and then there is nothing to import.
        if (!m_process1->prepare(companyDatasets()))
            m_selection.setProcessEnabled(false);
        break;
    case ProcessCatalogue::Panel::InvalidLinks: {
        // Choosing this node does all the work, so the button stays off.
        m_selection.setProcessEnabled(false);
        const bool any = !companyDatasets().isEmpty();
        m_process2->ListInvalidLinks(any, m_sources.payLink);
        break;
    }
    case ProcessCatalogue::Panel::Standard:
        m_heading->setText(QString::fromLatin1(process->heading));
        m_description->setText(QString::fromLatin1(process->description));
        break;
    case ProcessCatalogue::Panel::SmartImport:
        // The import window opens on choosing the node; the Process button opens it through
        // routine 6 as well.
        WindowOpeners::open(QStringLiteral("FImport"));
        break;
    }
    // Shown last, once the panel's contents are in place.
    if (QWidget *panel = panelOf(number))
        panel->setVisible(true);
}

void TFProcessCustom::RunProcess()
{
    const ProcessCatalogue::Entry *process = ProcessCatalogue::entry(CurrentProcess());
    // The root has no entry and process 2 no default routine; both end here without an error.
    if (!process || !m_routines[std::size_t(process->number)])
        return;
    TovrinCommon::Guarded(QString::fromLatin1(process->routine), m_routines[std::size_t(process->number)]);
}

void TFProcessCustom::FormClose()
{
    if (m_closed)
        return;
    // Set before the work, so the second call, from the window's destructor after done, does not
    // store the setting again.
    m_closed = true;
    TovrinCommon::Guarded(QStringLiteral("Processes.FormClose"), [this] {
        OptionValues::setBoolean(OptionValues::store(), AutoOption, chkAuto()->isChecked());
        ProcessTreeViewChanging();
    });
}

// Gives the Mismatches column the width that the other visible columns leave over, but at least
// 36. In a grid 600 wide with 450 taken it gets 150; with 590 taken it gets 36 and the columns
// together exceed the grid.
void TFProcessCustom::SetMismatchesColumn(Toolkit::DataGrid &grid)
{
    QList<Toolkit::GridColumn> columns = grid.columns();
    int mismatches = -1, others = 0;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).fieldName == QLatin1String("Mismatches"))
            mismatches = i;
        else if (!grid.isColumnHidden(columns.at(i).fieldName))
            others += columns.at(i).width;
    }
    // Without a Mismatches column the grid's columns are left as they are.
    if (mismatches < 0)
        return;
    columns[mismatches].width = qMax(36, grid.width() - others);
    // columns is a working copy, so the new width takes effect only when the list is set again.
    grid.setColumns(columns);
}

// The Auto box picks the path: an automatic run over the company's auto data sets, written to
// m_log, or a manual run over the rows selected in the grid.
void TFProcessCustom::ImportPayrollRows()
{
    PayrollImportPanel &panel = *m_process1;
    // Lets the window repaint during a long import but holds back clicks and keys, so the user
    // cannot start another run or change the choice midway.
    const PayrollImport::Context context{m_sources.custom, m_sources.common,
                                         [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }};
    if (panel.chkAuto()->isChecked()) {
        if (!m_sources.security)
            return;
        // The grid is switched to the log before the run begins, so the log is already on view
        // while the import works.
        panel.showLog(m_log);
        PayrollImport::runAuto(PayrollDatasets::CompanyAutoDatasetnames(*m_sources.security), m_log, context);
        return;
    }
    Engine::DataSet *comparison = panel.comparison();
    const PayrollDatasets::Row *row = panel.chosen();
    // A manual import needs both a loaded comparison and a chosen data set; without either it ends
    // quietly.
    if (!comparison || !row)
        return;
    // Updates the count line when the scope is left, even if the import throws, since rows may
    // have been handled before the failure.
    struct Recount
    {
        PayrollImportPanel &panel;
        ~Recount() { panel.updateCount(); }
    } recount{panel};
    PayrollImport::runManual(*row, *comparison, panel.dbgUnlinked()->selectedBookmarks(), context);
}

void TFProcessCustom::SynchronizeLocationDescriptions()
{
    LocationSync::runInProgram();
}
