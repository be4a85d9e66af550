/*
 * Shows the country table as a tree beside edit boxes for the focused row, and keeps the tree and
 * one table cursor in step. A change of the current node first posts a pending edit, then moves
 * the cursor to the node's row and rebinds the lower box to suit its type. Adding and deleting go
 * through the country rules, after which the tree is rebuilt from the table and a node is focused
 * again. The last country and state focused or added are remembered as parents for new nodes.
 * Database work runs inside Guarded under a routine name.
 */
#include "TFCountry.h"

#include "CountryRules.h"

#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/UiServices.h"
#include "data/records/RecordSupport.h"
#include "shared/CommonDataShare.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DataSource.h"
#include "toolkit/RecordNavigator.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using TovrinCommon::Guarded;

namespace {

const QString Number = QStringLiteral("Number");

QString where(const char *routine)
{
    return QStringLiteral("CountryForm.") + QLatin1String(routine);
}

} // namespace

TFCountry::TFCountry(const CodeTables::Modules &modules, QWidget *parent) : QDialog(parent), m_modules(modules)
{
    setObjectName(QStringLiteral("FCountry"));
    setWindowTitle(QStringLiteral("Country/Region"));
    // The order matters: the data source needs the open table, the widgets bind to the data
    // source, and the tree is filled from the table into a widget that must exist.
    Guarded(where("FormCreate"), [this] {
        m_countries = std::make_unique<TtvnDBISAMTable>();
        m_countries->setName(QStringLiteral("country"));
        m_countries->setDatabase(m_modules.common);
        m_countries->setTableName(QStringLiteral("Country"));
        m_countries->open();
        m_source = new Toolkit::DataSource(m_countries.get(), this);
        buildWidgets();
        loadTree();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        TableTreeViewChangeNode();
    });
}

// The table is a member and is freed before the QObject base deletes the window's children. Left
// to that order, the controls and the data source would outlive the table they refer to, so they
// are deleted by hand here.
TFCountry::~TFCountry()
{
    // The controls and the data source go before the cursor they show.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_source;
}

// Each call makes a new window with its own cursor and returns once it is closed, so no position
// or remembered parent carries over to the next showing.
void TFCountry::Execute(QWidget *parent)
{
    TFCountry window(CodeTables::liveModules(), parent);
    window.exec();
}

void TFCountry::install()
{
    WindowOpeners::install(QStringLiteral("FCountry"), [](const QVariantList &) { Execute(QApplication::activeWindow()); });
}

void TFCountry::buildWidgets()
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TableTreeView"));
    m_tree->setHeaderLabels({QStringLiteral("Description")});
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    left->addWidget(m_tree, 1);
    m_navigator = new Toolkit::RecordNavigator(this);
    m_navigator->setObjectName(QStringLiteral("Navigator"));
    m_navigator->setDataSource(m_source);
    // Deletion has to take the whole subtree, so the Delete button is answered by deleteFocused
    // through the clicked signal connected below.
    m_navigator->setSuppressAction(true);
    // New nodes come from the Country, State and Suburb buttons.
    m_navigator->setButtonVisible(Toolkit::RecordNavigator::Insert, false);
    left->addWidget(m_navigator);
    layout->addLayout(left, 1);

    auto *right = new QGridLayout;
    auto *nameLabel = new QLabel(QStringLiteral("Name"), this);
    m_name = new Toolkit::DBLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit1"));
    m_name->bind(m_source, QStringLiteral("Name"));
    m_lowerLabel = new QLabel(this);
    m_lowerLabel->setObjectName(QStringLiteral("Label2"));
    // This box is left unbound here, since its field depends on the node's type;
    // TableTreeViewChangeNode binds it.
    m_lower = new Toolkit::DBLineEdit(this);
    m_lower->setObjectName(QStringLiteral("DBEdit2"));
    right->addWidget(nameLabel, 0, 0);
    right->addWidget(m_name, 0, 1);
    right->addWidget(m_lowerLabel, 1, 0);
    right->addWidget(m_lower, 1, 1);
    auto *buttons = new QHBoxLayout;
    const struct
    {
        const char *name;
        const char *caption;
        void (TFCountry::*click)();
    } adds[] = {{"BtnAddCountry", "Country", &TFCountry::BtnAddCountryClick},
                {"BtnAddState", "State", &TFCountry::BtnAddStateClick},
                {"BtnAddSuburb", "Suburb", &TFCountry::BtnAddSuburbClick}};
    for (const auto &add : adds) {
        auto *button = new QPushButton(QLatin1String(add.caption), this);
        button->setObjectName(QLatin1String(add.name));
        connect(button, &QPushButton::clicked, this, add.click);
        buttons->addWidget(button);
        // The suburb button alone is remembered, because it is switched on and off with the type
        // of the focused node.
        if (add.click == &TFCountry::BtnAddSuburbClick)
            m_addSuburb = button;
    }
    right->addLayout(buttons, 2, 0, 1, 2);
    right->setRowStretch(3, 1);
    layout->addLayout(right, 1);

    // Clearing and refilling the tree can change the current item too; the flag keeps such changes
    // from moving the cursor in the middle of a load.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_loading)
            TableTreeViewChangeNode();
    });
    connect(m_navigator, &Toolkit::RecordNavigator::clicked, this, [this](Toolkit::RecordNavigator::Button button) {
        if (button == Toolkit::RecordNavigator::Delete)
            deleteFocused();
    });
    resize(640, 480);
}

