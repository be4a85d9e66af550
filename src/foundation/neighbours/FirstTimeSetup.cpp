/*
 * Creates missing tables and fills them with the rows a new installation starts from.
 * InitDatabases seeds registration, codes, table descriptions and the ADMIN user through Seeder,
 * which collects failures per table, while writeDeliveredRows writes the common database's rows
 * directly and lets exceptions out. Both share the same write functions, which replace rows by key
 * so that a repeated run leaves no duplicates. Routines and delivered items installed by other
 * subsystems sit in function-local statics; an installed set-up or upgrade routine takes over
 * completely from the code here.
 */
#include "FirstTimeSetup.h"

#include "foundation/BuildInfo.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "shared/KeyCounters.h"
#include "shared/MemIniFile.h"
#include "shared/ModuleSessions.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/CodeLists.h"
#include "shared/catalogue/StandardReports.h"

#include <QFile>
#include <QFileInfo>

namespace FirstTimeSetup {

namespace {

// Rights the first administrator does not get: the designer read-only and e-mail limited to the
// contacts window.
constexpr Rights::Position adminWithheld[] = {Rights::ReportBuilderViewOnly, Rights::EmailContactsOnly};

const QString placeholderCode = QStringLiteral("HR0001");
const QString placeholderCompany = QStringLiteral("My Company");

// A missing, unnamed or unreadable location file gives an empty password instead of an error, so
// firstPassword goes on to its next source.
QString locationPassword(const LocationSettings &settings)
{
    if (settings.filePath.isEmpty() || !QFile::exists(settings.filePath))
        return QString();
    QFile file(settings.filePath);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    MemIniFile ini;
    ini.setText(QString::fromUtf8(file.readAll()));
    return ini.readString(QStringLiteral("FirstTime"), QStringLiteral("AdminPassword"));
}

// The stored form of ADMIN's first password; empty when none was given.
QString firstPasswordHash(const LocationSettings &settings)
{
    QString password = firstPassword(settings);
    const QString hash = PasswordHash::make(password);
    // The blanks may only go in after the hash is made, because they overwrite the very text it is
    // made from.
    password.fill(QLatin1Char(' '));
    return hash;
}

// Runs each table's seeding as a separate stage, so that one failing table does not stop the
// others. It keeps a reference to the session, which must therefore outlive it, and its own copy
// of the progress function, which may be empty.
class Seeder
{
public:
    Seeder(Engine::Session &session, const std::function<void(const QString &)> &progress)
        : m_session(session)
        , m_progress(progress)
    {
    }

    // Gets at most one entry per stage, since a stage that cannot open its table returns before
    // writing. An empty list after the last stage means that all of them succeeded.
    QStringList errors;

