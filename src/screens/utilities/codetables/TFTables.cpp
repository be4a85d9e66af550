/*
 * Edits the code lists of TableCode through one cursor, with a tree for choosing the row and
 * data-bound controls for changing it. A move in the tree drives the window: the pending edit is
 * posted, the cursor goes to the new row, the row's letters set the rights, and buttons and
 * parameter controls follow. Additions, deletions and imports change the table through the
 * CodeTables routines and then bring the tree and the other open datasets up to date. Tree focus,
 * cursor position, m_rights and m_shownList have to agree, so a step that changes one of them
 * outside the focus handler must set the others itself.
 */
#include "TFTables.h"

#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/UiServices.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBNumberEdit.h"
#include "toolkit/DBSpinEdit.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using TovrinCommon::Guarded;

namespace {

// Holds the row's Code in each tree item; it is the link between an item and its row, since names
// need not be unique.
constexpr int CodeRole = Qt::UserRole;
// Twelve labels serve up to fourteen letters: ShowParameters drops a caption beyond the twelfth
// but still places that letter's control.
constexpr int ParameterLabels = 12; // Label3 ... Label14
// Each name is at once the button's text, its object name, its key in m_buttons and the word
// NavigatorNavClick compares, so a rename has to be made in all these places. EnableDisableItems
// uses the looked-up buttons without a null check.
const char *const NavigatorButtons[] = {"First", "Prior", "Next", "Last", "Add", "Delete", "Cancel"};

// Builds the routine name for error reports: where("FormCreate") gives "TablesForm.FormCreate".
QString where(const char *routine)
{
    return QStringLiteral("TablesForm.") + QLatin1String(routine);
}

// The editable colour comes from the application's palette and not from the edit's own, which may
// still carry the grey of an earlier read-only state.
void paintEditable(QLineEdit *edit, bool readOnly)
{
    edit->setReadOnly(readOnly);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, readOnly ? edit->palette().color(QPalette::Disabled, QPalette::Window)
                                              : QApplication::palette().color(QPalette::Base));
    edit->setPalette(palette);
}

} // namespace

