/*
 * Keeps the payroll-link tables in a data module with its own session, and the companies' payroll
 * connections in m_payrolls. The constructor builds the declared components, adds the settings
 * fields and binds their handlers before it opens the database. OpenPayrollConnections then fills
 * m_payrolls from qryConnInfo, and ConnectPayroll later switches a single company. Edits to
 * tblSettings run through the field and post handlers, which keep PLAutoDataset, PLCompanyDSN and
 * the connection query in step. The update queue methods all find their row through locateUpdate.
 */
#include "PaylinkTables.h"

#include "PayrollLinkStatements.h"
#include "TemplateIds.h"

#include "payroll/connections/OdbcCatalog.h"
#include "payroll/data/TemplateDatasets.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "engine/TransactionScope.h"
#include "foundation/ErrorReport.h"
#include "foundation/ListColours.h"
#include "foundation/OptionsStore.h"
#include "foundation/Progress.h"
#include "platform/AppState.h"
#include "shared/DataSetShare.h"
#include "shared/ModuleSessions.h"
#include "shared/Scramblers.h"
#include "shared/SealedSecret.h"
#include "shared/TtvnDBISAMTable.h"

namespace {

// Set by the constructor and cleared by the destructor; null means that there is no module, which
// callers of instance() must expect.
TPaylinkTables *g_instance = nullptr;

const QString payLinkDatabase = QStringLiteral("DBPayLink");
const QString payLinkSession = QStringLiteral("sesDBPaylink");

using C = ComponentDecl;

// The module's components. The field dictionary, the template list and the registrations are
// read through this module's own session, which holds their databases as well.
const ComponentDecl declarations[] = {
    {.name = "tblSettings", .table = "PLSetting", .events = "BeforePost=tblSettingsBeforePost;AfterPost=tblSettingsAfterPost"},
    {.name = "qryTemplates", .kind = C::Query, .database = "DBCustom",
     .table = "select Id, Name, ProgramId from PLTemplate order by upper(Name)", .session = "sesDBPaylink"},
    {.name = "qryConnInfo", .kind = C::Query, .table = PayrollLinkStatements::connectionInfo},
    {.name = "qryProgram", .kind = C::Query, .table = "select * from PLProgram where Id = :ProgramID"},
    {.name = "tblAutoDataset", .table = "PLAutoDataset"},
    {.name = "tblPayrollUpdate", .table = "PayrollUpdate"},
    {.name = "qryGlobal", .kind = C::Query,
     .table = "select Id, BeforeImportScript, AfterImportScript, ImportTableScript, DefaultBeforeImportScript, "
              "DefaultImportTableScript, DefaultAfterImportScript from PLGlobal"},
    {.name = "TcomFieldDef", .database = "DBCommon", .table = "rbField.DAT", .email = C::Off, .audit = C::Off,
     .session = "sesDBPaylink"},
    {.name = "qryTemp", .kind = C::Query, .table = ""},
    {.name = "qryLinkingKeys", .kind = C::Query, .table = PayrollLinkStatements::linkingKeys},
    {.name = "qryPayrollField", .kind = C::Query,
     .table = "select FieldName, FieldDescription from PLPayrollField where TemplateId = :TemplateId and "
              "DatasetName = :DatasetName"},
};

// tblSettings' stored fields and their labels.
struct SettingsField
{
    const char *name;
    Engine::FieldType type;
    // The length of a text field; the Boolean fields give 0.
    int size;
    // Null means that prepareSettingsFields sets no label of its own.
    const char *label;
};

const SettingsField settingsFields[] = {
    {"CompanyId", Engine::FieldType::String, 6, "Id"},
    {"DataSource", Engine::FieldType::String, 40, nullptr},
    {"UserName", Engine::FieldType::String, 40, "User Name"},
    {"Password", Engine::FieldType::String, 128, nullptr},
    {"TemplateId", Engine::FieldType::String, 10, "Template"},
    {"Active", Engine::FieldType::Boolean, 0, nullptr},
    {"Auto", Engine::FieldType::Boolean, 0, nullptr},
};

struct SettingsLookup
{
    const char *name;
    int size;
    const char *label;
    // The component that is searched, the field of tblSettings that holds the key, the field it is
    // matched with in the source, and the source field that is shown.
    const char *source, *key, *sourceKey, *result;
};

// LookupTemplate, for example, takes TemplateId from the settings row, finds the qryTemplates row
// with that Id and shows its Name.
const SettingsLookup settingsLookups[] = {
    {"CompanyName", 100, "Name", "qryConnInfo", "CompanyId", "CompanyId", "CompanyName"},
    {"LookupTemplate", 50, "Template", "qryTemplates", "TemplateId", "Id", "Name"},
};

QString failureText(std::exception_ptr error)
{
    return QStringLiteral("(28) PaylinkData.PaylinkTablesCreate\rProblem Accessing Custom Files\r\r")
           + TovrinCommon::exceptionMessage(error);
}

} // namespace