    void stage(const QString &text, const QString &database, const QString &tableName, const char *errorKind,
               const std::function<void(TtvnDBISAMTable &)> &write)
    {
        if (m_progress)
            m_progress(text);
        TtvnDBISAMTable table;
        // Opening and writing are caught separately to tell the two failures apart: a User table
        // that does not open gives "Type1: User.DAT", while one that fails during writing gets the
        // caller's prefix, as in "Type2: User.DAT". Exceptions not derived from std::exception
        // pass through to the caller.
        try {
            table.setDatabase(m_session.databaseByName(database));
            table.setTableName(tableName);
            table.open();
        } catch (const std::exception &) {
            errors << QStringLiteral("Type1: ") + tableName + QStringLiteral(".DAT");
            return;
        }
        try {
            write(table);
        } catch (const std::exception &) {
            // The exception may have come between append and post; cancelling drops the
            // half-filled record before the table goes out of scope.
            if (table.isEditing())
                table.cancel();
            errors << QLatin1String(errorKind) + tableName + QStringLiteral(".DAT");
        }
    }

private:
    Engine::Session &m_session;
    std::function<void(const QString &)> m_progress;
};

void deleteWhere(TtvnDBISAMTable &table, const QString &field, const QVariant &value)
{
    // Searches afresh after each deletion until nothing matches, so duplicates go too: with two
    // matching rows, the third locate fails and ends the loop. With no match nothing is deleted.
    while (table.locate(field, value))
        table.deleteRecord();
}

void writeRegistration(TtvnDBISAMTable &registration)
{
    // Only rows of the running product are replaced; registrations of other products in the same
    // table stay.
    const QString product = ShareState::instance().ProductCode;
    deleteWhere(registration, QStringLiteral("Product"), product);
    registration.append();
    registration.fieldByName(QStringLiteral("Code"))->setAsString(placeholderCode);
    registration.fieldByName(QStringLiteral("Product"))->setAsString(product);
    registration.fieldByName(QStringLiteral("Primary"))->setAsBoolean(true);
    registration.fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(1);
    registration.fieldByName(QStringLiteral("CompanyName"))->setAsString(placeholderCompany);
    // The field holds a whole INI text, hence the section header and the CR LF line ends inside
    // the string.
    registration.fieldByName(QStringLiteral("IniSettings"))
        ->setAsString(QStringLiteral("[Options]\r\nVersion=") + TSecurityTables::programVersion()
                      + QStringLiteral("\r\n"));
    registration.post();
}

// Values are matched to columns by position, so the list must follow the table's field order. An
// invalid QVariant leaves its field unset, and surplus values are ignored: five values for a table
// of three fields write only the first three.
void writeRow(TtvnDBISAMTable &table, const QVariantList &values)
{
    table.append();
    for (int i = 0; i < values.size() && i < table.fieldCount(); ++i)
        if (values.at(i).isValid())
            table.field(i)->setValue(values.at(i));
    table.post();
}

// Each code list becomes a row with ParentCode 0, and its entries point back to it by carrying the
// list's number as their ParentCode. The old row is deleted whole, including any counter kept in
// it, so writeCounters has to run after this.
void writeListHeaders(TtvnDBISAMTable &codes)
{
    for (const Catalogue::CodeList &list : Catalogue::codeLists()) {
        deleteWhere(codes, QStringLiteral("Code"), list.number);
        codes.append();
        codes.fieldByName(QStringLiteral("Code"))->setAsInteger(list.number);
        codes.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(QLatin1String(list.name));
        codes.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(QLatin1String(list.name));
        codes.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(0);
        codes.post();
    }
}

// The entries the rules rely on by code. Their texts may be edited; they are never deleted.
void writeDeliveredEntries(TtvnDBISAMTable &codes)
{
    for (const Catalogue::DeliveredEntry &entry : Catalogue::deliveredEntries()) {
        deleteWhere(codes, QStringLiteral("Code"), entry.code);
        codes.append();
        codes.fieldByName(QStringLiteral("Code"))->setAsInteger(entry.code);
        codes.fieldByName(QStringLiteral("ParentCode"))->setAsInteger(entry.list);
        codes.fieldByName(QStringLiteral("DescriptionShort"))->setAsString(QLatin1String(entry.shortText));
        codes.fieldByName(QStringLiteral("DescriptionLong"))->setAsString(QLatin1String(entry.longText));
        // Set on delivered entries only; the list headers are written without it.
        codes.fieldByName(QStringLiteral("Protected"))->setAsString(QStringLiteral("MN"));
        codes.post();
    }
}

// Counter rows that are list headers too keep their header and take the counter.
void writeCounters(TtvnDBISAMTable &codes)
{
    for (const KeyCounters::Counter *counter = KeyCounters::begin(); counter != KeyCounters::end(); ++counter) {
        // Editing an existing row changes ParameterNumber1 alone, which keeps the names
        // writeListHeaders gave it. The stored number is overwritten with the starting value
        // whatever it was, so running this on a database in use sets its counters back.
        if (codes.locate(QStringLiteral("Code"), counter->code)) {
            codes.edit();
        } else {
            codes.append();
            codes.fieldByName(QStringLiteral("Code"))->setAsInteger(counter->code);
        }
        codes.fieldByName(QStringLiteral("ParameterNumber1"))->setAsInteger(counterStart(counter->code));
        codes.post();
    }
}

void writeDescriptions(TtvnDBISAMTable &descriptions)
{
    // One row per code list, keyed by the list number in the field "Table"; the catalogue supplies
    // the remaining columns in field order.
    for (const Catalogue::CodeList &list : Catalogue::codeLists()) {
        deleteWhere(descriptions, QStringLiteral("Table"), list.number);
        writeRow(descriptions, Catalogue::descriptionRow(list));
    }
}

void writeAdmin(TtvnDBISAMTable &users, const QString &passwordHash)
{
    deleteWhere(users, QStringLiteral("Code"), QStringLiteral("ADMIN"));
    // Starts from every right and then takes the withheld ones away, so a newly added right goes
    // to ADMIN unless it is listed in adminWithheld. The reduced set applies to HRSecurity only;
    // OHSecurity below gets the full set.
    QString rights = Rights::all(true);
    for (Rights::Position position : adminWithheld)
        Rights::set(rights, position, false);
    users.append();
    users.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("ADMIN"));
    users.fieldByName(QStringLiteral("Password"))->setAsString(passwordHash);
    users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
    users.fieldByName(QStringLiteral("ParentCode"))->setAsString(QStringLiteral(" none"));
    users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(false);
    users.fieldByName(QStringLiteral("LinkedFlag"))->setAsBoolean(false);
    users.fieldByName(QStringLiteral("ViewWhich"))->setAsInteger(0);
    users.fieldByName(QStringLiteral("ViewNbr"))->setAsInteger(0);
    users.fieldByName(QStringLiteral("ViewNbrBelow"))->setAsBoolean(false);
    users.fieldByName(QStringLiteral("HRSecurity"))->setAsString(rights);
    users.fieldByName(QStringLiteral("OHSecurity"))->setAsString(Rights::all(true));
    users.post();
}

// The standard listing reports and their first fields, in the report tables and their shipped
// copies alike.
void writeStandardReports(TtvnDBISAMTable &reports, TtvnDBISAMTable &fields)
{
    for (const Catalogue::StandardReport &report : Catalogue::standardReports()) {
        deleteWhere(reports, QStringLiteral("Number"), report.number);
        reports.append();
        reports.fieldByName(QStringLiteral("Number"))->setAsInteger(report.number);
        reports.fieldByName(QStringLiteral("Name"))->setAsString(QLatin1String(report.name));
        reports.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("S"));
        reports.fieldByName(QStringLiteral("ParentNumber"))->setAsInteger(report.parentNumber);
        reports.fieldByName(QStringLiteral("ParentTop"))->setAsInteger(report.parentTop);
        reports.fieldByName(QStringLiteral("EquivKey"))->setAsInteger(report.equivKey);
        reports.fieldByName(QStringLiteral("Title"))->setAsString(QLatin1String(report.title));
        reports.post();
        // The field rows of the report are removed as a group before the new ones are added, so a
        // shorter field list leaves no leftovers from a longer one.
        deleteWhere(fields, QStringLiteral("Number"), report.number);
        const QStringList names = Catalogue::standardReportFields(report.equivKey);
        for (int i = 0; i < names.size(); ++i) {
            fields.append();
            fields.fieldByName(QStringLiteral("Number"))->setAsInteger(report.number);
            fields.fieldByName(QStringLiteral("FieldName"))->setAsString(names.at(i));
            // Order counts from 1: the first name, at index 0, gets 1 and the third gets 3.
            fields.fieldByName(QStringLiteral("Order"))->setAsInteger(i + 1);
            fields.fieldByName(QStringLiteral("Display"))->setAsBoolean(true);
            fields.post();
        }
    }
}

} // namespace

