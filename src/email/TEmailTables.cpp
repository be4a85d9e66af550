/*
 * Builds the e-mail module's tables and queries from a declaration list, connects them through a
 * session of their own and binds the record-change triggers to this instance. Posts and deletions
 * enter through the ProcessEmail methods, which pass the record to the shared trigger object; the
 * callback bound there leads to QueueRecordChange. The status methods condense history entries
 * into a text stored on the e-mail's row. Methods share the module's cursors, so one that locates
 * a row, such as locateDefinition, decides which row later calls read.
 */
#include "TEmailTables.h"

#include "alerts/TFEmailDefault.h"
#include "record/TFEmail.h"

#include "DeliveredTemplates.h"
#include "EmailModuleServices.h"
#include "HistoryEntries.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/MessageDialog.h"
#include "foundation/neighbours/FirstTimeSetup.h"
#include "reportengine/Report.h"
#include "shared/CommonDataShare.h"
#include "shared/EmailDataShare.h"
#include "shared/ModuleSessions.h"
#include "shared/TtvnDBISAMTable.h"

namespace {

// The module constructed last; its own destructor clears it.
TEmailTables *g_instance = nullptr;

constexpr const char *Master = "MasterEditError";
constexpr const char *EmailSession = "sesDBEmail";

// Naming a database also puts the component on the e-mail session; without one, both stay null in
// the declaration.
ComponentDecl table(const char *name, const char *file, const char *index = nullptr, const char *editError = Master,
                    const char *database = nullptr, ComponentDecl::Switch email = ComponentDecl::Off)
{
    ComponentDecl decl{name};
    decl.table = file;
    decl.index = index;
    decl.database = database;
    decl.session = database ? EmailSession : nullptr;
    decl.email = email;
    decl.audit = ComponentDecl::Off;
    decl.editError = editError;
    return decl;
}

ComponentDecl query(const char *name)
{
    ComponentDecl decl{name};
    decl.kind = ComponentDecl::Query;
    return decl;
}

// The module's components; the recipient work tables are named when a resolution opens them.
const ComponentDecl Components[] = {
    table("TcomEmailDefault", "EmailDefault.DAT", "idxSortOrder"),
    table("TcomEmail", "Email.DAT"),
    table("TcomEmailHistory", "EmailHistory"),
    table("TcomEmailHistoryDisplay", "EmailHistory"),
    table("tblEmailProcess", "EmailProcess"),
    table("TcomContact", "contact.dat", nullptr, Master, "DBCommon", ComponentDecl::On),
    table("TCustom1", nullptr, nullptr, nullptr, "DBCustom"),
    table("TCustom2", nullptr, nullptr, nullptr, "DBCustom"),
    table("TCustom3", nullptr, nullptr, nullptr, "DBCustom"),
    table("tblItem", "rbItem.DAT", nullptr, nullptr, "DBCommon"),
    table("tblFolder", "rbFolder.DAT", nullptr, nullptr, "DBCommon"),
    query("QEmailWork"),
    query("TempQuery"),
};

// Each name must also stand in Components, since the constructor looks it up after the build to
// make it read-only.
const char *const readOnlyComponents[] = {"TcomContact", "TCustom1", "TCustom2", "TCustom3", "tblItem",
                                          "tblFolder",   "QEmailWork", "TempQuery"};

// The recipient work tables and the tables they are opened on.
const struct
{
    const char *component;
    const char *table;
} recipientTables[] = {{"TCustom1", "PositionStaff.DAT"}, {"TCustom2", "Position.DAT"}, {"TCustom3", "Staff.DAT"}};

// The other databases the e-mail session reaches: the contacts, the position tree and the staff,
// the report library, and the tables a merge report reads.
const char *const reachedDatabases[] = {"DBCommon", "DBCustom"};

} // namespace

TEmailTables::TEmailTables()
{
    // Registered under the same name that the table declarations carry as their editError.
    registerErrorHandler(QLatin1String(Master), [this](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                                       Engine::DataAction &action) {
        MasterEditError(dataSet, error, action);
    });
    build(Components);
    for (const char *name : readOnlyComponents)
        dataSet(QLatin1String(name)).setReadOnly(true);
    // The trigger object now holds a pointer to this module's definitions table and a callback
    // that captures this, so the binding must not outlive the module.
    EmailDataShare::DummyEmailDB().EmailTriggerInit(
        &dataSet(QStringLiteral("TcomEmailDefault")),
        [this](qint64 code, qint64 key, TtvnDBISAMTable &record, bool add) { QueueRecordChange(code, key, record, add); });
    EmailDataShare::EmailTriggersSuspended = false;
    g_instance = this;
}

TEmailTables::~TEmailTables()
{
    // If a newer module has taken over, the triggers are bound to that one, and unhooking them
    // here would cut it off.
    if (g_instance == this) {
        g_instance = nullptr;
        EmailDataShare::DummyEmailDB().EmailTriggerInit(nullptr, {});
    }
    m_mergeViews.clear();
    for (Engine::DataSet *component : components()) {
        // An exception leaving a destructor would end the program, so a failed close is dropped
        // and the remaining components still get theirs.
        try {
            component->close();
        } catch (...) {
        }
    }
}