TPaylinkTables::TPaylinkTables(const LocationSettings &settings)
    : DataModule(QStringLiteral("PaylinkTables"), payLinkSession, payLinkDatabase)
{
    // Set before anything else, so code that runs during the rest of the construction can already
    // reach the module through instance().
    g_instance = this;
    build(declarations);
    static_cast<Engine::Query &>(dataSet(QStringLiteral("qryGlobal"))).setRequestLive(true);
    // The order matters: the lookup fields point at components that build() made, and bindHandlers
    // looks up the TemplateId and Active fields that are added here.
    prepareSettingsFields();
    bindHandlers();
    m_dbFunctions.DatabaseName = payLinkDatabase;
    m_dbFunctions.SessionName = payLinkSession;
    try {
        // An exception must not leave the constructor, because the destructor would then not run
        // and g_instance would go on pointing at a destroyed object. The failure is kept in
        // m_openFailed instead.
        open(settings);
    } catch (...) {
        m_openFailed = true;
        TovrinCommon::CallError(failureText(std::current_exception()));
        AppState::instance().databaseError = true;
    }
}

PayrollData::TemplateDatasets &TPaylinkTables::TemplateDatasets()
{
    // Made at the first call and then kept, so later calls return the same object until the module
    // is destroyed.
    if (!m_templateDatasets)
        m_templateDatasets = std::make_unique<PayrollData::TemplateDatasets>(*this);
    return *m_templateDatasets;
}

TPaylinkTables::~TPaylinkTables()
{
    // This object was built on a reference to the module, so it goes first, while the module's
    // datasets are still there and open.
    m_templateDatasets.reset();
    for (Engine::DataSet *component : components())
        component->close();
    m_payrolls.Clear();
    // If another module has been made since, g_instance belongs to that one and must stay.
    if (g_instance == this)
        g_instance = nullptr;
}

TPaylinkTables *TPaylinkTables::instance()
{
    return g_instance;
}

void TPaylinkTables::open(const LocationSettings &settings)
{
    auto session = ModuleSessions::create(settings, payLinkDatabase);
    session->setLockRetryCount(ModuleSessions::LongLockRetries);
    // The product's template list, the field dictionary and the registrations, reached by plain
    // name from the payroll-link statements.
    for (const char *other : {"DBCustom", "DBCommon", "DBSecurity"}) {
        const QString name = QLatin1String(other);
        ModuleSessions::configure(*session, settings, name, ModuleSessions::folderOf(settings, name),
                                  ModuleSessions::LongLockRetries);
    }
    // The payroll-link database is opened while the local pointer still owns the session. The
    // three databases above are only configured here.
    session->databaseByName(payLinkDatabase)->open();
    // Ownership passes to the module, so the local pointer is empty from here on. The query below
    // is opened after this, when the module has its session.
    adoptSession(std::move(session));
    dataSet(QStringLiteral("qryConnInfo")).open();
}

void TPaylinkTables::prepareSettingsFields()
{
    TtvnDBISAMTable &settings = table(QStringLiteral("tblSettings"));
    for (const SettingsField &declared : settingsFields) {
        Engine::Field *field = settings.addField(QLatin1String(declared.name), declared.type, declared.size);
        if (declared.label)
            field->setDisplayLabel(QLatin1String(declared.label));
    }
    // A settings row is found by its company throughout this module, so it cannot be posted
    // without one.
    settings.fieldByName(QStringLiteral("CompanyId"))->setRequired(true);
    for (const SettingsLookup &declared : settingsLookups) {
        Engine::Field *field = settings.addField(QLatin1String(declared.name), Engine::FieldType::String, declared.size,
                                                 Engine::FieldKind::Lookup);
        field->setDisplayLabel(QLatin1String(declared.label));
        // A plain pointer to another component of this module, which build() has already made.
        field->lookupDataSet = &dataSet(QLatin1String(declared.source));
        field->keyFields = QLatin1String(declared.key);
        field->lookupKeyFields = QLatin1String(declared.sourceKey);
        field->lookupResultField = QLatin1String(declared.result);
    }
}

