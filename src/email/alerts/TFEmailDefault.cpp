/*
 * Runs the alert definition dialog over two in-memory tables: the tree of nodes and alerts, and
 * the contacts that can be recipients. Moving to a row makes SetOptions refill the boxes, the
 * recipient lists and the field choice. Leaving a changed row goes through beforeScroll and
 * beforePost, which check it, gather what the boxes outside the row hold and write it to the
 * stored definitions; an Engine::Abort thrown there keeps the user on the row. The m_loading flag
 * silences these reactions while the code itself moves or fills rows.
 */
#include "TFEmailDefault.h"

#include "AlertContactList.h"
#include "AlertDefinitionRules.h"
#include "StandardAlertTree.h"

#include "email/EmailBoxes.h"
#include "email/TEmailTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "platform/UiServices.h"
#include "shared/DataModule.h"

#include <QRegularExpression>
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBComboBox.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBSpinEdit.h"
#include "toolkit/DBTimeEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"
#include "toolkit/GridSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDrag>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using namespace AlertDefinitions;

// These three arrays are indexed by the same To, CC, BCC number as m_lists, so their order must
// stay in step with it.
const char *const RecipientColumns[] = {"ToFld", "CCFld", "BCFld"};
const char *const ListNames[] = {"lbTo", "lbCC", "lbBC"};
const char *const ListCaptions[] = {"To", "CC", "BCC"};
// The data is a number written as text: -1 for a drag from the contact grid, 0 to 2 for one from a
// recipient list.
const QString DragFormat = QStringLiteral("application/x-alert-recipient");
// An item carries either the contact row's code here or, in the role below, the raw stored line.
// Which of the two is filled decides how it is saved and taken out.
constexpr int CodeRole = Qt::UserRole;
constexpr int StoredLineRole = Qt::UserRole + 1; // a line that names no contact row now

QString asText(Engine::DataSet &dataSet, const char *field)
{
    return dataSet.fieldByName(QLatin1String(field))->asString();
}

using EmailBoxes::confirm;
using EmailBoxes::showError;

// Fields of another kind than Data are left out, as they have no stored value to copy.
QList<Engine::Field *> storedFields(const Engine::DataSet &dataSet)
{
    QList<Engine::Field *> fields;
    for (int index = 0; index < dataSet.fieldCount(); ++index)
        if (Engine::Field *field = dataSet.field(index); field->fieldKind() == Engine::FieldKind::Data)
            fields << field;
    return fields;
}

// Copies every column both rows have, apart from those named.
void copySameNamed(Engine::DataSet &from, Engine::DataSet &to, const QSet<QString> &except = {})
{
    // The target's columns lead: one the source lacks keeps its value, and one that only the
    // source has is ignored. This lets the list carry its tree columns without the stored table
    // knowing them.
    for (Engine::Field *field : storedFields(to)) {
        if (except.contains(field->fieldName()))
            continue;
        if (Engine::Field *source = from.findField(field->fieldName()))
            field->setValue(source->value());
    }
}

} // namespace

TFEmailDefault::TFEmailDefault(const Links &links, QWidget *parent)
    : QDialog(parent)
    , m_links(links)
    , m_optionList(std::make_unique<Engine::MemTable>())
    , m_contactList(std::make_unique<Engine::MemTable>())
{
    setObjectName(QStringLiteral("FEmailDefault"));
    setWindowTitle(QStringLiteral("Email Alert Definition"));
    // Cleared again in FormClose, which the destructor also calls, so the flag cannot outlast the
    // window.
    AppState::instance().emailDefaultWindowOpen = true;
    // Held through the whole set-up, because the cursor moves made while loading would otherwise
    // run SetOptions on a half-filled form.
    m_loading = true;
    EmailCustom::defineDefinitionList(*m_optionList);
    AlertContacts::defineContactList(*m_contactList);
    m_optionSource = new Toolkit::DataSource(m_optionList.get(), this);
    m_contactSource = new Toolkit::DataSource(m_contactList.get(), this);
    buildForm();
    TovrinCommon::Guarded(QStringLiteral("EmailDefaultForm.FormCreate"), [this] {
        LoadDefinitions();
        LoadContacts();
        // Hooked after the rows are in, so that loading them neither checks them nor writes them
        // back to the table they came from.
        hookList();
        m_optionList->first();
        if (QModelIndex first = m_tree->model()->index(0, 0); first.isValid())
            m_tree->expand(first);
    });
    m_loading = false;
    // The scroll signals during loading were ignored, so the first row is shown by an explicit
    // call.
    SetOptions();
    if (m_links.definitions)
        TovrinCommon::CheckTableOpen(m_links.definitions);
    LoadTemplateChoices(0);
}

TFEmailDefault::~TFEmailDefault()
{
    // Does nothing if the dialog was closed in the normal way. It covers a window destroyed
    // without passing through done.
    FormClose();
    // The tables are members and go before the base class deletes the child widgets. The sources
    // let go of them first, so that no bound control is left with a destroyed table.
    m_optionSource->setDataSet(nullptr);
    m_contactSource->setDataSet(nullptr);
}

// Registers an opener under the form's name; the window itself is built anew each time the opener
// runs. Both data modules must exist by then, otherwise the user is told that the window is not
// available.
void TFEmailDefault::install()
{
    WindowOpeners::install(QStringLiteral("FEmailDefault"), [](const QVariantList &) {
        TEmailTables *email = TEmailTables::instance();
        DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
        if (!email || !common) {
            WindowOpeners::NotAvailable();
            return;
        }
        Links links;
        links.definitions = email->component(QStringLiteral("TcomEmailDefault"));
        links.emails = email->component(QStringLiteral("TcomEmail"));
        links.fieldDefs = common->component(QStringLiteral("TcomFieldDef"));
        links.tableDefs = common->component(QStringLiteral("TcomTableDef"));
        links.reportItems = common->component(QStringLiteral("TcomReportItem"));
        // Null when the component is not an Engine::Table; the contact rows are then left out and
        // the rest of the form still works.
        links.contacts = dynamic_cast<Engine::Table *>(common->component(QStringLiteral("FcomContactWork")));
        links.setMergeFolder = [email](qint64 folder) { email->SetMergeFolder(folder); };
        // The window lives on the stack and exec() returns when it is closed, so the links are
        // needed only for the length of this call.
        TFEmailDefault window(links, QApplication::activeWindow());
        window.exec();
    });
}

