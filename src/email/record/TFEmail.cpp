#include "TFEmail.h"

#include "RecordEmailGrids.h"
#include "RecordEmailTexts.h"
#include "TFEmailChoice.h"

#include "email/TEmailTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "engine/Database.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/UiServices.h"
#include "shared/OptionValues.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DBComboBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBRichEdit.h"
#include "toolkit/DBTimeEdit.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

using namespace RecordEmail;

namespace {

constexpr int ManualMode = 2;

// The recipient list's columns: EmailHistory's, in its order.
struct Column
{
    const char *name;
    Engine::FieldType type;
    int size;
};
const Column RecipientColumns[] = {
    {"Code", Engine::FieldType::AutoInc, 0},       {"EmailCode", Engine::FieldType::Integer, 0},
    {"ContactCode", Engine::FieldType::Integer, 0}, {"EmailAddress", Engine::FieldType::String, 100},
    {"EmailAlias", Engine::FieldType::String, 50}, {"SendType", Engine::FieldType::String, 3},
    {"Trigger", Engine::FieldType::String, 10},    {"Description", Engine::FieldType::String, 30},
    {"QueueDate", Engine::FieldType::Date, 0},     {"QueueTime", Engine::FieldType::Time, 0},
    {"SuccessFlag", Engine::FieldType::Boolean, 0}, {"NbrTries", Engine::FieldType::Integer, 0},
    {"TriedDateTime", Engine::FieldType::Memo, 0}, {"Content", Engine::FieldType::Memo, 0},
    {"CancelFlag", Engine::FieldType::Boolean, 0}, {"CancelBy", Engine::FieldType::String, 20},
    {"CancelDate", Engine::FieldType::Date, 0},    {"CancelTime", Engine::FieldType::Time, 0},
    {"OverriddenFlag", Engine::FieldType::Boolean, 0}, {"RemergeFlag", Engine::FieldType::Boolean, 0},
};

struct SendButton
{
    const char *name;
    const char *caption;
    const char *sendType;
};
const SendButton SendButtons[] = {{"btnTo", "To >", "To"}, {"btnCC", "CC >", "CC"}, {"btnBC", "BC >", "BC"}};

Toolkit::GridColumn sendTypeColumn()
{
    Toolkit::GridColumn column{QStringLiteral("SendType"), QStringLiteral("Send Type")};
    column.visible = false;
    return column;
}

bool manualMode()
{
    return OptionValues::integer(QStringLiteral("emailMode")) == ManualMode;
}

// Raises a flag for a scope and puts back what it was.
class Raised
{
public:
    explicit Raised(bool &flag)
        : m_flag(flag)
        , m_was(std::exchange(flag, true))
    {
    }
    ~Raised() { m_flag = m_was; }

private:
    bool &m_flag;
    bool m_was;
};

// "Wait" with the progress gauge while a merge runs; gone again also on failure.
class WaitPanel
{
public:
    WaitPanel() { UiServices::instance().setProgressPanel(QStringLiteral("Wait"), true); }
    ~WaitPanel() { UiServices::instance().setProgressPanel(QString(), false); }
};

QString quoted(const QString &text)
{
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

} // namespace

TFEmail::TFEmail(TEmailTables &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
    , m_email(*module.component(QStringLiteral("TcomEmail")))
    , m_definitions(*module.component(QStringLiteral("TcomEmailDefault")))
    , m_history(dynamic_cast<Engine::Table &>(*module.component(QStringLiteral("TcomEmailHistoryDisplay"))))
    , m_contacts(*module.component(QStringLiteral("TcomContact")))
    , m_recipients(std::make_unique<Engine::MemTable>())
{
    // FormCreate
    m_suspended = true;
    setObjectName(QStringLiteral("FEmail"));
    AppState::instance().emailWindowOpen = true;
    defineRecipients();
    m_emailSource = new Toolkit::DataSource(&m_email, this);
    m_recipientSource = new Toolkit::DataSource(m_recipients.get(), this);
    m_contactSource = new Toolkit::DataSource(&m_contacts, this);
    for (Engine::DataSet *table : {&m_email, &m_definitions, static_cast<Engine::DataSet *>(&m_history)}) {
        TovrinCommon::CheckTableOpen(table);
        table->refresh();
    }
    TovrinCommon::CheckTableOpen(&m_contacts);
    buildForm();
    m_suspended = false;
}

TFEmail::~TFEmail()
{
    FormClose();
    for (Toolkit::DataSource *source : {m_emailSource, m_recipientSource, m_contactSource})
        source->setDataSet(nullptr);
}

void TFEmail::defineRecipients()
{
    Engine::MemTable &list = *m_recipients;
    list.setName(QStringLiteral("memEmailHistory"));
    for (const Column &column : RecipientColumns)
        list.addField(QLatin1String(column.name), column.type, column.size);
    list.setIndexFieldNames(QStringLiteral("SendType DESC;EmailAlias"));
    list.open();
}

// ---- the form ------------------------------------------------------------------------------

void TFEmail::buildForm()
{
    setFixedSize(860, 620);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    m_send = new QPushButton(QStringLiteral("  &Send"), this);
    m_send->setObjectName(QStringLiteral("btnSend"));
    m_alertLabel = new QLabel(this);
    m_alertLabel->setObjectName(QStringLiteral("lblAlert"));
    m_alertLabel->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    m_delete = new QPushButton(QStringLiteral("  &Delete"), this);
    m_delete->setObjectName(QStringLiteral("btnEmailDelete"));
    auto *cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    bar->addWidget(m_send);
    bar->addWidget(m_alertLabel, 1);
    bar->addWidget(m_delete);
    bar->addWidget(cancel);
    layout->addLayout(bar);
    connect(m_send, &QPushButton::clicked, this, &TFEmail::btnSendClick);
    connect(m_delete, &QPushButton::clicked, this, &TFEmail::btnEmailDeleteClick);
    connect(cancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    auto *details = new QGridLayout;
    m_template = new Toolkit::DBComboBox(this);
    m_template->setObjectName(QStringLiteral("cbTemplate"));
    m_template->bind(m_emailSource, QStringLiteral("MergeChosen"));
    connect(m_template, &QComboBox::activated, this, [this] { cbTemplateCloseUp(m_template->currentText()); });
    m_queue = new Toolkit::DBCheckBox(this);
    m_queue->setObjectName(QStringLiteral("cbQueue"));
    m_queue->setText(QStringLiteral("Queue?"));
    m_queue->bind(m_emailSource, QStringLiteral("QueueFlag"));
    m_date = new Toolkit::DBDateEdit(this);
    m_date->setObjectName(QStringLiteral("DatePicker"));
    m_date->bind(m_emailSource, QStringLiteral("QueueDate"));
    m_time = new Toolkit::DBTimeEdit(this);
    m_time->setObjectName(QStringLiteral("TimePicker"));
    m_time->bind(m_emailSource, QStringLiteral("QueueTime"));
    m_time->setDisplayFormat(QStringLiteral("hh:mm ap"));
    m_ignore = new Toolkit::DBCheckBox(this);
    m_ignore->setObjectName(QStringLiteral("cbIgnore"));
    m_ignore->setText(QStringLiteral("Auto Ignore?"));
    m_ignore->bind(m_emailSource, QStringLiteral("IgnoreFlag"));
    auto *status = new QLabel(this);
    status->setObjectName(QStringLiteral("lblStatus"));
    status->setStyleSheet(QStringLiteral("color: blue"));
    connect(m_emailSource, &Toolkit::DataSource::dataChanged, status, [this, status] {
        status->setText(m_email.isActive() && !m_email.isEmpty()
                            ? m_email.fieldByName(QStringLiteral("Status"))->asString()
                            : QString());
    });
    auto *refresh = new QPushButton(QStringLiteral("Refresh"), this);
    refresh->setObjectName(QStringLiteral("btnRefresh"));
    connect(refresh, &QPushButton::clicked, this, &TFEmail::btnRefreshClick);
    auto *edit = new QPushButton(QStringLiteral("Edit..."), this);
    edit->setObjectName(QStringLiteral("btnEditContent"));
    connect(edit, &QPushButton::clicked, this, &TFEmail::editContent);
    auto *print = new QPushButton(QStringLiteral("Print"), this);
    print->setObjectName(QStringLiteral("btnPrintContent"));
    connect(print, &QPushButton::clicked, this, &TFEmail::printContent);
    details->addWidget(new QLabel(QStringLiteral("Template"), this), 0, 0);
    details->addWidget(m_template, 0, 1, 1, 3);
    details->addWidget(m_queue, 0, 4);
    details->addWidget(new QLabel(QStringLiteral("Date"), this), 1, 0);
    details->addWidget(m_date, 1, 1);
    details->addWidget(new QLabel(QStringLiteral("Time"), this), 1, 2);
    details->addWidget(m_time, 1, 3);
    details->addWidget(m_ignore, 1, 4);
    details->addWidget(new QLabel(QStringLiteral("Status"), this), 2, 0);
    details->addWidget(status, 2, 1, 1, 2);
    details->addWidget(refresh, 2, 3);
    details->addWidget(edit, 2, 4);
    details->addWidget(print, 2, 5);
    layout->addLayout(details);
    if (manualMode()) {
        for (QWidget *box : {static_cast<QWidget *>(m_queue), static_cast<QWidget *>(m_ignore),
                             static_cast<QWidget *>(m_date), static_cast<QWidget *>(m_time)})
            box->setEnabled(false);
    } else {
        connect(m_queue, &QCheckBox::clicked, this, &TFEmail::cbQueueClick);
    }
    connect(m_date, &QLineEdit::editingFinished, this, &TFEmail::DatePickerExit);
    connect(m_time, &QLineEdit::editingFinished, this, &TFEmail::DatePickerExit);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    m_content = new Toolkit::DBRichEdit(splitter);
    m_content->setObjectName(QStringLiteral("reContent"));
    m_content->bind(m_emailSource, QStringLiteral("Content"));
    splitter->addWidget(m_content);
    splitter->addWidget(buildPicker());
    layout->addWidget(splitter, 1);
}

QWidget *TFEmail::buildPicker()
{
    auto *lower = new QWidget(this);
    auto *layout = new QHBoxLayout(lower);
    auto *toggles = new QVBoxLayout;
    m_showPicker = new QPushButton(QStringLiteral("Contacts >>"), lower);
    m_showPicker->setObjectName(QStringLiteral("btnEmailAdd"));
    m_hidePicker = new QPushButton(QStringLiteral("<< Contacts"), lower);
    m_hidePicker->setObjectName(QStringLiteral("btnHideEmail"));
    connect(m_showPicker, &QPushButton::clicked, this, [this] { showPicker(true); });
    connect(m_hidePicker, &QPushButton::clicked, this, [this] { showPicker(false); });
    toggles->addWidget(m_showPicker);
    toggles->addWidget(m_hidePicker);
    toggles->addStretch();
    layout->addLayout(toggles);

    m_picker = new QWidget(lower);
    auto *pickerLayout = new QHBoxLayout(m_picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    m_contactGrid = new Toolkit::DataGrid(m_picker);
    m_contactGrid->setObjectName(QStringLiteral("gridContacts"));
    m_contactGrid->setDataSource(m_contactSource);
    RecordEmail::assignGridSettings(*m_contactGrid, m_contacts);
    m_contactGrid->setRowSelect(true);
    m_contactGrid->setMultiSelect(false);
    m_contactGrid->setColumns({{QStringLiteral("Surname"), QStringLiteral("Surname")},
                               {QStringLiteral("FirstName"), QStringLiteral("First Name")},
                               {QStringLiteral("EmailAddress"), QStringLiteral("Email Address")},
                               {QStringLiteral("JobPosition"), QStringLiteral("Job Position")}});
    m_contactGrid->setSortFields({{QStringLiteral("Surname"), false}});
    // gridContactDrawCell: a contact without an address is red.
    m_contactGrid->model()->setTextColourRule([this](int row) {
        const QVariant address = m_contactGrid->model()->fieldValue(row, 2);
        return address.toString().trimmed().isEmpty() ? QColor(Qt::red) : QColor();
    });
    connect(m_contactGrid->view(), &QAbstractItemView::doubleClicked, this, [this] { AssignEmail(QStringLiteral("To")); });
    pickerLayout->addWidget(m_contactGrid, 1);
    auto *buttons = new QVBoxLayout;
    for (const SendButton &button : SendButtons) {
        auto *push = new QPushButton(QLatin1String(button.caption), m_picker);
        push->setObjectName(QLatin1String(button.name));
        const QString type = QLatin1String(button.sendType);
        connect(push, &QPushButton::clicked, this, [this, type] { AssignEmail(type); });
        buttons->addWidget(push);
    }
    auto *remove = new QPushButton(QStringLiteral(" <"), m_picker);
    remove->setObjectName(QStringLiteral("btnRemove"));
    connect(remove, &QPushButton::clicked, this, &TFEmail::RemoveFromHistory);
    buttons->addWidget(remove);
    buttons->addStretch();
    pickerLayout->addLayout(buttons);
    layout->addWidget(m_picker, 1);

    m_recipientGrid = new Toolkit::DataGrid(lower);
    m_recipientGrid->setObjectName(QStringLiteral("gridCustom"));
    m_recipientGrid->setDataSource(m_recipientSource);
    RecordEmail::assignGridSettings(*m_recipientGrid, *m_recipients);
    m_recipientGrid->setRowSelect(true);
    m_recipientGrid->setMultiSelect(false);
    m_recipientGrid->setColumns({{QStringLiteral("EmailAddress"), QStringLiteral("Address")},
                                 {QStringLiteral("EmailAlias"), QStringLiteral("Alias")},
                                 {QStringLiteral("QueueDate"), QStringLiteral("Queue Date")},
                                 {QStringLiteral("QueueTime"), QStringLiteral("Queue Time")},
                                 {QStringLiteral("SuccessFlag"), QStringLiteral("Sent?"), Toolkit::ColumnKind::Check},
                                 {QStringLiteral("NbrTries"), QStringLiteral("Tries")},
                                 {QStringLiteral("CancelFlag"), QStringLiteral("Canc?"), Toolkit::ColumnKind::Check},
                                 // Not a column of its own: the rows are grouped by it.
                                 sendTypeColumn()});
    // gridCustomDrawCell: cancelled red, sent green.
    m_recipientGrid->model()->setTextColourRule([this](int row) {
        const QList<Engine::RowValues> rows = m_recipients->rowsAt(row + 1, 1);
        if (rows.isEmpty())
            return QColor();
        const auto flag = [&](const char *field) {
            return rows.first().values.value(m_recipients->fieldByName(QLatin1String(field))->index()).toBool();
        };
        return entryColour(flag("CancelFlag"), flag("SuccessFlag"));
    });
    m_recipientGrid->setGroupFields({QStringLiteral("SendType")});
    connect(m_recipientGrid->view(), &QAbstractItemView::doubleClicked, this, &TFEmail::RemoveFromHistory);
    layout->addWidget(m_recipientGrid, 2);
    showPicker(false);
    return lower;
}

void TFEmail::showPicker(bool shown)
{
    m_picker->setVisible(shown);
    m_showPicker->setVisible(!shown);
    m_hidePicker->setVisible(shown);
    m_recipientGrid->setAutoWidth(!shown);
}

void TFEmail::showEvent(QShowEvent *event)
{
    AppState::instance().emailWindowOpen = true;
    QDialog::showEvent(event);
}

QStringList TFEmail::templateChoices() const
{
    QStringList names;
    for (int i = 0; i < m_template->count(); ++i)
        names << m_template->itemText(i);
    return names;
}

// ---- choosing the alert --------------------------------------------------------------------

bool TFEmail::Execute(const QString &caption, const QString &emailGroup, Engine::DataSet *record, qint64 recordKey)
{
    Raised suspended(m_suspended);
    m_record = record;
    m_recordKey = recordKey;
    m_emailGroup = emailGroup;
    m_chosenAlert = -1;
    setWindowTitle(caption);
    m_email.setFilter(QStringLiteral("((EmailGroup = %1) AND (EmailKey = %2))").arg(quoted(emailGroup)).arg(recordKey));
    m_email.setFiltered(true);
    bool chosen = false;
    {
        TFEmailChoice choice(this);
        TovrinCommon::ScopedFilter enabled(
            m_definitions, QStringLiteral("((EmailGroup = %1) and (EnableFlag = True))").arg(quoted(emailGroup)));
        if (m_definitions.isEmpty()) {
            showBox(DialogKind::Error, QStringLiteral("Warning!"),
                    QStringLiteral("No active email alert definitions have been setup"));
        } else {
            for (m_definitions.first(); !m_definitions.eof(); m_definitions.next())
                choice.addDefinition(m_definitions, m_email);
            choice.showRows();
            chosen = chooseAlert(choice);
        }
    }
    if (chosen && !locateDefinition(m_chosenAlert))
        chosen = false;
    // The chosen alert's folder holds its templates.
    m_folder = chosen ? m_definitions.fieldByName(QStringLiteral("ParentCode"))->asInteger() : 0;
    if (chosen) {
        ChooseGroup(m_chosenAlert);
        chosen = m_chosenAlert > 0 && !m_emailGone;
    }
    LoadTemplateChoices(m_folder);
    return chosen;
}

// TFEmailChoice.FormClose: the chosen alert, its e-mail taken into edit when there is one.
bool TFEmail::chooseAlert(TFEmailChoice &choice)
{
    const int answer = runChoice ? runChoice(choice) : choice.exec();
    m_chosenAlert = answer == QDialog::Accepted ? choice.currentCode() : -1;
    if (m_chosenAlert < 0)
        return false;
    m_email.refresh();
    if (m_email.locate(QStringLiteral("Group"), m_chosenAlert) && !takeEmailRow()) {
        showBox(DialogKind::Error, QStringLiteral("Error!"),
                QStringLiteral("Cannot Edit the selected email alert, it is edited by another user."));
        m_chosenAlert = -1;
        return false;
    }
    return true;
}

// The e-mail row into edit, without the wait and box of a lock another holds.
bool TFEmail::takeEmailRow()
{
    auto *table = dynamic_cast<Engine::Table *>(&m_email);
    const QString key = lockKeyOf(m_email);
    if (table && table->database() && !key.isEmpty()) {
        const QString stored = table->database()->storedTableName(table->tableName());
        if (!table->database()->tryLockRecords(stored, {key}, table))
            return false;
        table->database()->unlockRecords(stored, {key}, table);
    }
    try {
        editEmail();
    } catch (const Engine::LockConflict &) {
        return false;
    } catch (const Engine::Abort &) {
        return false;
    }
    return true;
}

bool TFEmail::locateDefinition(qint64 code)
{
    if (code > 0 && m_definitions.locate(QStringLiteral("Code"), code)
        && m_definitions.fieldByName(QStringLiteral("EnableFlag"))->asBoolean())
        return true;
    showBox(DialogKind::Error, QStringLiteral("Error!"), QStringLiteral("Email definition cannot be found"),
            QStringLiteral("It may have been just deleted or disabled"));
    return false;
}

void TFEmail::ChooseGroup(qint64 alertCode)
{
    Raised suspended(m_suspended);
    if (!m_definitions.locate(QStringLiteral("Code"), alertCode)) {
        showBox(DialogKind::Error, QStringLiteral("Error!"), QStringLiteral("Email definition cannot be found"),
                QStringLiteral("It may have been just deleted or disabled"));
        return;
    }
    m_alertLabel->setText(m_definitions.fieldByName(QStringLiteral("DescriptionShort"))->asString()
                          + QStringLiteral(" - ") + m_definitions.fieldByName(QStringLiteral("Description"))->asString());
    const bool existing = emailEditing()
                              ? m_email.fieldByName(QStringLiteral("Group"))->asInteger() == alertCode
                              : m_email.locate(QStringLiteral("Group"), alertCode);
    if (existing) {
        m_send->setText(QStringLiteral("  Re&send"));
        CopyHistoryToMem(emailCode());
        m_newEmail = false;
        editEmail();
        return;
    }
    m_delete->setEnabled(false);
    m_send->setText(QStringLiteral("  &Send"));
    createEmail();
}

void TFEmail::CopyHistoryToMem(qint64 code)
{
    m_history.setFilter(QStringLiteral("EmailCode = %1 and OverriddenFlag = False").arg(code));
    m_history.setFiltered(true);
    Engine::MemTable &list = *m_recipients;
    list.disableControls();
    list.emptyTable();
    for (m_history.first(); !m_history.eof(); m_history.next()) {
        list.append();
        copyRow(m_history, list, {QStringLiteral("Code")});
        list.post();
    }
    m_readEntries.clear();
    const int rowCode = list.fieldByName(QStringLiteral("Code"))->index();
    for (const Engine::RowValues &row : list.rowsAt(1, list.recordCount()))
        m_readEntries.insert(row.values.value(rowCode).toLongLong(), row.values);
    list.first();
    list.enableControls();
}

// A new e-mail of the chosen alert for the record, merged and with its recipients.
void TFEmail::createEmail()
{
    m_newEmail = true;
    const Engine::DataSet &definition = m_definitions;
    auto value = [&](const char *field) { return definition.fieldByName(QLatin1String(field))->value(); };
    const RecordValues record = RecordValues::of(*m_record, value("UseTable").toString());
    QDate queueDate = Clock::today();
    QTime queueTime = Clock::now().time();
    if (!manualMode())
        m_module.CalcQueueDateTime(record, definition, queueTime, queueDate);
    m_email.append();
    auto set = [&](const char *field, const QVariant &v) { m_email.fieldByName(QLatin1String(field))->setValue(v); };
    set("EmailGroup", value("EmailGroup"));
    set("Group", value("Code"));
    set("EmailKey", m_recordKey);
    set("Description", value("Description"));
    set("MergeChosen", value("DefaultMerge"));
    set("QueueFlag", value("AutoSendFlag").toBool());
    set("QueueDate", queueDate);
    set("QueueTime", queueTime);
    set("IgnoreFlag", true);
    CallEmailContent(value("ParentCode").toLongLong(), value("DefaultMerge").toString());
    try {
        m_email.post();
    } catch (const Engine::DuplicateKey &) {
        // Another user made this e-mail a moment ago.
        m_email.cancel();
        m_emailGone = true;
        TovrinCommon::CallError(DuplicateEmailMessage);
        return;
    }
    editEmail();
    m_recipients->disableControls();
    m_recipients->emptyTable();
    m_readEntries.clear();
    m_module.CreateHistoryEntries(*m_recipients, definition, record, queueTime, queueDate);
    m_recipients->first();
    m_recipients->enableControls();
    updateStatus();
    m_email.post();
    editEmail();
}

void TFEmail::CallEmailContent(qint64 folder, const QString &templateName)
{
    const QString keyField = m_definitions.fieldByName(QStringLiteral("UseField"))->asString();
    m_module.merge.keyField = keyField;
    m_module.merge.keyValue = m_record && m_record->findField(keyField) ? m_record->fieldByName(keyField)->asInteger()
                                                                         : m_recordKey;
    if (m_module.MergeEmailContent(folder, templateName, true, false, *m_email.fieldByName(QStringLiteral("Content"))))
        return;
    showBox(DialogKind::Ok, QStringLiteral("Warning!"), BlankMergeMessage,
            QStringLiteral("Original content has not been modified!"));
}

void TFEmail::LoadTemplateChoices(qint64 folder)
{
    QStringList names;
    Engine::DataSet *items = m_module.component(QStringLiteral("tblItem"));
    if (items && folder > 0) {
        TovrinCommon::Guarded(QStringLiteral("EmailForm.LoadTemplateChoices"), [&] {
            TovrinCommon::CheckTableOpen(items);
            TovrinCommon::ScopedFilter inFolder(*items, QStringLiteral("FolderID = %1").arg(folder));
            for (items->first(); !items->eof(); items->next())
                names << items->fieldByName(QStringLiteral("Name"))->asString();
        });
    }
    names.sort(Qt::CaseInsensitive);
    m_template->setItemList(names);
}

// ---- the e-mail's details ------------------------------------------------------------------

bool TFEmail::remerge(const QString &templateName, const char *missingWhy)
{
    WaitPanel wait;
    const qint64 group = m_email.fieldByName(QStringLiteral("Group"))->asInteger();
    if (!m_definitions.locate(QStringLiteral("Code"), group)) {
        showBox(DialogKind::Error, QStringLiteral("Error!"), QStringLiteral("Email definition cannot be found"),
                QLatin1String(missingWhy));
        return false;
    }
    editEmail();
    CallEmailContent(m_definitions.fieldByName(QStringLiteral("ParentCode"))->asInteger(), templateName);
    CopyEmailToHistory(m_email.fieldByName(QStringLiteral("QueueFlag"))->asBoolean());
    return true;
}

void TFEmail::btnRefreshClick()
{
    if (!m_template->isEnabled() || m_email.isEmpty())
        return;
    remerge(m_email.fieldByName(QStringLiteral("MergeChosen"))->asString(),
            "It may have been recently deleted or disabled");
}

void TFEmail::cbTemplateCloseUp(const QString &chosen)
{
    if (m_email.isEmpty() || chosen == m_email.fieldByName(QStringLiteral("MergeChosen"))->asString())
        return;
    editEmail();
    m_email.fieldByName(QStringLiteral("MergeChosen"))->setAsString(chosen);
    remerge(chosen, "It may have been recently deleted or disabled");
}

void TFEmail::cbQueueClick()
{
    if (m_suspended)
        return;
    m_emailSource->updateRecord();
    const bool queued = m_email.fieldByName(QStringLiteral("QueueFlag"))->asBoolean();
    m_date->setEnabled(queued);
    m_time->setEnabled(queued);
    CopyEmailToHistory(queued);
}

void TFEmail::DatePickerExit()
{
    if (m_suspended || m_email.isEmpty())
        return;
    m_emailSource->updateRecord();
    CopyEmailToHistory(m_email.fieldByName(QStringLiteral("QueueFlag"))->asBoolean());
}

void TFEmail::CopyEmailToHistory(bool queued)
{
    if (!emailEditing())
        return;
    m_emailSource->updateRecord();
    if (!queued) {
        m_email.fieldByName(QStringLiteral("QueueDate"))->setValue(Clock::today());
        m_email.fieldByName(QStringLiteral("QueueTime"))->setValue(Clock::now().time());
    }
    Engine::MemTable &list = *m_recipients;
    // The e-mail's values and the list's columns they go to, looked up once; a row that holds
    // them already is left alone. The open rows take them in one pass, placed in the order once.
    struct Copied
    {
        int at;
        QVariant value;
    };
    QList<Copied> copied;
    for (const char *field : {"QueueDate", "QueueTime", "Content"})
        copied.append({list.fieldByName(QLatin1String(field))->index(), m_email.fieldByName(QLatin1String(field))->value()});
    QList<int> flags;
    for (const char *field : {"CancelFlag", "OverriddenFlag", "SuccessFlag"})
        flags << list.fieldByName(QLatin1String(field))->index();
    list.disableControls();
    list.updateRows([&](QList<QVariant> &values) {
        const auto set = [&](int at) { return values.at(at).toBool(); };
        const auto holds = [&](const Copied &copy) { return values.at(copy.at) == copy.value; };
        if (std::any_of(flags.cbegin(), flags.cend(), set) || std::all_of(copied.cbegin(), copied.cend(), holds))
            return false;
        for (const Copied &copy : std::as_const(copied))
            values[copy.at] = copy.value;
        return true;
    });
    list.first();
    list.enableControls();
}

// ---- recipients ----------------------------------------------------------------------------

void TFEmail::AssignEmail(const QString &sendType)
{
    if (m_email.isEmpty() || m_contacts.isEmpty())
        return;
    editEmail();
    auto contact = [&](const char *field) { return m_contacts.fieldByName(QLatin1String(field))->asString(); };
    const QString address = contact("EmailAddress").trimmed();
    if (address.isEmpty()) {
        showBox(DialogKind::Error, QStringLiteral("Error!"), QStringLiteral("Sorry, chosen contact has no email address"));
        return;
    }
    const qint64 contactCode = m_contacts.fieldByName(QStringLiteral("Code"))->asInteger();
    Engine::MemTable &list = *m_recipients;
    if (list.locate(QStringLiteral("ContactCode"), contactCode))
        return;
    auto fromEmail = [&](const char *field) { return m_email.fieldByName(QLatin1String(field))->value(); };
    list.append();
    auto set = [&](const char *field, const QVariant &value) { list.fieldByName(QLatin1String(field))->setValue(value); };
    set("EmailCode", emailCode());
    set("ContactCode", contactCode);
    set("EmailAddress", address);
    set("EmailAlias", QStringLiteral("<") + contact("Surname") + QStringLiteral(", ") + contact("FirstName")
                          + QLatin1Char('>'));
    set("SendType", sendType);
    set("Trigger", AppState::instance().userCode);
    for (const char *field : {"Description", "QueueDate", "QueueTime", "Content"})
        set(field, fromEmail(field));
    set("SuccessFlag", false);
    set("NbrTries", 0);
    set("CancelFlag", false);
    set("OverriddenFlag", false);
    set("RemergeFlag", false);
    list.post();
    updateStatus();
}

void TFEmail::RemoveFromHistory()
{
    Engine::MemTable &list = *m_recipients;
    if (list.isEmpty() || flagOf(list, "CancelFlag") || flagOf(list, "OverriddenFlag"))
        return;
    list.deleteRecord();
    editEmail();
    updateStatus();
}

void TFEmail::updateStatus()
{
    if (!emailEditing())
        return;
    m_email.fieldByName(QStringLiteral("Status"))->setAsString(TEmailTables::GetStatusText(*m_recipients, 0));
}

// ---- deleting ------------------------------------------------------------------------------

void TFEmail::btnEmailDeleteClick()
{
    DeleteEmail(true);
}

void TFEmail::CheckCanDelete(qint64 code, int &historical, int &open)
{
    historical = open = 0;
    const auto history = cursorOver(m_history, QStringLiteral("EmailCode = %1").arg(code));
    for (history->first(); !history->eof(); history->next())
        ++(isOpenEntry(*history) ? open : historical);
}

int TFEmail::DeleteEmail(bool ask)
{
    if (m_email.state() == Engine::DataSetState::Insert || m_email.isEmpty())
        return 0; // the empty modal result: the window stays open
    const qint64 code = emailCode();
    int historical = 0, open = 0;
    CheckCanDelete(code, historical, open);
    if (historical > 0 || ask) {
        if (!confirm(QStringLiteral("Confirm!"), deleteQuestion(historical, open)))
            return 0;
    }
    m_email.cancel();
    {
        Engine::TransactionScope unit(m_history.database(), {&m_history, &m_email});
        TovrinCommon::ScopedFilter openOnes(
            m_history,
            QStringLiteral("EmailCode = %1 and CancelFlag = False and OverriddenFlag = False and SuccessFlag = False")
                .arg(code));
        while (!m_history.isEmpty()) {
            m_history.first();
            m_history.deleteRecord();
        }
        if (m_email.locate(QStringLiteral("Code"), code))
            m_email.deleteRecord();
        unit.commit();
    }
    m_history.setFiltered(false);
    m_recipients->emptyTable();
    m_readEntries.clear();
    m_emailGone = true;
    m_newEmail = false;
    return 0;
}

// ---- closing -------------------------------------------------------------------------------

bool TFEmail::emailEditing() const
{
    return m_email.state() == Engine::DataSetState::Edit || m_email.state() == Engine::DataSetState::Insert;
}

qint64 TFEmail::emailCode() const
{
    return m_email.fieldByName(QStringLiteral("Code"))->asInteger();
}

void TFEmail::editEmail()
{
    if (!emailEditing() && !m_email.isEmpty())
        m_email.edit();
}

bool TFEmail::FormCloseQuery()
{
    if (m_sendDone || m_emailGone || (!emailEditing() && !m_newEmail))
        return true;
    const bool resend = m_send->text() != QLatin1String("  &Send");
    if (!confirm(QStringLiteral("Confirmation?"), QStringLiteral("Are you sure you want to cancel ")
                                                      + (resend ? QStringLiteral("resending") : QStringLiteral("sending"))
                                                      + QStringLiteral(" this email.")))
        return false;
    m_suspended = true;
    if (m_newEmail) {
        m_email.cancel();
        const qint64 code = emailCode();
        if (code > 0 && m_email.locate(QStringLiteral("Code"), code))
            m_email.deleteRecord();
    } else {
        m_email.cancel();
    }
    m_emailGone = true;
    return true;
}

void TFEmail::closeEvent(QCloseEvent *event)
{
    if (!m_closed && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
    FormClose();
}

void TFEmail::done(int result)
{
    if (!m_closed && !FormCloseQuery())
        return;
    QDialog::done(m_sendDone ? QDialog::Accepted : result);
    FormClose();
}

void TFEmail::FormClose()
{
    if (std::exchange(m_closed, true))
        return;
    if (emailEditing())
        m_email.cancel();
    // The module's queue reads these cursors too: none keeps this record's filter.
    for (Engine::DataSet *table : {&m_email, static_cast<Engine::DataSet *>(&m_history)}) {
        table->setFiltered(false);
        table->setFilter(QString());
    }
    m_recipients->close();
    // Lowered on every close, a send or a delete included.
    AppState::instance().emailWindowOpen = false;
}
