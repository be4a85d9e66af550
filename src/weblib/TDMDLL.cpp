/*
 * Builds a data module from a fixed list of component declarations and connects it either to a
 * local data folder or to a server database. A connection runs in a set order: a session is
 * created and opened, the module adopts it, fields are declared, their events bound, settings
 * loaded and the work tables opened. An exception in any of these steps goes through Disconnect
 * and comes back as a message. Loading the settings also fills the shared ShareState and
 * OptionValues and may hook the tables to the email queue. The remaining methods look up staff,
 * payroll fields and web rights, and draw new keys, on the components opened here.
 */
#include "TDMDLL.h"

#include "RecordRules.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "shared/DataSetShare.h"
#include "shared/LocationFile.h"
#include "shared/MemoFields.h"
#include "shared/ModuleSessions.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/CalculatedFields.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

using C = ComponentDecl;

// The fields a component offers the exports. Every: each column of its file. Declared: the
// program's list for the component (the file's stored columns and the table's '@' fields) less the
// names the library leaves out; the '@' fields are never calculated here, so they stay empty.
struct Fields
{
    enum Kind { Every, Declared };
    Kind kind = Every;
    const char *without = nullptr; // ';' between the names
};
using F = Fields;
// Shorthand for the rows that offer the declared list with nothing left out.
constexpr Fields Declared{F::Declared};

// Pairs what the data module needs to build a component with the field choice that declareFields
// applies later; build receives the decl part alone.
struct LibraryComponent
{
    ComponentDecl decl;
    Fields fields = {};
};

// The compiler joins the pieces as they stand, so the ';' that ends the first one matters: without
// it "Witness2Statement" and "ManagedBy" would run into one name that matches neither field, and
// both would stay on offer.
const char *const IncidentLacks = "Comment;VictimBodyPart;VictimCompany;WitnessStatement;Witness2Statement;"
                                  "ManagedBy;ManagedBy2;ManagedBy3;@ManagedByName;@ManagedByName2;@ManagedByName3";
// Mixes stored columns with '@' fields, which works because declareFields removes names after both
// sorts have been added. Here too each piece but the last must end in ';'.
const char *const IncidentEmployeeLacks =
    "EmploymentType;Class;RemHoursWorked;RemHrsWorkedType;RemHourlyRate;RemAvgEarn;TravellingFrom;TravellingTo;"
    "TravellingMode;RTWCoordinatorYes;RTWCoordinatorNo;RTWCoordinatorCode;FirstAidYes;FirstAidNo;FollowupCareYes;"
    "FollowupCareNo;CreatedBy;CreatedByEmployee;CreatedWhen;@RTWCoordinator;faActionCode;faRTWCode;fcActionCode;"
    "fcRTWCode;BirthDate;Sex";

