/*
 * Shows the report library as a window with the folder tree on the left and the selected folder's
 * items on the right. Commands that change the library go through the service and then rebuild the
 * tree or refill the list from it. selectFolder is the hub: it marks the node, sets the title,
 * fills the list and reapplies the command rules. While code changes the tree, m_building silences
 * the tree's own signals. The actions have to be created before the menus and the saved state,
 * which look them up by name.
 */
#include "ReportExplorer.h"

#include "LibraryService.h"
#include "ReportBuilderHost.h"
#include "TemplateTransfer.h"

#include "engine/Errors.h"
#include "foundation/BuildInfo.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "reportengine/DataView.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <QHash>

#include <tuple>
#include <utility>

namespace ReportLibrary {

namespace {

// The open window, or null. The callback in install sets it and the destructor clears it, so a
// closed explorer is made anew at the next showing.
ReportExplorer *g_explorer = nullptr;

const QString allFolders = QStringLiteral("All Folders");
const QString positionSection = QStringLiteral("Explorer Form Position");
const QString stateSection = QStringLiteral("Explorer Form State");
constexpr int defaultColumnWidths[] = {250, 120, 100, 140};
// Has to agree with the number of default widths above and of header labels in the constructor,
// because the loops index columns and widths by it.
constexpr int listColumns = 4;
// The raw values behind a row's formatted texts, stored on column 0 whichever column shows them.
// Sorting reads the size and the date from there, and the status bar adds up the sizes.
constexpr int SizeRole = Qt::UserRole;
constexpr int ItemTypeRole = Qt::UserRole + 1;
constexpr int ModifiedRole = Qt::UserRole + 2;

// Returns a reference so that setFileChoosers can replace the dialog. The default chooser ignores
// the proposed name; an empty result means that the user cancelled.
ReportExplorer::FileChooser &openChooser()
{
    static ReportExplorer::FileChooser chooser = [](const QString &caption, const QString &) {
        return QFileDialog::getOpenFileName(nullptr, caption, QString(), QStringLiteral("ReportBuilder File (*.rtm)"));
    };
    return chooser;
}

ReportExplorer::FileChooser &saveChooser()
{
    static ReportExplorer::FileChooser chooser = [](const QString &caption, const QString &proposed) {
        QString file = QFileDialog::getSaveFileName(nullptr, caption, proposed + QStringLiteral(".rtm"),
                                                    QStringLiteral("ReportBuilder File (*.rtm)"));
        // A name typed without a suffix gets one: "Orders" becomes "Orders.rtm", while
        // "Orders.old" stays as it is. An empty name means cancelled and has to stay empty,
        // because exportReport tests for it.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += QStringLiteral(".rtm");
        return file;
    };
    return chooser;
}

// A failed command reports its text and stops; the window stays as it was.
void attempt(const std::function<void()> &command)
{
    // Three error types are reported here; other exceptions pass on to the caller. The command is
    // a lambda, so a return inside it leaves just the command and the code after attempt still
    // runs, which importReport and moveItemsTo rely on.
    try {
        command();
    } catch (const LibraryError &error) {
        TovrinCommon::CallError(error.text());
    } catch (const ReportEngine::ReportError &error) {
        TovrinCommon::CallError(error.message());
    } catch (const Engine::EngineError &error) {
        TovrinCommon::CallError(error.message());
    }
}

// Only the result 6 counts as yes; any other way of leaving the dialog means no.
bool askYes(int kind, const QString &text)
{
    QVariant unused;
    return TovrinCommon::DisplayDialog(kind, QString(), text, QString(), QString(), false, unused) == 6;
}

void errorBox(const QString &text)
{
    QVariant unused;
    TovrinCommon::DisplayDialog(6, QString(), text, QString(), QString(), false, unused);
}

QString nodeName(const QTreeWidgetItem *node)
{
    return node ? node->text(0) : QString();
}

// The folder tree takes drops: a folder node onto another folder, or list entries onto a folder.
class FolderTree : public QTreeWidget
{
public:
    // Set by the window. It gets the node under the pointer and is not called for a drop on empty
    // space.
    std::function<void(QTreeWidgetItem *node, QDropEvent *event)> onDrop;

protected:
    void dropEvent(QDropEvent *event) override
    {
        if (QTreeWidgetItem *node = itemAt(event->position().toPoint()); node && onDrop)
            onDrop(node, event);
        // Ignoring the action keeps Qt from moving or removing the dragged rows by itself. The
        // handler has already asked the library for the move and redrawn the widgets from the
        // result.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
    }
};

// A row of the item list sorts by what its column means: names without regard to case, sizes
// and dates by value.
class ItemRow : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Sizes 900 and 1200 compared as texts would put 1200 first; as numbers 900 comes first.
        // Dates have the same trouble in their local short format. A row outside a tree has no
        // sort column and is compared by name.
        switch (treeWidget() ? treeWidget()->sortColumn() : 0) {
        case 1:
            return data(0, SizeRole).toLongLong() < other.data(0, SizeRole).toLongLong();
        case 3:
            return data(0, ModifiedRole).toDateTime() < other.data(0, ModifiedRole).toDateTime();
        default: {
            const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
            return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
        }
        }
    }
};

} // namespace

