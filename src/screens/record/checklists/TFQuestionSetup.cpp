/*
 * Edits the questions of the checklists, where one checklist belongs to one pair of form and tab.
 * Picking a tab in the tree stores the pair, narrows a single table to its rows by a range on the
 * sort index, and reads whether the user may change them. The grid, the question line, the boxes
 * and the buttons all work on that table's current row. The stored pair, the highest sort number
 * and the change right are shared state: the new-row rule and the button states read them, so they
 * must be set before rows are added. Unsaved edits are posted before a scroll, a new row, a swap,
 * a change to another tab and the closing of the window.
 */
#include "TFQuestionSetup.h"

#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/record/window/LinkedWindows.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/GridSettings.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Where a tree item keeps its form and tab codes. A form's own item has tab 0, which no tab item
// has because tabs count from 1.
constexpr int FormRole = Qt::UserRole, TabRole = Qt::UserRole + 1;
constexpr int Biography = 2, Issue = 4, Incident = 7;

// The tabs whose questions are asked elsewhere or not at all.
bool tabLeftOut(int form, int tab)
{
    // The pair (2, 3) is left out and so is (7, 2), while (7, 3) stays.
    return (form == Biography && (tab == 2 || tab == 3 || tab == 4 || tab == 9)) || (form == Incident && tab == 2);
}

// Only the first separator counts: "A - B - C" gives "B - C", and a name without one comes back
// whole. The 3 is the separator's length.
QString nodeText(const QString &formName)
{
    const qsizetype dash = formName.indexOf(QLatin1String(" - "));
    return dash < 0 ? formName : formName.mid(dash + 3);
}

// The item has no parent yet; the tree or the form item it is added to becomes its owner.
QTreeWidgetItem *node(const QString &text, int form, int tab)
{
    auto *item = new QTreeWidgetItem({text});
    item->setData(0, FormRole, form);
    item->setData(0, TabRole, tab);
    return item;
}

// The buttons: name, caption.
const struct
{
    // The object name is also the key by which buildWidgets and control() find the button, so a
    // change here must be made there too.
    const char *name;
    const char *caption;
} Buttons[] = {
    {"btnNew", "New"},   {"btnDel", "Delete"}, {"btnFirst", "First"}, {"btnPrev", "Previous"},
    {"btnNext", "Next"}, {"btnLast", "Last"},  {"btnUp", "Up"},       {"btnDown", "Down"},
};

// The details: component name, field, caption.
const struct
{
    // The array order sets the places in the details panel; cbYesNo, cbSingle and cbMandatory are
    // also looked up by name afterwards.
    const char *name;
    const char *field;
    const char *caption;
} Boxes[] = {
    {"cbYesNo", "ShowYesNo", "Show Yes/No?"},
    {"cbSingle", "ShowSingle", "OR Single Checkbox Only?"},
    {"cbCheckedBy", "ShowCheckedBy", "Show Checked By?"},
    {"cbCheckedWhen", "ShowCheckedWhen", "Show Checked When?"},
    {"cbNotes", "ShowNotes", "Show Notes?"},
    {"cbMandatory", "Mandatory", "Mandatory?"},
};

} // namespace

// The order matters: the field rules need the table's fields, the tree is created by buildWidgets
// before it is filled, and the first tab can be picked only from a filled tree.
TFQuestionSetup::TFQuestionSetup(Engine::Database *custom, QWidget *parent)
    : QDialog(parent)
    , m_table(std::make_unique<TtvnDBISAMTable>())
{
    setObjectName(QStringLiteral("FQuestionSetup"));
    setWindowTitle(QStringLiteral("Checklist Question Setup"));
    resize(760, 520);
    m_table->setName(QStringLiteral("TQuestionSetup"));
    m_table->setDatabase(custom);
    m_table->setTableName(QStringLiteral("QuestionSetup"));
    m_table->setIndexName(QStringLiteral("idxSort"));
    m_table->addFieldsForStoredColumns();
    bindFieldRules();
    buildWidgets();
    AddTreeNode();
    m_tree->expandAll();
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->parent()) {
            // Selecting the first tab item fires the tree's change signal, which opens the table
            // for it.
            m_tree->setCurrentItem(*it);
            break;
        }
    // Also called directly, so the details are hidden when there is no tab item and therefore no
    // signal.
    TabsTreeViewChangeNode();
}