// Every table of the library lives in its one database; no component has a creation stamp.
// TStaffPerformance also offers the web key (LinkingKey) wherever its file holds one: the stored
// columns are offered anyway, so it needs no entry of its own.
const LibraryComponent Components[] = {
    {{.name = "TcomCheckKey", .table = "TableCode.DAT", .audit = C::Off}},
    {{.name = "TcomTableCode", .table = "TableCode.DAT", .index = "idx_TableCodeLongDesc", .filtered = true, .audit = C::Off}, Declared},
    {{.name = "FcomRegistration", .table = "Registration.DAT", .filtered = true, .email = C::Off, .audit = C::Off}},
    {{.name = "FcomCompanyWork", .table = "Company.DAT", .index = "idxCompany_Name", .audit = C::Off}, Declared},
    {{.name = "TStaff", .table = "Staff.DAT", .audit = C::Off, .events = "BeforePost=TStaffBeforePost"}, {F::Declared, "@sprProviderName;@RemHrsWorkedTypeName"}},
    {{.name = "FPositionStaffWork", .table = "PositionStaff.DAT", .audit = C::Off}, Declared},
    {{.name = "FPositionWork", .table = "Position.DAT", .audit = C::Off}},
    {{.name = "TcomPhone", .table = "Phone.DAT", .audit = C::Off, .events = "BeforePost=TcomPhoneBeforePost;AfterPost=TcomPhoneAfterPost;OnNewRecord=TcomPhoneNewRecord"}, Declared},
    {{.name = "TcomAddress", .table = "address.DAT", .audit = C::Off, .events = "BeforePost=TcomAddressBeforePost;AfterPost=TcomAddressAfterPost;OnNewRecord=TcomAddressNewRecord"}, Declared},
    {{.name = "TcomContact", .table = "Contact.DAT", .audit = C::Off, .events = "BeforePost=TcomContactBeforePost"}, Declared},
    {{.name = "FContactLookup", .table = "Contact.DAT", .audit = C::Off, .events = "BeforePost=FContactLookupBeforePost"}},
    {{.name = "FContactStaffLookup", .table = "Contact.DAT", .filter = "Type = 'HRStaff'", .audit = C::Off}},
    {{.name = "FStaffLeaveAccrualWork", .table = "LeaveAccrual.DAT", .filtered = true, .audit = C::Off}, Declared},
    {{.name = "QAccrualType", .table = "TableCode.DAT", .index = "idx_TableCodeLongDesc", .filter = "ParentCode = 365", .audit = C::Off}, Declared},
    {{.name = "TStaffLeave", .table = "Leave.DAT", .filtered = true, .audit = C::Off, .events = "AfterOpen=TStaffLeaveAfterOpen;BeforePost=TStaffLeaveBeforePost;OnNewRecord=TStaffLeaveNewRecord"}, Declared},
    {{.name = "TStaffEducation", .table = "Education.DAT", .filtered = true, .audit = C::Off, .events = "BeforePost=TStaffEducationBeforePost"}, {F::Declared, "@RequestByName;@ApprovedByName"}},
    {{.name = "TStaffPerformance", .table = "Performance.DAT", .filtered = true, .audit = C::Off, .events = "BeforePost=TStaffPerformanceBeforePost"}, Declared},
    {{.name = "TStaffEmergency", .table = "Emergency.DAT", .audit = C::Off, .events = "BeforePost=TStaffEmergencyBeforePost"}, Declared},
    {{.name = "TIncident", .table = "Incident.DAT", .indexFields = "Code", .audit = C::Off, .events = "BeforePost=TIncidentBeforePost"}, {F::Declared, IncidentLacks}},
    {{.name = "TIncidentEmployee", .table = "IncidentEmployee.DAT", .filtered = true, .audit = C::Off, .events = "BeforePost=TIncidentEmployeeBeforePost;OnNewRecord=TIncidentEmployeeNewRecord"}, {F::Declared, IncidentEmployeeLacks}},
    {{.name = "THazard", .table = "Hazard.DAT", .indexFields = "Code", .audit = C::Off, .events = "BeforePost=THazardBeforePost"}, Declared},
    {{.name = "TEquipment", .table = "Equipment.DAT", .audit = C::Off}},
    {{.name = "TArea", .table = "Area.DAT", .audit = C::Off}},
    {{.name = "TLocation", .table = "Location.DAT", .audit = C::Off}, Declared},
    {{.name = "QUserList", .table = "USER.DAT", .filter = "Type = 'U'", .email = C::Off, .audit = C::Off}},
    {{.name = "TcomEmailDefault", .table = "EmailDefault.DAT", .index = "idxSortOrder", .email = C::Off, .audit = C::Off}, Declared},
    {{.name = "tblEmailProcess", .table = "EmailProcess.DAT", .email = C::Off, .audit = C::Off}},
    {{.name = "memEmployee", .kind = C::MemoryTable}},
    {{.name = "memArea", .kind = C::MemoryTable}},
    {{.name = "memLocation", .kind = C::MemoryTable}},
    {{.name = "qryTemp", .kind = C::Query, .table = "select Max(Code) from Staff"}},
    {{.name = "qryPayrollFields", .kind = C::Query,
      .table = "select R.PayrollFields, R.IsActive from PLRule R, PLSetting S where S.CompanyId = :CompanyId and "
               "R.TemplateId = S.TemplateId and R.DatasetName = 'Employee'"}},
    // The login's columns and its profile's, side by side: OpenWebUserSecurity picks one of each pair.
    {{.name = "qryWebUserSecurity", .kind = C::Query,
      .table = "select L.StaffCode, L.AccessEmpProfileOverride, L.AccessOHSProfileOverride, "
               "L.AccessViewOwn, L.AccessViewSub, L.AccessViewLevel, L.AccessViewLevelNbr, "
               "L.AccessViewLevelNbrBelow, L.AccessViewLocation, L.AccessViewLocationCode, "
               "L.AccessAllAreas, L.AccessAreaCode, L.AccessAreaCode2, L.AccessAreaCode3, "
               "P.AccessViewOwn as PAccessViewOwn, P.AccessViewSub as PAccessViewSub, "
               "P.AccessViewLevel as PAccessViewLevel, P.AccessViewLevelNbr as PAccessViewLevelNbr, "
               "P.AccessViewLevelNbrBelow as PAccessViewLevelNbrBelow, P.AccessViewLocation as PAccessViewLocation, "
               "P.AccessViewLocationCode as PAccessViewLocationCode, P.AccessAllAreas as PAccessAllAreas, "
               "P.AccessAreaCode as PAccessAreaCode, P.AccessAreaCode2 as PAccessAreaCode2, "
               "P.AccessAreaCode3 as PAccessAreaCode3 "
               "from WebLogin L, WebProfiles P where L.UserName = :UserName and P.Code = L.ProfileCode"}},
};