ReportExplorer::ReportExplorer(ReportBuilderHost &host, QWidget *parent)
    : QMainWindow(parent)
    , m_host(host)
    , m_library(host.library())
{
    setObjectName(QStringLiteral("ReportExplorer"));
    // Closing the window deletes it, and the destructor then saves its state.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *tree = new FolderTree;
    tree->onDrop = [this](QTreeWidgetItem *node, QDropEvent *event) {
        // The folder number is read before the move, because moveFolderTo rebuilds the tree and
        // destroys this node.
        const int target = node->data(0, NodeFolderRole).toInt();
        if (event->source() == m_list)
            moveItemsTo(selectedItems(), target);
        else if (event->source() == m_tree)
            moveFolderTo(selectedFolder(), target);
    };
    m_tree = tree;
    m_tree->setObjectName(QStringLiteral("trvFolders"));
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setAcceptDrops(true);
    m_tree->setHeaderHidden(true);
    // Of the user's own gestures only the edit key opens the editor, so a click on a folder just
    // selects it. The Rename and New Folder commands open it from code with editItem.
    m_tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list = new QTreeWidget;
    m_list->setObjectName(QStringLiteral("lvReports"));
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setRootIsDecorated(false);
    m_list->setDragEnabled(true);
    m_list->setHeaderLabels({tr("Name"), tr("Size"), tr("Type"), tr("Modified")});
    m_list->setSortingEnabled(true);
    m_list->header()->setSortIndicatorShown(true);
    m_list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_title = new QLabel;
    m_title->setObjectName(QStringLiteral("lblTitle"));

    auto *right = new QWidget;
    auto *layout = new QVBoxLayout(right);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    auto *splitter = new QSplitter;
    splitter->addWidget(m_tree);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);

    m_countPanel = new QLabel;
    m_sizePanel = new QLabel;
    statusBar()->addWidget(m_countPanel, 1);
    statusBar()->addWidget(m_sizePanel);

    createActions();
    createMenus();

    // A folder chosen by the user arrives here. selectFolder sets the current item itself, and
    // without the flag it would be called again from within.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_building && node)
            selectFolder(node->data(0, NodeFolderRole).toInt());
    });
    // This signal comes for changed icons and data as well as for an edited name, so code that
    // touches a node has to raise m_building first or it would be taken for a rename.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *node) {
        if (!m_building)
            folderRenamed(node);
    });
    // The root never collapses.
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
        if (node == m_tree->topLevelItem(0))
            m_tree->expandItem(node);
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        updateStatus();
        applyRules();
    });
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { openItem(); });
    // The widths of the details view, kept while the list view hides its columns.
    connect(m_list->header(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Hiding a column reports a resize to 0, which must not overwrite the width to be saved.
        if (column < listColumns && size > 0)
            m_columnWidths[column] = size;
    });
    // The sort mode is the column counted from one, negative for descending: Size with the largest
    // first is -2. Counting from one lets the first column carry a sign too.
    connect(m_list->header(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        m_sortMode = (column + 1) * (order == Qt::AscendingOrder ? 1 : -1);
    });

    // The tree has to stand before loadState, which selects the saved folder in it.
    buildTree();
    loadState();
}

// The child widgets are still alive in this body, since the base class deletes them later, so
// saveState can read them.
ReportExplorer::~ReportExplorer()
{
    saveState();
    if (g_explorer == this)
        g_explorer = nullptr;
}

void ReportExplorer::install()
{
    ReportBuilderHost::setExplorerShower([](ReportBuilderHost &host) {
        if (!g_explorer)
            g_explorer = new ReportExplorer(host);
        g_explorer->showMaximized();
        g_explorer->raise();
        g_explorer->activateWindow();
    });
}

ReportExplorer *ReportExplorer::current()
{
    return g_explorer;
}

void ReportExplorer::setFileChoosers(FileChooser open, FileChooser save)
{
    openChooser() = std::move(open);
    saveChooser() = std::move(save);
}

QString ReportExplorer::settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/ReportExplorer.ini");
}

// ---- commands ------------------------------------------------------------------------------

struct CommandDef
{
    // Becomes the action's object name, by which action() finds it again.
    const char *name;
    const char *caption;
    // Tool tip and status bar text, parted by a bar. Without a bar the one text serves for both.
    const char *hint;
    QStyle::StandardPixmap icon;
    void (ReportExplorer::*run)();
    bool onToolBar;
};

// A new command also needs its name in the lists of createMenus, if it is to appear in a menu, and
// in applyRules, if its state depends on the selection or the user's rights.
static const CommandDef commandDefs[] = {
    {"actUpOneLevel", "Up One Level", "Up One Level", QStyle::SP_FileDialogToParent, &ReportExplorer::upOneLevel, true},
    {"actNewFolder", "New &Folder", "New Folder", QStyle::SP_FileDialogNewFolder, &ReportExplorer::newFolder, true},
    {"actNewReport", "New &Report", "New Report", QStyle::SP_FileIcon, &ReportExplorer::newReport, true},
    {"actPrint", "&Print", "Print", QStyle::SP_DialogSaveButton, &ReportExplorer::printSelected, true},
    {"actPrintPreview", "Print Pre&view", "Print Preview", QStyle::SP_FileDialogContentsView, &ReportExplorer::previewSelected, true},
    {"actDelete", "&Delete", "Delete", QStyle::SP_TrashIcon, &ReportExplorer::deleteSelected, true},
    {"actImport", "Import", "Import|Import Report Definition", QStyle::SP_ArrowDown, &ReportExplorer::importReport, true},
    {"actExport", "Export", "Export|Export Report Definition", QStyle::SP_ArrowUp, &ReportExplorer::exportReport, true},
    {"actCustom", "Custom", "Special Report|Special Report Definition", QStyle::SP_FileDialogDetailedView, &ReportExplorer::customSelected, true},
    {"actEmptyBin", "Empty Recycle &Bin", "", QStyle::SP_TrashIcon, &ReportExplorer::emptyRecycleBin, false},
};

