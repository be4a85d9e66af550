#include "CustomTables.h"

#include "CommonTables.h"
#include "CustomTables1.h"
#include "OpenTables.h"

#include "data/associations/AssociationRules.h"
#include "data/accruals/LeaveAccrualRules.h"
#include "data/imports/ImportDoors.h"
#include "data/weblogins/WebLogins.h"
#include "data/calc/CustomCalcBindings.h"
#include "data/posting/PostingRules.h"
#include "data/staffpay/StaffPayRules.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/SchemaCache.h"
#include "engine/Session.h"
#include "foundation/ErrorReport.h"
#include "foundation/SecurityData.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "platform/SystemFolders.h"
#include "shared/CommonDataShare.h"
#include "shared/ModuleSessions.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/CalculatedFields.h"
#include "toolkit/DataSource.h"

using TovrinCommon::CallError;

namespace {

const QString ModuleName = QStringLiteral("TCustomTables");
const QString SessionName = QStringLiteral("sesDBCustom");
const QString DatabaseName = QStringLiteral("DBCustom");

TCustomTables *liveModule = nullptr;

TCustomTables::SecondModuleFactory &secondModuleFactory()
{
    static TCustomTables::SecondModuleFactory factory;
    return factory;
}

// Handlers whose rules are built with the record rules; bound by those rules when they arrive.
const char *const PendingHandlers[] = {
    // Posting and deleting.
    "TStaffRemunerationBeforeDelete",
    // New-record defaults.
    "TPositionNewRecord",
};

// The cursors that take their master's fields, '@' fields included, when the master opens,
// and the staff contacts, which take the common module's contact fields when they open.
const QStringList FieldsFromMaster = {
    QStringLiteral("FStaff"),           QStringLiteral("FContactStaff"),         QStringLiteral("FContactStaffLookup"),
    QStringLiteral("FContactStaffLookup2"), QStringLiteral("FStaffEmploymentLookup"),
    QStringLiteral("FStaffRemunerationCalc"), QStringLiteral("FLocationLookup"), QStringLiteral("FPositionLookup"),
    QStringLiteral("FHazardLookup"),    QStringLiteral("FIncidentLookup"),       QStringLiteral("FIncidentEmployeeLookup"),
    QStringLiteral("FEquipmentLookup"), QStringLiteral("FCommitteeLookup"),      QStringLiteral("FAreaLookup"),
};

QString failureText(const QString &lead, std::exception_ptr error)
{
    return lead + QStringLiteral("\r\r") + TovrinCommon::exceptionMessage(error);
}

// The leave export keeps the fields its export declares.
bool keepsOwnFields(const TtvnDBISAMTable &table)
{
    return Engine::tableBaseName(table.tableName()).compare(QLatin1String("LeaveExport"), Qt::CaseInsensitive) == 0;
}

} // namespace

TCustomTables::TCustomTables(const LocationSettings &settings, const EditErrors &editErrors)
    : DataModule(ModuleName, SessionName, DatabaseName)
    , m_settings(settings)
    , m_editErrors(editErrors)
{
    adoptSession(std::make_unique<Engine::Session>(SessionName));
    declare();
    declareDataSources();
    registerHandlers();
    liveModule = this;
}

TCustomTables::~TCustomTables()
{
    if (liveModule == this)
        liveModule = nullptr;
    // The work cursors and the screens' links go before the datasets, and the datasets before
    // the session that disconnects the database; a failure to close changes nothing at exit.
    m_second.reset();
    m_sourcesByName.clear();
    m_sources.clear();
    for (Engine::DataSet *component : components()) {
        try {
            component->close();
        } catch (...) {
        }
    }
}

TCustomTables *TCustomTables::instance()
{
    return liveModule;
}

void TCustomTables::setSecondModuleFactory(SecondModuleFactory factory)
{
    secondModuleFactory() = std::move(factory);
}

const QStringList &TCustomTables::fieldsFromMaster()
{
    return FieldsFromMaster;
}

void TCustomTables::SplashUpdate(Engine::DataSet &)
{
    if (AdministrationServices::values().SplashProgress)
        AdministrationServices::Progress(QString());
}