// Component name, then the one integer field it gets. The first name must match a MemoryTable row
// of Components, since defineMemoryTables looks it up by that name.
const char *const MemoryTables[][2] = {
    {"memEmployee", "StaffCode"},
    {"memArea", "AreaCode"},
    {"memLocation", "LocationCode"},
};

// Opened, or refreshed when open, in this order after each connection.
const char *const WorkTables[] = {"FPositionStaffWork", "FPositionWork", "TcomPhone", "TcomAddress",
                                  "TcomContact", "TStaff", "FStaffLeaveAccrualWork", "QAccrualType"};

// The declarations in one run, as the data module builds them.
const std::vector<ComponentDecl> &declarations()
{
    // Built at the first call and kept for the life of the program, so the pointers given to build
    // stay valid after the constructor has returned.
    static const std::vector<ComponentDecl> list = [] {
        std::vector<ComponentDecl> all;
        for (const LibraryComponent &component : Components)
            all.push_back(component.decl);
        return all;
    }();
    return list;
}

// Used both as the module's database name and to find the database within a new session, so the
// two cannot drift apart.
const QString CommonDatabase = QStringLiteral("DBCommon");
const QString CustomSection = QStringLiteral("OptionsCustom");

} // namespace

// Handlers are registered before the rows that name them in .events are built, and the memory
// tables come last because they are looked up among the built components. Nothing is connected
// yet: that takes ConnectFromIni or SetConnectionText.
TDMDLL::TDMDLL()
    : DataModule(QStringLiteral("DMDLL"), QStringLiteral("sesDBCommon"), CommonDatabase)
{
    RecordRules::registerHandlers(*this);
    build(declarations().data(), declarations().data() + declarations().size());
    defineMemoryTables();
}

// Disconnecting here, while the members still exist, clears the email hooks that hold a pointer to
// this object before the tables are closed.
TDMDLL::~TDMDLL()
{
    Disconnect();
}

// Runs after the session is adopted, because the stored columns are read from the table files. A
// component that already has fields keeps them, so a second connection does not add them twice.
void TDMDLL::declareFields()
{
    for (const LibraryComponent &component : Components) {
        if (component.fields.kind != Fields::Declared)
            continue;
        TtvnDBISAMTable &declaring = table(QLatin1String(component.decl.name));
        if (declaring.fieldCount() > 0)
            continue; // described at an earlier connection
        try {
            declaring.addFieldsForStoredColumns();
        } catch (const Engine::NotFound &) {
            continue; // a missing table fails when it is opened
        }
        // The calculated fields go in before the removal below, because the leave-out lists name
        // some of them, such as @RequestByName of TStaffEducation.
        Catalogue::addCalculatedFields(declaring, declaring.tableName());
        // A null list becomes an empty string, which splits into no names, so a plain Declared row
        // loses nothing.
        const QString without = QLatin1String(component.fields.without);
        for (const QString &name : without.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // A listed name may be absent from this database's file; it is then passed over rather
            // than treated as an error.
            if (declaring.hasField(name))
                declaring.removeField(name);
        }
    }
}

void TDMDLL::defineMemoryTables()
{
    for (const auto &table : MemoryTables)
        dataSet(QLatin1String(table[0])).addField(QLatin1String(table[1]), Engine::FieldType::Integer);
}

