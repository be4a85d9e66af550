/*
 * Builds the window and passes its events on to the panel holder. A tree node becomes a process
 * number for the holder's chooseNode, and the holder's selection reports back through
 * processEnabledChanged to switch the Process button. A confirmed click runs the chosen process.
 * The holder owns the panels shown inside this window, so it has to be closed and destroyed while
 * the window's widgets still exist.
 */
#include "TFProcess.h"

#include "PayrollImportPanel.h"
#include "TFProcessCustom.h"

#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "platform/UiServices.h"
#include "toolkit/DataGrid.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The busy cursor for the length of a run, also when it fails.
struct BusyRun
{
    // The destructor clears the busy state on every way out of the scope, an exception included.
    BusyRun() { UiServices::instance().setBusy(true); }
    ~BusyRun() { UiServices::instance().setBusy(false); }
};

} // namespace

TFProcess::TFProcess(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FProcess"));
    setWindowTitle(QStringLiteral("Processes"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint
                   | Qt::WindowContextHelpButtonHint);
    resize(780, 476);

    auto *panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedWidth(213);
    auto *left = new QVBoxLayout(panel1);
    left->setContentsMargins(0, 0, 0, 0);
    auto *panel2 = new QWidget(panel1);
    panel2->setObjectName(QStringLiteral("Panel2"));
    panel2->setFixedHeight(35);
    auto *buttons = new QHBoxLayout(panel2);
    buttons->setContentsMargins(2, 2, 2, 2);
    m_process = new QToolButton(panel2);
    m_process->setObjectName(QStringLiteral("BtnProcess"));
    m_process->setText(QStringLiteral("Process"));
    m_process->setToolTip(QStringLiteral("Process"));
    m_process->setStatusTip(QStringLiteral("Begin the process"));
    m_process->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Stays disabled until the selection reports a process that can run.
    m_process->setEnabled(false);
    buttons->addWidget(m_process);
    buttons->addStretch();
    m_tree = new QTreeWidget(panel1);
    m_tree->setObjectName(QStringLiteral("ProcessTreeView"));
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(panel2);
    left->addWidget(m_tree, 1);

    auto *overlay = new QWidget(this);
    overlay->setObjectName(QStringLiteral("pnlOverlay"));
    auto *right = new QHBoxLayout(overlay);
    right->setContentsMargins(0, 0, 0, 0);
    right->addSpacing(5);
    m_panelArea = new QWidget(overlay);
    m_panelArea->setObjectName(QStringLiteral("pnlProcess"));
    right->addWidget(m_panelArea, 1);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel1);
    layout->addWidget(overlay, 1);

    connect(m_process, &QToolButton::clicked, this, &TFProcess::BtnProcessClick);
    TovrinCommon::Guarded(QStringLiteral("ProcessForm.FormCreate"), [this] { FormCreate(); });
}

// FormClose reads a check box on a lent panel, and the holder deletes those panels itself. Both
// must happen before the QDialog base destroys its child widgets. After done has run, this
// FormClose returns at once.
TFProcess::~TFProcess()
{
    if (m_holder)
        m_holder->FormClose();
    m_holder.reset();
}

void TFProcess::FormCreate()
{
    m_holder = std::make_unique<TFProcessCustom>();
    // Set before the first node is chosen, so no change of the button's state is missed.
    m_holder->selection().processEnabledChanged = [this](bool enabled) { m_process->setEnabled(enabled); };
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {QStringLiteral("Processes")});
    m_holder->ProcessOptions(root, m_panelArea);
    m_tree->expandAll();
    // Connected after the tree is filled, so building it chooses nothing. Choosing the root more
    // than once does no harm: it has no panel and leaves the button disabled.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { nodeChanged(current); });
    m_tree->setCurrentItem(root);
    nodeChanged(root);
}

QTreeWidgetItem *TFProcess::node(int number) const
{
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    if (!root || number == 0)
        return root;
    // Child nodes start at index 0 and process numbers at 1, so process 3 is child 2.
    return root->child(number - 1);
}

void TFProcess::nodeChanged(QTreeWidgetItem *current)
{
    // The tree reports a null item when it has no current node left, for instance when it is
    // cleared.
    if (!current || !m_holder)
        return;
    QTreeWidgetItem *root = m_tree->topLevelItem(0);
    // The reverse of node: the child at index 2 is process 3. This holds because ProcessOptions
    // adds the nodes in catalogue order.
    const int number = current == root ? 0 : root->indexOfChild(current) + 1;
    m_holder->chooseNode(number);
}

void TFProcess::BtnProcessClick()
{
    QVariant unused;
    // An answer other than Yes leaves without running anything.
    if (TovrinCommon::DisplayDialog(0, QStringLiteral("Confirmation"), QStringLiteral("Do you wish to process now?"),
                                    QString(), QString(), false, unused)
        != int(DialogResult::Yes))
        return;
    BusyRun busy;
    m_holder->RunProcess();
}

void TFProcess::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    TovrinCommon::Guarded(QStringLiteral("ProcessForm.FormShow"), [this] { m_tree->setFocus(); });
}

void TFProcess::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The holder is null until FormCreate has made it. The Mismatches column takes whatever width
    // the other columns leave, so it is worked out again with each new size.
    if (m_holder)
        TFProcessCustom::SetMismatchesColumn(*m_holder->grpProcess1()->dbgUnlinked());
}

void TFProcess::done(int result)
{
    // Closing the window or rejecting the dialog also ends up here, so the Auto setting is stored
    // on those paths too.
    if (m_holder)
        m_holder->FormClose();
    QDialog::done(result);
}