// The order matters: the cursors are opened before the data source and the controls bound to them,
// and the post hooks are in place before the first focus change can save anything.
TFTables::TFTables(const CodeTables::Modules &modules, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_modules(modules)
{
    setObjectName(QStringLiteral("FTables"));
    setWindowTitle(QStringLiteral("Tables"));
    Guarded(where("FormCreate"), [this] {
        m_codes = std::make_unique<TtvnDBISAMTable>();
        m_codes->setName(QStringLiteral("TTableCode"));
        m_codes->setDatabase(m_modules.common);
        m_codes->setTableName(QStringLiteral("TableCode"));
        m_codes->open();
        m_descriptions = std::make_unique<Engine::Table>();
        m_descriptions->setName(QStringLiteral("TTable"));
        m_descriptions->setDatabase(m_modules.common);
        m_descriptions->setTableName(QStringLiteral("Table"));
        m_descriptions->open();
        m_source = new Toolkit::DataSource(m_codes.get(), this);
        buildWidgets();
        attachEvents();
        loadTree();
        if (m_tree->topLevelItemCount() > 0)
            m_tree->setCurrentItem(m_tree->topLevelItem(0));
        // Selecting the first item normally runs this handler through the signal already; on an
        // empty tree the call returns at the missing item.
        TableTreeViewChange();
    });
}

TFTables::~TFTables()
{
    // The hooks capture this window, so they go first. The explicit deletes are needed because C++
    // destroys the members, cursors included, before the QWidget base would delete its children.
    detachEvents();
    // The controls and the data source go before the cursors they show.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    // Goes after the controls bound to it and before m_codes, to which it holds a plain pointer.
    delete m_source;
}

// The window lives on the stack and exec blocks until it closes; the modules are looked up anew at
// each opening.
void TFTables::Execute(QWidget *parent)
{
    TFTables window(CodeTables::liveModules(), parent);
    window.exec();
}

// Registers the opener under the window's name. Arguments passed to it are ignored, and the parent
// is whichever window is active at the time of the call, not at registration.
void TFTables::install()
{
    WindowOpeners::install(QStringLiteral("FTables"), [](const QVariantList &) {
        Execute(QApplication::activeWindow());
    });
}

Engine::Table &TFTables::cursor() const
{
    return *m_codes;
}

// Creates the controls once with fixed object names; later code shows, hides and rebinds them but
// creates no more. ClearAllFields at the end leaves the parameter panel empty until a list asks
// for controls.
void TFTables::buildWidgets()
{
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TableTreeView"));
    m_tree->setHeaderLabels({QStringLiteral("Description")});
    left->addWidget(m_tree, 1);
    auto *navigator = new QHBoxLayout;
    for (const char *name : NavigatorButtons) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setText(QLatin1String(name));
        // Capturing the bare pointer is sound because it refers to a string literal, which
        // outlives the button.
        connect(button, &QToolButton::clicked, this, [this, name] { NavigatorNavClick(QLatin1String(name)); });
        navigator->addWidget(button);
        m_buttons.insert(QLatin1String(name), button);
    }
    m_import = new QPushButton(QStringLiteral("Import"), this);
    m_import->setObjectName(QStringLiteral("BImport"));
    connect(m_import, &QPushButton::clicked, this, &TFTables::BImportClick);
    navigator->addWidget(m_import);
    left->addLayout(navigator);
    layout->addLayout(left, 1);

    auto *right = new QVBoxLayout;
    m_importPanel = new QWidget(this);
    m_importPanel->setObjectName(QStringLiteral("pnlImport"));
    auto *import = new QVBoxLayout(m_importPanel);
    auto *title = new QLabel(QStringLiteral("Import Table Entries"), m_importPanel);
    title->setObjectName(QStringLiteral("lblImportTitle"));
    import->addWidget(title);
    import->addWidget(new QLabel(QStringLiteral("One line per record: the short and the long description separated "
                                                "by a comma, for example\n"
                                                "Perm, Permanent\nWVisa, Working Visa\nSVisa, Sponsored Visa"),
                                 m_importPanel));
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Step 1"), m_importPanel));
    m_file = new QLineEdit(m_importPanel);
    m_file->setObjectName(QStringLiteral("edtImportFile"));
    fileRow->addWidget(m_file, 1);
    auto *browse = new QPushButton(QStringLiteral("..."), m_importPanel);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("Import Table Entries"), m_file->text());
        if (!chosen.isEmpty())
            m_file->setText(chosen);
    });
    fileRow->addWidget(browse);
    import->addLayout(fileRow);
    auto *steps = new QHBoxLayout;
    auto *view = new QPushButton(QStringLiteral("Step 2 View"), m_importPanel);
    view->setObjectName(QStringLiteral("iconView"));
    connect(view, &QPushButton::clicked, this, &TFTables::iconViewClick);
    m_process = new QPushButton(QStringLiteral("Step 3 Process"), m_importPanel);
    m_process->setObjectName(QStringLiteral("iconProcess"));
    // Stays disabled until iconViewClick has put at least one entry in the grid.
    m_process->setEnabled(false);
    connect(m_process, &QPushButton::clicked, this, &TFTables::iconProcessClick);
    m_count = new QLabel(m_importPanel);
    m_count->setObjectName(QStringLiteral("lblImportCount"));
    steps->addWidget(view);
    steps->addWidget(m_process);
    steps->addWidget(m_count, 1);
    import->addLayout(steps);
    m_importGrid = new QTableWidget(0, 2, m_importPanel);
    m_importGrid->setObjectName(QStringLiteral("grdImport"));
    m_importGrid->setHorizontalHeaderLabels({QStringLiteral("DescriptionShort"), QStringLiteral("DescriptionLong")});
    // In this mode a click toggles a row and leaves the others selected, so single entries can be
    // taken out of the import after everything was selected.
    m_importGrid->setSelectionMode(QAbstractItemView::MultiSelection);
    m_importGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_importGrid->horizontalHeader()->setStretchLastSection(true);
    m_importGrid->hide();
    import->addWidget(m_importGrid, 1);
    m_importPanel->hide();
    right->addWidget(m_importPanel);

    auto *entry = new QFormLayout;
    m_code = new Toolkit::DBLineEdit(this);
    m_code->setObjectName(QStringLiteral("DBEdit1"));
    // Both edits write into the cursor's current row, so typing leaves an edit pending in m_codes
    // until savePending posts it.
    m_code->bind(m_source, QStringLiteral("DescriptionShort"));
    m_name = new Toolkit::DBLineEdit(this);
    m_name->setObjectName(QStringLiteral("DBEdit2"));
    m_name->bind(m_source, QStringLiteral("DescriptionLong"));
    entry->addRow(QStringLiteral("Code"), m_code);
    entry->addRow(QStringLiteral("Description"), m_name);
    right->addLayout(entry);

    // The parameter captions and controls are placed by their tops, as the lists ask.
    m_parameters = new QWidget(this);
    m_parameters->setObjectName(QStringLiteral("pnlParameters"));
    m_parameters->setMinimumSize(420, 420);
    for (int i = 0; i < ParameterLabels; ++i) {
        auto *label = new QLabel(m_parameters);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 3));
        m_labels << label;
    }
    // The controls form fixed pools. ShowParameters hands out lookups and check boxes in order,
    // and a letter that finds its pool used up gets no control.
    for (int i = 1; i <= 2; ++i) {
        auto *lookup = new Toolkit::DBLookupCombo(m_parameters);
        lookup->setObjectName(QStringLiteral("TableLookupCombo%1").arg(i));
        m_lookups << lookup;
    }
    for (int i = 1; i <= 3; ++i) {
        auto *number = new Toolkit::DBNumberEdit(m_parameters);
        number->setObjectName(QStringLiteral("DBNumberEdit%1").arg(i));
        m_numbers << number;
        auto *check = new Toolkit::DBCheckBox(m_parameters);
        check->setObjectName(QStringLiteral("DBCheckBox%1").arg(i));
        m_checks << check;
    }
    m_spin = new Toolkit::DBSpinEdit(m_parameters);
    m_spin->setObjectName(QStringLiteral("DBSpinEdit1"));
    m_spin->setRange(0, 999999);
    right->addWidget(m_parameters, 1);
    layout->addLayout(right, 1);
    ClearAllFields();
    resize(860, 560);

    // Connected last, because the handler touches the buttons, the import panel and the parameter
    // controls, which must all exist by then.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { TableTreeViewChange(); });
    connect(m_tree, &QTreeWidget::itemExpanded, this, &TFTables::TableTreeViewExpanding);
}