bool TDMDLL::IsIPAddress(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    // Empty pieces are dropped by the split, so "" or "." leaves none; without this test the loop
    // would have nothing to reject and the answer would be true.
    if (pieces.isEmpty())
        return false;
    for (const QString &piece : pieces) {
        if (!digits.match(piece).hasMatch())
            return false;
    }
    return true;
}

TDMDLL::Target TDMDLL::parseConnectionText(const QString &text)
{
    Target target;
    const int separator = text.indexOf(QLatin1Char(';'));
    const QString first = separator < 0 ? text : text.left(separator);
    // The literal is the two characters colon and backslash, as in a drive path; a leading '/'
    // marks a folder as well. For a folder, whatever follows the ';' is ignored.
    if (first.contains(QLatin1String(":\\")) || first.startsWith(QLatin1Char('/'))) {
        target.directory = first;
        return target;
    }
    target.remote = true;
    target.remoteDatabase = first;
    const QString second = separator < 0 ? QString() : text.mid(separator + 1);
    if (IsIPAddress(second))
        target.remoteAddress = second;
    else
        target.remoteHost = second;
    return target;
}

// Connects with the settings of the location file in the given folder. It reports nothing to the
// caller: a missing file, an unreadable one or a failed connect each leave the module
// disconnected.
void TDMDLL::ConnectFromIni(const QString &libraryDir)
{
    Disconnect();
    // Remembered even if the file turns out to be missing, because connect reads the server login
    // from this folder, also for a later SetConnectionText.
    m_libraryDir = libraryDir;
    const QString path = QDir(libraryDir).filePath(LocationFile::fileName(QStringLiteral("HR")));
    if (!QFileInfo::exists(path))
        return;
    try {
        const LocationSettings location = LocationFile::read(path, QStringLiteral("Common"));
        Target target;
        target.directory = location.CommonDir;
        target.remoteHost = location.RemoteHost;
        target.remoteAddress = location.RemoteAddress;
        target.remote = location.RemoteMode();
        target.remoteDatabase = location.serverDatabase;
        connect(target);
    } catch (const std::exception &) {
        // A bad location file (a Port out of range) leaves the library disconnected.
    }
}

// Returns an empty string on success and the reason otherwise. The old connection is dropped
// first, so a failure does not bring it back.
QString TDMDLL::SetConnectionText(const QString &text)
{
    Disconnect();
    return connect(parseConnectionText(text));
}

// Shared end of both ways to connect. The location file, if there is one, supplies the base
// settings and the target then overrides folder, host, address and, for a server, the database
// name.
QString TDMDLL::connect(const Target &target)
{
    try {
        LocationSettings location;
        const QString path = QDir(m_libraryDir).filePath(LocationFile::fileName(QStringLiteral("HR")));
        if (!m_libraryDir.isEmpty() && QFileInfo::exists(path))
            location = LocationFile::read(path, QStringLiteral("Common")); // the server login
        location.CommonDir = target.directory;
        // Host and address are emptied for a folder target, so that values read from the file do
        // not reach the new session's settings.
        location.RemoteHost = target.remote ? target.remoteHost : QString();
        location.RemoteAddress = target.remote ? target.remoteAddress : QString();
        if (target.remote) {
            location.serverDatabase = target.remoteDatabase;
            // A remote text with neither host nor address still means the server.
            if (location.RemoteHost.isEmpty() && location.RemoteAddress.isEmpty())
                location.RemoteHost = QStringLiteral("localhost");
        } else if (!QFileInfo(target.directory).isDir()) {
            // Caught below and returned as the message. An empty directory ends here too.
            throw Engine::NotFound(QStringLiteral("The folder %1 does not exist").arg(target.directory));
        }
        // The database is opened before the module adopts the session, so a failed open throws
        // while the session is still held by this local variable alone.
        auto session = ModuleSessions::create(location, CommonDatabase);
        session->setLockRetryCount(ModuleSessions::LongLockRetries);
        session->setPrivateDir(QDir::tempPath() + QLatin1Char('/'));
        session->databaseByName(CommonDatabase)->open();
        adoptSession(std::move(session));
        // Needs the adopted session to read the columns. The field events are bound right after
        // it, once the declared fields exist.
        declareFields();
        RecordRules::bindFieldEvents(*this);
        m_connected = true;
        // Comes before the work tables so that the options in OptionValues already belong to this
        // database when those tables open.
        LoadSettings();
        OpenWorkTables();
        return {};
    } catch (const std::exception &error) {
        // Whatever step failed, the library is disconnected and says why.
        const QString message = QString::fromUtf8(error.what());
        Disconnect();
        // An empty result means success to the caller, so an exception without text gets a fixed
        // message.
        return message.isEmpty() ? QStringLiteral("Cannot connect to DB") : message;
    }
}