void ReportExplorer::createActions()
{
    QToolBar *bar = addToolBar(tr("Toolbar"));
    bar->setObjectName(QStringLiteral("tbrExplorer"));
    for (const CommandDef &def : commandDefs) {
        auto *act = new QAction(style()->standardIcon(def.icon), QString::fromUtf8(def.caption), this);
        act->setObjectName(QString::fromUtf8(def.name));
        const QString hint = QString::fromUtf8(def.hint);
        // "Import|Import Report Definition" gives the tool tip "Import" and the status text
        // "Import Report Definition"; section -1 is the last part.
        act->setToolTip(hint.section(QLatin1Char('|'), 0, 0));
        act->setStatusTip(hint.section(QLatin1Char('|'), -1));
        connect(act, &QAction::triggered, this, def.run);
        if (def.onToolBar)
            bar->addAction(act);
    }
    action(QStringLiteral("actDelete"))->setShortcut(QKeySequence::Delete);
    auto *rename = new QAction(tr("&Rename"), this);
    rename->setObjectName(QStringLiteral("actRename"));
    rename->setShortcut(Qt::Key_F2);
    connect(rename, &QAction::triggered, this, [this] {
        // The root and the recycle bin have the numbers 0 and -2, so asking for a positive number
        // keeps them from being renamed.
        if (QTreeWidgetItem *node = m_tree->currentItem(); node && node->data(0, NodeFolderRole).toInt() > 0)
            m_tree->editItem(node);
    });
    // Rename has no toolbar button. Belonging to the window lets F2 reach it whichever pane has
    // the focus.
    addAction(rename);
}

// Puts the same action objects into the menu bar and both context menus, so that enabling or
// hiding one in applyRules takes effect in each place. Needs createActions to have run, for the
// actions and for the toolbar.
void ReportExplorer::createMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    for (const char *name : {"actNewFolder", "actNewReport", "actPrint", "actPrintPreview", "actDelete", "actRename", "actImport", "actExport"})
        file->addAction(action(QString::fromUtf8(name)));
    file->addSeparator();
    file->addAction(tr("&Close"), this, &QWidget::close);
    QMenu *view = menuBar()->addMenu(tr("&View"));
    QToolBar *bar = findChild<QToolBar *>(QStringLiteral("tbrExplorer"));
    QAction *toolbar = bar->toggleViewAction();
    toolbar->setObjectName(QStringLiteral("actViewToolbar"));
    view->addAction(toolbar);
    auto *statusShown = view->addAction(tr("&Status Bar"), this, [this](bool on) { statusBar()->setVisible(on); });
    statusShown->setObjectName(QStringLiteral("actViewStatusBar"));
    statusShown->setCheckable(true);
    statusShown->setChecked(true);
    view->addSeparator();
    // The group is exclusive: checking one of the two actions unchecks the other, so setViewList
    // need only check the one in force.
    auto *styles = new QActionGroup(this);
    for (const auto &[name, caption, list] : {std::tuple{"actViewList", "&List", true}, std::tuple{"actViewDetails", "&Details", false}}) {
        QAction *act = view->addAction(tr(caption), this, [this, list = list] { setViewList(list); });
        act->setObjectName(QString::fromUtf8(name));
        act->setCheckable(true);
        styles->addAction(act);
        bar->addAction(act);
    }
    QMenu *help = menuBar()->addMenu(tr("&Help"));
    // Our own help page, not the engine's help file.
    help->addAction(tr("Help Topics"), this, [] { WindowOpeners::open(QStringLiteral("Help"), {QStringLiteral("ReportExplorer")}); });
    help->addAction(tr("About"), this, &ReportExplorer::about)->setObjectName(QStringLiteral("actAbout"));
    for (const char *name : {"actNewReport", "actPrint", "actPrintPreview", "actDelete", "actRename", "actCustom"})
        m_list->addAction(action(QString::fromUtf8(name)));
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const char *name : {"actNewFolder", "actNewReport", "actDelete", "actEmptyBin", "actRename"})
        m_tree->addAction(action(QString::fromUtf8(name)));
}

// Gives null for an unknown name, so the names used by callers have to match the object names set
// in createActions and createMenus.
QAction *ReportExplorer::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

// ---- the tree ------------------------------------------------------------------------------