// Works in two passes, since a row may come before its parent in the table: first each row gets an
// item filed under its code, then the items are linked. Existing items are destroyed, so item
// pointers kept from before the call are dead.
void TFTables::loadTree()
{
    m_tree->clear();
    struct Row
    {
        qint64 code;
        qint64 parent;
        QString name;
    };
    QList<Row> rows;
    const QList<QVariantList> values = m_codes->columnValues(
        {m_codes->fieldByName(QStringLiteral("Code")), m_codes->fieldByName(QStringLiteral("ParentCode")),
         m_codes->fieldByName(QStringLiteral("DescriptionLong"))});
    QHash<qint64, QTreeWidgetItem *> items;
    for (const QVariantList &row : values) {
        rows.append({row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toString()});
        auto *item = new QTreeWidgetItem({rows.last().name});
        item->setData(0, CodeRole, rows.last().code);
        items.insert(rows.last().code, item);
    }
    // Children are appended in the order of this list, so sorting the rows once puts every branch
    // in alphabetical order, upper and lower case alike.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    for (const Row &row : std::as_const(rows)) {
        QTreeWidgetItem *item = items.value(row.code);
        // A row that names itself as parent would become its own child, so it goes to the top
        // level, as does a row whose parent is not in the table. With rows 5 (parent 5) and 7
        // (parent 5), 5 is a top item and 7 hangs below it.
        QTreeWidgetItem *parent = row.parent != row.code ? items.value(row.parent) : nullptr;
        if (parent)
            parent->addChild(item);
        else
            m_tree->addTopLevelItem(item);
    }
}

// Walks the whole tree, closed branches included; null when no item carries the code.
QTreeWidgetItem *TFTables::itemOf(qint64 code) const
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, CodeRole).toLongLong() == code)
            return *it;
    return nullptr;
}

// Counts the ancestors: a category is level 0, a list below it 1, an entry of that list 2. A null
// item also gives 0.
int TFTables::levelOf(const QTreeWidgetItem *item) const
{
    int level = 0;
    for (const QTreeWidgetItem *up = item ? item->parent() : nullptr; up; up = up->parent())
        ++level;
    return level;
}

// Making the item current runs TableTreeViewChange through the signal, so the cursor follows.
// False when the tree has no such code, with the focus left as it was.
bool TFTables::focusCode(qint64 code)
{
    QTreeWidgetItem *item = itemOf(code);
    if (!item)
        return false;
    m_tree->setCurrentItem(item);
    return true;
}

// The signal comes after the branch has opened, so it is closed again here. The match is on the
// exact text of a top-level item, which is the row's DescriptionLong.
void TFTables::TableTreeViewExpanding(QTreeWidgetItem *item)
{
    // The accounting codes belong to the payroll: their branch stays shut.
    if (!item->parent() && item->text(0) == QLatin1String("Accounting"))
        item->setExpanded(false);
}