// Called before each connection, after a failed one and from the destructor, so it must cope with
// a module that is half connected or not connected at all. Hooks go first, then the tables are
// closed, and the session they use is released last.
void TDMDLL::Disconnect()
{
    unhookEmailTriggers();
    for (Engine::DataSet *component : components()) {
        // The try stands inside the loop so that one component that fails to cancel or close does
        // not keep the rest open.
        try {
            CancelPendingEdit(*component);
            component->close();
        } catch (const std::exception &) {
        }
    }
    adoptSession(nullptr);
    m_connected = false;
}

// Reads the registration row and spreads it over the module's own members, ShareState and
// OptionValues. The shared ones are overwritten at each connection, so they reflect the latest
// database loaded.
void TDMDLL::LoadSettings()
{
    TtvnDBISAMTable &registration = table(QStringLiteral("FcomRegistration"));
    TovrinCommonShare::OpenOrRefresh(registration);
    registration.first();
    // Prefers the primary row of product HR; with no such row, the first row of the table stands
    // in.
    if (!registration.locate(QStringLiteral("Product;Primary"), {QStringLiteral("HR"), true}))
        registration.first();
    ShareState &state = ShareState::instance();
    state.RegisteredCompanyName = registration.fieldValue(QStringLiteral("CompanyName")).toString();
    m_companyId = registration.fieldValue(QStringLiteral("Code")).toString();
    state.RegisteredCompanyId = m_companyId;
    state.RegisteredCompanyACN = registration.fieldValue(QStringLiteral("CompanyACN")).toString();
    m_companyCode = registration.fieldValue(QStringLiteral("CompanyCode")).toLongLong();
    state.RegisteredCompanyCode = m_companyCode;
    // Starts empty, so a registration table without an IniSettings field yields empty settings
    // instead of keeping those of the previous database.
    MemIniFile settings;
    if (Engine::Field *memo = registration.findField(QStringLiteral("IniSettings")))
        TovrinCommonShare::MemoFieldToIni(settings, *memo);
    m_settings = settings;
    OptionValues::store() = m_settings; // what the shared rules read
    ReadEmailOptions();
    // Cleared before the table check: a database without both payroll tables must not inherit the
    // fields of the last one.
    m_payrollFields.clear();
    if (database()->tableExists(QStringLiteral("PLRule")) && database()->tableExists(QStringLiteral("PLSetting"))) {
        // The cast is unchecked and holds because Components declares qryPayrollFields as a Query;
        // the same goes for qryWebUserSecurity.
        auto &query = static_cast<Engine::Query &>(dataSet(QStringLiteral("qryPayrollFields")));
        query.close();
        query.setParam(QStringLiteral("CompanyId"), m_companyId);
        query.open();
        for (query.first(); !query.eof(); query.next()) {
            // The query returns inactive rules too, and they are dropped here. The text of an
            // active row goes in whole, as one entry.
            if (query.fieldValue(QStringLiteral("IsActive")).toBool())
                m_payrollFields << query.fieldValue(QStringLiteral("PayrollFields")).toString();
        }
        query.close();
    }
    // Decided after ReadEmailOptions has run. With the flag off or the mode at 2 no hook is set,
    // and posts queue no email.
    if (m_emailFlag && m_emailMode != 2)
        HookEmailTriggers();
}

// The defaults, false and 2, each keep the hooks off, so a database without these options queues
// nothing.
void TDMDLL::ReadEmailOptions()
{
    m_emailFlag = m_settings.readBool(CustomSection, QStringLiteral("EmailFlag"), false);
    m_emailMode = int(m_settings.readInteger(CustomSection, QStringLiteral("emailMode"), 2));
}