void ReportExplorer::buildTree()
{
    // Clearing and filling the tree fires its signals, and the flag keeps the handlers from acting
    // on a half-built tree. Node pointers taken earlier are invalid from here on, which is why
    // callers carry folder numbers across a rebuild and select a folder afterwards.
    m_building = true;
    m_tree->clear();
    auto *root = new QTreeWidgetItem(m_tree, {allFolders});
    root->setData(0, NodeFolderRole, RootFolder);
    root->setIcon(0, style()->standardIcon(QStyle::SP_DirHomeIcon));
    auto *bin = new QTreeWidgetItem(m_tree, {QStringLiteral("Recycle Bin")});
    bin->setData(0, NodeFolderRole, RecycleBin);

    // Each folder goes under its parent's node: children by parent, placed from the roots down,
    // so that the tree is built in one pass however the folders are stored.
    const QList<Folder> folders = m_library.folders();
    // These lists point into folders, which has to stay unchanged until the loop below is done.
    QHash<int, QList<const Folder *>> children;
    for (const Folder &f : folders)
        children[f.parentId].append(&f);
    // A folder is queued once its own node exists. With folder 5 under the root and 9 under 5, the
    // root's turn places and queues 5, and the turn of 5 places 9, even if 9 is stored first.
    // Siblings keep their stored order.
    QList<QPair<int, QTreeWidgetItem *>> pending{{RootFolder, root}};
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    while (!pending.isEmpty()) {
        const auto [parentId, parentNode] = pending.takeLast();
        for (const Folder *f : children.value(parentId)) {
            auto *node = new QTreeWidgetItem(parentNode, {f->name});
            node->setData(0, NodeFolderRole, f->id);
            node->setIcon(0, closed);
            // Tree items are not editable by default, so the root and the bin, which skip this
            // step, cannot be renamed in place.
            node->setFlags(node->flags() | Qt::ItemIsEditable);
            pending.append({f->id, node});
        }
    }
    m_building = false;
    refreshBinPicture();
    root->setExpanded(true);
}

// Finds the root and the bin too, by their numbers 0 and -2. Null when the tree has no such
// folder.
QTreeWidgetItem *ReportExplorer::nodeOf(int folderId) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, NodeFolderRole).toInt() == folderId)
            return *it;
    return nullptr;
}

void ReportExplorer::refreshBinPicture()
{
    QTreeWidgetItem *bin = nodeOf(RecycleBin);
    if (!bin)
        return;
    const bool full = m_library.binHoldsItems();
    // The former value is put back at the end rather than false, so this can also run inside a
    // stretch that has already silenced the signals.
    const bool building = std::exchange(m_building, true);
    bin->setData(0, BinFullRole, full);
    bin->setIcon(0, style()->standardIcon(full ? QStyle::SP_TrashIcon : QStyle::SP_DialogDiscardButton));
    m_building = building;
    // Whether the bin can be emptied is decided here, while applyRules only shows or hides the
    // command. Code that changes what the bin holds therefore has to end in a call of this method.
    if (QAction *empty = action(QStringLiteral("actEmptyBin")))
        empty->setEnabled(full && m_library.user().mayChange());
}

// Changes of the shown folder go through here. A number the tree lacks, such as a saved folder
// that has since been deleted, falls back to the root; that is why the number is read again from
// the node further down.
void ReportExplorer::selectFolder(int folderId)
{
    QTreeWidgetItem *node = nodeOf(folderId);
    if (!node)
        node = m_tree->topLevelItem(0);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    m_building = true;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, NodeFolderRole).toInt() > 0)
            (*it)->setIcon(0, closed);
    // The selected folder and its ancestors are expanded and, apart from the root, get the open
    // picture. The loop before has reset the folders to closed, so the previous path loses its
    // open pictures.
    for (QTreeWidgetItem *up = node; up; up = up->parent()) {
        up->setExpanded(true);
        if (up->data(0, NodeFolderRole).toInt() > 0)
            up->setIcon(0, open);
    }
    m_tree->setCurrentItem(node);
    m_building = false;
    const int id = node->data(0, NodeFolderRole).toInt();
    // A folder Sales under Common gives " Contents of Common\Sales". For the root and the bin the
    // node's own caption serves instead of a path.
    const QString path = id > 0 ? m_library.path(id).join(QLatin1Char('\\')) : node->text(0);
    m_title->setText(QStringLiteral(" Contents of ") + path);
    fillList(id);
    applyRules();
}

// Without a current node this gives the root's number, so a positive result also tells that there
// is a current node and that it is a real folder.
int ReportExplorer::selectedFolder() const
{
    const QTreeWidgetItem *node = m_tree->currentItem();
    return node ? node->data(0, NodeFolderRole).toInt() : RootFolder;
}

void ReportExplorer::fillList(int folderId)
{
    // Sorted once when filled, not on every row.
    m_list->setSortingEnabled(false);
    m_list->clear();
    // The root shows an empty list; its number is not looked up in the library.
    if (folderId != RootFolder) {
        for (const Item &item : m_library.items(folderId)) {
            auto *row = new ItemRow(m_list, {item.name, QString::number(item.size),
                                             item.itemType == DataDefinitionItem ? tr("Data") : tr("Report"),
                                             QLocale().toString(item.modified, QLocale::ShortFormat)});
            row->setData(0, SizeRole, item.size);
            row->setData(0, ItemTypeRole, item.itemType);
            row->setData(0, ModifiedRole, item.modified);
        }
    }
    m_list->setSortingEnabled(true);
    // Puts the remembered column and direction in force again for the new rows.
    setSortMode(m_sortMode);
    updateStatus();
}

void ReportExplorer::setViewList(bool list)
{
    // The hidden header doubles as the record of the list view: viewList reads it back, and
    // saveState stores that.
    m_list->setHeaderHidden(list);
    for (int column = 1; column < listColumns; ++column)
        m_list->setColumnHidden(column, list);
    if (QAction *shown = action(list ? QStringLiteral("actViewList") : QStringLiteral("actViewDetails")))
        shown->setChecked(true);
}