// ---- the form ------------------------------------------------------------------------------

void TFEmailDefault::buildForm()
{
    setFixedSize(820, 560);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *toolbar = new QHBoxLayout;
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("btnAdd"));
    m_add->setText(QStringLiteral("Add"));
    m_add->setToolTip(QStringLiteral("Add|Adds a new entry to the table"));
    m_delete = new QToolButton(this);
    m_delete->setObjectName(QStringLiteral("btnDelete"));
    m_delete->setText(QStringLiteral("Delete"));
    m_delete->setToolTip(QStringLiteral("Delete|Delete the current record"));
    connect(m_add, &QToolButton::clicked, this, &TFEmailDefault::AddClick);
    connect(m_delete, &QToolButton::clicked, this, &TFEmailDefault::btnDeleteClick);
    toolbar->addWidget(m_add);
    toolbar->addWidget(m_delete);
    toolbar->addStretch();
    left->addLayout(toolbar);
    m_tree = new Toolkit::DataTreeList(this);
    m_tree->setObjectName(QStringLiteral("DBTreeView"));
    // The tree joins rows by these two keys and not by Code, since a node and a stored alert may
    // have the same Code. Node 100 has key 100, while alert 100 has key -100.
    m_tree->setKeyFields(QStringLiteral("TreeKey"), QStringLiteral("TreeParent"));
    m_tree->setDataSource(m_optionSource);
    m_tree->setColumns({{QStringLiteral("Description"), QStringLiteral("Alert Name")}});
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setDragEnabled(false);
    QFont bold = m_tree->header()->font();
    bold.setBold(true);
    m_tree->header()->setFont(bold);
    left->addWidget(m_tree);
    layout->addLayout(left, 2);

    m_right = new QStackedWidget(this);
    auto *choose = new QLabel(QStringLiteral("Choose An Alert"), m_right);
    choose->setObjectName(QStringLiteral("lblChoose"));
    choose->setAlignment(Qt::AlignCenter);
    // Page 0 is shown for a tree node, page 1, added below, for an alert; SetOptions picks them by
    // index.
    m_right->addWidget(choose);
    auto *alert = new QWidget(m_right);
    auto *alertLayout = new QVBoxLayout(alert);
    alertLayout->setContentsMargins(0, 0, 0, 0);
    alertLayout->addWidget(buildSettings());
    alertLayout->addWidget(buildWhoTo(), 1);
    m_right->addWidget(alert);
    layout->addWidget(m_right, 3);
    // This one connection drives the right-hand side: when the current row changes, the form is
    // filled again, unless the move was made by the form's own code.
    connect(m_optionSource, &Toolkit::DataSource::scrolled, this, [this] {
        if (!m_loading)
            SetOptions();
    });
}

QWidget *TFEmailDefault::buildSettings()
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("pnlSettings"));
    auto *form = new QGridLayout(box);
    // Names a control and ties it to a column of the current row, handing it back with its own
    // type. What is bound here is stored with the row; the field box and the recipient lists are
    // not bound, so beforePost collects them.
    const auto bound = [this](auto *control, const char *name, const char *field) {
        control->setObjectName(QLatin1String(name));
        control->bind(m_optionSource, QLatin1String(field));
        return control;
    };
    m_name = bound(new Toolkit::DBLineEdit(box), "edtName", "DescriptionShort");
    m_description = bound(new Toolkit::DBLineEdit(box), "edtDescription", "Description");
    m_enabled = bound(new Toolkit::DBCheckBox(QStringLiteral("Enabled?"), box), "cbEnabled", "EnableFlag");
    m_trigger = bound(new Toolkit::DBComboBox(box), "dbTrigger", "Trigger");
    // The text before the tab is shown and the one after it is stored. The order counts as well:
    // showTriggerPanel goes by the index, with Date first.
    m_trigger->setItemList({QStringLiteral("Date\tD"), QStringLiteral("Value Change\tV")});
    m_template = bound(new Toolkit::DBComboBox(box), "cbTemplate", "DefaultMerge");
    m_template->setEditable(true);
    form->addWidget(new QLabel(QStringLiteral("Name"), box), 0, 0);
    form->addWidget(m_name, 0, 1);
    form->addWidget(m_enabled, 0, 2);
    form->addWidget(new QLabel(QStringLiteral("Description"), box), 1, 0);
    form->addWidget(m_description, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Trigger"), box), 2, 0);
    form->addWidget(m_trigger, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("Template"), box), 3, 0);
    form->addWidget(m_template, 3, 1, 1, 2);

    m_triggerPanels = new QStackedWidget(box);
    auto *datePanel = new QWidget(m_triggerPanels);
    datePanel->setObjectName(QStringLiteral("pnlDate"));
    auto *date = new QGridLayout(datePanel);
    m_auto = bound(new Toolkit::DBCheckBox(QStringLiteral("Auto?"), datePanel), "cbAutoAlert", "AutoSendFlag");
    m_number = bound(new Toolkit::DBSpinEdit(datePanel), "seTriggerNbr", "TriggerNbr");
    m_number->setRange(0, 999);
    m_unit = bound(new Toolkit::DBComboBox(datePanel), "cbTriggerType", "TriggerType");
    QStringList units;
    // Gives entries such as "Day(s) After", a tab and "DA", in the order of the rule table.
    for (const TriggerTypeName &type : triggerTypes())
        units << QLatin1String(type.caption) + QLatin1Char('\t') + QLatin1String(type.code);
    m_unit->setItemList(units);
    m_time = bound(new Toolkit::DBTimeEdit(datePanel), "dtTriggerTime", "TriggerTime");
    m_time->setStepMinutes(5);
    m_triggerOn = bound(new Toolkit::DBComboBox(datePanel), "cbTriggerOn", "TriggerBase");
    m_recur = bound(new Toolkit::DBCheckBox(QStringLiteral("Recur?"), datePanel), "cbRecurring", "RecurFlag");
    date->addWidget(m_auto, 0, 0);
    date->addWidget(m_number, 0, 1);
    date->addWidget(m_unit, 0, 2);
    date->addWidget(new QLabel(QStringLiteral("at"), datePanel), 0, 3);
    date->addWidget(m_time, 0, 4);
    date->addWidget(new QLabel(QStringLiteral("Trigger On"), datePanel), 1, 0);
    date->addWidget(m_triggerOn, 1, 1, 1, 3);
    date->addWidget(m_recur, 1, 4);
    m_triggerPanels->addWidget(datePanel);

    auto *valuePanel = new QWidget(m_triggerPanels);
    valuePanel->setObjectName(QStringLiteral("pnlValue"));
    auto *value = new QGridLayout(valuePanel);
    m_new = bound(new Toolkit::DBCheckBox(QStringLiteral("New"), valuePanel), "cbNew", "recNew");
    m_deleted = bound(new Toolkit::DBCheckBox(QStringLiteral("Delete"), valuePanel), "cbDelete", "recDelete");
    m_change = bound(new Toolkit::DBCheckBox(QStringLiteral("Change"), valuePanel), "cbChange", "recModify");
    m_all = new QCheckBox(QStringLiteral("All?"), valuePanel);
    m_all->setObjectName(QStringLiteral("cbOnAllChg"));
    m_chooseFields = new QToolButton(valuePanel);
    m_chooseFields->setObjectName(QStringLiteral("tbFields"));
    m_chooseFields->setText(QStringLiteral("..."));
    m_fields = new QLineEdit(valuePanel);
    m_fields->setObjectName(QStringLiteral("edtFields"));
    m_fields->setReadOnly(true);
    m_fields->setStyleSheet(QStringLiteral("background: palette(window);"));
    value->addWidget(m_new, 0, 0);
    value->addWidget(m_deleted, 0, 1);
    value->addWidget(m_change, 0, 2);
    value->addWidget(m_all, 0, 3);
    value->addWidget(m_chooseFields, 0, 4);
    value->addWidget(m_fields, 1, 0, 1, 5);
    m_triggerPanels->addWidget(valuePanel);
    form->addWidget(m_triggerPanels, 4, 0, 1, 3);

    // A recurring alert needs the automatic one, so switching Auto off takes Recur with it.
    // click() is used so that the change runs the same path as a user's click. The two handlers
    // cannot chase each other: each clicks the other box only when that box disagrees.
    connect(m_auto, &QCheckBox::clicked, this, [this](bool on) {
        if (!on && m_recur->isChecked())
            m_recur->click();
        SetAutoAlertActive();
    });
    // The opposite direction: ticking Recur ticks Auto, whose handler then finds itself on and
    // leaves Recur alone.
    connect(m_recur, &QCheckBox::clicked, this, [this](bool on) {
        if (on && !m_auto->isChecked())
            m_auto->click();
        SetAutoAlertActive();
    });
    connect(m_change, &QCheckBox::clicked, this, &TFEmailDefault::SetAutoAlertActive);
    connect(m_all, &QCheckBox::clicked, this, &TFEmailDefault::cbOnAllChgClick);
    connect(m_chooseFields, &QToolButton::clicked, this, &TFEmailDefault::tbFieldsClick);
    // activated comes from a choice by the user and not from code setting the box, so SetOptions
    // calls the panel switch itself.
    connect(m_trigger, &QComboBox::activated, this, &TFEmailDefault::showTriggerPanel);
    return box;
}