TEmailTables *TEmailTables::instance()
{
    return g_instance;
}

void TEmailTables::install()
{
    EmailTablesModule::setFactory([] { return std::make_unique<TEmailTables>(); });
    EmailModuleServices::install();
    TFEmailDefault::install();
    TFEmail::install();
    // The callback works on the session the setup passes in, not on a module's own, so it needs no
    // TEmailTables instance.
    FirstTimeSetup::addDeliveredItems(QStringLiteral("Email merge templates"), [](Engine::Session &session) {
        DeliveredTemplates::Load(session.databaseByName(QStringLiteral("DBCommon")));
    });
}

void TEmailTables::connectEmailDatabase(const LocationSettings &settings)
{
    const QString email = databaseName();
    auto session = ModuleSessions::create(settings, email);
    for (const char *name : reachedDatabases) {
        const QString reached = QLatin1String(name);
        // A remote session gets the database by name alone; a local one also needs the folder its
        // files are in.
        if (settings.RemoteMode())
            session->addDatabase(reached);
        else
            session->addDatabase(reached, ModuleSessions::folderOf(settings, reached));
    }
    ModuleSessions::defaultSession(settings); // whichever module connects first sets it up
    session->databaseByName(email)->open();
    // Taken before the session is moved into adoptSession, because the local variable cannot be
    // used after that. The module does not own the database through this pointer.
    m_emailDatabase = session->databaseByName(email);
    adoptSession(std::move(session));
    CommonDataShare::RefreshDatasets(*this);
}

void TEmailTables::openEmailTables()
{
    // The recipient work tables are not among these: they have no table name until
    // OpenRecipientTables gives them one.
    for (const char *name : {"TcomEmailDefault", "TcomEmail", "TcomEmailHistory", "TcomContact"})
        dataSet(QLatin1String(name)).open();
}

QString TEmailTables::GetStatusText(Engine::DataSet &history, qint64 emailCode)
{
    int finished = 0;
    int open = 0;
    {
        // Controls stay quiet meanwhile, and the cursor comes back to its entry on every path.
        struct Restore
        {
            Engine::DataSet &history;
            Engine::Bookmark position;
            ~Restore()
            {
                // The destructor may run while another exception is under way, so a failed jump is
                // swallowed and the controls are enabled regardless.
                try {
                    if (position.isValid() && history.bookmarkValid(position))
                        history.gotoBookmark(position);
                } catch (...) {
                }
                history.enableControls();
            }
        } restore{history, history.isEmpty() ? Engine::Bookmark{} : history.bookmark()};
        history.disableControls();
        // Declared after restore and therefore destroyed before it: the cursor's own filter is
        // back when the bookmark is sought, and the controls wake up last. Swapping the two would
        // look for the old row under the narrowed filter.
        const HistoryEntries::ScopedEntries scoped(
            history, emailCode > 0 ? QStringLiteral("EmailCode = %1").arg(emailCode) : QString());
        for (const HistoryEntries::Row &row : HistoryEntries::states(history))
            ++(row.state.finished() ? finished : open);
    }
    return statusText(finished, open);
}

QString TEmailTables::statusText(int finished, int open)
{
    if (finished == 0 && open == 0)
        return QStringLiteral("None To Send");
    // With 2 finished and 1 open the text is "2 of 3 Completed"; with 3 finished and none open the
    // last line applies.
    if (open > 0)
        return QStringLiteral("%1 of %2 Completed").arg(finished).arg(finished + open);
    return QStringLiteral("All Completed");
}

void TEmailTables::UpdateEmailStatus(qint64 emailCode)
{
    Engine::DataSet &email = dataSet(QStringLiteral("TcomEmail"));
    TovrinCommon::CheckTableOpen(&email);
    // Leaves the e-mail cursor on this row when it is found.
    if (!email.locate(QStringLiteral("Code"), emailCode))
        return;
    Engine::DataSet &history = dataSet(QStringLiteral("TcomEmailHistory"));
    TovrinCommon::CheckTableOpen(&history);
    // Worked out before edit(), so an error while reading the history does not leave the e-mail
    // row in edit.
    const QString status = GetStatusText(history, emailCode);
    email.edit();
    email.fieldByName(QStringLiteral("Status"))->setAsString(status);
    email.post();
}

// A "V" definition with all three record flags off does not count as a value alert.
bool TEmailTables::IsValueAlert(const Engine::DataSet &definition)
{
    auto flag = [&](const char *name) { return definition.fieldByName(QLatin1String(name))->asBoolean(); };
    return definition.fieldByName(QStringLiteral("Trigger"))->asString() == QLatin1String("V")
           && (flag("recNew") || flag("recDelete") || flag("recModify"));
}