// An exception from any of these tables reaches connect, which then disconnects: a connection
// counts as made only when the whole list is open.
void TDMDLL::OpenWorkTables()
{
    for (const char *name : WorkTables)
        TovrinCommonShare::OpenOrRefresh(dataSet(QLatin1String(name)));
}

// Loads the email definitions, gives the triggers a callback and routes the table events to them.
// When a trigger fires the callback, its group and key end up as a row in tblEmailProcess through
// QueueEmailEvent.
void TDMDLL::HookEmailTriggers()
{
    TovrinCommonShare::OpenOrRefresh(dataSet(QStringLiteral("tblEmailProcess")));
    Engine::DataSet &definitions = dataSet(QStringLiteral("TcomEmailDefault"));
    TovrinCommonShare::OpenOrRefresh(definitions);
    m_triggers.EmailTriggersLoad(definitions);
    m_triggers.EmailTriggerInit(&definitions, [this](qint64 group, qint64 key, TtvnDBISAMTable &, bool add) {
        QueueEmailEvent(group, key, add);
    });
    for (Engine::DataSet *component : components()) {
        // Components of other classes lack these three hooks and are passed over.
        auto *hooked = dynamic_cast<TtvnDBISAMTable *>(component);
        if (!hooked)
            continue;
        hooked->EmailBeforePost = [this](TtvnDBISAMTable &t) { m_triggers.EmailTriggerBeforePost(t); };
        hooked->EmailAfterPost = [this](TtvnDBISAMTable &t) { m_triggers.EmailTriggerAfterPost(t); };
        hooked->EmailBeforeDelete = [this](TtvnDBISAMTable &t) { m_triggers.EmailTriggerBeforeDelete(t); };
    }
}

// Clears the same three hooks that HookEmailTriggers sets, so a hook added there needs a line
// here. Running it with no hooks set changes nothing.
void TDMDLL::unhookEmailTriggers()
{
    for (Engine::DataSet *component : components()) {
        if (auto *hooked = dynamic_cast<TtvnDBISAMTable *>(component)) {
            hooked->EmailBeforePost = nullptr;
            hooked->EmailAfterPost = nullptr;
            hooked->EmailBeforeDelete = nullptr;
        }
    }
}

// Keeps at most one waiting row for a group and key. If group 3, key 120 is queued with add true
// and then again with add false, the second call finds the row and returns, so the row keeps Add
// as true.
void TDMDLL::QueueEmailEvent(qint64 group, qint64 key, bool add)
{
    TtvnDBISAMTable &queue = table(QStringLiteral("tblEmailProcess"));
    TovrinCommonShare::OpenOrRefresh(queue);
    if (queue.locate(QStringLiteral("Group;EmailKey"), {group, key}))
        return;
    queue.append();
    queue.fieldByName(QStringLiteral("Group"))->setValue(group);
    queue.fieldByName(QStringLiteral("EmailKey"))->setValue(key);
    queue.fieldByName(QStringLiteral("Add"))->setValue(add);
    queue.post();
}

// On a match the TStaff cursor stays on the found row, ready for the caller to read. Case is
// ignored, and a field TStaff does not offer, including the two names left out in Components,
// gives false.
bool TDMDLL::LocateStaff(const QString &fieldName, const QString &value)
{
    Engine::DataSet &staff = dataSet(QStringLiteral("TStaff"));
    TovrinCommonShare::OpenOrRefresh(staff);
    if (!staff.hasField(fieldName))
        return false;
    return staff.locate(fieldName, QVariant(value), Engine::LocateOption::CaseInsensitive);
}

// EmployeeID counts even when no payroll rule was loaded. Other names must equal a loaded entry
// exactly, case included.
bool TDMDLL::IsPayrollField(const QString &name)
{
    return name == QLatin1String("EmployeeID") || m_payrollFields.contains(name);
}