QWidget *TFEmailDefault::buildWhoTo()
{
    auto *box = new QGroupBox(this);
    box->setObjectName(QStringLiteral("pnlWhoTo"));
    auto *layout = new QHBoxLayout(box);
    m_contactGrid = new Toolkit::DataGrid(box);
    m_contactGrid->setObjectName(QStringLiteral("gridContactList"));
    m_contactGrid->setDataSource(m_contactSource);
    m_contactGrid->setColumns({{QStringLiteral("DisplayData"), QStringLiteral("Who To")}});
    // Mouse and drop events reach the viewport and not the view, so the filter has to sit there;
    // the same holds for the recipient lists below.
    m_contactGrid->view()->viewport()->installEventFilter(this);
    m_contactGrid->view()->viewport()->setAcceptDrops(true);
    connect(m_contactGrid->view(), &QTableView::doubleClicked, this, [this] { place(To); });
    layout->addWidget(m_contactGrid, 1);
    auto *lists = new QVBoxLayout;
    for (int which = To; which <= BCC; ++which) {
        auto *row = new QHBoxLayout;
        auto *buttons = new QVBoxLayout;
        for (int direction = 0; direction < 2; ++direction) {
            auto *button = new QToolButton(box);
            // Numbers the buttons 1 to 6: To gets 1 and 2, CC 3 and 4, BCC 5 and 6, odd for
            // putting in and even for taking out. btnEmailToClick reverses this sum.
            const int tag = which * 2 + direction + 1;
            button->setObjectName(QStringLiteral("btnEmailTo%1").arg(tag));
            button->setText(direction == 0 ? QStringLiteral(">") : QStringLiteral("<"));
            button->setProperty("tag", tag);
            connect(button, &QToolButton::clicked, this, [this, tag] { btnEmailToClick(tag); });
            buttons->addWidget(button);
        }
        auto *list = new QListWidget(box);
        list->setObjectName(QLatin1String(ListNames[which]));
        list->setAcceptDrops(true);
        list->viewport()->installEventFilter(this);
        connect(list, &QListWidget::itemDoubleClicked, this,
                [this, which](QListWidgetItem *item) { takeOut(Recipients(which), item); });
        m_lists[which] = list;
        auto *captioned = new QVBoxLayout;
        captioned->addWidget(new QLabel(QLatin1String(ListCaptions[which]), box));
        captioned->addWidget(list);
        row->addLayout(buttons);
        row->addLayout(captioned, 1);
        lists->addLayout(row);
    }
    layout->addLayout(lists, 1);
    return box;
}

// ---- loading -------------------------------------------------------------------------------

void TFEmailDefault::LoadDefinitions()
{
    Engine::MemTable &list = *m_optionList;
    list.open();
    list.disableControls();
    // Turns the controls back on when the method is left, also by an exception; otherwise the tree
    // would stay frozen and CheckEntries would let everything pass.
    struct Enable
    {
        Engine::MemTable &list;
        ~Enable() { list.enableControls(); }
    } enable{list};
    EmailCustom::EmailRecordsAdd(list);
    // Collected before a definition is added, so it holds node codes alone. A definition whose own
    // code equals some ParentCode can therefore not pass for a group.
    QSet<qint64> nodes;
    for (list.first(); !list.eof(); list.next())
        nodes.insert(list.fieldByName(QStringLiteral("Code"))->asInteger());
    if (Engine::DataSet *definitions = m_links.definitions) {
        TovrinCommon::CheckTableOpen(definitions);
        for (definitions->first(); !definitions->eof(); definitions->next()) {
            const qint64 parent = definitions->fieldByName(QStringLiteral("ParentCode"))->asInteger();
            if (!nodes.contains(parent))
                continue; // its group is not shown to this user
            list.append();
            copySameNamed(*definitions, list);
            // Set after the copy. An alert with code 57 under node 112 gets key -57 and parent
            // 112.
            list.fieldByName(QStringLiteral("TreeKey"))->setValue(-definitions->fieldByName(QStringLiteral("Code"))->asInteger());
            list.fieldByName(QStringLiteral("TreeParent"))->setValue(parent);
            list.post();
        }
    }
    // Siblings in their display order from here on; the tree keys stay unique by construction.
    list.setUniqueIndex(false);
    // The order has to change after loading, because SortDisplay repeats between groups. TreeKey
    // follows it to settle the order of rows with an equal SortDisplay.
    list.setIndexFieldNames(QStringLiteral("SortDisplay;TreeKey"));
}