// Rebuilds the tree from the table in two passes, because a child's row may come before its
// parent's: first an item for each row, then the links. The old items are destroyed, so no item
// pointer may be kept across a call, and the callers choose the current node afterwards.
void TFCountry::loadTree()
{
    m_loading = true;
    m_tree->clear();
    QHash<qint64, QTreeWidgetItem *> items;
    QList<QPair<qint64, QTreeWidgetItem *>> parents;
    const QList<QVariantList> rows = m_countries->columnValues({m_countries->fieldByName(Number),
                                                                m_countries->fieldByName(QStringLiteral("ParentCode")),
                                                                m_countries->fieldByName(QStringLiteral("Name"))});
    for (const QVariantList &row : rows) {
        auto *item = new QTreeWidgetItem({row.at(2).toString()});
        // The row's Number travels with the item; it is how a node finds its table row again.
        item->setData(0, Qt::UserRole, row.at(0).toLongLong());
        items.insert(row.at(0).toLongLong(), item);
        parents.append({row.at(1).toLongLong(), item});
    }
    for (const auto &[parent, item] : std::as_const(parents)) {
        QTreeWidgetItem *above = items.value(parent);
        // A row whose parent is not in the table, or that names itself as parent, goes to the top
        // level so that it can still be seen. Countries get there by their parent 0.
        if (above && above != item)
            above->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
    m_loading = false;
}

// Making the item current fires the change signal, which in turn moves the cursor to the row. An
// unknown number returns false and leaves the current node as it was.
bool TFCountry::focusNumber(qint64 number)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toLongLong() == number) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Posts an edit in progress and returns true when there was none or the post went through. On
// false the caller must stop before it moves the cursor, as the row is still unsaved.
bool TFCountry::savePending()
{
    if (!m_countries->isEditing())
        return true;
    return Guarded(where("SavePending"), [this] {
        m_source->post();
        // During a node change the tree's current item is already the new node while the cursor is
        // still on the edited row. Comparing the numbers keeps the edited name from being written
        // onto the wrong item.
        if (QTreeWidgetItem *item = m_tree->currentItem())
            if (item->data(0, Qt::UserRole).toLongLong() == m_countries->fieldByName(Number)->asInteger())
                item->setText(0, m_countries->fieldByName(QStringLiteral("Name"))->asString());
    });
}