// Combines a login with its profile into one set of rights. The query joins the two, so an unknown
// user, or a login whose ProfileCode matches no profile, gives no row and the rights come back as
// constructed, without found being set.
TDMDLL::WebRights TDMDLL::OpenWebUserSecurity(const QString &userName)
{
    auto &query = static_cast<Engine::Query &>(dataSet(QStringLiteral("qryWebUserSecurity")));
    // Closed first because an exception in an earlier call could have left it open with another
    // user's row; the parameter then applies to a fresh run.
    query.close();
    query.setParam(QStringLiteral("UserName"), userName);
    query.open();
    WebRights rights;
    if (query.isEmpty()) {
        query.close();
        return rights;
    }
    // Two separate switches: this one governs the employee rights, the next the area rights. With
    // this one true and the other false, viewOwn comes from AccessViewOwn of the login and
    // allAreas from PAccessAllAreas of the profile.
    const bool employeeOverride = query.fieldValue(QStringLiteral("AccessEmpProfileOverride")).toBool();
    const bool safetyOverride = query.fieldValue(QStringLiteral("AccessOHSProfileOverride")).toBool();
    // Relies on the query naming each profile column 'P' plus the login's column name, as in
    // PAccessViewSub. A new right therefore needs both columns in the select list.
    auto pick = [&query](bool fromLogin, const char *name) {
        const QString column = QLatin1String(name);
        return query.fieldValue(fromLogin ? column : QLatin1Char('P') + column);
    };
    rights.found = true;
    rights.staffCode = query.fieldValue(QStringLiteral("StaffCode")).toLongLong();
    rights.viewOwn = pick(employeeOverride, "AccessViewOwn").toBool();
    rights.viewSub = pick(employeeOverride, "AccessViewSub").toBool();
    rights.viewLevel = pick(employeeOverride, "AccessViewLevel").toBool();
    rights.levelNumber = pick(employeeOverride, "AccessViewLevelNbr").toLongLong();
    // The column holds a number that is used as a flag: 0 is false, anything else true.
    rights.levelBelow = pick(employeeOverride, "AccessViewLevelNbrBelow").toLongLong() != 0;
    rights.viewLocation = pick(employeeOverride, "AccessViewLocation").toBool();
    rights.locationCode = pick(employeeOverride, "AccessViewLocationCode").toLongLong();
    rights.allAreas = pick(safetyOverride, "AccessAllAreas").toBool();
    rights.areaCodes[0] = pick(safetyOverride, "AccessAreaCode").toLongLong();
    rights.areaCodes[1] = pick(safetyOverride, "AccessAreaCode2").toLongLong();
    rights.areaCodes[2] = pick(safetyOverride, "AccessAreaCode3").toLongLong();
    query.close();
    return rights;
}

void TDMDLL::CancelPendingEdit(Engine::DataSet &table)
{
    // Called while a failure is on its way out: a cancel that fails too must not hide it.
    try {
        if (table.isEditing())
            table.cancel();
    } catch (const std::exception &) {
    }
}

CommonDataShare::KeyCursors TDMDLL::keyCursors()
{
    // The draw searches the counter in the database and edits it under its lock: an open code
    // list needs no refresh first.
    Engine::DataSet &codes = dataSet(QStringLiteral("TcomTableCode"));
    if (!codes.isActive())
        codes.open();
    // Unlike the code list, TcomCheckKey is passed on in whatever state it is in.
    return {table(QStringLiteral("TcomCheckKey")), codes};
}

// Opens or refreshes the four contact tables before handing them over, so the shared routines
// start from current rows. The options are the store that LoadSettings filled.
CommonDataShare::ContactCursors TDMDLL::contactCursors()
{
    for (const char *name : {"TcomContact", "FcomCompanyWork", "TcomAddress", "TcomPhone"})
        TovrinCommonShare::OpenOrRefresh(dataSet(QLatin1String(name)));
    return {table(QStringLiteral("TcomContact")), dataSet(QStringLiteral("FcomCompanyWork")), keyCursors(),
            table(QStringLiteral("TcomAddress")), table(QStringLiteral("TcomPhone")), nullptr, OptionValues::store()};
}

// Draws the next key from the given counter for a table file. Callers can rely on a positive
// result.
qint64 TDMDLL::nextKey(int counter, const QString &tableFile)
{
    const CommonDataShare::KeyCursors keys = keyCursors();
    const qint64 code = CommonDataShare::GetUniqueKey(keys.checkKey, keys.tableCode, counter, tableFile, databaseName(),
                                                      sessionName(), 2, 1, false);
    // Zero or a negative code means no key was drawn; throwing here keeps it from being stored as
    // a record's code.
    if (code <= 0)
        throw Engine::NotFound(QStringLiteral("There is no key counter %1 for %2").arg(counter).arg(tableFile));
    return code;
}