bool ReportExplorer::viewList() const
{
    return m_list->isHeaderHidden();
}

// Takes the signed column number, so -4 is Modified with the latest first. A value out of range,
// such as 0 or 5 from the settings file, becomes 1, names ascending.
void ReportExplorer::setSortMode(int mode)
{
    const int column = qAbs(mode) - 1;
    if (column < 0 || column >= listColumns)
        mode = 1;
    m_sortMode = mode;
    m_list->sortByColumn(qAbs(mode) - 1, mode > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString ReportExplorer::title() const
{
    return m_title->text();
}

QString ReportExplorer::statusText() const
{
    return m_countPanel->text();
}

QString ReportExplorer::sizeText() const
{
    return m_sizePanel->text();
}

void ReportExplorer::updateStatus()
{
    const QList<QTreeWidgetItem *> chosen = m_list->selectedItems();
    // While the tree has the focus the folder's total is shown, even if rows are selected in the
    // list.
    m_countPanel->setText(m_tree->hasFocus() || chosen.isEmpty()
                              ? QStringLiteral("%1 items").arg(m_list->topLevelItemCount())
                              : QStringLiteral("%1 item(s) selected").arg(chosen.size()));
    qint64 size = 0;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        size += m_list->topLevelItem(i)->data(0, SizeRole).toLongLong();
    // The size covers the whole list, not the selection, in thousands rounded down: 12345 gives
    // "12 KB" and 999 gives "0 KB". Only a total of zero reads "0 bytes".
    m_sizePanel->setText(size > 0 ? QStringLiteral("%1 KB").arg(size / 1000) : QStringLiteral("0 bytes"));
}

// Rows carry no item number, so the commands find an item again by its name together with the
// folder shown.
QStringList ReportExplorer::selectedItems() const
{
    QStringList names;
    for (const QTreeWidgetItem *row : m_list->selectedItems())
        names << row->text(0);
    return names;
}

void ReportExplorer::selectItems(const QStringList &names)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setSelected(names.contains(m_list->topLevelItem(i)->text(0), Qt::CaseInsensitive));
}

// Gathers the facts from which explorerCommands and folderDeletable decide. With C selected in
// A\B\C the parent is B, and the grandparent and the top folder are A. For A itself the parent and
// the grandparent stay empty, since the root does not count as a folder.
ExplorerSelection ReportExplorer::selection() const
{
    ExplorerSelection s;
    const QTreeWidgetItem *node = m_tree->currentItem();
    const int id = selectedFolder();
    s.root = id == RootFolder;
    s.recycleBin = id == RecycleBin;
    s.hasSubfolders = node && node->childCount() > 0;
    if (id > 0) {
        s.name = nodeName(node);
        s.parent = nodeName(node->parent() && node->parent()->data(0, NodeFolderRole).toInt() > 0 ? node->parent() : nullptr);
        const QTreeWidgetItem *grand = node->parent() ? node->parent()->parent() : nullptr;
        s.grandparent = nodeName(grand && grand->data(0, NodeFolderRole).toInt() > 0 ? grand : nullptr);
        s.top = m_library.path(id).value(0);
    }
    s.itemSelected = !m_list->selectedItems().isEmpty();
    s.shownCount = m_list->topLevelItemCount();
    return s;
}

// Reads the selection and the user's rights afresh, so it may be called at any time once the
// actions exist. It has to follow a change of folder or of selected rows, or the commands keep the
// state of the previous one.
void ReportExplorer::applyRules()
{
    const LibraryUser &user = m_library.user();
    ExplorerOptions options;
    options.designer = user.designer;
    const bool change = user.mayChange();
    options.foldersNew = options.foldersDelete = options.foldersRename = change;
    options.itemsNew = options.itemsDelete = options.itemsRename = options.itemsDesign = change;
    const ExplorerCommands c = explorerCommands(selection(), options);
    const bool chosen = !m_list->selectedItems().isEmpty();
    // One Delete command serves both panes: focus in the list or a selected row puts it under the
    // item rule, otherwise the folder rule holds. Printing needs a selected row besides the
    // folder's permission.
    const std::pair<const char *, bool> states[] = {
        {"actUpOneLevel", c.upOneLevel},
        {"actNewFolder", c.newFolder},
        {"actNewReport", c.newReport},
        {"actPrint", c.printable && chosen},
        {"actPrintPreview", c.printable && chosen},
        {"actDelete", m_list->hasFocus() || chosen ? c.deleteItem : c.deleteFolder},
        {"actRename", c.rename},
        {"actImport", c.importExport && change},
        {"actExport", c.importExport && options.designer},
        {"actCustom", change},
    };
    for (const auto &[name, enabled] : states)
        action(QString::fromUtf8(name))->setEnabled(enabled);
    // Import, Export and Custom are offered only to a user who may design.
    for (const char *name : {"actImport", "actExport", "actCustom"})
        action(QString::fromUtf8(name))->setVisible(change);
    action(QStringLiteral("actEmptyBin"))->setVisible(selectedFolder() == RecycleBin && change);
    action(QStringLiteral("actNewReport"))->setVisible(options.designer && options.itemsNew);
    // Where a double-click previews, "Print Preview" is not offered besides.
    action(QStringLiteral("actPrintPreview"))->setVisible(!m_host.openToPreview());
}

// ---- folder commands -----------------------------------------------------------------------

void ReportExplorer::newFolder()
{
    attempt([this] {
        // The folder is stored under a proposed name before the editor opens, so leaving the
        // editor without a change keeps that name. A changed one comes back through folderRenamed.
        // The node is looked up at the end because buildTree has replaced the nodes.
        const int parent = selectedFolder();
        const int id = m_library.addFolder(parent, m_library.newFolderName(parent));
        buildTree();
        selectFolder(id);
        m_tree->editItem(nodeOf(id));
    });
}

// Runs when the node already shows the new text while the library still has the old name.
// Comparing the two drops changes that are not renames, and the root and the bin are left alone.
void ReportExplorer::folderRenamed(QTreeWidgetItem *node)
{
    const int id = node->data(0, NodeFolderRole).toInt();
    const QString old = m_library.folder(id).name;
    if (id <= 0 || node->text(0) == old)
        return;
    bool renamed = false;
    attempt([&] {
        m_library.renameFolder(id, node->text(0));
        renamed = true;
    });
    // The library refused the name, so the node returns to the stored one. The flag keeps this
    // setText from calling the method again.
    if (!renamed) {
        m_building = true;
        node->setText(0, old);
        m_building = false;
    }
    // The title contains the folder's name, so it has to be written anew.
    selectFolder(id);
}

void ReportExplorer::deleteSelected()
{
    attempt([this] {
        const QStringList names = selectedItems();
        const int folderId = selectedFolder();
        // Selected items go before the folder: while a row is selected, Delete does not touch the
        // folder itself.
        if (!names.isEmpty()) {
            // Asked before the loop, so that a user without the right is refused before the first
            // item is looked up.
            m_library.requireChange();
            for (const QString &name : names)
                m_library.deleteItem(m_library.item(name, folderId).id);
            fillList(folderId);
        } else if (folderId > 0) {
            if (!folderDeletable(selection()))
                throw LibraryError(QStringLiteral("You cannot delete selected folder"));
            if (!askYes(0, QStringLiteral("Are you sure you want to delete the folder \"%1\"?").arg(m_library.folder(folderId).name)))
                return;
            // Picks what to select afterwards: the next sibling, else the previous one, else the
            // parent. Among A, B and C, deleting B leads to C and deleting C leads to B; an only
            // child leads to its parent. Its number is read now, because the rebuild destroys the
            // nodes.
            QTreeWidgetItem *node = nodeOf(folderId);
            QTreeWidgetItem *parent = node->parent();
            const int index = parent->indexOfChild(node);
            QTreeWidgetItem *next = parent->child(index + 1) ? parent->child(index + 1)
                                  : index > 0 ? parent->child(index - 1) : parent;
            const int nextId = next->data(0, NodeFolderRole).toInt();
            m_library.deleteFolder(folderId);
            buildTree();
            selectFolder(nextId);
        }
        // Both branches can change whether the bin holds items. Answering no to the question
        // leaves the command before this point.
        refreshBinPicture();
    });
}

void ReportExplorer::moveFolderTo(int folderId, int targetId)
{
    attempt([&] {
        QTreeWidgetItem *node = nodeOf(folderId);
        QTreeWidgetItem *target = nodeOf(targetId);
        // Not onto itself or its own parent; the root and the bin are not dragged.
        if (!node || !target || folderId <= 0 || node == target || node->parent() == target)
            return;
        // A folder moved under another one stays selected in its new place. For one dropped on the
        // bin a neighbour is selected, chosen as in deleteSelected while the old nodes still
        // exist.
        int selectAfter = folderId;
        if (targetId == RecycleBin) {
            QTreeWidgetItem *parent = node->parent();
            const int index = parent->indexOfChild(node);
            QTreeWidgetItem *next = parent->child(index + 1) ? parent->child(index + 1)
                                  : index > 0 ? parent->child(index - 1) : parent;
            selectAfter = next->data(0, NodeFolderRole).toInt();
        }
        m_library.moveFolder(folderId, targetId);
        buildTree();
        selectFolder(selectAfter);
    });
}

void ReportExplorer::moveItemsTo(const QStringList &names, int targetId)
{
    const int source = selectedFolder();
    attempt([&] {
        for (const QString &name : names)
            m_library.moveItem(m_library.item(name, source).id, targetId);
    });
    // Done outside the command, so the list is right even when a move fails halfway: with three
    // items and a failure at the second, the first has gone and the other two are still listed.
    fillList(source);
    if (source == RecycleBin || targetId == RecycleBin)
        refreshBinPicture();
}

void ReportExplorer::emptyRecycleBin()
{
    attempt([this] {
        m_library.emptyRecycleBin();
        // The rebuild also renews the bin's picture and the enabled state of the command that
        // started this.
        buildTree();
        selectFolder(RecycleBin);
    });
}

void ReportExplorer::upOneLevel()
{
    // The root and the bin are top-level nodes without a parent, so nothing happens there.
    if (QTreeWidgetItem *node = m_tree->currentItem(); node && node->parent())
        selectFolder(node->parent()->data(0, NodeFolderRole).toInt());
}

// ---- item commands -------------------------------------------------------------------------

void ReportExplorer::openItem()
{
    // A double-click previews for a view-only user and also where no designer is installed.
    // Otherwise the designer opens on the first selected item, but not for one lying in the bin.
    if (m_host.openToPreview() || !WindowOpeners::installed(QStringLiteral("ReportDesigner")))
        previewSelected();
    else if (selectedFolder() != RecycleBin && !selectedItems().isEmpty())
        WindowOpeners::open(QStringLiteral("ReportDesigner"), {selectedItems().first(), selectedFolder()});
}

void ReportExplorer::newReport()
{
    attempt([this] {
        m_library.requireChange();
        const int folderId = selectedFolder();
        // The root and the bin, 0 and -2, are refused here: a new report needs a real folder to be
        // saved in.
        if (folderId <= 0)
            throw LibraryError(QStringLiteral("You cannot move report to selected position"));
        WindowOpeners::open(QStringLiteral("ReportDesigner"), {QString(), folderId});
    });
}

// The common path of print and preview, which differ in the device name alone. Of several selected
// items the first is run.
void ReportExplorer::runItem(const QString &deviceType)
{
    const QStringList names = selectedItems();
    if (names.isEmpty())
        return;
    const int folderId = selectedFolder();
    attempt([&] {
        // A custom report is not loaded here; its filter window takes over with the report's name.
        if (m_library.isCustomReport(names.first(), folderId)) {
            WindowOpeners::open(QStringLiteral("frmCustomFilter"), {names.first(), false});
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The report and its open data views live in this block, so they last until print has
        // returned.
        ReportEngine::Report report;
        ReportEngine::DataViewRunner views;
        // Override cursors are stacked, so the one set above has to come off exactly once on
        // either way out. On failure it goes before attempt shows the error, on success before
        // printing starts.
        try {
            ReportEngine::TemplateStore(m_library.database()).load(report, names.first(), folderId);
            views.open(report, m_library.database());
        } catch (...) {
            QApplication::restoreOverrideCursor();
            throw;
        }
        QApplication::restoreOverrideCursor();
        ReportEngine::ReportPrinter::print(report, deviceType, QString());
    });
}

void ReportExplorer::previewSelected()
{
    runItem(QStringLiteral("Screen"));
}

void ReportExplorer::printSelected()
{
    runItem(QStringLiteral("Printer"));
}

void ReportExplorer::customSelected()
{
    attempt([this] {
        m_library.requireChange();
        const QStringList names = selectedItems();
        if (names.size() > 1)
            throw LibraryError(QStringLiteral("You can only choose one report to customise at a time"));
        if (names.isEmpty())
            throw LibraryError(QStringLiteral("Choose a report to customise"));
        WindowOpeners::open(QStringLiteral("frmCustomReport"), {names.first()});
    });
}

void ReportExplorer::importReport()
{
    const int folderId = selectedFolder();
    const QTreeWidgetItem *node = m_tree->currentItem();
    // value(0) gives an empty text when the path is empty, so the target can be filled in for any
    // selection and judged afterwards by importRefusal.
    ImportTarget target{folderId, nodeName(node), m_library.path(folderId).value(0), node && node->childCount() > 0,
                        node != nullptr};
    // Refused before the file dialog opens, so the user does not choose a file that this folder
    // cannot take.
    const QString refusal = TemplateTransfer::importRefusal(target);
    if (!refusal.isEmpty()) {
        TovrinCommon::CallError(refusal);
        return;
    }
    attempt([&] {
        const QString fileName = openChooser()(tr("Import Report Definition"), QString());
        if (fileName.isEmpty() || !askYes(0, TemplateTransfer::importQuestion(target.caption)))
            return;
        // importFile puts its own questions to the user through the callback. An empty name ends
        // the command without the follow-up below.
        const QString name = TemplateTransfer::importFile(m_library, fileName, folderId,
                                                          [](const QString &question) { return askYes(0, question); });
        if (name.isEmpty())
            return;
        selectFolder(folderId);
        // When the definition file that belongs to the template exists, the custom report window
        // opens with the imported report's name and that file.
        const QString definition = TemplateTransfer::definitionBeside(fileName);
        if (QFileInfo::exists(definition))
            WindowOpeners::open(QStringLiteral("frmCustomReport"), {name, definition});
    });
    // The rules run again whatever happened.
    selectFolder(folderId);
}

void ReportExplorer::exportReport()
{
    const QStringList names = selectedItems();
    // Both refusals come before the file dialog, so from here on the first name is the only one.
    if (names.size() > 1) {
        errorBox(QStringLiteral("You can only export one report at a time"));
        return;
    }
    if (names.isEmpty()) {
        errorBox(QStringLiteral("Choose a report to export"));
        return;
    }
    attempt([&] {
        const QString fileName = saveChooser()(tr("Export Report Definition"), names.first());
        if (!fileName.isEmpty())
            TemplateTransfer::exportItem(m_library, names.first(), selectedFolder(), fileName);
    });
}

void ReportExplorer::about()
{
    QVariant unused;
    TovrinCommon::DisplayDialog(5, QStringLiteral("About"), QStringLiteral("Report Explorer"),
                                QStringLiteral("Version ") + TovrinCommon::BuildVersionText(),
                                QStringLiteral("Report templates of format version %1").arg(ReportEngine::TemplateFormat::currentVersion),
                                false, unused);
}

// ---- caption and state ---------------------------------------------------------------------

void ReportExplorer::setCaption()
{
    setWindowTitle(m_library.user().designer ? QStringLiteral("Report Explorer")
                                             : QStringLiteral("Report Explorer - View Only"));
}

void ReportExplorer::changeEvent(QEvent *event)
{
    // The event comes both when the window gains and when it loses activation; the caption is
    // renewed on gaining it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        setCaption();
    QMainWindow::changeEvent(event);
}

void ReportExplorer::loadState()
{
    setCaption();
    QSettings ini(settingsFile(), QSettings::IniFormat);
    const QSize screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->size() : QSize(1024, 768);
    // The default size is scaled from a 1024 by 768 screen: 1920 by 1080 gives 1481 by 843,
    // centred at 219, 118. A screen 1024 wide keeps 790 by 600 whatever its height.
    QSize size(790, 600);
    if (screen.width() != 1024)
        size = QSize(screen.width() * 790 / 1024, 600 * screen.height() / 768);
    resize(size);
    move((screen.width() - size.width()) / 2, (screen.height() - size.height()) / 2);
    int folderId = RootFolder;
    QString item;
    bool list = true;
    int sortMode = 1;
    for (int i = 0; i < listColumns; ++i)
        m_columnWidths[i] = defaultColumnWidths[i];
    // saveState writes this key every time, so its presence tells that a state was saved. Without
    // it the defaults set above stay in force.
    if (ini.contains(positionSection + QStringLiteral("/Left"))) {
        ini.beginGroup(positionSection);
        setGeometry(ini.value(QStringLiteral("Left")).toInt(), ini.value(QStringLiteral("Top")).toInt(),
                    ini.value(QStringLiteral("Width"), size.width()).toInt(), ini.value(QStringLiteral("Height"), size.height()).toInt());
        const int state = ini.value(QStringLiteral("WindowState"), 0).toInt();
        // 2 is the number saveState writes for maximized. A window saved minimized, as 1, comes
        // back at its normal size.
        if (state == 2)
            setWindowState(Qt::WindowMaximized);
        ini.endGroup();
        ini.beginGroup(stateSection);
        list = ini.value(QStringLiteral("ViewList"), true).toBool();
        findChild<QToolBar *>(QStringLiteral("tbrExplorer"))->setVisible(ini.value(QStringLiteral("ViewToolbar"), true).toBool());
        const bool statusShown = ini.value(QStringLiteral("ViewStatusBar"), true).toBool();
        statusBar()->setVisible(statusShown);
        // Setting the bar's visibility does not tell this action, so its check mark is set along
        // with it; saveState reads the mark. The toolbar's own toggle action follows the toolbar
        // by itself.
        action(QStringLiteral("actViewStatusBar"))->setChecked(statusShown);
        sortMode = ini.value(QStringLiteral("SortMode"), 1).toInt();
        for (int i = 0; i < listColumns; ++i)
            m_columnWidths[i] = ini.value(QStringLiteral("ListViewColumn%1Width").arg(i + 1), defaultColumnWidths[i]).toInt();
        folderId = ini.value(QStringLiteral("Selected Folder"), 0).toInt();
        item = ini.value(QStringLiteral("Selected Item")).toString();
        ini.endGroup();
    }
    // The order matters from here on. Widths are set while the columns are still visible, so that
    // they return when the details view is chosen. The sort mode has to be known before
    // selectFolder fills the list, and an item can be selected only once its row exists.
    for (int i = 0; i < listColumns; ++i)
        m_list->setColumnWidth(i, m_columnWidths[i]);
    setViewList(list);
    setSortMode(sortMode);
    selectFolder(folderId);
    if (!item.isEmpty())
        selectItems({item});
}

void ReportExplorer::saveState() const
{
    QSettings ini(settingsFile(), QSettings::IniFormat);
    ini.beginGroup(positionSection);
    ini.setValue(QStringLiteral("WindowState"), isMinimized() ? 1 : isMaximized() ? 2 : 0);
    // For a maximized window the bounds it would return to are saved, not the whole screen. Where
    // those are not valid the present ones serve.
    const QRect bounds = normalGeometry().isValid() ? normalGeometry() : geometry();
    ini.setValue(QStringLiteral("Left"), bounds.left());
    ini.setValue(QStringLiteral("Top"), bounds.top());
    ini.setValue(QStringLiteral("Width"), bounds.width());
    ini.setValue(QStringLiteral("Height"), bounds.height());
    ini.endGroup();
    ini.beginGroup(stateSection);
    ini.setValue(QStringLiteral("ViewList"), viewList());
    // isHidden tells whether the bar itself was switched off. isVisible would not do, because the
    // window is already closed at this point and its children then count as not visible.
    ini.setValue(QStringLiteral("ViewToolbar"), !findChild<QToolBar *>(QStringLiteral("tbrExplorer"))->isHidden());
    ini.setValue(QStringLiteral("ViewStatusBar"), action(QStringLiteral("actViewStatusBar"))->isChecked());
    ini.setValue(QStringLiteral("SortMode"), m_sortMode);
    for (int i = 0; i < listColumns; ++i)
        ini.setValue(QStringLiteral("ListViewColumn%1Width").arg(i + 1), m_columnWidths[i]);
    ini.setValue(QStringLiteral("Selected Folder"), selectedFolder());
    // Empty when no row is selected, and loadState then selects none.
    ini.setValue(QStringLiteral("Selected Item"), selectedItems().value(0));
    ini.endGroup();
}

} // namespace ReportLibrary