void TPaylinkTables::bindHandlers()
{
    // The names must match the events text of tblSettings in the declarations, which ties the two
    // post events to these handlers.
    registerHandler(QStringLiteral("tblSettingsBeforePost"), [this](Engine::DataSet &d) { SettingsBeforePost(d); });
    registerHandler(QStringLiteral("tblSettingsAfterPost"), [this](Engine::DataSet &d) { SettingsAfterPost(d); });
    registerFieldHandler(QStringLiteral("tblSettingsTemplateIdChange"), [this](Engine::Field &f) { TemplateIdChange(f); });
    registerFieldHandler(QStringLiteral("tblSettingsActiveChange"), [this](Engine::Field &f) { ActiveChange(f); });
    TtvnDBISAMTable &settings = table(QStringLiteral("tblSettings"));
    // The declarations name only the table's post events, so the two field events are bound here
    // by hand.
    bindFieldEvent(*settings.fieldByName(QStringLiteral("TemplateId")), QStringLiteral("OnChange"),
                   QStringLiteral("tblSettingsTemplateIdChange"));
    bindFieldEvent(*settings.fieldByName(QStringLiteral("Active")), QStringLiteral("OnChange"),
                   QStringLiteral("tblSettingsActiveChange"));
}

MemIniFile &TPaylinkTables::AppIni() const
{
    // The reference leads to the program-wide store, so a change made through it reaches its other
    // users, although this method is const.
    return OptionsStore::OptionsIni();
}

void TPaylinkTables::setAppIni(const MemIniFile &options)
{
    OptionsStore::OptionsIni() = options;
    TovrinCommon::LoadGridColours(false);
}

void TPaylinkTables::OpenPayrollConnections()
{
    Engine::DataSet &connections = dataSet(QStringLiteral("qryConnInfo"));
    connections.close();
    connections.open();
    // The list is rebuilt from nothing, so a company that has left the query leaves no connection
    // behind. Do not keep a TPayroll pointer across this call.
    m_payrolls.Clear();
    QList<Engine::Field *> fields;
    for (int i = 0; i < connections.fieldCount(); ++i)
        fields << connections.field(i);
    // The rows are taken out as plain values first, so connecting a company does not depend on
    // where the query's cursor stands.
    for (const QVariantList &values : connections.columnValues(fields)) {
        QVariantMap row;
        // The registration's company name comes before the data source's of the same name.
        for (int i = 0; i < fields.size(); ++i) {
            if (!row.contains(fields[i]->fieldName()))
                row.insert(fields[i]->fieldName(), values.value(i));
        }
        openPayrollConnection(row);
    }
    TovrinCommonShare::OpenOrRefresh(table(QStringLiteral("tblSettings")));
}