void TFEmailDefault::LoadContacts()
{
    m_contactList->open();
    // Guarded on its own, so trouble with the contacts table is reported and the form still opens
    // with the rows read so far.
    if (m_links.contacts)
        TovrinCommon::Guarded(QStringLiteral("EmailDefaultForm.LoadContacts"),
                              [this] { AlertContacts::LoadContacts(*m_links.contacts, *m_contactList); });
    m_contactList->first();
}

// The hooks hold this form's pointer, so FormClose must clear them before the form goes.
// beforeScroll and beforePost can stop the table's action by throwing Engine::Abort.
void TFEmailDefault::hookList()
{
    Engine::MemTable &list = *m_optionList;
    list.beforePost = [this](Engine::DataSet &) { beforePost(); };
    list.beforeDelete = [this](Engine::DataSet &) { beforeDelete(); };
    list.beforeScroll = [this](Engine::DataSet &) { beforeScroll(); };
}

// ---- showing a node ------------------------------------------------------------------------

QString TFEmailDefault::text(const char *field) const
{
    return asText(*m_optionList, field);
}

// Gives 0 when the list is closed or empty, a value no row has, so callers can compare it with 2
// or 3 without asking first.
int TFEmailDefault::level() const
{
    return m_optionList->isActive() && !m_optionList->isEmpty()
             ? int(m_optionList->fieldByName(QStringLiteral("Level"))->asInteger())
             : 0;
}

// False covers two cases: no row has the key, or the row being left did not pass its checks and
// beforeScroll refused the move. In the second case the cursor is still on the old row.
bool TFEmailDefault::gotoNode(qint64 treeKey)
{
    try {
        return m_optionList->locate(QStringLiteral("TreeKey"), treeKey);
    } catch (const Engine::Abort &) {
        return false;
    }
}

// Fills everything outside the bound controls for the current row. The steps build on each other:
// the date fields decide which boxes can be used, and the contact rows must fit the alert's table
// before the stored recipients are looked up among them.
void TFEmailDefault::SetOptions()
{
    // The earlier value is put back instead of false, so a call from within a longer load does not
    // end that load's silence. While the flag is set, putRowIntoEdit does nothing, so showing an
    // alert does not count as changing it.
    const bool wasLoading = std::exchange(m_loading, true);
    struct Back
    {
        bool &flag;
        bool value;
        ~Back() { flag = value; }
    } back{m_loading, wasLoading};
    // 1. Panels, buttons, lists.
    m_savedFieldsBox.clear();
    m_savedFields.clear();
    const int shown = level();
    m_right->setCurrentIndex(shown == 3 ? 1 : 0);
    // Alerts can be added below a table node and deleted only as alerts, so at most one of the two
    // buttons is live.
    m_add->setEnabled(shown == 2);
    m_delete->setEnabled(shown == 3);
    for (QListWidget *list : m_lists)
        list->clear();
    // 2. The table's date fields.
    fillDateFields();
    // Run here for rows that stop at the level test below, and once more at the end, because
    // restoreChangeFields may alter the All box on which it depends.
    SetAutoAlertActive();
    // Without a date field there is nothing for a date trigger to count from, so the choice is
    // locked; AddClick starts such an alert on V.
    m_trigger->setEnabled(!m_dateFields.isEmpty());
    if (shown != 3)
        return;
    // 3. Templates, field rows of the contact list.
    LoadTemplateChoices(m_optionList->fieldByName(QStringLiteral("ParentCode"))->asInteger());
    if (m_links.fieldDefs)
        AlertContacts::rebuildFieldRows(*m_contactList, *m_links.fieldDefs, text("UseTable"));
    // 4, 5, 6.
    restoreRecipients();
    restoreChangeFields();
    showTriggerPanel();
    SetAutoAlertActive();
}

void TFEmailDefault::fillDateFields()
{
    // Emptied before the test on the links, so a row without a table or a dictionary ends with no
    // date fields instead of those of the row before.
    m_dateFields.clear();
    QStringList items;
    if (Engine::DataSet *fields = m_links.fieldDefs; fields && level() >= 1) {
        TovrinCommon::CheckTableOpen(fields);
        const QString table = text("UseTable");
        for (fields->first(); !fields->eof(); fields->next()) {
            // Table names are compared in any case, the data type exactly.
            if (asText(*fields, "TableName").compare(table, Qt::CaseInsensitive) != 0
                || asText(*fields, "DataType") != QLatin1String("dtDate"))
                continue;
            m_dateFields << asText(*fields, "FieldName");
            items << asText(*fields, "UserAlias") + QLatin1Char('\t') + asText(*fields, "FieldName");
        }
    }
    m_triggerOn->setItemList(items);
    m_auto->setEnabled(!m_dateFields.isEmpty());
}