TFQuestionSetup::~TFQuestionSetup()
{
    // The widgets are bound to the source and the table, so they go first. Left to the base class,
    // they would be destroyed after both were gone. Only direct children are listed, because each
    // deletes its own children.
    qDeleteAll(findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    delete m_source;
}

// Shows nothing when the custom module does not exist. The window is a local object, so each call
// builds it and its table afresh and both are gone when exec returns.
void TFQuestionSetup::Execute(QWidget *parent)
{
    TCustomTables *custom = TCustomTables::instance();
    if (!custom)
        return;
    TFQuestionSetup window(custom->database(), parent);
    window.exec();
}

void TFQuestionSetup::install()
{
    WindowOpeners::install(QStringLiteral("FQuestionSetup"),
                           [](const QVariantList &) { Execute(QApplication::activeWindow()); });
}

void TFQuestionSetup::bindFieldRules()
{
    TtvnDBISAMTable &table = *m_table;
    table.onNewRecord = [this](Engine::DataSet &row) {
        // No tab is selected, so there is no checklist to give the row to and it gets no defaults.
        if (m_formCode <= 0)
            return;
        const auto set = [&row](const char *field, const QVariant &value) { row.fieldByName(QLatin1String(field))->setValue(value); };
        set("FormCode", m_formCode);
        set("TabCode", m_tabCode);
        set("ShowYesNo", true);
        set("ShowSingle", false);
        set("ShowCheckedBy", true);
        set("ShowCheckedWhen", true);
        set("ShowNotes", true);
        set("Mandatory", false);
        set("Sort", ++m_lastSort);
        // The counter is raised as soon as a row is begun. With 5 as the highest Sort the new row
        // gets 6; if it is cancelled the next one gets 7. Gaps do no harm, since only the order of
        // the numbers counts.
        CommonDataShare::StampNewRecord(row);
    };
    // Moving to another row keeps the edits of the one being left.
    table.beforeScroll = [this](Engine::DataSet &) { savePending(); };
    table.afterScroll = [this](Engine::DataSet &) {
        UpdateCounter();
        dbgQuestionsChangeNode();
    };
    // Each post also empties the SQL of the custom module's qWork, provided the module is there
    // and that component is a query.
    table.afterPost = [](Engine::DataSet &) {
        if (TCustomTables *custom = TCustomTables::instance())
            if (auto *work = dynamic_cast<Engine::Query *>(custom->component(QStringLiteral("qWork"))))
                work->setSql(QString());
    };
    // Yes/No and the single box exclude each other; a single box is never mandatory.
    table.fieldByName(QStringLiteral("ShowYesNo"))->onChange = [](Engine::Field &field) {
        // Only switching on acts on the other box. Clearing ShowSingle runs its own rule with
        // false, which returns at once, so the two rules cannot call each other endlessly.
        if (field.asBoolean())
            field.dataSet()->fieldByName(QStringLiteral("ShowSingle"))->setAsBoolean(false);
    };
    table.fieldByName(QStringLiteral("ShowSingle"))->onChange = [](Engine::Field &field) {
        // Switching the single box off does not bring Yes/No back, so both may be off.
        if (!field.asBoolean())
            return;
        field.dataSet()->fieldByName(QStringLiteral("ShowYesNo"))->setAsBoolean(false);
        field.dataSet()->fieldByName(QStringLiteral("Mandatory"))->setAsBoolean(false);
    };
}

void TFQuestionSetup::buildWidgets()
{
    // Made without a parent; the destructor deletes it after the widgets that use it.
    m_source = new Toolkit::DataSource;
    m_source->setDataSet(m_table.get());
    auto *layout = new QHBoxLayout(this);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("TabsTreeView"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumWidth(220);
    layout->addWidget(m_tree, 1);
    // The handler needs the details, buttons and labels made below. It cannot run too early,
    // because the tree is still empty until AddTreeNode fills it after this method.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { TabsTreeViewChangeNode(); });

    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("pnlRight"));
    auto *right = new QVBoxLayout(m_details);
    auto *buttons = new QHBoxLayout;
    for (const auto &button : Buttons) {
        auto *push = new QPushButton(QLatin1String(button.caption), m_details);
        push->setObjectName(QLatin1String(button.name));
        buttons->addWidget(push);
    }
    m_counter = new QLabel(m_details);
    m_counter->setObjectName(QStringLiteral("lblCounter"));
    buttons->addWidget(m_counter);
    right->addLayout(buttons);
    // Looks the button up by name, so the buttons must already exist. A name that matches none
    // leaves that button without an action.
    const auto wire = [this](const char *name, auto slot) {
        connect(m_details->findChild<QPushButton *>(QLatin1String(name)), &QPushButton::clicked, this, slot);
    };
    wire("btnNew", [this] { btnNewClick(); });
    wire("btnDel", [this] { btnDelClick(); });
    // The grid is created further down; the pointer is read at the click, not here.
    wire("btnFirst", [this] { m_grid->gotoRow(Toolkit::DataGrid::Where::First); });
    wire("btnPrev", [this] { m_grid->gotoRow(Toolkit::DataGrid::Where::Prior); });
    wire("btnNext", [this] { m_grid->gotoRow(Toolkit::DataGrid::Where::Next); });
    wire("btnLast", [this] { m_grid->gotoRow(Toolkit::DataGrid::Where::Last); });
    wire("btnUp", [this] { btnUpClick(); });
    wire("btnDown", [this] { btnDownClick(); });

    auto *fields = new QWidget(m_details);
    fields->setObjectName(QStringLiteral("pnlDetails"));
    auto *grid = new QGridLayout(fields);
    m_questionCaption = new QLabel(QStringLiteral("Question"), fields);
    m_questionCaption->setObjectName(QStringLiteral("lblQuestion"));
    m_question = new Toolkit::DBLineEdit(fields);
    m_question->setObjectName(QStringLiteral("edQuestion"));
    m_question->bind(m_source, QStringLiteral("Question"));
    grid->addWidget(m_questionCaption, 0, 0);
    grid->addWidget(m_question, 0, 1, 1, 2);
    int place = 0;
    for (const auto &box : Boxes) {
        auto *check = new Toolkit::DBCheckBox(QLatin1String(box.caption), fields);
        check->setObjectName(QLatin1String(box.name));
        check->bind(m_source, QLatin1String(box.field));
        // Two boxes to a row, below the question in row 0: place 0 goes to row 1, column 1, and
        // place 3 to row 2, column 2.
        grid->addWidget(check, place / 2 + 1, place % 2 + 1);
        ++place;
    }
    m_yesNo = fields->findChild<Toolkit::DBCheckBox *>(QStringLiteral("cbYesNo"));
    m_single = fields->findChild<Toolkit::DBCheckBox *>(QStringLiteral("cbSingle"));
    m_mandatory = fields->findChild<Toolkit::DBCheckBox *>(QStringLiteral("cbMandatory"));
    // Qt sends clicked for the user's clicks but not for setChecked, so a box that changes because
    // the row changed does not come here; dbgQuestionsChangeNode handles that case.
    connect(m_single, &QCheckBox::clicked, this, [this] {
        m_mandatory->setEnabled(false);
        if (m_single->isChecked() && m_table->isEditing())
            m_table->fieldByName(QStringLiteral("Mandatory"))->setAsBoolean(false);
    });
    connect(m_yesNo, &QCheckBox::clicked, this, [this] { m_mandatory->setEnabled(m_mayChange); });
    right->addWidget(fields);

    m_grid = new Toolkit::DataGrid(m_details);
    m_grid->setObjectName(QStringLiteral("dbgQuestions"));
    m_grid->setDataSource(m_source);
    Toolkit::GridOptions options;
    options.defaultDisplayFields = QStringLiteral("Question;Sort");
    options.autoWidth = true;
    RecordWindow::assignLinkedGridSettings(*m_grid, *m_table, options);
    Toolkit::GridColumn question;
    question.fieldName = QStringLiteral("Question");
    m_grid->setColumns({question});
    m_grid->setAutoWidth(true);
    // Questions are edited in the line above the grid, which only shows and selects them.
    m_grid->setEditable(false);
    // The rows must stay in index order, because Up and Down swap a row with its neighbour in the
    // table.
    m_grid->setAutoSort(false);
    right->addWidget(m_grid, 1);
    layout->addWidget(m_details, 2);
}

// Adds an item for each form that has a code, even if none of its tabs qualify. FormInfo is
// indexed by the form code itself.
void TFQuestionSetup::AddTreeNode()
{
    for (int form = 2; form <= TovrinCommon::NumberOfScreens; ++form) {
        const TSubFormInfo &info = TovrinCommon::FormInfo[size_t(form)];
        if (info.Code.isEmpty())
            continue;
        QTreeWidgetItem *top = node(nodeText(info.Name), form, 0);
        m_tree->addTopLevelItem(top);
        QStringList joined;
        for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab) {
            const QString caption = TovrinCommon::tabOf(form, tab).Caption.trimmed();
            if (caption.isEmpty() || tabLeftOut(form, tab))
                continue;
            // Captions "A" and "B" become one item "A/B", stored under tab 1.
            if (form == Issue)
                joined << caption;
            else
                top->addChild(node(caption, form, tab));
        }
        // The issue kind's tabs share one checklist.
        if (!joined.isEmpty())
            top->addChild(node(joined.join(QLatin1Char('/')), form, 1));
    }
}