void TCustomTables::AllNewRecord(Engine::DataSet &)
{
}

void TCustomTables::registerHandlers()
{
    registerHandler(QStringLiteral("SplashUpdate"), &TCustomTables::SplashUpdate);
    registerHandler(QStringLiteral("AllNewRecord"), &TCustomTables::AllNewRecord);
    registerErrorHandler(QStringLiteral("MasterEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             passEditError(false, dataSet, error, action);
                         });
    registerErrorHandler(QStringLiteral("DBISAMEditError"),
                         [this](Engine::DataSet &dataSet, const Engine::EngineError &error, Engine::DataAction &action) {
                             passEditError(true, dataSet, error, action);
                         });
    // Until creation binds them over the other modules and the made fields, these do nothing.
    for (const char *name : {"OpenTablesBefore", "OpenTablesRely", "TPositionSkillBeforeDelete",
                             "TStaffMembershipAfterOpen", "TStaffSkillAfterOpen", "TStaffEmploymentBeforeEdit",
                             "EmploymentBeforePost", "EmploymentAfterPost", "TStaffEmploymentAfterDelete",
                             "TPositionSkillNewRecord", "TPositionEducationNewRecord", "TStaffRemunerationNewRecord",
                             "TStaffLeaveNewRecord"})
        registerHandler(QLatin1String(name), [](Engine::DataSet &) {});
    registerHandler(QStringLiteral("ContacfBeforePost"), [](Engine::DataSet &contact) {
        TovrinCommon::Guarded(QStringLiteral("CustomData.ContacfBeforePost"),
                              [&contact] { TCommonTables::ContactBeforePost(contact); });
    });
    CustomCalc::bindCalcFields(*this);
    CustomData::registerEditHandlers(*this, m_marks.edits);
    AssociationRules::registerHandlers(*this);
    PostingRules::registerHandlers(*this);
    LeaveAccruals::registerHandlers(*this);
    WebLogins::registerHandlers(*this);
    ImportDoors::registerHandlers(*this);
    QStringList pending;
    for (const char *name : PendingHandlers)
        pending << QLatin1String(name);
    markPending(pending);
}

// The module values other rules keep between events start afresh.
void TCustomTables::clearMarks()
{
    AppState::instance().fieldChangeRunning = false;
    m_marks = Marks();
}

// The session is configured afresh: the private folder, then the server or the product folder.
void TCustomTables::connectDatabase(const LocationSettings &settings)
{
    Engine::Session *own = session();
    ModuleSessions::configure(*own, settings, DatabaseName, ModuleSessions::folderOf(settings, DatabaseName),
                              ModuleSessions::StandardLockRetries);
    own->setPrivateDir(StrUtils::GetTempDir());
    database()->open();
}

// Every table of the module gets its stored fields and its table's '@' fields now, so that field
// events can be bound before anything opens; the cursors that copy their master's fields when it
// opens stay empty until then. A table missing from the database fails when it is opened.
void TCustomTables::prepareFields()
{
    CommonDataShare::RefreshDatasets(*this);
    for (Engine::DataSet *component : components()) {
        auto *table = dynamic_cast<TtvnDBISAMTable *>(component);
        if (!table || table->tableName().isEmpty() || keepsOwnFields(*table)
            || FieldsFromMaster.contains(table->name(), Qt::CaseInsensitive))
            continue;
        const Engine::Session *own = Engine::Session::find(table->sessionName());
        if (!own || !own->database(table->databaseName()) || !table->exists())
            continue;
        if (table->fieldCount() == 0)
            table->addFieldsForStoredColumns();
        Catalogue::addCalculatedFields(*table, table->tableName());
    }
}