// Turns the stored text of the three columns into list items. A line that finds its row becomes an
// item with that row's code, and the row is hidden from the grid; one that finds none is kept word
// for word. Must run after rebuildFieldRows, or the lines of contact fields would be looked up
// among another table's fields.
void TFEmailDefault::restoreRecipients()
{
    Engine::MemTable &contacts = *m_contactList;
    // With the filter on, a contact already placed in one list could not be found for the next.
    contacts.setFiltered(false);
    for (int which = To; which <= BCC; ++which) {
        // Splits on a run of line-end characters of either sort, so blank lines yield no item.
        const QStringList lines = text(RecipientColumns[which]).split(QRegularExpression(QStringLiteral("[\r\n]+")),
                                                                     Qt::SkipEmptyParts);
        for (const QString &stored : lines) {
            if (AlertContacts::locateLine(contacts, parseRecipientLine(stored))) {
                auto *item = new QListWidgetItem(asText(contacts, "DisplayData"), m_lists[which]);
                // The code is enough to find the row again: contacts have positive codes and field
                // rows negative ones.
                item->setData(CodeRole, contacts.fieldByName(QStringLiteral("Code"))->asInteger());
                contacts.edit();
                contacts.fieldByName(QStringLiteral("ShowFlag"))->setValue(false);
                contacts.post();
                continue;
            }
            // Kept, and shown as no longer valid, until the user takes it out.
            auto *item = new QListWidgetItem(QStringLiteral("(invalid) ") + stored, m_lists[which]);
            item->setData(StoredLineRole, stored);
            item->setForeground(Qt::red);
            item->setToolTip(QStringLiteral("This recipient no longer matches a contact or a contact field"));
        }
    }
    contacts.setFiltered(true);
    contacts.first();
}

void TFEmailDefault::restoreChangeFields()
{
    // Two forms of the choice are kept: m_chosenFields with the column names, which is what gets
    // stored, and the box with their aliases, which is what the user reads.
    m_chosenFields = text("ChangeFields");
    if (m_chosenFields == AllFields) {
        m_fields->setText(AllFields);
        m_all->setChecked(true);
        return;
    }
    QStringList aliases;
    if (Engine::DataSet *fields = m_links.fieldDefs) {
        const QString table = text("UseTable");
        for (const QString &name : m_chosenFields.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QVariantList alias =
                fields->lookup(QStringLiteral("TableName;FieldName"), {table, name}, QStringLiteral("UserAlias"));
            // A column without an alias is missing from the box but stays in m_chosenFields, so
            // showing the alert does not alter what is stored.
            if (!alias.isEmpty() && !alias.first().toString().isEmpty())
                aliases << alias.first().toString();
        }
    }
    m_fields->setText(aliases.join(QLatin1Char(',')));
    m_all->setChecked(false);
}

void TFEmailDefault::showTriggerPanel()
{
    // Index 1, "Value Change", shows the value panel. Index 0 and the -1 of a box with nothing
    // chosen both show the date panel.
    m_triggerPanels->setCurrentIndex(m_trigger->currentIndex() > 0 ? 1 : 0);
}

// Works out which boxes can be used from the state of the check boxes alone, so it can be called
// at any time and as often as needed. It changes no values.
void TFEmailDefault::SetAutoAlertActive()
{
    const bool automatic = m_auto->isChecked();
    m_number->setEnabled(automatic);
    m_unit->setEnabled(automatic);
    m_time->setEnabled(automatic);
    const bool change = m_change->isChecked();
    m_all->setEnabled(change);
    // The field box and its button make sense only for a change trigger limited to particular
    // fields: Change ticked and All not ticked.
    m_fields->setEnabled(change && !m_all->isChecked());
    m_chooseFields->setEnabled(change && !m_all->isChecked());
}

// Fills the template box with the names of the report items in one folder and passes the folder on
// through the setMergeFolder link. The constructor calls it with 0, before an alert has been
// chosen.
void TFEmailDefault::LoadTemplateChoices(qint64 folder)
{
    // Emptied first, so that without a report-item table the names of the folder before do not
    // remain.
    m_template->setItemList({});
    if (m_links.setMergeFolder)
        m_links.setMergeFolder(folder);
    Engine::DataSet *items = m_links.reportItems;
    if (!items)
        return;
    QStringList names;
    TovrinCommon::Guarded(QStringLiteral("EmailDefaultForm.LoadTemplateChoices"), [&] {
        TovrinCommon::CheckTableOpen(items);
        // The guard sits inside the guarded block, so the table's own filter is back before the
        // names are put into the box, also after a failure.
        TovrinCommon::ScopedFilter inFolder(*items, QStringLiteral("FolderID = %1").arg(folder));
        for (items->first(); !items->eof(); items->next())
            names << asText(*items, "Name");
    });
    names.sort(Qt::CaseInsensitive);
    m_template->setItemList(names);
}

// ---- checks and editing --------------------------------------------------------------------

bool TFEmailDefault::CheckEntries()
{
    Engine::MemTable &list = *m_optionList;
    // A row that is not being edited has nothing to check, and neither has one being handled while
    // the controls are off. This makes the call cheap enough for each way of leaving a row to make
    // it.
    if (list.controlsDisabled() || (list.state() != Engine::DataSetState::Edit
                                    && list.state() != Engine::DataSetState::Insert))
        return true;
    m_optionSource->updateRecord(); // what the boxes hold but have not stored yet
    AlertEntries entries;
    entries.trigger = text("Trigger");
    entries.autoSend = list.fieldByName(QStringLiteral("AutoSendFlag"))->asBoolean();
    // Null means that no time was entered. Midnight, which AddClick fills in, is a time and
    // passes.
    entries.timeEmpty = list.fieldByName(QStringLiteral("TriggerTime"))->isNull();
    entries.triggerBase = text("TriggerBase");
    entries.tableHasDateFields = !m_dateFields.isEmpty();
    entries.onNew = list.fieldByName(QStringLiteral("recNew"))->asBoolean();
    entries.onDelete = list.fieldByName(QStringLiteral("recDelete"))->asBoolean();
    entries.onChange = list.fieldByName(QStringLiteral("recModify"))->asBoolean();
    entries.fieldsBox = m_fields->text();
    const QStringList missing = missingEntries(entries);
    if (missing.isEmpty())
        return true;
    showError(QStringLiteral("Error"), missingEntriesMessage(missing));
    return false;
}

void TFEmailDefault::putRowIntoEdit()
{
    // Callers need not test this themselves: during loading, and on a tree node, nothing is put
    // into edit.
    if (m_loading || !isAlert())
        return;
    Engine::MemTable &list = *m_optionList;
    if (list.state() == Engine::DataSetState::Browse)
        list.edit();
    // The lists and the field choice live outside the row: mark it changed so that leaving it
    // posts it rather than dropping the edit.
    Engine::Field *fields = list.fieldByName(QStringLiteral("ChangeFields"));
    fields->setValue(fields->value());
}