// Selecting the item loads its questions through the tree's signal. Tab 0 finds the form's own
// item. For the issue form only tab 1 is found besides that, since its tabs share one item. When
// nothing matches, the selection stays as it was.
bool TFQuestionSetup::focusNode(int formCode, int tabCode)
{
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, FormRole).toInt() == formCode && (*it)->data(0, TabRole).toInt() == tabCode) {
            m_tree->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Does nothing unless the row is being edited or inserted, so callers need not check first. The
// source is updated before the post, while the row still accepts values.
void TFQuestionSetup::savePending()
{
    if (m_table->isEditing()) {
        m_source->updateRecord();
        m_table->post();
    }
}

void TFQuestionSetup::TabsTreeViewChangeNode()
{
    TovrinCommon::Guarded(QStringLiteral("QuestionSetup.TabsTreeViewChangeNode"), [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        const bool tabNode = item && item->parent();
        m_details->setVisible(tabNode);
        if (!tabNode) {
            // With no pair selected, the new-row rule gives no defaults.
            m_formCode = m_tabCode = 0;
            return;
        }
        // Must come before the range is moved, while the edited row is still the current one.
        savePending();
        m_formCode = item->data(0, FormRole).toInt();
        m_tabCode = item->data(0, TabRole).toInt();
        if (m_table->isActive())
            m_table->refresh();
        else
            m_table->open();
        // The form's and tab's questions are a range of the sort index, in their order.
        m_table->setRange({m_formCode, m_tabCode}, {m_formCode, m_tabCode});
        // Finds the highest Sort within the range: 1, 2 and 5 give 5, so the next question gets 6.
        // An empty checklist leaves 0 and its first question gets 1.
        m_lastSort = 0;
        for (m_table->first(); !m_table->eof(); m_table->next())
            m_lastSort = std::max(m_lastSort, int(m_table->fieldByName(QStringLiteral("Sort"))->asInteger()));
        m_table->first();
        // The right belongs to the pair, so it is read again at each change of tab.
        m_mayChange = Custom::HasRight(m_formCode, m_tabCode, Custom::RightChange);
        for (const char *name : {"btnNew", "btnDel", "btnUp", "btnDown"})
            control(QLatin1String(name))->setVisible(m_mayChange);
        control(QStringLiteral("pnlDetails"))->setEnabled(m_mayChange);
        m_source->setEnabled(true);
        m_table->setReadOnly(!m_mayChange);
        // The scrolling above already ran these two through afterScroll, but with the previous
        // tab's right; this run shows the final state, also for an empty range.
        UpdateCounter();
        dbgQuestionsChangeNode();
    });
}

// Callers use the result unchecked, so the name must be one given in buildWidgets.
QWidget *TFQuestionSetup::control(const QString &name) const
{
    return findChild<QWidget *>(name);
}

// Runs on scrolls as well as after changes, and does nothing until the table is open.
void TFQuestionSetup::UpdateCounter()
{
    if (!m_table->isActive())
        return;
    int n = m_table->recordCount();
    // A row being inserted is not yet in the record count: two stored questions and a new one show
    // "3 entries".
    if (m_table->state() == Engine::DataSetState::Insert)
        ++n;
    const QString number = n == 0 ? QStringLiteral("No") : QString::number(n);
    m_counter->setText(number + (n == 1 ? QStringLiteral(" entry") : QStringLiteral(" entries")));
    control(QStringLiteral("btnNew"))->setEnabled(m_tree->currentItem() != nullptr);
    for (const char *name : {"btnFirst", "btnPrev", "btnNext", "btnLast", "btnDel"})
        control(QLatin1String(name))->setEnabled(n > 0);
    // An empty checklist shows neither details nor grid; New is left visible to those who may
    // change it, so a first question can be added.
    for (const char *name : {"pnlDetails", "dbgQuestions"})
        control(QLatin1String(name))->setVisible(n > 0);
    for (const char *name : {"btnUp", "btnDown"})
        control(QLatin1String(name))->setVisible(n > 0 && m_mayChange);
}

// Sets what depends on the current row's position. Of three questions, the first can only go down
// and the last only up.
void TFQuestionSetup::dbgQuestionsChangeNode()
{
    const bool any = m_table->isActive() && (m_table->recordCount() > 0 || m_table->state() == Engine::DataSetState::Insert);
    // Keeps the number at 1 or more while a row exists. For the first question, not yet saved, the
    // position is at least 1 and last is 0, so neither button is enabled.
    const int position = any ? std::max(1, m_table->recNo()) : 0;
    const int last = any ? m_table->recordCount() : 0;
    control(QStringLiteral("btnUp"))->setEnabled(m_mayChange && any && position > 1);
    control(QStringLiteral("btnDown"))->setEnabled(m_mayChange && any && position < last);
    m_questionCaption->setText(any ? QStringLiteral("Question ") + QString::number(position) : QStringLiteral("Question"));
    // A single-checkbox question is never mandatory, so the box is locked for it even when the
    // user may make changes.
    if (any)
        m_mandatory->setEnabled(m_mayChange && !m_table->fieldByName(QStringLiteral("ShowSingle"))->asBoolean());
}

QString TFQuestionSetup::counterText() const
{
    return m_counter->text();
}

QString TFQuestionSetup::questionCaption() const
{
    return m_questionCaption->text();
}

void TFQuestionSetup::btnNewClick()
{
    TovrinCommon::Guarded(QStringLiteral("QuestionSetup.btnNewClick"), [this] {
        savePending();
        // The new-row rule fills in the pair, the defaults and the next Sort. The row stays
        // unsaved until savePending posts it.
        m_table->append();
        UpdateCounter();
        dbgQuestionsChangeNode();
        // Comes after UpdateCounter, which shows the details if the checklist was empty.
        m_question->setFocus();
    });
}

void TFQuestionSetup::btnDelClick()
{
    TovrinCommon::Guarded(QStringLiteral("QuestionSetup.btnDelClick"), [this] {
        // A table without stored rows may still hold a first question being typed, and that one
        // can be deleted too.
        if (!m_table->isActive() || (m_table->isEmpty() && !m_table->isEditing()))
            return;
        QVariant unused;
        if (TovrinCommon::DisplayDialog(7, QStringLiteral("Delete?"), QStringLiteral("this question"),
                                        QStringLiteral("Checklist Question"), QString(), false, unused)
            != 1)
            return;
        // A row being inserted was never stored, so it is dropped instead of deleted. The other
        // rows keep their Sort numbers in either case.
        if (m_table->state() == Engine::DataSetState::Insert)
            m_table->cancel();
        else
            m_table->deleteRecord();
        UpdateCounter();
        dbgQuestionsChangeNode();
    });
}

// Moves a question by exchanging Sort with its neighbour; nothing is renumbered. If Code 10 has
// Sort 1 and Code 11 has Sort 2, moving 10 down writes 1 to 11, then 2 to 10. Between the two
// posts both rows have Sort 1, so the index must accept equal values.
void TFQuestionSetup::SwapSort(int direction)
{
    TovrinCommon::Guarded(QStringLiteral("QuestionSetup.SwapSort"), [this, direction] {
        savePending();
        TtvnDBISAMTable &table = *m_table;
        if (table.isEmpty())
            return;
        const qint64 code = table.fieldByName(QStringLiteral("Code"))->asInteger();
        const qint64 sort = table.fieldByName(QStringLiteral("Sort"))->asInteger();
        const int from = table.recNo();
        // The question is already at that end of the range, so nothing is written.
        if (table.moveBy(direction) == 0)
            return;
        const qint64 otherCode = table.fieldByName(QStringLiteral("Code"))->asInteger();
        const qint64 otherSort = table.fieldByName(QStringLiteral("Sort"))->asInteger();
        Q_UNUSED(from)
        // Each row is saved at once; the order follows the index.
        table.locate(QStringLiteral("Code"), otherCode);
        table.edit();
        table.fieldByName(QStringLiteral("Sort"))->setAsInteger(sort);
        table.post();
        // The post changed the other row's place in the index, so the row is found again by Code
        // and not by position.
        table.locate(QStringLiteral("Code"), code);
        table.edit();
        table.fieldByName(QStringLiteral("Sort"))->setAsInteger(otherSort);
        table.post();
        // Ends on the moved question, so repeated clicks keep moving the same one.
        table.locate(QStringLiteral("Code"), code);
        dbgQuestionsChangeNode();
    });
}

void TFQuestionSetup::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_tree->setFocus();
}

void TFQuestionSetup::done(int result)
{
    // Accepting, rejecting, Escape and the window's close button all reach done in a QDialog, so
    // this one place saves the last edit.
    TovrinCommon::Guarded(QStringLiteral("QuestionSetup.FormClose"), [this] { savePending(); });
    QDialog::done(result);
}