// Posts a pending edit or insertion. True means nothing is left pending, also when there was
// nothing to post; on false the error has been reported and the caller must not move the cursor or
// start another change.
bool TFTables::savePending()
{
    if (!m_codes->isEditing())
        return true;
    try {
        m_codes->post();
    } catch (...) {
        // The beforePost hook may already have started the accrual work for this row, and no
        // afterPost follows a failed post, so the started work is dropped before the next one.
        m_accrualPost.abandon();
        TovrinCommon::CallError(TovrinCommon::routineErrorText(where("BeforePost"),
                                                               TovrinCommon::exceptionMessage(std::current_exception())));
        return false;
    }
    // The item of a new entry is created with an empty text and gets its name here. A changed name
    // keeps its place among its siblings until loadTree sorts again.
    if (QTreeWidgetItem *item = itemOf(m_codes->fieldByName(QStringLiteral("Code"))->asInteger()))
        item->setText(0, m_codes->fieldByName(QStringLiteral("DescriptionLong"))->asString());
    return true;
}

// Brings cursor, rights, buttons and parameter panel in line with the focused item. The pending
// row is posted first, because locate would otherwise leave it while it is still being edited.
void TFTables::TableTreeViewChange()
{
    // While addEntry focuses its new item the appended row is still blank; running on would post
    // it before the user has typed anything.
    if (m_inserting)
        return;
    Guarded(where("TableTreeViewChange"), [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!savePending() || !item)
            return;
        m_importPanel->hide();
        const qint64 code = item->data(0, CodeRole).toLongLong();
        m_codes->locate(QStringLiteral("Code"), code);
        const int level = levelOf(item);
        // The list is the row's ParentCode. Focusing an entry of list 352 gives level 2 and list
        // 352; focusing the list itself gives level 1 and the code of its category. At level 0 the
        // list stays 0 and the rights stay empty.
        int list = 0;
        m_rights = {};
        if (level > 0) {
            list = int(m_codes->fieldByName(QStringLiteral("ParentCode"))->asInteger());
            // Rows with a code of zero or less keep the empty rights, whatever their letters say.
            if (code > 0)
                m_rights = CodeTables::rightsOf(m_codes->fieldByName(QStringLiteral("Protected"))->asString());
        }
        EnableDisableItems(level);
        // Only entries have parameters. Setting -1 forces the panel to be built again on the next
        // entry, even one of the list shown before.
        if (level < 2) {
            ClearAllFields();
            m_shownList = -1;
        } else if (list != m_shownList) {
            // Between entries of one list this is skipped: the controls are bound to the cursor
            // and follow it by themselves.
            ShowParameters(list);
        }
        if (list == CodeTables::CourseDurations
            && CodeTables::TableCodeDefaultReset(*m_modules.common, list,
                                                 m_codes->fieldByName(QStringLiteral("DescriptionShort"))->asString(),
                                                 m_codes->fieldByName(QStringLiteral("ParameterLogic1"))->asBoolean())) {
            // The reset wrote to other rows of the list, so the cursor reads them again and is
            // then put back on the focused row by its key.
            m_codes->refresh();
            m_codes->locate(QStringLiteral("Code"), code);
        }
        if (level >= 2)
            m_shownList = list;
        m_level = level;
    });
}

// Reads m_rights, so the caller has to set them for the focused row first. The level counts too:
// at level 0 nothing is enabled, whatever the rights.
void TFTables::EnableDisableItems(int level)
{
    const CodeTables::ButtonStates states = CodeTables::buttonStates(level, m_rights);
    m_buttons.value(QStringLiteral("Delete"))->setEnabled(states.remove);
    m_buttons.value(QStringLiteral("Add"))->setEnabled(states.add);
    m_import->setEnabled(states.import);
    paintEditable(m_code, states.codeReadOnly);
    paintEditable(m_name, states.nameReadOnly);
}

void TFTables::ClearAllFields()
{
    for (QLabel *label : std::as_const(m_labels))
        label->hide();
    // Only direct children of the panel are hidden. An inner widget, such as the editor inside a
    // spin box, would stay hidden when its control is shown again, because Qt keeps an explicit
    // hide.
    for (QWidget *control : m_parameters->findChildren<QWidget *>())
        if (!qobject_cast<QLabel *>(control) && control->parentWidget() == m_parameters)
            control->hide();
}

QString TFTables::TableUserAlias(const QString &caption) const
{
    return CodeTables::TableUserAlias(caption, [this](qint64 id, bool &found) {
        // The binder answers any parameter name with the id, which works because the statement has
        // just one parameter.
        const Engine::SqlRunResult result = Engine::DatabaseSql::run(
            *m_modules.common, QStringLiteral("SELECT UserAlias FROM rbField WHERE Id = :Id"),
            [id](const QString &) { return QVariant(id); }, true);
        found = !result.rows.isEmpty();
        return found ? result.rows.first().value(0).toString() : QString();
    });
}