// A "D" definition without AutoSendFlag is not an automatic one.
bool TEmailTables::IsAutoDateAlert(const Engine::DataSet &definition)
{
    return definition.fieldByName(QStringLiteral("Trigger"))->asString() == QLatin1String("D")
           && definition.fieldByName(QStringLiteral("AutoSendFlag"))->asBoolean();
}

void TEmailTables::LoadTriggerDefinitions()
{
    Engine::DataSet &definitions = dataSet(QStringLiteral("TcomEmailDefault"));
    TovrinCommon::CheckTableOpen(&definitions);
    EmailDataShare::DummyEmailDB().EmailTriggersLoad(definitions);
}

void TEmailTables::ProcessEmailBeforePost(TtvnDBISAMTable &table)
{
    EmailDataShare::DummyEmailDB().EmailTriggerBeforePost(table);
}

void TEmailTables::ProcessEmailAfterPost(TtvnDBISAMTable &table)
{
    EmailDataShare::DummyEmailDB().EmailTriggerAfterPost(table);
}

void TEmailTables::ProcessEmailBeforeDelete(TtvnDBISAMTable &table)
{
    // The earlier value is put back instead of false, on the normal path and on an exception, so a
    // deletion nested in another leaves the outer one still marked.
    const bool wasDeleting = m_deleting;
    m_deleting = true;
    try {
        EmailDataShare::DummyEmailDB().EmailTriggerBeforeDelete(table);
    } catch (...) {
        m_deleting = wasDeleting;
        throw;
    }
    m_deleting = wasDeleting;
}

void TEmailTables::MasterEditError(Engine::DataSet &dataSet, const Engine::EngineError &error,
                                   Engine::DataAction &action)
{
    // Errors other than a lock conflict fail at once and leave the retry mark as it was.
    if (!dynamic_cast<const Engine::LockConflict *>(&error)) {
        action = Engine::DataAction::Fail;
        return;
    }
    // Of two conflicts in a row, the first sets the mark and asks for a retry; the second clears
    // it, shows the message and aborts, so the conflict after that gets a retry again.
    if (!m_lockRetried) {
        m_lockRetried = true;
        action = Engine::DataAction::Retry;
        return;
    }
    m_lockRetried = false;
    // Users see the table's name where the data set is a table; other data sets, such as a query,
    // show their component name.
    const auto *table = dynamic_cast<const Engine::Table *>(&dataSet);
    const QString name = table ? table->tableName() : dataSet.name();
    QVariant unused;
    TovrinCommon::DisplayDialog(6, QString(), QStringLiteral("Lock Error!"),
                                QStringLiteral("(C50) Cannot modify entry in table ") + name
                                    + QStringLiteral(" because the entry is being edited by another user"),
                                QString(), false, unused);
    action = Engine::DataAction::Abort;
}

EmailRecipients::Tables TEmailTables::OpenRecipientTables()
{
    for (const auto &work : recipientTables) {
        auto &cursor = table(QLatin1String(work.component));
        // A cursor already open on the right table is only refreshed, which spares a reopening but
        // still picks up changes by others. In other cases it is closed first, before its table
        // name is changed.
        if (cursor.isActive() && cursor.tableName() == QLatin1String(work.table)) {
            cursor.refresh();
            continue;
        }
        cursor.close();
        cursor.setTableName(QLatin1String(work.table));
        cursor.open();
    }
    // Filled by position, so the order must match the members of Tables: holdings, positions,
    // staff, contacts. The contacts table is not opened here; openEmailTables does that.
    return {&dataSet(QStringLiteral("TCustom1")), &dataSet(QStringLiteral("TCustom2")),
            &dataSet(QStringLiteral("TCustom3")), &dataSet(QStringLiteral("TcomContact"))};
}

void TEmailTables::CloseRecipientTables()
{
    for (const auto &work : recipientTables) {
        // Each close has its own try, so one failure does not leave the other work tables open.
        try {
            dataSet(QLatin1String(work.component)).close();
        } catch (...) {
        }
    }
}

bool TEmailTables::locateDefinition(qint64 definitionCode)
{
    Engine::DataSet &definitions = dataSet(QStringLiteral("TcomEmailDefault"));
    TovrinCommon::CheckTableOpen(&definitions);
    // On success the shared definitions cursor stands on this definition, and code that reads the
    // current definition depends on that.
    return definitions.locate(QStringLiteral("Code"), definitionCode);
}

void TEmailTables::reportLostAlert(qint64 definitionCode, qint64 recordKey, const QString &why)
{
    // The description comes from the row the cursor stands on, without a search by definitionCode,
    // so the definition must have been located beforehand or the log line names another alert.
    const Engine::DataSet &definition = dataSet(QStringLiteral("TcomEmailDefault"));
    const QString name = definition.fieldByName(QStringLiteral("Description"))->asString();
    EmailDataShare::AddRunLogLine(QStringLiteral("Alert %1 \"%2\", record %3: %4")
                                      .arg(definitionCode)
                                      .arg(name)
                                      .arg(recordKey)
                                      .arg(why));
}
