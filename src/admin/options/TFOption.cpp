/*
 * Runs the options dialog: a tree of nodes on the left and the page of the chosen node on the
 * right. Nodes are numbered as they are created, and m_slots maps a page number to its node
 * number. The common and the product provider add the nodes; on a change of node they are asked in
 * turn to store the page being left and then to show the new one. m_refuseMove tells the dialog
 * that a page could not be left. While AppState's starting flag is set, changing nodes stores
 * nothing.
 */
#include "TFOption.h"

#include "TFOptionCommon.h"
#include "TFOptionCustom.h"

#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/main/TFMain.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace Admin {

namespace {

struct GroupNode
{
    const char *caption;
    int page;
    int right;
};

// The top-level nodes in display order. A group whose right the user lacks is left out together
// with its pages.
const GroupNode groupNodes[TFOption::GroupCount] = {
    {"Application", 1, Rights::OptionGroupApplication},
    {"Screens", 4, Rights::OptionGroupScreens},
    {"Reports", 18, Rights::OptionGroupReports},
    {"Processes", 20, Rights::OptionGroupProcesses},
};

constexpr int NodeNumberRole = Qt::UserRole + 1;

} // namespace

TFOption::TFOption(const OptionsEnvironment &environment, QWidget *parent)
    : QDialog(parent)
    , m_environment(environment)
    , m_tree(new QTreeWidget(this))
    , m_caption(new QLabel(this))
    , m_pageArea(new QWidget(this))
{
    setObjectName(QStringLiteral("FOption"));
    setWindowTitle(QStringLiteral("Options"));
    // Execute creates the dialog on the stack, so Qt must not delete it on closing.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_tree->setObjectName(QStringLiteral("OptionTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setFixedWidth(170);
    m_caption->setObjectName(QStringLiteral("lblOptionCaption"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_caption->setFont(bold);
    m_pageArea->setObjectName(QStringLiteral("pnlOptionPages"));
    auto *pages = new QVBoxLayout(m_pageArea);
    pages->setContentsMargins(0, 0, 0, 0);
    auto *right = new QVBoxLayout;
    right->addWidget(m_caption);
    right->addWidget(m_pageArea, 1);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(right, 1);
    resize(760, 560);
    // Connected before FormCreate, whose choice of the first node relies on this signal to show a
    // page.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &TFOption::OptionTreeViewChangeNode);
    FormCreate();
}

// The tree is a child widget and is destroyed after this class's members, so a late change of node
// would reach providers that no longer exist.
TFOption::~TFOption()
{
    disconnect(m_tree, nullptr, this, nullptr);
}

void TFOption::Execute(const OptionsEnvironment &environment, QWidget *parent)
{
    TFMain *main = TFMain::instance();
    if (main && (AppState::instance().openRecordWindows > 0 || main->recordWindows().window())) {
        // The window in front posts its pending edits as it closes; when it stays, so do the options.
        if (!main->recordWindows().Close() || main->recordWindows().window())
            return;
        main->OptionsChange(1);
    }
    TFOption window(environment, parent);
    window.exec();
}

// Opening steps 1-6; nothing is stored meanwhile.
void TFOption::FormCreate()
{
    TovrinCommon::Guarded(QStringLiteral("OptionForm.FormCreate"), [this] {
        // Makes OptionTreeViewChangeNode skip the storing step; the old value returns at the end
        // of this block.
        ScopedValue starting(AppState::instance().starting, true);
        m_guard = false;
        m_counter = 0;
        m_groupPositions.fill(-1);
        m_common = std::make_unique<TFOptionCommon>(*this);
        m_product = std::make_unique<TFOptionCustom>(*this);
        m_tree->clear();
        for (int group = 0; group < GroupCount; ++group) {
            const GroupNode &node = groupNodes[group];
            if (!Rights::user(node.right))
                continue;
            auto *item = new QTreeWidgetItem(m_tree, {QLatin1String(node.caption)});
            // Groups and pages share one counter, and the position passed on is the number less
            // one. If the first group is node 1 and OptAddItem adds six nodes below it, the second
            // group is node 8 at position 7.
            ++m_counter;
            item->setData(0, NodeNumberRole, m_counter);
            m_slots[node.page] = m_counter;
            m_groupPositions[group] = m_counter - 1;
            m_common->Options(item, m_counter - 1);
            m_product->Options(item, m_counter - 1);
            item->setExpanded(true);
        }
        selectFirstNode();
        if (m_environment.registration)
            OptionsStore::locatePrimaryRow(*m_environment.registration, m_environment.productCode);
    });
}

// A page outside 1 to PageSlotCount still gets a numbered node but no slot, so OptionAbsoluteNbr
// does not find a page for it.
QTreeWidgetItem *TFOption::OptAddItem(int page, const QString &caption, QTreeWidgetItem *parent)
{
    ++m_counter;
    if (page >= 1 && page <= PageSlotCount)
        m_slots[page] = m_counter;
    auto *item = new QTreeWidgetItem(parent, {caption});
    item->setData(0, NodeNumberRole, m_counter);
    return item;
}

// Looks up m_slots in reverse. -1 means that no page has this node number; if several slots hold
// it, the highest page wins.
int TFOption::OptionAbsoluteNbr(int n) const
{
    int page = -1;
    for (int slot = 1; slot <= PageSlotCount; ++slot)
        if (m_slots[slot] == n)
            page = slot;
    return page;
}

int TFOption::nodeNumber(QTreeWidgetItem *node) const
{
    return node ? node->data(0, NodeNumberRole).toInt() : 0;
}

TFOptionCustom *TFOption::productProvider() const
{
    return static_cast<TFOptionCustom *>(m_product.get());
}

void TFOption::selectFirstNode()
{
    if (m_tree->topLevelItemCount() == 0)
        return;
    // Choosing the node that is already current emits no signal, so the handler is then called
    // directly to show the page again.
    QTreeWidgetItem *first = m_tree->topLevelItem(0);
    if (m_tree->currentItem() == first)
        OptionTreeViewChangeNode(first, first);
    else
        m_tree->setCurrentItem(first);
}

void TFOption::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Showing the window returns to the first node without storing the page that was chosen
    // before.
    ScopedValue starting(AppState::instance().starting, true);
    selectFirstNode();
}

bool TFOption::CheckIncidentPage(QTreeWidgetItem *node)
{
    // The node is recognised by its caption, so changing that text in the tree would switch this
    // check off.
    if (!node || node->text(0) != QLatin1String("Incident"))
        return true;
    const QString caption = productProvider()->CheckIncidentActions();
    if (caption.isEmpty())
        return true;
    QVariant unused;
    TovrinCommon::DisplayDialog(5, QStringLiteral("Warning"), QStringLiteral("No action was chosen for ") + caption,
                                QString(), QString(), false, unused);
    return false;
}

// Works in three steps: the incident check on the old node, storing the old page, then showing the
// new one. Failure in either of the first two puts the selection back.
void TFOption::OptionTreeViewChangeNode(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_guard)
        return;
    TovrinCommon::Guarded(QStringLiteral("OptionForm.OptionTreeViewChangeNode"), [&] {
        auto moveBack = [&] {
            // Setting the selection back emits the same signal again; the guard stops that nested
            // call from running the checks and storing once more.
            ScopedValue guard(m_guard, true);
            m_tree->setCurrentItem(previous);
        };
        if (previous && previous != current && !CheckIncidentPage(previous)) {
            moveBack();
            return;
        }
        if (!AppState::instance().starting && previous) {
            // Cleared first so that an earlier refusal does not count. The product provider is
            // asked only when the common one returns false.
            m_refuseMove = false;
            if (!m_common->OptionTreeViewChanging())
                m_product->OptionTreeViewChanging();
            if (m_refuseMove && previous != current) {
                moveBack();
                return;
            }
        }
        const int page = OptionAbsoluteNbr(nodeNumber(current));
        if (page > 0) {
            m_currentPage = page;
            m_caption->setText(current->text(0));
            if (!m_common->OptionTreeViewChange())
                m_product->OptionTreeViewChange();
        }
    });
}