// Rebuilds the panel for one list from its row in Table. A list without such a row leaves the
// panel empty, since the old controls are hidden before the search.
void TFTables::ShowParameters(int list)
{
    ClearAllFields();
    if (!m_descriptions->locate(QStringLiteral("Table"), list))
        return;
    // parameterLayout picks the captions by column position, so every field is passed in table
    // order and none may be skipped.
    QStringList row;
    for (int i = 0; i < m_descriptions->fieldCount(); ++i)
        row << m_descriptions->field(i)->asString();
    const QList<CodeTables::ParameterPlacement> placements = CodeTables::parameterLayout(
        list, m_descriptions->fieldByName(QStringLiteral("ParameterFlag"))->asString(), row,
        [this](const QString &caption) { return TableUserAlias(caption); });
    // These count the labels, lookups and check boxes already used; the number edit and the spin
    // edit are single controls and need no counter.
    int nextLabel = 0, nextLookup = 0, nextCheck = 0;
    constexpr int Left = 8, Width = 300, Height = 22;
    for (const CodeTables::ParameterPlacement &placement : placements) {
        if (nextLabel < m_labels.size()) {
            QLabel *label = m_labels.at(nextLabel++);
            label->setText(placement.caption);
            // The placements count from a point 100 pixels above the panel's top edge: a labelTop
            // of 130 puts the label at 30.
            label->setGeometry(Left, placement.labelTop - 100, Width, 18);
            label->show();
        }
        QWidget *control = nullptr;
        switch (placement.control) {
        case CodeTables::Control::Counter:
            m_numbers.first()->bind(m_source, placement.field);
            control = m_numbers.first();
            break;
        case CodeTables::Control::Lookup: {
            if (nextLookup >= m_lookups.size())
                break;
            Toolkit::DBLookupCombo *lookup = m_lookups.at(nextLookup++);
            auto list = std::make_unique<TtvnDBISAMTable>();
            list->setDatabase(m_modules.common);
            list->setTableName(QStringLiteral("TableCode"));
            list->setFilter(QStringLiteral("ParentCode = %1").arg(placement.lookupList));
            list->setFiltered(true);
            // The tag lets ReSelectQuery find this cursor, so the combo's choices are read again
            // when an entry of its list is added, changed or deleted.
            list->setTag(placement.lookupList);
            list->open();
            lookup->setLookupDataSet(list.get());
            lookup->setLookupField(QStringLiteral("DescriptionLong"));
            lookup->setSelectedColumns({placement.lookupColumn});
            lookup->bind(m_source, placement.field);
            // The combo was given a plain pointer, so the cursor's ownership moves to the window,
            // which keeps it open while the combo uses it.
            m_lookupLists.push_back(std::move(list));
            control = lookup;
            break;
        }
        case CodeTables::Control::Spin:
            m_spin->bind(m_source, placement.field);
            control = m_spin;
            break;
        case CodeTables::Control::Check:
            if (nextCheck < m_checks.size()) {
                m_checks.at(nextCheck)->bind(m_source, placement.field);
                control = m_checks.at(nextCheck++);
            }
            break;
        case CodeTables::Control::None:
            break;
        }
        // Null for a letter with a caption only and for one whose pool was used up.
        if (control) {
            control->setGeometry(Left, placement.controlTop - 100, Width, Height);
            control->show();
        }
    }
}

// First, Prior, Next and Last move the tree focus among the siblings of the current item, not the
// cursor; the cursor follows through the focus handler, which also saves a pending edit.
void TFTables::NavigatorNavClick(const QString &button)
{
    if (button == QLatin1String("Add"))
        return addEntry();
    if (button == QLatin1String("Delete"))
        return deleteEntry();
    if (button == QLatin1String("Cancel")) {
        // State and code are read before cancel, which discards the inserted row and with it both
        // answers.
        const bool inserting = m_codes->state() == Engine::DataSetState::Insert;
        const qint64 code = m_codes->fieldByName(QStringLiteral("Code"))->asInteger();
        m_codes->cancel();
        // A cancelled insertion leaves an item without a row, so the item is removed and the focus
        // returns to the node it was added below. A cancelled edit keeps its item.
        if (inserting) {
            delete itemOf(code);
            focusCode(m_insertParent);
        }
        return;
    }
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current)
        return;
    QTreeWidgetItem *parent = current->parent();
    const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
    const auto at = [&](int index) { return parent ? parent->child(index) : m_tree->topLevelItem(index); };
    const int index = parent ? parent->indexOfChild(current) : m_tree->indexOfTopLevelItem(current);
    // The moves stop at the ends: with five siblings, Next at index 4 gives min(4, 5) = 4, and
    // Prior at index 0 gives max(0, -1) = 0, so the focus stays.
    int target = index;
    if (button == QLatin1String("First"))
        target = 0;
    else if (button == QLatin1String("Last"))
        target = count - 1;
    else if (button == QLatin1String("Prior"))
        target = qMax(0, index - 1);
    else if (button == QLatin1String("Next"))
        target = qMin(count - 1, index + 1);
    if (target >= 0 && target < count)
        m_tree->setCurrentItem(at(target));
}