// Starts an alert under the current table node. The group's values are read first, the new row is
// appended and filled with loading silenced, and SetOptions then shows it. The row is left
// unposted, so the checks apply when the user moves away or closes.
void TFEmailDefault::AddClick()
{
    if (level() != 2 || !CheckEntries())
        return;
    Engine::MemTable &list = *m_optionList;
    if (list.state() != Engine::DataSetState::Browse)
        list.post();
    // Taken as a copy, because after append() the cursor is on the new row and the group's values
    // can no longer be read from the list.
    QHash<QString, QVariant> group;
    for (Engine::Field *field : storedFields(list))
        group.insert(field->fieldName(), field->value());
    const qint64 groupCode = group.value(QStringLiteral("Code")).toLongLong();
    // Stays empty when the table is not in the dictionary; UseField is then not set at all.
    QString keyField;
    if (Engine::DataSet *tables = m_links.tableDefs) {
        TovrinCommon::CheckTableOpen(tables);
        if (tables->locate(QStringLiteral("TableName"), group.value(QStringLiteral("UseTable")),
                           Engine::LocateOption::CaseInsensitive))
            keyField = asText(*tables, "KeyFieldName");
    }
    // append() moves off the group row, and the fields below are filled one by one. Without the
    // flag the scroll handler would show the row half filled.
    m_loading = true;
    list.append();
    // Recipients and template come along when the group row has them. The description does too, so
    // the alert starts out named after its group.
    for (const char *name : {"EmailGroup", "UseTable", "Description", "EnableFlag", "DefaultMerge", "ToFld", "CCFld",
                             "BCFld", "TriggerBase"})
        list.fieldByName(QLatin1String(name))->setValue(group.value(QLatin1String(name)));
    // The defaults make an alert that is not yet complete on purpose of the checks: with trigger
    // D, "Trigger On" has still to be chosen, and with trigger V and Change ticked, the fields.
    // The key from m_nextNewKey is a temporary one, replaced by beforePost when the table has
    // given the alert its code.
    const auto set = [&list](const char *name, const QVariant &value) { list.fieldByName(QLatin1String(name))->setValue(value); };
    set("TreeKey", m_nextNewKey--);
    set("TreeParent", groupCode);
    set("SortDisplay", 1);
    set("ParentCode", groupCode);
    set("Level", 3);
    set("DescriptionShort", QStringLiteral("Default"));
    set("Trigger", m_dateFields.isEmpty() ? QStringLiteral("V") : QStringLiteral("D"));
    set("AutoSendFlag", false);
    set("TriggerNbr", 1);
    set("TriggerType", QStringLiteral("DA"));
    set("TriggerTime", QTime(0, 0));
    set("RecurFlag", false);
    set("recNew", false);
    set("recDelete", false);
    set("recModify", true);
    set("ChangeFields", QString());
    if (!keyField.isEmpty())
        set("UseField", keyField);
    m_loading = false;
    SetOptions();
    m_template->setFocus();
}

// Handles an alert that was never stored apart from a stored one. For the latter, deleteRecord on
// the list sets off beforeDelete, which removes the record from the table.
void TFEmailDefault::btnDeleteClick()
{
    if (!isAlert() || !CheckEntries())
        return;
    Engine::MemTable &list = *m_optionList;
    const qint64 code = list.fieldByName(QStringLiteral("Code"))->asInteger();
    int queued = 0;
    // A code above 0 belongs to a stored alert; one not yet stored can have no e-mails. The
    // comparison adds 1 for each e-mail of the alert's group, and the sum is used for the question
    // alone.
    if (Engine::DataSet *emails = m_links.emails; emails && code > 0) {
        TovrinCommon::CheckTableOpen(emails);
        for (emails->first(); !emails->eof(); emails->next())
            queued += emails->fieldByName(QStringLiteral("Group"))->asInteger() == code;
    }
    QString question = QStringLiteral("Delete the email alert \"%1\"?").arg(text("Description"));
    if (queued > 0)
        question += QStringLiteral("\r\r%1 email(s) already made by it stay in the queue.").arg(queued);
    if (!confirm(QStringLiteral("Confirm!"), question))
        return;
    // A new row exists only in the list, so cancelling it is all that is needed.
    if (list.state() == Engine::DataSetState::Insert) {
        list.cancel();
        SetOptions();
        return;
    }
    // Pending changes are dropped first, so the row is back in its stored state and its deletion
    // does not post it.
    if (list.state() == Engine::DataSetState::Edit)
        list.cancel();
    list.deleteRecord();
    SetOptions();
}

// Runs just before the list drops its row, while the code can still be read from it. A code not
// above 0 or not in the table leaves the table as it is.
void TFEmailDefault::beforeDelete()
{
    Engine::DataSet *definitions = m_links.definitions;
    const qint64 code = m_optionList->fieldByName(QStringLiteral("Code"))->asInteger();
    if (definitions && code > 0 && definitions->locate(QStringLiteral("Code"), code))
        definitions->deleteRecord();
}

// Called before the cursor leaves a row. Throwing Engine::Abort cancels the move, so an incomplete
// alert stays current with its boxes as the user left them.
void TFEmailDefault::beforeScroll()
{
    if (m_loading)
        return;
    if (!CheckEntries())
        throw Engine::Abort();
    // Posting calls beforePost, which may abort as well, and the move is then refused in the same
    // way.
    if (m_optionList->state() != Engine::DataSetState::Browse)
        m_optionList->post();
}

// Column names of the current row's table, as the dictionary gives them. It is empty without a
// dictionary, and particular change fields then all count as unknown when the row is posted.
QStringList TFEmailDefault::tableColumns() const
{
    QStringList columns;
    if (Engine::DataSet *fields = m_links.fieldDefs) {
        const QString table = text("UseTable");
        for (fields->first(); !fields->eof(); fields->next())
            if (asText(*fields, "TableName").compare(table, Qt::CaseInsensitive) == 0)
                columns << asText(*fields, "FieldName");
    }
    return columns;
}