// The page must be a valid index of m_slots. The signal is handled within setCurrentItem, so a
// refused move is already undone when the last line compares, and the result is then false.
bool TFOption::selectPage(int page)
{
    const int number = m_slots[page];
    if (number <= 0)
        return false;
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it)
        if (nodeNumber(*it) == number)
            break;
    if (!*it)
        return false;
    m_tree->setCurrentItem(*it);
    return m_tree->currentItem() == *it;
}

// The close query: the incident check of the node on show; then the first node is chosen so
// that the page on show is stored, and keys still held in memory reach the registration row.
void TFOption::done(int result)
{
    if (m_closing)
        return;
    if (!CheckIncidentPage(m_tree->currentItem()))
        return;
    if (m_tree->topLevelItemCount() > 0) {
        QTreeWidgetItem *first = m_tree->topLevelItem(0);
        // No signal would come from choosing the current node again, so its page is stored
        // directly; in the other case OptionTreeViewChangeNode does the storing.
        if (m_tree->currentItem() == first) {
            m_refuseMove = false;
            if (!m_common->OptionTreeViewChanging())
                m_product->OptionTreeViewChanging();
        } else {
            m_tree->setCurrentItem(first);
        }
        // Both tests are needed: a failed incident check moves the selection back without setting
        // m_refuseMove, and a refusal on the first node leaves the selection where it is.
        if (m_refuseMove || m_tree->currentItem() != first)
            return; // the page could not be stored: the window stays with it
    }
    if ((m_common->optionsChanged() || m_product->optionsChanged()) && m_environment.writeOptions)
        TovrinCommon::Guarded(QStringLiteral("OptionForm.FormClose"), [this] { m_environment.writeOptions(); });
    // Set before the base call, so that a further call of done while the dialog closes returns at
    // once.
    m_closing = true;
    QDialog::done(result);
}

} // namespace Admin