// Leaves the new row unposted; the caller posts it with savePending. The key is drawn before the
// append, so a failed draw returns 0 with no half-made row in the cursor.
qint64 TFTables::insertEntry(qint64 parentCode, const QString &shortText, const QString &longText)
{
    const qint64 key = CodeTables::drawEntryKey(m_modules);
    if (key <= 0)
        return 0;
    m_codes->append();
    CodeTables::fillNewEntry(*m_codes, key, parentCode, shortText, longText);
    return key;
}

// Adds a blank entry below the focused node and leaves it pending for the user to fill in; a later
// focus change, close or other saving action posts it, and Cancel drops it.
void TFTables::addEntry()
{
    Guarded(where("AfterInsert"), [this] {
        QTreeWidgetItem *current = m_tree->currentItem();
        if (!savePending() || !current)
            return;
        // Kept in a member because Cancel needs the parent to restore the focus.
        m_insertParent = current->data(0, CodeRole).toLongLong();
        m_insertLevel = levelOf(current);
        // m_rights still belong to the focused node here, which is what decides whether it may
        // take an entry below it.
        if (!CodeTables::mayAddBelow(m_insertLevel, m_rights)) {
            TovrinCommon::CallError(QStringLiteral("(C41) Cannot add sub-entry at this level"));
            return;
        }
        const qint64 key = insertEntry(m_insertParent, {}, {});
        if (key <= 0)
            return;
        m_inserting = true;
        auto *item = new QTreeWidgetItem({QString()});
        item->setData(0, CodeRole, key);
        current->addChild(item);
        current->setExpanded(true);
        m_tree->setCurrentItem(item);
        m_inserting = false;
        // The focus handler was held off, so its work is done by hand: the rights of a user's own
        // entry, the level, the buttons and the panel. Adding below list 352 at level 1 gives an
        // entry at level 2 with the parameters of list 352.
        m_rights = CodeTables::rightsOf(Catalogue::Protection::UserEntry);
        m_level = m_insertLevel + 1;
        EnableDisableItems(m_level);
        if (m_level >= 2 && m_insertParent != m_shownList) {
            ShowParameters(int(m_insertParent));
            m_shownList = int(m_insertParent);
        }
        m_code->setFocus();
    });
}

// Categories and lists (levels 0 and 1) are left alone. A deeper node with the right to be removed
// is deleted itself; one without it stays, and the deletion is offered for the rows below it
// instead.
void TFTables::deleteEntry()
{
    Guarded(where("BeforeDelete"), [this] {
        QTreeWidgetItem *current = m_tree->currentItem();
        if (!current || levelOf(current) <= 1 || !savePending())
            return;
        const qint64 code = current->data(0, CodeRole).toLongLong();
        if (!m_codes->locate(QStringLiteral("Code"), code))
            return;
        const int list = int(m_codes->fieldByName(QStringLiteral("ParentCode"))->asInteger());
        // Returns at once, because deleteBelow may rebuild the tree and so destroy the item
        // current points to.
        if (!m_rights.remove)
            return deleteBelow(code, current->text(0));
        const QString reason = CodeTables::TableCodeDeleteCheck(*m_modules.custom, list, code);
        if (!reason.isEmpty()) {
            TovrinCommon::CallError(QStringLiteral("(C43) ") + reason);
            return;
        }
        CodeTables::deleteRows(*m_codes, {code});
        CodeTables::LeaveTypeAccrualDelete(*m_modules.custom, list, code);
        // The afterPost hook does this for saved rows, but a deletion posts nothing, so both
        // refreshes are called here.
        CodeTables::TableCodeAfterChange(list);
        CodeTables::ReSelectQuery(list);
        QTreeWidgetItem *parent = current->parent();
        // Taken before the item goes, to focus its neighbour. Of three siblings, deleting index 2
        // leaves two and min(2, 1) = 1 picks the new last one; deleting index 0 picks the former
        // second. An only child gives way to its parent.
        const int index = parent->indexOfChild(current);
        delete current;
        QTreeWidgetItem *next = parent->childCount() == 0 ? parent
                                                          : parent->child(qMin(index, parent->childCount() - 1));
        m_tree->setCurrentItem(next);
        // Removing the item may already have made next the current one, and then setCurrentItem
        // sends no signal; the direct call makes sure that cursor and buttons follow.
        TableTreeViewChange();
    });
}