void TFEmailDefault::beforePost()
{
    // Posting a row runs in three steps: gather the recipients, check and store the field choice,
    // write the record. The table is touched last, so an abort in an earlier step leaves the
    // stored definition as it was.
    Engine::MemTable &list = *m_optionList;
    if (level() != 3)
        return; // the tree's own nodes are never stored
    // Rows are posted before a move reaches beforeScroll, so the checks run here.
    if (!CheckEntries())
        throw Engine::Abort();
    // 1. The recipient columns from the lists, lines that match nothing kept as they were.
    Engine::MemTable &contacts = *m_contactList;
    // The rows wanted here are the very ones that were hidden when placed, so they can be found
    // only with the filter off. The guard below turns it on again, also when a later step aborts.
    contacts.setFiltered(false);
    struct Refilter
    {
        Engine::MemTable &contacts;
        ~Refilter() { contacts.setFiltered(true); }
    } refilter{contacts};
    for (int which = To; which <= BCC; ++which) {
        QStringList lines;
        for (int row = 0; row < m_lists[which]->count(); ++row) {
            const QListWidgetItem *item = m_lists[which]->item(row);
            // A line that matched nothing on loading goes back unchanged, so a save does not lose
            // a recipient who may become valid again. The others are written afresh from their
            // row, with the field's present number.
            if (const QString stored = item->data(StoredLineRole).toString(); !stored.isEmpty())
                lines << stored;
            else if (contacts.locate(QStringLiteral("Code"), item->data(CodeRole)))
                lines << recipientLine(AlertContacts::lineOfRow(contacts));
        }
        list.fieldByName(QLatin1String(RecipientColumns[which]))->setAsString(lines.join(QStringLiteral("\r\n")));
    }
    // 2. The change fields, each a column of the table.
    const QString changeFields = m_all->isChecked() ? AllFields : m_chosenFields;
    if (const QStringList unknown = unknownChangeFields(changeFields, tableColumns()); !unknown.isEmpty()) {
        showError(QStringLiteral("Error"), QStringLiteral("%1 has no field %2.\r\rChoose the fields again.")
                                               .arg(text("UseTable"), unknown.join(QStringLiteral(", "))));
        throw Engine::Abort();
    }
    list.fieldByName(QStringLiteral("ChangeFields"))->setAsString(changeFields);
    // 3. Through to EmailDefault; a new alert takes the table's code.
    Engine::DataSet *definitions = m_links.definitions;
    if (!definitions || definitions->state() == Engine::DataSetState::Insert)
        return;
    TovrinCommon::CheckTableOpen(definitions);
    const qint64 code = list.fieldByName(QStringLiteral("Code"))->asInteger();
    // The second test matters when the record has gone from the table in the meantime: the alert
    // is then appended again under a new code.
    if (code > 0 && definitions->locate(QStringLiteral("Code"), code))
        definitions->edit();
    else
        definitions->append();
    // Code is left out, so an existing record keeps its own and a new one keeps the code the table
    // gives it.
    copySameNamed(list, *definitions, {QStringLiteral("Code")});
    definitions->post();
    // Read back after the post and put into the list row, so that the next save finds the record.
    // With a stored code of 57 the tree key becomes -57, taking the place of a new alert's
    // temporary key.
    const qint64 stored = definitions->fieldByName(QStringLiteral("Code"))->asInteger();
    list.fieldByName(QStringLiteral("Code"))->setValue(stored);
    list.fieldByName(QStringLiteral("TreeKey"))->setValue(-stored);
}

// ---- recipients ----------------------------------------------------------------------------

void TFEmailDefault::btnEmailToClick(int tag)
{
    if (tag < 1 || tag > 6)
        return;
    // Undoes the numbering of buildWhoTo: tag 4 gives (4 - 1) / 2 = 1, the CC list, and being even
    // it takes out. With no item selected, the first one is taken.
    const auto which = Recipients((tag - 1) / 2);
    if (tag % 2 == 1)
        place(which);
    else if (QListWidget *list = m_lists[which]; list->count() > 0)
        takeOut(which, list->currentItem() ? list->currentItem() : list->item(0));
}

// Puts the grid's current contact into a list and hides it from the grid. An empty grid, with no
// rows or all of them placed, leaves everything as it is.
void TFEmailDefault::place(Recipients which)
{
    Engine::MemTable &contacts = *m_contactList;
    if (contacts.isEmpty())
        return;
    // Comes before the list changes, so the alert is already in edit and will be posted with the
    // new recipient when it is left.
    putRowIntoEdit();
    // Text and code are read before ShowFlag is cleared: after that the row no longer passes the
    // filter, and the cursor could not be relied on to be still on it.
    auto *item = new QListWidgetItem(asText(contacts, "DisplayData"), m_lists[which]);
    item->setData(CodeRole, contacts.fieldByName(QStringLiteral("Code"))->asInteger());
    m_lists[which]->setCurrentItem(item);
    contacts.edit();
    contacts.fieldByName(QStringLiteral("ShowFlag"))->setValue(false);
    contacts.post();
}

// Removes an item and, if it stands for a contact row, shows that row in the grid again. A null
// item, such as the current item of an empty list, is ignored.
void TFEmailDefault::takeOut(Recipients which, QListWidgetItem *item)
{
    QListWidget *list = m_lists[which];
    if (!item)
        return;
    putRowIntoEdit();
    // An item with a stored line matched no contact row, so there is nothing to show again and it
    // is simply removed.
    if (item->data(StoredLineRole).toString().isEmpty()) {
        Engine::MemTable &contacts = *m_contactList;
        // The row is hidden at this point and could not be found with the filter on.
        contacts.setFiltered(false);
        if (contacts.locate(QStringLiteral("Code"), item->data(CodeRole))) {
            contacts.edit();
            contacts.fieldByName(QStringLiteral("ShowFlag"))->setValue(true);
            contacts.post();
        }
        contacts.setFiltered(true);
    }
    const int row = list->row(item);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list->takeItem(row);
    // Selects the item above the one removed, or the new first one: taking row 2 selects row 1,
    // taking row 0 selects row 0. Repeated clicks on the button can so empty the list.
    if (list->count() > 0)
        list->setCurrentRow(qMax(0, row - 1));
}