QString firstPassword(const LocationSettings &settings)
{
    // The sources are tried from the least to the most intrusive, and the administrator is asked
    // only when both the file and the environment variable gave nothing. With no question
    // installed, the result stays empty.
    QString password = locationPassword(settings);
    if (password.isEmpty())
        password = qEnvironmentVariable("PESAF_ADMIN_PASSWORD");
    if (password.isEmpty() && askPassword())
        password = askPassword()();
    return password;
}

namespace {

// A function-local static is built on first use, so items can be added even while other files'
// static objects are still being initialised.
QList<QPair<QString, DeliveredItems>> &deliveredItems()
{
    static QList<QPair<QString, DeliveredItems>> items;
    return items;
}

} // namespace

void addDeliveredItems(const QString &name, DeliveredItems write)
{
    // A repeated name swaps the function in place and keeps its position: after adding A, B and A
    // again, the new A still runs before B.
    for (auto &item : deliveredItems())
        if (item.first == name) {
            item.second = std::move(write);
            return;
        }
    deliveredItems().append({name, std::move(write)});
}

void writeDeliveredRows(Engine::Session &session)
{
    // Each table is opened on the caller's session and closed when its pointer goes. A failure to
    // open or write is not caught here and ends the whole run, leaving the rows already posted.
    auto open = [&](const QString &name) {
        auto table = std::make_unique<TtvnDBISAMTable>();
        table->setDatabase(session.databaseByName(QStringLiteral("DBCommon")));
        table->setTableName(name);
        table->open();
        return table;
    };
    // The order matters: headers first, then the entries below them, then the counters, which
    // reuse header rows having the same code.
    auto codes = open(QStringLiteral("TableCode"));
    writeListHeaders(*codes);
    writeDeliveredEntries(*codes);
    writeCounters(*codes);
    writeDescriptions(*open(QStringLiteral("Table")));
    // The temporary tables live until the end of the full statement, so both stay open throughout
    // the call.
    writeStandardReports(*open(QStringLiteral("Report")), *open(QStringLiteral("ReportFields")));
    writeStandardReports(*open(QStringLiteral("ReportDefault")), *open(QStringLiteral("ReportFieldsDefault")));
    // Runs last, so an item can count on the catalogue's rows being there. An item must not add
    // further items while running, as the list is being iterated.
    for (const auto &item : deliveredItems())
        item.second(session);
}