// Plans first, asks second, deletes last: until the user answers Yes nothing has been written, and
// refused rows are reported before the question.
void TFTables::deleteBelow(qint64 node, const QString &name)
{
    QList<Catalogue::Protection::TreeRow> rows;
    // Maps each row to its list. It is filled before the deletion because the steps afterwards
    // still need the list of rows that are gone by then.
    QHash<qint64, int> lists;
    const QList<QVariantList> values = m_codes->columnValues(
        {m_codes->fieldByName(QStringLiteral("Code")), m_codes->fieldByName(QStringLiteral("ParentCode")),
         m_codes->fieldByName(QStringLiteral("Protected"))});
    for (const QVariantList &row : values) {
        rows.append({row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toString()});
        lists.insert(rows.last().code, int(rows.last().parentCode));
    }
    const CodeTables::SubtreeDeletion plan = CodeTables::planSubtreeDeletion(rows, node, [&](qint64 code) {
        return CodeTables::TableCodeDeleteCheck(*m_modules.custom, lists.value(code), code);
    });
    for (const QString &refusal : plan.refusals)
        TovrinCommon::CallError(refusal);
    if (plan.rows.isEmpty()) {
        QVariant unused;
        TovrinCommon::DisplayDialog(5, QStringLiteral("Info!"),
                                    QStringLiteral("No allowable items contained in and below \r") + name
                                        + QStringLiteral(" can be deleted"),
                                    QString(), QString(), false, unused);
        return;
    }
    DeleteDialogRequest request;
    request.message = QStringLiteral("Delete items contained in and below ") + name + u'?';
    request.synopsis = CodeTables::deletionSynopsis(plan);
    request.warning = QStringLiteral("Please ensure you REALLY want to do this!");
    if (UiServices::instance().showDeleteDialog(request).result != DialogResult::Yes)
        return;
    setEnabled(false);
    // The destructor enables the window again on every way out, an exception from the deletion
    // included.
    struct Enable
    {
        QWidget *window;
        ~Enable() { window->setEnabled(true); }
    } enable{this};
    // Collects the lists concerned so that each is refreshed once: forty rows from two lists cause
    // two refreshes, not forty.
    QSet<int> touched;
    // An exception here skips the accrual clean-up below, so leave types that were not deleted
    // keep their accrual rows.
    CodeTables::deleteRows(*m_codes, plan.rows);
    for (const qint64 code : plan.rows) {
        touched.insert(lists.value(code));
        CodeTables::LeaveTypeAccrualDelete(*m_modules.custom, lists.value(code), code);
    }
    for (const int list : std::as_const(touched)) {
        CodeTables::TableCodeAfterChange(list);
        CodeTables::ReSelectQuery(list);
    }
    loadTree();
    focusCode(node);
}

// Empties the result of an earlier view before showing the panel, so entries of a former file
// cannot be processed by mistake.
void TFTables::BImportClick()
{
    m_importGrid->setRowCount(0);
    m_importGrid->hide();
    m_process->setEnabled(false);
    m_count->clear();
    m_importPanel->show();
}

// Only fills the grid; nothing is written to the table until iconProcessClick. A line "Perm,
// Permanent" becomes a row with Perm and Permanent.
void TFTables::iconViewClick()
{
    UiServices &ui = UiServices::instance();
    ui.setStatusText(QStringLiteral("Processing"));
    const QString name = m_file->text();
    if (!QFileInfo(name).isFile()) {
        ui.setStatusText(QString());
        TovrinCommon::CallError(QStringLiteral("File ") + name + QStringLiteral(" could not be opened"));
        return;
    }
    QStringList lines;
    TovrinCommon::LoadTextFile(name, lines);
    const QList<CodeTables::ImportEntry> entries = CodeTables::parseImportLines(lines);
    m_importGrid->setRowCount(0);
    for (const CodeTables::ImportEntry &entry : entries) {
        const int row = m_importGrid->rowCount();
        m_importGrid->insertRow(row);
        m_importGrid->setItem(row, 0, new QTableWidgetItem(entry.shortText));
        m_importGrid->setItem(row, 1, new QTableWidgetItem(entry.longText));
    }
    m_count->setText(QString::number(entries.size()) + QStringLiteral(" Entries"));
    ui.setStatusText(QString());
    if (entries.isEmpty()) {
        m_importGrid->hide();
        m_process->setEnabled(false);
        TovrinCommon::CallError(QStringLiteral("No entries found in file"));
        return;
    }
    m_importGrid->show();
    m_process->setEnabled(true);
    // Everything is selected at first, so processing without further clicks imports the whole
    // file.
    m_importGrid->selectAll();
}