void TFCountry::TableTreeViewChangeNode()
{
    Guarded(where("TableTreeViewChangeNode"), [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        // Saving comes before locate, which would otherwise leave the edited row. If the save
        // fails, there is no node, or the row is gone, the boxes and the remembered parents stay
        // unchanged.
        if (!savePending() || !item || !m_countries->locate(Number, item->data(0, Qt::UserRole)))
            return;
        const QString type = m_countries->fieldByName(QStringLiteral("Type"))->asString();
        const Countries::LowerField lower = Countries::lowerFieldOf(type);
        m_lowerLabel->setText(lower.caption);
        m_lower->bind(m_source, lower.field);
        m_lower->setVisible(!lower.field.isEmpty());
        const qint64 number = m_countries->fieldByName(Number)->asInteger();
        // Focusing a suburb changes neither value, so after a visit to state 12 and then to one of
        // its suburbs, the next suburb still goes under 12.
        if (type == QString(Countries::CountryType))
            m_lastCountry = number;
        else if (type == QString(Countries::StateType))
            m_lastState = number;
        // A suburb goes under a state, so the button is off while a country is focused.
        m_addSuburb->setEnabled(type == QString(Countries::StateType) || type == QString(Countries::SuburbType));
    });
}

// Stores the new row, then reloads the tree and focuses the node, which brings the cursor and the
// boxes to it. Nothing happens if the pending edit cannot be saved or the key tables are not
// there.
void TFCountry::addNode(QChar type, qint64 parent)
{
    Guarded(where("AddNode"), [&] {
        if (!savePending() || !m_modules.checkKey || !m_modules.counters)
            return;
        const CommonDataShare::KeyCursors keys{*m_modules.checkKey, *m_modules.counters};
        const qint64 number = Countries::addNode(*m_countries, keys, m_modules.commonSession, type, parent);
        if (number <= 0)
            return;
        if (type == Countries::CountryType)
            m_lastCountry = number;
        else if (type == Countries::StateType)
            m_lastState = number;
        loadTree();
        focusNumber(number);
        // The new row has no name yet, so the keyboard goes straight to the name box.
        m_name->setFocus();
    });
}

void TFCountry::BtnAddCountryClick()
{
    // Drawn numbers are above 0, so parent 0 matches no added row and marks the top level.
    addNode(Countries::CountryType, 0);
}

void TFCountry::BtnAddStateClick()
{
    // The parent is the country last focused or added, which need not be the current node: it
    // still holds while a state or suburb is focused.
    addNode(Countries::StateType, m_lastCountry);
}

void TFCountry::BtnAddSuburbClick()
{
    addNode(Countries::SuburbType, m_lastState);
}

void TFCountry::deleteFocused()
{
    Guarded(where("NavigatorNavClick"), [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        // A pending edit is posted before the question, because the deletion moves the cursor from
        // row to row.
        if (!item || !savePending())
            return;
        const qint64 node = item->data(0, Qt::UserRole).toLongLong();
        // The descendants are gathered before the question, since their count is shown in it; the
        // same list is then deleted.
        const QList<qint64> below = Countries::numbersBelow(*m_countries, node);
        DeleteDialogRequest request;
        request.message = QStringLiteral("Delete items contained in and below ") + item->text(0) + u'?';
        request.synopsis = QString::number(below.size()) + QStringLiteral(" table entries will be deleted") + u'\r';
        request.warning = QStringLiteral("Please ensure you REALLY want to do this!");
        if (UiServices::instance().showDeleteDialog(request).result != DialogResult::Yes)
            return;
        // The bound controls are held still while the cursor runs through the rows being deleted.
        RecordRules::ControlsDisabled disabled(*m_countries);
        // If this throws, the reload below is skipped; the rows are all still there, so the tree
        // on screen remains right.
        Countries::deleteSubtree(*m_countries, node, below);
        loadTree();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        TableTreeViewChangeNode();
    });
}

// OK, Escape and the close button all end in done, so the last edit is saved here whichever way
// the window is left. The result of the save is not used: the window closes either way.
void TFCountry::done(int result)
{
    Guarded(where("FormClose"), [this] { savePending(); });
    // The address editor's names of countries, states and suburbs are read again.
    if (DataModule *common = DataModule::named(QStringLiteral("TCommonTables")))
        if (Engine::DataSet *all = common->component(QStringLiteral("TcomCountryAll")); all && all->isActive())
            all->refresh();
    QDialog::done(result);
}