std::function<QString()> &askPassword()
{
    static std::function<QString()> ask;
    return ask;
}

qint64 counterStart(int counterCode)
{
    // Several codes share a start: 13 to 16 all give 19. A code without a case of its own starts
    // at 0, so a new counter needs an entry here only when it starts elsewhere.
    switch (counterCode) {
    case 12:
        return 1999;
    case 13:
    case 14:
    case 15:
    case 16:
        return 19;
    case 310:
        return 1;
    default:
        return 0;
    }
}

void ensureSchema(const LocationSettings &settings)
{
    // The tables are registered before the loop asks the catalogue for those of each database.
    Catalogue::registerTables();
    // One session: databases in one folder share its connection.
    Engine::Session session(QStringLiteral("sesSchema"));
    for (const char *name : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"}) {
        const QString databaseName = QLatin1String(name);
        const QString folder = ModuleSessions::folderOf(settings, databaseName);
        // A folder that is not there is reported by the module that opens it, in its own words.
        if (!settings.RemoteMode() && !QFileInfo(folder).isDir())
            continue;
        ModuleSessions::configure(session, settings, databaseName, folder, ModuleSessions::StandardLockRetries);
        Engine::Database *database = session.databaseByName(databaseName);
        database->open();
        // Names are read once per database and compared without regard to case, so an existing
        // "user" counts as "User" and is left untouched, whatever its columns.
        const QStringList present = database->tableNames();
        for (const Engine::TableDef *table : Catalogue::tablesOf(databaseName))
            if (!present.contains(table->name, Qt::CaseInsensitive))
                database->ensureTable(*table);
    }
}

InitDatabasesRoutine &installedInitDatabases()
{
    static InitDatabasesRoutine routine;
    return routine;
}

UpgradeRoutine &installedUpgradeDatabase()
{
    static UpgradeRoutine routine;
    return routine;
}

bool InitDatabases(const LocationSettings &settings, const std::function<void(const QString &)> &progress)
{
    // An installed routine replaces everything below, including the error handling: its exceptions
    // are not caught here.
    if (installedInitDatabases())
        return installedInitDatabases()(settings, progress);
    try {
        // The password is settled before any table is touched, so a cancelled question leaves the
        // database as it was.
        const QString passwordHash = firstPasswordHash(settings);
        if (passwordHash.isEmpty()) {
            TovrinCommon::CallError(QStringLiteral("(39) No first password was given for ADMIN"));
            return false;
        }
        Engine::Session session(QStringLiteral("sesInit"));
        for (const char *name : {"DBSecurity", "DBCommon"}) {
            const QString database = QLatin1String(name);
            ModuleSessions::configure(session, settings, database, ModuleSessions::folderOf(settings, database),
                                      ModuleSessions::StandardLockRetries);
        }
        Seeder seeder(session, progress);
        const char *written = "Type2: ";
        seeder.stage(QStringLiteral("Populating Registration Table"), QStringLiteral("DBSecurity"),
                     QStringLiteral("Registration"), written, writeRegistration);
        seeder.stage(QStringLiteral("Populating TableCode Table"), QStringLiteral("DBCommon"), QStringLiteral("TableCode"),
                     "Type3:", [](TtvnDBISAMTable &codes) {
                         writeListHeaders(codes);
                         writeCounters(codes);
                     });
        seeder.stage(QStringLiteral("Populating Table Table"), QStringLiteral("DBCommon"), QStringLiteral("Table"), written,
                     writeDescriptions);
        seeder.stage(QStringLiteral("Populating User Table"), QStringLiteral("DBSecurity"), QStringLiteral("User"), written,
                     [&](TtvnDBISAMTable &users) { writeAdmin(users, passwordHash); });
        // The stages have all been tried by now. A single failed one makes the whole set-up fail,
        // but rows written by the others stay, and a further run replaces them by key.
        if (!seeder.errors.isEmpty()) {
            TovrinCommon::CallError(QStringLiteral("(C28) An error has occurred initializing databases for first-time "
                                                   "use.  Product might not work"));
            return false;
        }
        return true;
    } catch (...) {
        TovrinCommon::CallError(QStringLiteral("(39) ") + TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

bool UpgradeDatabase(quint16 major, quint16 minor, quint16 release, quint16 build, quint16 storedMajor,
                     quint16 storedMinor, quint16 storedRelease, quint16 storedBuild)
{
    if (installedUpgradeDatabase())
        return installedUpgradeDatabase()(major, minor, release, build, storedMajor, storedMinor, storedRelease,
                                          storedBuild);
    // False stands for success here, the reverse of InitDatabases.
    return false;
}

} // namespace FirstTimeSetup