// Adds the selected grid rows below the focused node, posting each before the next is appended.
// The texts are read from the grid and not from the file again.
void TFTables::iconProcessClick()
{
    QTreeWidgetItem *current = m_tree->currentItem();
    if (!current || !savePending())
        return;
    const qint64 parent = current->data(0, CodeRole).toLongLong();
    QList<int> rows;
    for (const QModelIndex &index : m_importGrid->selectionModel()->selectedRows())
        rows << index.row();
    // The selection need not come in row order; sorting keeps the entries in the order of the
    // file.
    std::sort(rows.begin(), rows.end());
    UiServices &ui = UiServices::instance();
    m_importing = true;
    setEnabled(false);
    ui.setStatusText(QStringLiteral("Processing"));
    // Undoes the import state on every way out, so an exception cannot leave the window disabled
    // or the progress display standing.
    struct Restore
    {
        TFTables *window;
        UiServices &ui;
        ~Restore()
        {
            window->m_importing = false;
            window->setEnabled(true);
            ui.setProgress(0, 0);
            ui.setStatusText(QString());
        }
    } restore{this, ui};
    int done = 0;
    for (const int row : std::as_const(rows)) {
        ui.setProgress(++done, int(rows.size()));
        // A row for which no key could be drawn is skipped and the import goes on; a row that
        // cannot be posted ends it. Rows posted before that stay in the table.
        if (insertEntry(parent, m_importGrid->item(row, 0)->text(), m_importGrid->item(row, 1)->text()) > 0
            && !savePending())
            break;
    }
    CodeTables::ReSelectQuery(int(parent));
    // The imported rows have no tree items yet; the rebuild creates them, and the focus is then
    // set by code because the old items are gone.
    loadTree();
    focusCode(parent);
}

void TFTables::attachEvents()
{
    // Starts the accrual work for new leave types only: edits and rows of other lists pass
    // untouched. The module is looked up at each post, and without it the row is posted with no
    // accrual work.
    m_codes->beforePost = [this](Engine::DataSet &row) {
        if (row.state() != Engine::DataSetState::Insert
            || row.fieldByName(QStringLiteral("ParentCode"))->asInteger() != CodeTables::LeaveTypes)
            return;
        auto *custom = dynamic_cast<TCustomTables *>(DataModule::named(QStringLiteral("TCustomTables")));
        if (custom)
            m_accrualPost.beforePost(row, LeaveAccruals::cursorsOf(*custom));
    };
    // Runs after each successful post, also for rows the beforePost hook passed over, so
    // m_accrualPost.afterPost is called even when nothing was started.
    m_codes->afterPost = [this](Engine::DataSet &row) {
        const int list = int(row.fieldByName(QStringLiteral("ParentCode"))->asInteger());
        if (auto *custom = dynamic_cast<TCustomTables *>(DataModule::named(QStringLiteral("TCustomTables"))))
            m_accrualPost.afterPost(LeaveAccruals::cursorsOf(*custom));
        // The list is taken from the posted row and not from the tree focus, which may already be
        // on another item when a focus change caused the post.
        CodeTables::ReSelectQuery(list);
        CodeTables::TableCodeAfterChange(list);
    };
}

// The cursor can be missing when the constructor's guarded part ended before creating it.
void TFTables::detachEvents()
{
    if (!m_codes)
        return;
    m_codes->beforePost = nullptr;
    m_codes->afterPost = nullptr;
}

// Accepting and rejecting a QDialog both end here, so one check covers them. Returning without
// QDialog::done keeps the modal loop running and the window open.
void TFTables::done(int result)
{
    // FormCloseQuery: a pending edit is saved first; one that cannot be kept holds the window.
    bool saved = true;
    Guarded(where("FormCloseQuery"), [this, &saved] {
        if (m_codes && m_codes->isEditing())
            saved = savePending();
    });
    if (!saved)
        return;
    // Comes after the save, which still needs the hooks for the accrual work and the refreshes.
    detachEvents();
    QDialog::done(result);
}
