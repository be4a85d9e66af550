/*
 * Fills a new database with its first rows: sample companies and contacts, the registration,
 * counters, the ADMIN user, a location, import definitions and payroll templates. InitDatabases
 * checks the password and refuses a database with kept users, then PopulateTables runs the stages
 * through one shared table object. FirstTimeCustom::FirstTime adds the last stages. Failures
 * collect in one list of errors, and the transactions are committed only if that list is still
 * empty at the end; otherwise they roll back.
 */
#include "FirstTime.h"

#include "engine/Connection.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/BuildInfo.h"
#include "foundation/ErrorReport.h"
#include "foundation/OptionsStore.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/PayrollServices.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/catalogue/PayrollLinkSeeds.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <vector>

namespace {

// The parameter callback answers with an empty value, so this suits only statements without
// parameters.
bool hasRows(Engine::Database &database, const QString &sql)
{
    return !Engine::DatabaseSql::run(database, sql, [](const QString &) { return QVariant(); }, true).rows.isEmpty();
}

using Values = QList<QPair<QString, QVariant>>;

// Neutral sample values: the user renames the company and removes the samples.
const QString PlaceholderCompany = QStringLiteral("Your Company Name");
const QString PlaceholderRegistration = QStringLiteral("000001");
const QDate Created(1950, 1, 1);

// The table must already be open. seedAdmin relies on the table still standing on the new row
// after the post.
void appendRow(Engine::Table &table, const Values &values)
{
    table.append();
    for (const auto &[field, value] : values)
        table.fieldByName(field)->setValue(value);
    table.post();
}

// Removes the rows a stage is about to write, so that a second run replaces them.
void deleteWhere(Engine::Table &table, const QString &fields, const QVariantList &key)
{
    // Locates again after each deletion until nothing matches, so duplicates of the key go too.
    while (table.locate(fields, key))
        table.deleteRecord();
}

// Company 1 is the user's own and company 2 the sample supplier; each is its own parent. Only
// company 2 gets address and phone rows from the later stages.
void seedCompanies(Engine::Table &table)
{
    for (int code : {1, 2})
        deleteWhere(table, QStringLiteral("Code"), {code});
    // These numbers are the Type values that seedAddresses (110, 111) and seedPhones (115, 116)
    // write, so they must change together.
    const Values shared = {{"SetAddress1", 110}, {"SetAddress2", 111}, {"SetPhone1", 115}, {"SetPhone2", 116},
                           {"Created", Created}};
    appendRow(table, Values{{"Code", 1}, {"Name", PlaceholderCompany}, {"ParentCode", 1}, {"AddressCode", 1},
                            {"PhoneCode", 1}} + shared);
    appendRow(table, Values{{"Code", 2}, {"Name", "Sample Supplier Company"}, {"ACN", "000 000 000"},
                            {"WebPage", "www.example.com"}, {"EmailAddress", "info@example.com"},
                            {"ParentCode", 2}, {"AddressCode", 2}, {"PhoneCode", 2}} + shared);
}

// Both people belong to company 2. Their address and phone codes are 3 and 4, clear of the
// companies' 1 and 2. The full name is put together as "Sample, John Mr".
void seedContacts(Engine::Table &table)
{
    for (int code : {1, 2})
        deleteWhere(table, QStringLiteral("Code"), {code});
    struct Person { int code; const char *first; const char *surname; const char *job; const char *email; };
    const Person people[] = {{1, "John", "Sample", "IT Manager", "john.sample@example.com"},
                             {2, "Peter", "Example", "Marketing Manager", "peter.example@example.com"}};
    for (const Person &p : people) {
        const QString first = QString::fromLatin1(p.first), surname = QString::fromLatin1(p.surname);
        appendRow(table, {{"Code", p.code}, {"CompanyCode", 2}, {"AddressCode", p.code + 2},
                          {"PhoneCode", p.code + 2}, {"JobPosition", p.job}, {"Title", "Mr"},
                          {"FirstName", first}, {"Surname", surname},
                          {"FullName", surname + QStringLiteral(", ") + first + QStringLiteral(" Mr")},
                          {"EmailAddress", p.email}, {"SetAddress1", 101}, {"SetAddress2", 100},
                          {"SetPhone1", 106}, {"SetPhone2", 105}});
    }
}

void seedAddresses(Engine::Table &table)
{
    for (int type : {110, 111})
        deleteWhere(table, QStringLiteral("Code;Type"), {2, type});
    const QString street = QStringLiteral("1 Sample Street"), suburb = QStringLiteral("Sampleton"),
                  state = QStringLiteral("VIC"), postCode = QStringLiteral("3000"),
                  country = QStringLiteral("Australia");
    // The memo repeats the address as text in three lines, "1 Sample Street", "Sampleton VIC 3000"
    // and "Australia". It is built from the same variables as the columns so that the two agree.
    const QString memo = street + QStringLiteral("\r\n") + suburb + QLatin1Char(' ') + state + QLatin1Char(' ')
        + postCode + QStringLiteral("\r\n") + country;
    // The same address is stored twice for company 2: i = 1 gives type 110 and key 20040111, i = 2
    // gives type 111 and key 20040112.
    for (int i : {1, 2})
        appendRow(table, {{"Key", 20040110 + i}, {"Code", 2}, {"Type", 109 + i}, {"ParentFlag", true},
                          {"Street1", street}, {"Suburb", suburb}, {"State", state}, {"PostCode", postCode},
                          {"Country", country}, {"AddressMemo", memo}});
}

void seedPhones(Engine::Table &table)
{
    for (int type : {115, 116})
        deleteWhere(table, QStringLiteral("Code;Type"), {2, type});
    const QString country = QStringLiteral("61"), area = QStringLiteral("3");
    const char *numbers[] = {"9000 0000", "9000 0001"};
    // i = 1 writes type 115 with the memo "+61 (3) 9000 0000", and i = 2 writes type 116 with the
    // second number.
    for (int i : {1, 2}) {
        const QString number = QString::fromLatin1(numbers[i - 1]);
        appendRow(table, {{"Key", i}, {"Code", 2}, {"Type", 114 + i}, {"ParentFlag", true},
                          {"CountryCode", country}, {"AreaCode", area}, {"Number", number},
                          {"PhoneMemo", QStringLiteral("+") + country + QStringLiteral(" (") + area
                                            + QStringLiteral(") ") + number}});
    }
}

// Writes the product's primary row, the one refuseKeptUsers looks for when the set-up is started
// again. Only the row of this product is replaced.
void seedRegistration(Engine::Table &table)
{
    const QString product = ShareState::instance().ProductCode;
    deleteWhere(table, QStringLiteral("Product"), {product});
    appendRow(table, {{"Code", PlaceholderRegistration}, {"Product", product}, {"Primary", true},
                      {"CompanyCode", 1}, {"CompanyName", PlaceholderCompany},
                      {"IniSettings", QStringLiteral("[Options]\r\nVersion=") + FirstTimeCommon::GetExeVersion()
                                          + QStringLiteral("\r\n")}});
}

void seedCounters(Engine::Table &table)
{
    const QList<QPair<int, int>> starts = {{12, 1999}, {13, 19}, {14, 19}, {15, 19}, {16, 19}, {17, 0}};
    for (const auto &[code, value] : starts) {
        // Counters are changed in place and never added, so a code without a row is passed over
        // silently. The rows have to be there before this stage, which is why PopulateTables calls
        // deliveredRows first.
        if (table.locate(QStringLiteral("Code"), code))
            FirstTimeCommon::AssignCodeWrite(table, value, QStringLiteral("ParameterNumber1"));
    }
    FirstTimeCustom::AssignTableCodes(table);
}

// ADMIN: every right of every product column, then the report designer read-write and e-mail
// functions everywhere.
void seedAdmin(Engine::Table &table, const QString &password)
{
    deleteWhere(table, QStringLiteral("Code"), {QStringLiteral("ADMIN")});
    // Only the hash made from the password is stored.
    Values values = {{"Code", "ADMIN"}, {"Password", PasswordHash::make(password)}, {"Type", "U"},
                     {"ParentCode", " none"}, {"GroupFlag", false}, {"LinkedFlag", false}, {"ViewWhich", 0},
                     {"ViewNbr", 0}, {"ViewNbrBelow", false}};
    for (const QString &field : table.fieldNames()) {
        // Picks the rights columns by their ending. The length test leaves out a column called
        // just "Security", which is eight letters long and has no product in front.
        if (field.endsWith(QLatin1String("Security")) && field.size() > 8)
            values.append({field, QVariant(Rights::all(true))});
    }
    appendRow(table, values);
    // Turning every right on also turns on two that restrict, view-only reports and e-mail to
    // contacts only. They are cleared again, but only in the column of the running product. That
    // column must exist in the user table.
    const QString column = ShareState::instance().ProductCode + QStringLiteral("Security");
    QString rights = table.fieldByName(column)->asString();
    Rights::set(rights, Rights::ReportBuilderViewOnly, false);
    Rights::set(rights, Rights::EmailContactsOnly, false);
    table.edit();
    table.fieldByName(column)->setAsString(rights);
    table.post();
}

// Location 1 is the top of the tree: it stands on level 1 and names itself in Level1. Levels 2 to
// 10 are written as 0, not left empty.
void seedLocation(Engine::Table &table)
{
    deleteWhere(table, QStringLiteral("Code"), {1});
    Values values = {{"Code", 1}, {"Name", PlaceholderCompany}, {"AddressCode", 1}, {"PhoneCode", 1},
                     {"Level", 1}, {"Level1", 1}, {"CompanyCode", 1}, {"ParentCompanyCode", 1},
                     {"ProtectedFlag", true}, {"Created", Created}, {"Active", true}};
    for (int level = 2; level <= 10; ++level)
        values.append({QStringLiteral("Level%1").arg(level), QVariant(0)});
    appendRow(table, values);
}

struct ImportDefinition
{
    int code;
    const char *description;
    bool fixed;
    const char *separator;
    const char *quote;
    // Pairs of a field name and a number, divided by commas, such as "PayrollKey|7". The fixed
    // layouts give a number above 0 for each field, while the separated ones mostly give 0.
    const char *fieldList; // nullptr: none, and no file either
};

// The codes must stay unique: the seeding deletes by code before it appends, so a repeated code
// would replace the earlier definition.
const ImportDefinition importDefinitions[] = {
    {1, "Default", true, "^", "", nullptr},
    {2, "Sample", false, ",", "\"",
     "Surname|30,FirstName|15,@AddressHomeStreet2|0,@AddressHomeSuburb|0,@AddressHomePostCode|0,"
     "@AddressHomeState|0,BirthDate|10,PayrollKey|6"},
    {3, "CHRIS", true, "", "",
     "PayrollKey|7,FirstName|15,Surname|18,@AddressHomeStreet2|28,@AddressHomeSuburb|18,@AddressHomePostCode|15,"
     "@AddressHomeState|3,Sex|6,HireDate|10,BirthDate|10"},
    {4, "micrOpay", true, "", "",
     "PayrollKey|6,@CombinedNames|16,@AddressHomeStreet2|24,@AddressHomeSuburb|18,@AddressHomePostCode|4,"
     "@AddressHomeState|3,Sex|6,HireDate|10,BirthDate|10"},
    {5, "ARROW", false, ",", "\"",
     "PayrollKey|0,@CombinedNames|0,@AddressHomeStreet2|0,@AddressHomeSuburb|0,@AddressHomeState|0,"
     "@AddressHomePostCode|0,HireDate|0,BirthDate|0,TerminateDate|0"},
    {6, "Powerpay", false, ",", "",
     "PayrollKey|0,Surname|0,FirstName|0,@AddressHomeStreet2|0,@AddressHomeSuburb|0,@AddressHomeState|0,"
     "@AddressHomePostCode|0,BirthDate|0,Sex|0,@PhoneHomeNumber|0,HireDate|0,TerminateDate|0,EmailAddress|0"},
    {7, "HR3", true, "", "",
     "PayrollKey|6,Title|4,FirstName|20,Surname|25,PreferredName|15,EmploymentType|9,BirthDate|10,HireDate|10,"
     "TerminateDate|10,Sex|6,@AddressHomeStreet2|50,@AddressHomeSuburb|20,@AddressHomePostCode|4,"
     "@AddressHomeState|25,@PhoneHomeCountryCode|2,@PhoneHomeNumber|15,EmailAddress|30,SurnamePrevious|25"},
    {8, "ADP", false, ",", "",
     "PayrollKey|0,Surname|0,@AddressHomeStreet2|0,@AddressHomeSuburb|0,@AddressHomePostCode|0,"
     "@PhoneHomeNumber|0,BirthDate|0,HireDate|0,TerminateDate|0,Sex|0"},
};

void seedImportDefinitions(Engine::Table &table, const QString &programFolder)
{
    for (const ImportDefinition &definition : importDefinitions) {
        deleteWhere(table, QStringLiteral("Code"), {definition.code});
        const QString description = QString::fromLatin1(definition.description);
        Values values = {{"Code", definition.code}, {"Description", description}, {"FixedFlag", definition.fixed},
                         {"Separator", definition.separator}, {"QuoteLetter", definition.quote}};
        // The file path is made from the description, so "Sample" gives Import/Sample.txt under
        // the program folder. A definition without a field list leaves both columns unset.
        if (definition.fieldList) {
            values.append({QStringLiteral("FieldList"), QString::fromLatin1(definition.fieldList)});
            values.append({QStringLiteral("DirectoryFileLoc"),
                           QDir(programFolder).filePath(QStringLiteral("Import/") + description + QStringLiteral(".txt"))});
        }
        appendRow(table, values);
    }
}

// One table to fill: the text for the progress callback, the table's name, the database it lives
// in and the function that writes its rows. That function receives the table already open. The
// database is not owned.
struct Stage
{
    QString progress;
    QString table;
    Engine::Database *database;
    std::function<void(Engine::Table &)> write;
};

// Used for the error entries only; tables are opened by their bare name.
QString fileOf(const QString &table)
{
    return table + QStringLiteral(".DAT");
}

// Runs one stage; false (with its error entry) when the table cannot be opened or written.
bool runStage(const Stage &stage, Engine::Table &table, QStringList &errors, const QString &failurePrefix)
{
    // The same table object passes from stage to stage, so it is closed before it moves to another
    // database.
    table.close();
    table.setDatabase(stage.database);
    if (!FirstTimeCommon::OpenTableFile(table, stage.table)) {
        errors << QStringLiteral("Type1: ") + fileOf(stage.table);
        return false;
    }
    try {
        stage.write(table);
        return true;
    } catch (...) {
        // Drops the half-filled row so that the table can be closed cleanly. Rows the stage has
        // already posted stay until the transaction is rolled back.
        if (table.isEditing())
            table.cancel();
        // The entry names only the file; the text of the exception is not kept.
        errors << failurePrefix + fileOf(stage.table);
        return false;
    }
}

// One transaction on each data file the set-up writes to.
class SetUpTransaction
{
public:
    // Several databases may share one connection, and a connection must not be started twice. If
    // the common and e-mail databases share one, only the first in the list starts a transaction,
    // and it covers both.
    explicit SetUpTransaction(const QList<Engine::Database *> &databases)
    {
        QSet<Engine::Connection *> seen;
        for (Engine::Database *database : databases) {
            Engine::Connection *connection = database->connectionObject();
            if (seen.contains(connection))
                continue;
            seen.insert(connection);
            database->startTransaction();
            m_open.push_back(database);
        }
    }
    // Rolls back whatever was not committed, whichever way the scope is left. Exceptions are
    // swallowed one database at a time, because one leaving a destructor would end the program and
    // the other databases still need their rollback.
    ~SetUpTransaction()
    {
        for (Engine::Database *database : m_open) {
            try {
                database->rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        for (Engine::Database *database : m_open)
            database->commit();
        // Emptied only after the last commit, so that the destructor then finds nothing to roll
        // back.
        m_open.clear();
    }

private:
    std::vector<Engine::Database *> m_open;
};

// A database that has users but lost its primary registration row is not new: seeding it would
// reset ADMIN's password to the configured one.
void refuseKeptUsers(const FirstTimeCommon::SetUp &setUp)
{
    // Returning quietly lets the set-up go on. That happens when there is no user table, when it
    // is empty, or when users and the primary registration row are both present.
    Engine::Table users;
    users.setDatabase(setUp.security);
    users.setTableName(QStringLiteral("User"));
    if (!users.exists())
        return;
    users.open();
    if (users.isEmpty())
        return;
    Engine::Table registration;
    registration.setDatabase(setUp.security);
    registration.setTableName(QStringLiteral("Registration"));
    registration.open();
    if (!OptionsStore::locatePrimaryRow(registration, ShareState::instance().ProductCode))
        throw Engine::StateError(QStringLiteral("The user table already holds users but the product has no primary "
                                                "registration row: first-time set-up refused"));
}

} // namespace

namespace FirstTimeCommon {

QString GetExeVersion()
{
    return TovrinCommon::BuildVersionText();
}

// The caller sets the database first. An exception of any kind becomes false, which runStage
// records as a "Type1" entry.
bool OpenTableFile(Engine::Table &table, const QString &fileName)
{
    try {
        table.close();
        table.setTableName(fileName);
        table.open();
        return true;
    } catch (...) {
        return false;
    }
}

// The table must already stand on the row to change, as after a successful locate. On failure the
// edit is cancelled before the error is reported, so the table is not left in edit mode.
void AssignCodeWrite(Engine::Table &table, qint64 value, const QString &columnName)
{
    try {
        table.edit();
        table.fieldByName(columnName)->setAsInteger(value);
        table.post();
    } catch (...) {
        if (table.isEditing())
            table.cancel();
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("FirstTimeCommon.AssignCodeWrite"), TovrinCommon::exceptionMessage(std::current_exception())));
    }
}

// Returns true only after the commit has gone through: ok is set behind it, so an exception on the
// way leaves it false. The caller's error list should come in empty, since an entry already in it
// would stop the stages from running.
bool PopulateTables(const SetUp &setUp, QStringList &errors)
{
    bool ok = false;
    const bool ran = TovrinCommon::Guarded(QStringLiteral("FirstTimeCommon.PopulateTables"), [&] {
        const QList<Stage> stages = {
            {QStringLiteral("Populating Company Table"), QStringLiteral("Company"), setUp.common, seedCompanies},
            {QStringLiteral("Populating Contact Table"), QStringLiteral("Contact"), setUp.common, seedContacts},
            {QStringLiteral("Populating Address Table"), QStringLiteral("Address"), setUp.common, seedAddresses},
            {QStringLiteral("Populating Phone Table"), QStringLiteral("Phone"), setUp.common, seedPhones},
            {QStringLiteral("Populating Registration Table"), QStringLiteral("Registration"), setUp.security,
             seedRegistration},
            {QStringLiteral("Populating TableCode Table"), QStringLiteral("TableCode"), setUp.common, seedCounters},
            {QStringLiteral("Populating User Table"), QStringLiteral("User"), setUp.security,
             [&](Engine::Table &table) { seedAdmin(table, setUp.adminPassword); }},
        };
        // Each database that gets rows must be listed here, or its writes would fall outside the
        // rollback. The e-mail database may be null; the other three must be set.
        QList<Engine::Database *> written{setUp.common, setUp.security, setUp.custom};
        if (setUp.email)
            written << setUp.email;
        // Opened before the delivered rows are written so that they are covered too. The table is
        // declared after it and so is destroyed before the rollback runs.
        SetUpTransaction transaction(written);
        Engine::Table table;
        if (setUp.deliveredRows) {
            try {
                setUp.deliveredRows();
            } catch (...) {
                // This entry alone is enough to skip the stages below and the custom ones.
                errors << QStringLiteral("Type3:") + fileOf(QStringLiteral("TableCode"));
            }
        }
        for (const Stage &stage : errors.isEmpty() ? stages : QList<Stage>()) {
            if (setUp.progress)
                setUp.progress(stage.progress);
            const QString prefix = stage.table == QLatin1String("TableCode") ? QStringLiteral("Type3:")
                                                                               : QStringLiteral("Type2: ");
            // After a failure nothing will be kept: the later stages are not written.
            if (!runStage(stage, table, errors, prefix))
                break;
        }
        if (errors.isEmpty())
            FirstTimeCustom::FirstTime(table, errors, setUp);
        table.close();
        if (errors.isEmpty()) {
            transaction.commit();
            ok = true;
            return;
        }
        // One message lists the failed files. The rollback comes after it, when the transaction
        // goes out of scope.
        TovrinCommon::CallError(
            QStringLiteral("(C28) An error has occurred initializing databases for first-time use.  Product might not work")
            + QStringLiteral("\r\r") + errors.join(QStringLiteral("\r")));
    });
    return ran && ok;
}

// Both checks come before the first write, so a refusal leaves the data as it was. Exceptions end
// here: they are reported and turned into false.
bool InitDatabases(const SetUp &setUp)
{
    try {
        if (setUp.adminPassword.isEmpty())
            throw Engine::StateError(QStringLiteral("No password is set for the first user ADMIN: set "
                                                    "\"FirstTime\"/\"AdminPassword\" in the location file or "
                                                    "PESAF_ADMIN_PASSWORD"));
        // Has to run before PopulateTables, whose registration stage writes the very row this
        // check looks for.
        refuseKeptUsers(setUp);
        QStringList errors;
        return PopulateTables(setUp, errors);
    } catch (...) {
        TovrinCommon::CallError(QStringLiteral("(39) ") + TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}

} // namespace FirstTimeCommon

namespace FirstTimeCustom {

// Works on the table code table that seedCounters already has open. Codes 301 to 316 and 821 to
// 836 are set to 0, except 310, which gets 1. Codes without a row are skipped.
void AssignTableCodes(Engine::Table &codes)
{
    TovrinCommon::Guarded(QStringLiteral("FirstTimeCustom.AssignTableCodes"), [&] {
        auto write = [&](int code, int value) {
            if (codes.locate(QStringLiteral("Code"), code))
                FirstTimeCommon::AssignCodeWrite(codes, value, QStringLiteral("ParameterNumber1"));
        };
        for (int code = 301; code <= 316; ++code)
            write(code, code == 310 ? 1 : 0);
        for (int code = 821; code <= 836; ++code)
            write(code, 0);
    });
}

// Runs inside the transaction of PopulateTables and reports through its error list. The first
// failure ends it, as nothing would be kept anyway.
void FirstTime(Engine::Table &table, QStringList &errors, const FirstTimeCommon::SetUp &setUp)
{
    TovrinCommon::Guarded(QStringLiteral("FirstTimeCustom.FirstTime"), [&] {
        const QList<Stage> stages = {
            {QStringLiteral("Populating Location Table"), QStringLiteral("Location"), setUp.custom, seedLocation},
            {QStringLiteral("Populating ImportDefinition Tables"), QStringLiteral("ImportDefinition"), setUp.common,
             [&](Engine::Table &t) { seedImportDefinitions(t, setUp.programFolder); }},
        };
        for (const Stage &stage : stages) {
            if (setUp.progress)
                setUp.progress(stage.progress);
            if (!runStage(stage, table, errors, QStringLiteral("Type2: ")))
                return;
        }
        // The payroll-link tables live in the product folder beside the location table; a new
        // database also gets the ready-made payroll templates, in the same transaction.
        try {
            PayrollLinkSeeds::writeMissing(*setUp.custom, *setUp.common);
        } catch (...) {
            // The name stands for the whole group of payroll-link tables, whichever of them
            // failed.
            errors << QStringLiteral("Type2: ") + fileOf(QStringLiteral("PLDisplayCategory"));
            return;
        }
        try {
            // Templates are inserted only into an empty table, so a repeated run does not double
            // them. The query sits inside the try, so a failure to read the table is recorded as
            // well.
            if (!hasRows(*setUp.custom, QStringLiteral("select Id from PLTemplate")))
                PayrollServices::instance().InsertPayrollTemplates([&setUp](const QString &script) {
                    Engine::DatabaseSql::run(*setUp.custom, script, [](const QString &) { return QVariant(); }, false);
                });
        } catch (...) {
            errors << QStringLiteral("Type2: ") + fileOf(QStringLiteral("PLTemplate"));
        }
    });
}

} // namespace FirstTimeCustom