bool TCustomTables::create()
{
    try {
        clearMarks();
        for (Engine::Database *custom : session()->databases())
            custom->close();
        MainWindowServices::CustomCommonSettings();
    } catch (...) {
        CallError(failureText(QStringLiteral("(PRG) CustomData.CustomTablesCreate4"), std::current_exception()));
    }
    // Both modules' cursors are described as the server's catalogue stands at the start: checked once.
    const Engine::SchemaCache::Hold catalogueHeld;
    try {
        connectDatabase(m_settings);
        makeSecondModule();
        prepareFields();
        CustomData::bindDateChecks(*this);
        PostingRules::bindFieldEvents(*this);
        AssociationRules::bindFieldEvents(*this);
        LeaveAccruals::bindFieldEvents(*this);
        ImportDoors::bindFieldEvents(*this);
        // The shown staff table's payroll key follows the same rules as the work cursor's.
        if (Engine::Field *payrollKey = dataSet(QStringLiteral("TStaff")).findField(QStringLiteral("PayrollKey"));
            payrollKey && m_second) {
            m_second->bindFieldEvent(*payrollKey, QStringLiteral("OnValidate"), QStringLiteral("TStaffPayrollKeyValidate"));
            m_second->bindFieldEvent(*payrollKey, QStringLiteral("OnChange"), QStringLiteral("TStaffPayrollKeyChange"));
        }
        bindKindTables();
        StaffPayRules::registerHandlers(*this);
    } catch (...) {
        CallError(failureText(QStringLiteral("(28) CustomData.CustomTablesCreate\rProblem Accessing Custom Files"),
                              std::current_exception()));
        AppState::instance().databaseError = true;
        return false;
    }
    return true;
}

// The second module reaches this one's datasets and the common module's.
void TCustomTables::makeSecondModule()
{
    if (const SecondModuleFactory &factory = secondModuleFactory()) {
        m_second = factory(*this);
        return;
    }
    TCustomTables1::Neighbours neighbours;
    neighbours.masterEditError = [this](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                        Engine::DataAction &action) { passEditError(false, dataSet, error, action); };
    neighbours.dbisamEditError = [this](Engine::DataSet &dataSet, const Engine::EngineError &error,
                                        Engine::DataAction &action) { passEditError(true, dataSet, error, action); };
    neighbours.common = dynamic_cast<TCommonTables *>(DataModule::named(QStringLiteral("TCommonTables")));
    neighbours.custom = this;
    neighbours.addEmployeeLeaveAccrualDefaults = [this](qint64 staffCode) { AddEmployeeLeaveAccrualDefaults(staffCode); };
    m_second = std::make_unique<TCustomTables1>(neighbours);
    AssociationRules::registerWorkHandlers(*this, *m_second);
}

void TCustomTables::passEditError(bool secondCursor, Engine::DataSet &dataSet, const Engine::EngineError &error,
                                  Engine::DataAction &action)
{
    const ErrorEvent &own = secondCursor ? m_editErrors.dbisamEditError : m_editErrors.masterEditError;
    if (own) {
        own(dataSet, error, action);
        return;
    }
    TSecurityTables *security = TSecurityTables::instance();
    if (!security)
        return;
    if (secondCursor)
        security->DBISAMEditError(dataSet, error, action);
    else
        security->MasterEditError(dataSet, error, action);
}

// The staff contacts' company check comes with the contact rules.
CustomData::KindTableHooks TCustomTables::kindTableHooks()
{
    CustomData::KindTableHooks hooks;
    hooks.positionDescriptionsChanged = &m_marks.positionDescriptionsChanged;
    return hooks;
}

// The masters' opening handlers need the common module and the second module; without them they
// stay unbound and opening a master prepares nothing.
void TCustomTables::bindKindTables()
{
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    if (!common || !m_second)
        return;
    CustomData::KindTables::registerHandlers({*common, *this, *m_second}, kindTableHooks());
}

void TCustomTables::OpenTables(const QString &mode, int kind)
{
    DataModule *common = DataModule::named(QStringLiteral("TCommonTables"));
    if (!common || !m_second) {
        CallError(QStringLiteral("(PRG) CustomData.OpenTables\r\rThe common and the second custom data modules "
                                 "are not there"));
        return;
    }
    CustomData::KindTables({*common, *this, *m_second}, kindTableHooks()).OpenTables(mode, kind);
}