void TPaylinkTables::openPayrollConnection(const QVariantMap &row)
{
    const auto text = [&row](const char *name) { return row.value(QLatin1String(name)).toString(); };
    const QString companyId = text("CompanyId");
    // Added before the try block, so a company whose connection fails still has an entry that Find
    // can return.
    TPayroll &payroll = m_payrolls.Add(companyId);
    payroll.Template.DBFunctions = &m_dbFunctions;
    try {
        const bool active = row.value(QStringLiteral("Active")).toBool();
        const bool createAutomatically = row.value(QStringLiteral("IsActive")).toBool();
        const QString dataSource = text("DataSource");
        // All four conditions must hold: with IsActive true but Active false, for example, nothing
        // is created. The result is not used, so the template is loaded and the connection tried
        // either way.
        if (createAutomatically && active && !dataSource.isEmpty() && !PayrollConnection::DataSourceExists(dataSource))
            CreatePayrollDSN(text("ProgramId"), companyId, text("CompanyName"), text("PayrollDataLocation"),
                             text("PayrollProgDir"), text("UserName"), text("Password"), text("Driver"), true);
        const QString templateId = text("TemplateId");
        // A company without a template skips the load but still goes through Connect, with an
        // empty template id.
        if (!templateId.isEmpty())
            payroll.Template.Load(templateId);
        // The last argument makes this a silent opening; ConnectPayroll passes false there, so its
        // failures are shown.
        payroll.Connect(text("UserName"), text("Password"), text("DataSource1"), templateId, active,
                        createAutomatically, true);
    } catch (...) {
        payroll.Active = false;
        // The message names the company, or gives its id when the name is empty. The exception
        // ends here, so the caller's loop goes on to the next company.
        TovrinCommon::CallError(QStringLiteral("Problem loading the payroll connection of %1\r\r%2")
                                    .arg(text("CompanyName").isEmpty() ? companyId : text("CompanyName"),
                                         TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

bool TPaylinkTables::ConnectPayroll(const QString &companyId, bool active)
{
    Engine::DataSet &connections = dataSet(QStringLiteral("qryConnInfo"));
    // Refreshed first, so that the values used below are the ones last posted.
    TovrinCommonShare::OpenOrRefresh(connections);
    // An unknown company gives false before m_payrolls is touched, so no entry is made for it.
    if (!connections.locate(QStringLiteral("CompanyId"), companyId))
        return false;
    const auto text = [&connections](const char *name) { return connections.fieldByName(QLatin1String(name))->asString(); };
    // An existing entry is used again, which keeps the template it has already loaded.
    TPayroll *payroll = m_payrolls.Find(companyId);
    if (!payroll) {
        payroll = &m_payrolls.Add(companyId);
        payroll->Template.DBFunctions = &m_dbFunctions;
    }
    try {
        const QString templateId = text("TemplateId");
        // The template is loaded only when the id differs. A template changed under the same id is
        // not read again here.
        if (payroll->Template.Id != templateId)
            payroll->Template.Load(templateId);
        payroll->Connect(text("UserName"), text("Password"), text("DataSource1"), templateId, active,
                         connections.fieldByName(QStringLiteral("IsActive"))->asBoolean(), false);
    } catch (...) {
        payroll->Active = false;
        TovrinCommon::CallError(TovrinCommon::exceptionMessage(std::current_exception()));
    }
    // The state comes from the connection and not from the argument: asking for true can still
    // return false.
    return payroll->Active;
}

QString TPaylinkTables::RunSql(const QString &statement, const QString &fieldName, const QVariantMap &parameters)
{
    return m_dbFunctions.SelectValue(statement, fieldName, parameters);
}

QString TPaylinkTables::GenerateTemplateId(const QString &programId)
{
    return PayrollTemplateIds::next(*database(), programId);
}

QString TPaylinkTables::PayrollPassword(const QString &stored, const QString &companyId)
{
    // An empty text and the sealed form both go to SealedSecret; anything else is taken for the
    // older scramble.
    if (stored.isEmpty() || SealedSecret::isSealed(stored))
        return SealedSecret::open(stored);
    QString plain = stored;
    // The scramble is an exclusive-or, so the same call encodes and decodes. It works in place,
    // hence the copy. The key of "ABC001" is "ABC", and a code shorter than three characters is
    // used whole.
    StrUtils::KeyedXorCrypt(plain, companyId.left(3));
    return plain;
}

void TPaylinkTables::RenameCompanyCode(const QString &oldCode, const QString &newCode)
{
    TtvnDBISAMTable &settings = table(QStringLiteral("tblSettings"));
    TtvnDBISAMTable &autoDatasets = table(QStringLiteral("tblAutoDataset"));
    // The table has to be active for the refresh and the locate inside the transaction.
    if (!settings.isActive())
        settings.open();
    const QVariantMap codes{{QStringLiteral("Old"), oldCode}, {QStringLiteral("New"), newCode}};
    {
        // The scope covers both statements and the table edit. If an exception leaves the block
        // before commit(), all of them are rolled back.
        Engine::TransactionScope unit(database(), {&settings, &autoDatasets});
        RunSql(QStringLiteral("update PLAutoDataset set CompanyCode = :New where CompanyCode = :Old"), {}, codes);
        RunSql(QStringLiteral("update PLCompanyDSN set Code = :New where Code = :Old"), {}, codes);
        settings.refresh();
        // A company without a settings row is no error: the two updates above are still committed.
        if (settings.locate(QStringLiteral("CompanyId"), oldCode)) {
            Engine::Field *password = settings.fieldByName(QStringLiteral("Password"));
            // Read before CompanyId changes and with the old code, because an older password is
            // keyed by it and the new code could give a different text.
            const QString plain = PayrollPassword(password->asString(), oldCode);
            settings.edit();
            settings.fieldByName(QStringLiteral("CompanyId"))->setAsString(newCode);
            password->setAsString(SealedSecret::seal(plain));
            // The post also runs the table's handlers: SettingsBeforePost returns early because
            // TemplateId is unchanged, and SettingsAfterPost rereads the connection query.
            settings.post();
        }
        unit.commit();
    }
    // Done after the block has ended, so the table shows the committed rows.
    TovrinCommonShare::OpenOrRefresh(autoDatasets);
}

bool TPaylinkTables::locateUpdate(qint64 staffCode, int flag)
{
    TtvnDBISAMTable &queue = table(QStringLiteral("tblPayrollUpdate"));
    // Refreshed before each search, so rows that other sessions have added or removed are taken
    // into account.
    TovrinCommonShare::OpenOrRefresh(queue);
    // On success the cursor stays on the found row. DeletePayrollUpdate and SetPayrollUpdateError
    // rely on that and act on the current record.
    return queue.locate(QStringLiteral("StaffCode;Flag"), {staffCode, flag});
}

void TPaylinkTables::AddPayrollUpdate(qint64 staffCode, int flag)
{
    if (locateUpdate(staffCode, flag))
        return;
    TtvnDBISAMTable &queue = table(QStringLiteral("tblPayrollUpdate"));
    queue.append();
    queue.fieldByName(QStringLiteral("StaffCode"))->setAsInteger(staffCode);
    queue.fieldByName(QStringLiteral("Flag"))->setAsInteger(flag);
    // Only a duplicate key is absorbed, since the wanted row then exists. Any other failure of the
    // post goes on to the caller.
    try {
        queue.post();
    } catch (const Engine::DuplicateKey &) {
        // Another session queued the same change between the look and the write.
        queue.cancel();
    }
}

bool TPaylinkTables::PayrollUpdateExists(qint64 staffCode, int flag)
{
    return locateUpdate(staffCode, flag);
}

void TPaylinkTables::DeletePayrollUpdate(qint64 staffCode, int flag)
{
    // A change that is not queued is passed over, so deleting twice does no harm.
    if (locateUpdate(staffCode, flag))
        table(QStringLiteral("tblPayrollUpdate")).deleteRecord();
}

void TPaylinkTables::SetPayrollUpdateError(qint64 staffCode, int flag, const QString &message)
{
    // An error text is only kept on a queued change; no row is made for it.
    if (!locateUpdate(staffCode, flag))
        return;
    TtvnDBISAMTable &queue = table(QStringLiteral("tblPayrollUpdate"));
    queue.edit();
    queue.fieldByName(QStringLiteral("ErrorMsg"))->setAsString(message);
    queue.post();
}

QString TPaylinkTables::dataSourceName(const QString &templateId, const QString &companyId)
{
    const QString programId = RunSql(QStringLiteral("select ProgramId from PLTemplate where Id = :Id"),
                                     QStringLiteral("ProgramId"), {{QStringLiteral("Id"), templateId}});
    // Program id "abc" and company "C01" give "ABC_C01".
    return programId.isEmpty() ? QString() : programId.toUpper() + QLatin1Char('_') + companyId;
}

void TPaylinkTables::rebuildAutoDatasets(const QString &companyId, const QString &templateId)
{
    // This only adds rows, so the company's old ones must be deleted first, as TemplateIdChange
    // does. The employee subs are sorted to the front, so the shared "Masterfile" row is written
    // with IsEmployeeSub true, even if a plain dataset has that name too.
    auto datasets = m_dbFunctions.CreateQuery(
        QStringLiteral("select DatasetName, IsEmployeeSub from PLProgramDataset where TemplateId = :TemplateId "
                       "order by IsEmployeeSub desc, DatasetName"),
        false, {{QStringLiteral("TemplateId"), templateId}});
    datasets->open();
    QStringList written;
    for (; !datasets->eof(); datasets->next()) {
        const bool employeeSub = datasets->fieldByName(QStringLiteral("IsEmployeeSub"))->asBoolean();
        const QString name = employeeSub ? QStringLiteral("Masterfile") : datasets->fieldByName(QStringLiteral("DatasetName"))->asString();
        // All employee subs share one name, so only the first is written. Subs "Address" and
        // "Bank" with a plain "Leave" give two rows, "Masterfile" and "Leave".
        if (written.contains(name))
            continue;
        written.append(name);
        RunSql(QStringLiteral("insert into PLAutoDataset (CompanyCode, TemplateId, DatasetName, IsEmployeeSub, Auto) "
                              "values (:CompanyCode, :TemplateId, :DatasetName, :IsEmployeeSub, :Auto)"),
               {},
               {{QStringLiteral("CompanyCode"), companyId},
                {QStringLiteral("TemplateId"), templateId},
                {QStringLiteral("DatasetName"), name},
                {QStringLiteral("IsEmployeeSub"), employeeSub},
                {QStringLiteral("Auto"), false}});
    }
}

void TPaylinkTables::TemplateIdChange(Engine::Field &templateId)
{
    Engine::DataSet &settings = *templateId.dataSet();
    const QString companyId = settings.fieldByName(QStringLiteral("CompanyId"))->asString();
    const QString newId = templateId.asString();
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
    try {
        // The statement runs at once, while the settings row is still being edited, and does not
        // wait for its post.
        RunSql(QStringLiteral("delete from PLAutoDataset where CompanyCode = :CompanyCode"), {},
               {{QStringLiteral("CompanyCode"), companyId}});
        Engine::Field *dataSource = settings.fieldByName(QStringLiteral("DataSource"));
        // Without a template there is no data source name and no dataset list to build.
        if (newId.isEmpty()) {
            dataSource->clear();
        } else {
            dataSource->setAsString(dataSourceName(newId, companyId));
            // The connection follows the new template but stays closed until it is switched on.
            if (TPayroll *payroll = m_payrolls.Find(companyId)) {
                // Only the id is set here. The template itself is loaded by ActiveChange, which
                // sees that Template.Id differs when the company is switched on.
                payroll->TemplateId = newId;
                payroll->Active = false;
            }
            rebuildAutoDatasets(companyId, newId);
        }
        // This raises ActiveChange in turn, which returns at once for false.
        settings.fieldByName(QStringLiteral("Active"))->setAsBoolean(false);
        TovrinCommonShare::OpenOrRefresh(table(QStringLiteral("tblAutoDataset")));
    } catch (...) {
        // The progress bar is finished on this path as well, and the exception then goes on to the
        // caller.
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
        throw;
    }
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
}

void TPaylinkTables::ActiveChange(Engine::Field &active)
{
    // Only switching on needs the template, so switching off does nothing here.
    if (!active.asBoolean())
        return;
    Engine::DataSet &settings = *active.dataSet();
    const QString templateId = settings.fieldByName(QStringLiteral("TemplateId"))->asString();
    TPayroll *payroll = m_payrolls.Find(settings.fieldByName(QStringLiteral("CompanyId"))->asString());
    // The template is loaded if the connection still holds another one, as it does after
    // TemplateIdChange. A company without a connection entry is passed over.
    if (payroll && payroll->Template.Id != templateId) {
        payroll->Template.DBFunctions = &m_dbFunctions;
        payroll->Template.Load(templateId);
    }
}

void TPaylinkTables::SettingsBeforePost(Engine::DataSet &settings)
{
    Engine::Field *templateId = settings.fieldByName(QStringLiteral("TemplateId"));
    const bool inserting = settings.state() == Engine::DataSetState::Insert;
    // A new row always goes on, while an edited one does so only when its template changed. Other
    // edits leave the data source name as it is.
    if (!inserting && templateId->oldValue() == templateId->value())
        return;
    const QString companyId = settings.fieldByName(QStringLiteral("CompanyId"))->asString();
    const QString name = dataSourceName(templateId->asString(), companyId);
    settings.fieldByName(QStringLiteral("DataSource"))->setAsString(name);
    // This is an update only, so a company without a PLCompanyDSN row gets none here.
    RunSql(QStringLiteral("update PLCompanyDSN set DSNName = :DSNName where Code = :Code"), {},
           {{QStringLiteral("DSNName"), name}, {QStringLiteral("Code"), companyId}});
}

void TPaylinkTables::SettingsAfterPost(Engine::DataSet &)
{
    Engine::DataSet &connections = dataSet(QStringLiteral("qryConnInfo"));
    // Closing and opening runs the query again, so ConnectPayroll and the CompanyName lookup work
    // with the values just posted.
    connections.close();
    connections.open();
}