// Carries out drag and drop between the grid and the three lists. It deals with mouse moves and
// drops on their viewports and passes everything else on. A drop ends in the same place and
// takeOut calls as the buttons, so both ways change the row alike.
bool TFEmailDefault::eventFilter(QObject *watched, QEvent *event)
{
    QWidget *gridViewport = m_contactGrid ? m_contactGrid->view()->viewport() : nullptr;
    // Stays -1 for the grid, which is also the number a drag from the grid carries.
    int list = -1;
    // The lists are created after the grid's filter is in place, hence the test for a pointer not
    // yet set.
    for (int which = To; which <= BCC; ++which)
        if (m_lists[which] && watched == m_lists[which]->viewport())
            list = which;
    if (watched != gridViewport && list < 0)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A move without the left button held is no drag and gets the usual handling.
        if (!(mouse->buttons() & Qt::LeftButton))
            break;
        auto *drag = new QDrag(this);
        auto *data = new QMimeData;
        data->setData(DragFormat, QByteArray::number(list)); // -1: from the grid
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
        return true;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Both drag events derive from QDropEvent, so one cast serves for the two. A drag in
        // another format gets -2, which fits neither the grid nor a list.
        auto *drag = static_cast<QDropEvent *>(event);
        const int from = drag->mimeData()->hasFormat(DragFormat) ? drag->mimeData()->data(DragFormat).toInt() : -2;
        // Lists take rows of the grid only; the grid takes items of the lists only.
        const bool fits = watched == gridViewport ? from >= 0 : from == -1;
        if (fits)
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const int from = drop->mimeData()->data(DragFormat).toInt();
        // The number names the list the drag came from, whose current item is the one taken out.
        // Dropped on a list, the grid's current contact is placed there.
        if (watched == gridViewport && from >= 0)
            takeOut(Recipients(from), m_lists[from]->currentItem());
        else if (list >= 0 && from == -1)
            place(Recipients(list));
        drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// ---- change fields -------------------------------------------------------------------------

void TFEmailDefault::tbFieldsClick()
{
    Engine::DataSet *fields = m_links.fieldDefs;
    if (!fields || !isAlert())
        return;
    // Filled in step, so that a position in one is the same field in the other. The user picks
    // aliases, and the names at those positions are stored.
    QStringList aliases, names;
    const QString table = text("UseTable");
    for (fields->first(); !fields->eof(); fields->next()) {
        if (asText(*fields, "TableName").compare(table, Qt::CaseInsensitive) != 0)
            continue;
        const QString alias = asText(*fields, "UserAlias");
        // Fields whose alias begins with a bracket are not offered.
        if (alias.startsWith(QLatin1Char('[')))
            continue;
        aliases << alias;
        names << asText(*fields, "FieldName");
    }
    // The box holds the aliases chosen so far and serves to preselect them. The text for all
    // fields equals no alias, so nothing is selected then.
    QStringList shown = m_fields->text().split(QLatin1Char(','), Qt::SkipEmptyParts);
    // No value means the dialog was cancelled and the choice stays. An empty list means it was
    // accepted with nothing selected, which is taken below as all fields.
    std::optional<QStringList> picked;
    // When this hook is set it supplies the choice and no dialog appears.
    if (chooseFields) {
        picked = chooseFields(aliases, shown);
    } else {
        QDialog dialog(this);
        dialog.setWindowTitle(QStringLiteral("Select Fields"));
        dialog.setObjectName(QStringLiteral("TFFieldSelectionList"));
        auto *layout = new QVBoxLayout(&dialog);
        auto *list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("lbFieldList"));
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        // Sorting makes the rows differ from the order of aliases, so the result is gathered as
        // texts and not as row numbers.
        list->setSortingEnabled(true);
        for (const QString &alias : aliases) {
            auto *item = new QListWidgetItem(alias, list);
            item->setSelected(shown.contains(alias));
        }
        layout->addWidget(list);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() == QDialog::Accepted) {
            QStringList chosen;
            for (int row = 0; row < list->count(); ++row)
                if (list->item(row)->isSelected())
                    chosen << list->item(row)->text();
            picked = chosen;
        }
    }
    if (!picked)
        return;
    // After the test for a cancelled dialog, so that merely looking at the choice does not mark
    // the alert as changed.
    putRowIntoEdit();
    if (picked->isEmpty()) {
        m_fields->setText(AllFields);
        m_chosenFields = AllFields;
        return;
    }
    QStringList chosenNames;
    // Translates each alias back to its column name. One that was not on offer is left out of the
    // stored names.
    for (const QString &alias : *picked)
        if (const qsizetype at = aliases.indexOf(alias); at >= 0)
            chosenNames << names.at(at);
    m_fields->setText(picked->join(QLatin1Char(',')));
    m_chosenFields = chosenNames.join(QLatin1Char(','));
}

// Ticking All puts the particular choice aside and unticking brings it back, so a tick by mistake
// costs nothing. The saved pair belongs to the alert on show; SetOptions clears it when another
// row is shown.
void TFEmailDefault::cbOnAllChgClick()
{
    if (m_loading || !m_optionList->isActive())
        return;
    putRowIntoEdit();
    if (m_all->isChecked()) {
        m_savedFieldsBox = m_fields->text();
        m_savedFields = m_chosenFields;
        m_fields->setText(AllFields);
        // Can be emptied because beforePost stores the text for all fields whenever the box is
        // ticked.
        m_chosenFields.clear();
    } else {
        // For an alert loaded with All ticked nothing was put aside, so both become empty and the
        // checks ask for fields if Change is on.
        m_fields->setText(m_savedFieldsBox);
        m_chosenFields = m_savedFields;
    }
    SetAutoAlertActive();
}

// ---- closing -------------------------------------------------------------------------------

bool TFEmailDefault::FormCloseQuery()
{
    // Tells whether the window may close, storing the current alert on the way. A missing entry,
    // or an abort from beforePost over unknown fields, gives false and the window stays open. Once
    // the row is posted, a second call finds nothing to do.
    if (!CheckEntries())
        return false;
    try {
        if (m_optionList->isActive() && m_optionList->state() != Engine::DataSetState::Browse)
            m_optionList->post();
    } catch (const Engine::Abort &) {
        return false;
    }
    return true;
}

// The base class closes by way of reject and so reaches done, where the question is asked again;
// by then the row is posted and it passes at once.
void TFEmailDefault::closeEvent(QCloseEvent *event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFEmailDefault::done(int result)
{
    // Escape ends up here without a close event, so the check is needed at this point too.
    // Returning early leaves the dialog open.
    if (!m_closed && !FormCloseQuery())
        return;
    QDialog::done(result);
    FormClose();
}

// The last steps of closing, reached from done and from the destructor; m_closed lets them run
// once.
void TFEmailDefault::FormClose()
{
    if (std::exchange(m_closed, true))
        return;
    // Has the trigger definitions loaded again after the window's changes have been stored.
    EmailServices::instance().LoadTriggerDefinitions();
    AppState::instance().emailDefaultWindowOpen = false;
    // The hooks call into this form, so they are removed before it goes; a later change to the
    // list then sets nothing off.
    m_optionList->beforePost = nullptr;
    m_optionList->beforeDelete = nullptr;
    m_optionList->beforeScroll = nullptr;
}
