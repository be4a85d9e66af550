/*
 * Sends an HR employee to a rostering database and checks what is left in both databases
 * afterwards. Before each test, init builds the HR tables, a fresh set of rostering tables and a
 * payroll template with seven field mappings; transfer then sends the employee Smith. The
 * rostering side is read back over a plain Qt connection of its own, so the checks do not depend
 * on how the link itself reads. Questions are answered from a list that a test fills before the
 * transfer, in the order in which the transfer asks them. The tests of passwords, policies and
 * boolean texts call the helpers directly and need no transfer.
 */
#include "HrFixture.h"
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"
#include "payroll/rostering/RuvasterEmployee.h"
#include "payroll/rostering/RuvasterPasswords.h"
#include "payroll/rostering/TRuvasterTables.h"

#include "engine/Errors.h"
#include "foundation/OptionsStore.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/Scramblers.h"
#include "shared/SealedSecret.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Ruvaster::BooleanText;
using Ruvaster::RuvasterCheckPassword;
using Ruvaster::RuvasterGeneratePassword;

// The rostering program's tables as far as the link writes them, with a column or two the
// template maps; %1 is the back end's byte type.
const char *const RosteringTables[] = {
    "CREATE TABLE \"NURSE\" (\"Employee_No\" INTEGER PRIMARY KEY, \"Hire_Date\" TIMESTAMP, \"Pay_Method\" "
    "VARCHAR(1), \"StudentLoanFlag\" BOOLEAN, \"ZoneFlag\" BOOLEAN, \"NonResident\" BOOLEAN, \"HECS\" BOOLEAN, "
    "\"FTA_Claim\" BOOLEAN, \"Not_Paid\" BOOLEAN, \"Not_Invoiced\" BOOLEAN, \"Term_by_Emp\" BOOLEAN, "
    "\"Term_by_Agency\" BOOLEAN, \"De_Registered\" BOOLEAN, \"EmailFlag\" BOOLEAN, \"Status\" VARCHAR(10), "
    "\"Preferred_Name\" VARCHAR(30), \"Surname\" VARCHAR(40), \"Sex\" BOOLEAN, \"Street\" VARCHAR(80))",
    "CREATE TABLE \"Nurse_Extra\" (\"Employee_No\" INTEGER PRIMARY KEY)",
    "CREATE TABLE \"Permavs\" (\"Employee_No\" INTEGER, \"Sort_Shifts\" VARCHAR(1), \"Shift\" VARCHAR(2), "
    "\"Sun\" BOOLEAN, \"Mon\" BOOLEAN, \"Tue\" BOOLEAN, \"Wed\" BOOLEAN, \"Thu\" BOOLEAN, \"Fri\" BOOLEAN, "
    "\"Sat\" BOOLEAN)",
    "CREATE TABLE \"Nursecla\" (\"Employee_No\" INTEGER, \"Classification\" VARCHAR(20), \"Remark\" VARCHAR(80))",
    "CREATE TABLE \"Emp_Training\" (\"Code\" INTEGER PRIMARY KEY, \"Employee_No\" INTEGER, \"Attended\" BOOLEAN, "
    "\"CreatedBy\" VARCHAR(10), \"CreatedStamp\" DATE, \"ModifiedBy\" VARCHAR(10), \"ModifiedStamp\" DATE, "
    "\"Train_Type\" VARCHAR(20), \"Description\" VARCHAR(60), \"Expiry\" DATE)",
    "CREATE TABLE \"Control\" (\"Id\" INTEGER)",
    "CREATE TABLE \"Nurse_Photo\" (\"Employee_No\" INTEGER, \"Photo\" %1)",
    "CREATE TABLE \"Classes\" (\"Classification\" VARCHAR(20), \"Description\" VARCHAR(60))",
    "CREATE TABLE \"MISCELL\" (\"Type\" VARCHAR(20), \"Key\" VARCHAR(10), \"Boolean1\" BOOLEAN)",
    "CREATE TABLE \"UserWeb\" (\"UserType\" VARCHAR(1), \"Employee_No\" INTEGER, \"LoginCode\" VARCHAR(20), "
    "\"LoginPassword\" VARCHAR(40), \"ProfileCode\" VARCHAR(10), \"Enabled\" BOOLEAN, \"UserCustom\" BOOLEAN)",
    "CREATE TABLE \"userprofile\" (\"code\" VARCHAR(10), \"type\" VARCHAR(1), \"defaultflag\" BOOLEAN)",
    "INSERT INTO \"MISCELL\" VALUES ('Employee_Status', '', TRUE)",
    "INSERT INTO \"MISCELL\" VALUES ('Employee_Status', 'OFF', FALSE)",
    "INSERT INTO \"MISCELL\" VALUES ('Employee_Status', 'ACT', TRUE)",
    "INSERT INTO \"MISCELL\" VALUES ('Employee_Status', 'NEW', TRUE)",
    "INSERT INTO \"userprofile\" VALUES ('STAFF', 'E', TRUE)",
    "INSERT INTO \"userprofile\" VALUES ('ADMIN', 'A', TRUE)",
    "INSERT INTO \"Classes\" VALUES ('FORKLIFT', 'FORKLIFT DRIVER')",
};
// Every table that RosteringTables creates has to be named here too. On a server the tables
// outlive the test, so a table missing from this list would make the next CREATE TABLE fail. The
// spelling must match exactly, because the statements quote the names and PostgreSQL then keeps
// their case.
const char *const TableNames[] = {"NURSE",   "Nurse_Extra", "Permavs", "Nursecla", "Emp_Training", "Control",
                                  "Nurse_Photo", "Classes", "MISCELL", "UserWeb",  "userprofile"};

// The rostering database of a test: an SQLite file in a folder reached through the SQLite ODBC
// driver, or on a PostgreSQL run tables of the test server through psqlODBC. A plain Qt
// connection of its own reads what the link wrote.
class RosteringPeer
{
public:
    // Opens the database, drops what an earlier test left behind, then creates and fills the
    // tables. Along the way location gets the text for setLocation: a driver connection string on
    // the server, a plain folder for SQLite. The connection name is fixed, so one peer has to be
    // gone before the next is made.
    RosteringPeer()
    {
        if (TestBackend::isPostgres()) {
            const Engine::ServerSettings server = TestBackend::serverSettings();
            m_db = TestBackend::addServerConnection(server, QStringLiteral("rostering-peer"));
            // The last arg call fills three places in one pass, so a percent sign inside the
            // database name, user or password is not mistaken for another place to fill.
            location = QStringLiteral("Driver={PostgreSQL Unicode};Server=%1;Port=%2;Database=%3;Uid=%4;Pwd=%5")
                           .arg(server.host)
                           .arg(server.port)
                           .arg(server.database, server.user, server.password);
        } else {
            m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("rostering-peer"));
            // Only the folder is handed on as location, so the file inside it must carry the very
            // name the link looks for.
            m_db.setDatabaseName(m_folder.filePath(RuvasterDatabase::FileName));
            location = m_folder.path();
        }
        QVERIFY(m_db.open());
        // On the server the tables of the previous test are still there. In a new SQLite folder
        // there is nothing to drop, and IF EXISTS lets the statement pass.
        for (const char *table : TableNames)
            run(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(QLatin1String(table)));
        // Only the Nurse_Photo statement holds the %1 for the byte type. The others go through
        // replace unchanged, whereas arg would warn about a missing place marker.
        for (const char *statement : RosteringTables)
            run(QString::fromLatin1(statement).replace(QStringLiteral("%1"), TestBackend::isPostgres()
                                                                                  ? QStringLiteral("bytea")
                                                                                  : QStringLiteral("BLOB")));
    }
    ~RosteringPeer()
    {
        m_db.close();
        // The member's handle has to be let go before removeDatabase, because Qt regards a
        // connection as still in use while a QSqlDatabase object refers to it.
        m_db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("rostering-peer"));
    }

    QString location;

    // Runs one statement behind the link's back, both for the setup and for tests that prepare or
    // damage the rostering tables. On failure the statement is shown together with the database's
    // own message.
    void run(const QString &statement)
    {
        QSqlQuery query(m_db);
        QVERIFY2(query.exec(statement), qPrintable(statement + u' ' + query.lastError().text()));
    }
    // Each row's values joined by "|", the rows in the order asked for.
    QStringList rows(const QString &statement)
    {
        QSqlQuery query(m_db);
        // An error comes back as the only row, so a comparison that fails shows the database's
        // message as the actual value.
        if (!query.exec(statement))
            return {query.lastError().text()};
        QStringList rows;
        while (query.next()) {
            QStringList values;
            // Null gets a text of its own to keep it apart from an empty string. Booleans come out
            // differently on the two back ends, which is why tests pass them through flag.
            for (int i = 0; i < query.record().count(); ++i)
                values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            rows << values.join(u'|');
        }
        return rows;
    }
    int count(const char *table) { return rows(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table))).value(0).toInt(); }

private:
    // The folder is deleted only after the destructor's body has closed the connection, so the
    // database file is no longer open at that point.
    QTemporaryDir m_folder;
    QSqlDatabase m_db;
};

// "t" / "f" on the server, 1 / 0 in SQLite: the flag as a number.
QString flag(const QString &value)
{
    // Everything that is not "true" or "1" becomes "0", and that includes "<null>". A test that
    // must tell null from false therefore looks for "<null>" before it calls this.
    return value == QLatin1String("true") || value == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0");
}

constexpr qint64 Smith = HrFixture::StaffSmith;
// Codes of the TableCode rows that init adds. The Education and Skill rows refer to courses and
// skills by these codes.
constexpr qint64 CourseForklift = 20101, CourseFirstAid = 20102, SkillForklift = 20111, SkillWelding = 20112;

} // namespace

// init fills the module pointers in the order of their declaration and cleanup empties them in
// reverse, so an object never outlives one that was set up before it for its use. m_keys and
// m_odbc serve the whole run.
class TestRostering : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test, and init and cleanup around each test
    // function and each of its data rows. A slot ending in _data supplies the rows for the test of
    // the same name.
    void initTestCase();
    void init();
    void cleanup();

    void firstEmployeeIsSentWithTrainingAndSkills();
    void aSkillKeptIsAddedToTheClassifications();
    void sexWritesAFlagOrNothing_data();
    void sexWritesAFlagOrNothing();
    void missingRequiredEntriesWriteNothing();
    void aMissingTableOrColumnWritesNothing_data();
    void aMissingTableOrColumnWritesNothing();
    void refusalsBeforeAnythingIsWritten();
    void aTypedPasswordIsMaskedAndChecked();
    void unlinkedEmployeeIsSentAgain();
    void theServerDrawsTheNumberUnderALock();
    void passwordChecks_data();
    void passwordChecks();
    void generatedPasswordsKeepThePolicy();
    void booleanTexts();

private:
    MapFields::TPayrollField &map(const QString &dataset, const QString &payrollField, const char *table,
                                  const char *hrField);
    qint64 transfer(QString &message);
    void runHr(const QString &statement, const QVariantMap &parameters = {})
    {
        // SelectValue serves here to run an UPDATE, and whatever it returns is dropped.
        m_paylink->DBFunctions().SelectValue(statement, {}, parameters);
    }

    QTemporaryDir m_keys;
    std::unique_ptr<OdbcSandbox> m_odbc;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_paylink;
    std::unique_ptr<RosteringPeer> m_peer;
    std::unique_ptr<TRuvasterTables> m_rostering;
    // Points into m_paylink, so it is valid only from init until cleanup resets that module. init
    // sets it anew for each test.
    TPayroll *m_payroll = nullptr;
};

void TestRostering::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // The default key file is placed in a temporary folder before a test runs, so the run does not
    // depend on a key file elsewhere on the machine.
    SealedSecret::setDefaultKeyFile(m_keys.filePath(QStringLiteral("HR_Loc.key")));
    m_odbc = std::make_unique<OdbcSandbox>();
}

void TestRostering::init()
{
    // The time is fixed before anything is written, because the stamps are compared with a literal
    // date: CreatedStamp has to come out as 2024-03-05.
    Clock::setFixed(HrFixture::now());
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_paylink = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_paylink->openFailed());
    m_peer = std::make_unique<RosteringPeer>();
    m_rostering = std::make_unique<TRuvasterTables>();
    m_rostering->setLocation(m_peer->location);
    OptionsStore::OptionsIni().clear();
    // A policy is a row of numbers, each followed by its letter: "8c2n1o" asks for 8 characters, 2
    // digits and 1 character that is neither a letter nor a digit. With an empty policy the
    // transfer is refused, so a value is set for all tests here.
    OptionsStore::OptionsIni().writeString(QStringLiteral("Ruvaster"), QStringLiteral("PasswordPolicy"),
                                           QStringLiteral("8c2n1o"));
    OptionsStore::OptionsIni().writeString(QStringLiteral("Ruvaster"), QStringLiteral("LoginPrefix"),
                                           QStringLiteral("RV"));
    // With this on, sending an employee also makes a UserWeb row. Its login code is the prefix set
    // above followed by the new employee number, for example "RV1".
    OptionsStore::OptionsIni().writeBool(QStringLiteral("Ruvaster"), QStringLiteral("WebEnabled"), true);
    AppState::instance().userCode = HrFixture::UserCode;

    m_payroll = &m_paylink->Payrolls().Add(HrFixture::RegistrationCode);
    m_payroll->TemplateId = QStringLiteral("RuvExport");
    map(RuvasterEmployee::MasterDataset, QStringLiteral("Surname"), "Staff.DAT", "Surname");
    map(RuvasterEmployee::MasterDataset, QStringLiteral("Preferred_Name"), "Staff.DAT", "PreferredName");
    map(RuvasterEmployee::MasterDataset, QStringLiteral("Sex"), "Staff.DAT", "Sex");
    // NURSE has no Photo column although the mapping belongs to the master dataset: a photo goes
    // to the separate table Nurse_Photo, and an employee without one leaves no row there.
    map(RuvasterEmployee::MasterDataset, QStringLiteral("Photo"), "Staff.DAT", "Photo");
    map(RuvasterEmployee::MasterDataset, QStringLiteral("Street"), "ADDRESS.DAT", "Street1");
    map(RuvasterEmployee::TrainingDataset, QStringLiteral("Expiry"), "EDUCATION.DAT", "ExpiryDate");
    map(RuvasterEmployee::SkillsDataset, QStringLiteral("Remark"), "SKILL.DAT", "Notes");

    // Parent 351 holds the courses that Education rows point to, parent 391 the skills that Skill
    // rows point to. The short text becomes the training type or the classification in the
    // rostering tables.
    m_fixture->addRow("TableCode", {{"Code", CourseForklift}, {"ParentCode", 351}, {"DescriptionShort", "FLT"},
                                    {"DescriptionLong", "Forklift Licence"}});
    m_fixture->addRow("TableCode", {{"Code", CourseFirstAid}, {"ParentCode", 351}, {"DescriptionShort", "FA1"},
                                    {"DescriptionLong", "First Aid Level 1"}});
    // Lower case on purpose for the lookup: the rostering table Classes holds 'FORKLIFT', and the
    // skill must be found there in spite of the difference in case.
    m_fixture->addRow("TableCode", {{"Code", SkillForklift}, {"ParentCode", 391}, {"DescriptionShort", "forklift"},
                                    {"DescriptionLong", "Forklift driver"}});
    m_fixture->addRow("TableCode", {{"Code", SkillWelding}, {"ParentCode", 391}, {"DescriptionShort", "Weld"},
                                    {"DescriptionLong", "Arc welding"}});
    // Smith has one course with an expiry date, one without, and one row that names no course at
    // all; all three are sent. The fourth row belongs to another employee and must stay untouched.
    m_fixture->addRow("Education", {{"Code", 30001}, {"StaffCode", Smith}, {"CourseCode", CourseForklift},
                                    {"ExpiryDate", QDate(2026, 6, 30)}});
    m_fixture->addRow("Education", {{"Code", 30002}, {"StaffCode", Smith}, {"CourseCode", CourseFirstAid}});
    m_fixture->addRow("Education", {{"Code", 30003}, {"StaffCode", Smith}});
    m_fixture->addRow("Education", {{"Code", 30004}, {"StaffCode", HrFixture::StaffBrown}, {"CourseCode", CourseFirstAid}});
    m_fixture->addRow("Skill", {{"Code", 31001}, {"StaffCode", Smith}, {"SkillCode", SkillForklift}, {"Notes", "day shift"}});
    m_fixture->addRow("Skill", {{"Code", 31002}, {"StaffCode", Smith}, {"SkillCode", SkillWelding}});
    // A skill row without a skill code is neither sent nor asked about, so Smith's three rows give
    // at most two transferred skills.
    m_fixture->addRow("Skill", {{"Code", 31003}, {"StaffCode", Smith}});
}

void TestRostering::cleanup()
{
    // The link goes before the peer whose tables it is connected to, and the module before the
    // fixture whose databases it has open.
    m_rostering.reset();
    m_peer.reset();
    m_paylink.reset();
    m_fixture.reset();
    // Options, user code and clock are shared by the whole process, so they are put back here or
    // the next test would start with this one's values.
    OptionsStore::OptionsIni().clear();
    AppState::instance().userCode.clear();
    Clock::setFixed({});
}

// Adds one active field, fed by a single HR field, to the end of the template. The reference
// returned is to the entry in the template at index Count() - 1, not to the local copy, so a
// caller's change reaches the template.
MapFields::TPayrollField &TestRostering::map(const QString &dataset, const QString &payrollField, const char *table,
                                             const char *hrField)
{
    MapFields::TPayrollField field;
    field.Name = payrollField;
    field.DatasetName = dataset;
    field.IsActive = true;
    MapFields::THRField hr;
    hr.TableName = QLatin1String(table);
    hr.Name = QLatin1String(hrField);
    field.HRFields.AddHRField(hr);
    m_payroll->Template.PayrollFields.AddPayrollField(field);
    return *m_payroll->Template.PayrollFields.Items(m_payroll->Template.PayrollFields.Count() - 1);
}

// Gives the new rostering employee number, or -1 when nothing was sent. Smith's welding skill is
// unknown to the rostering tables and raises a question, so a test that expects to get that far
// has to queue a Yes or a No first.
qint64 TestRostering::transfer(QString &message)
{
    return m_rostering->TransferEmployee(Smith, *m_payroll, message);
}

void TestRostering::firstEmployeeIsSentWithTrainingAndSkills()
{
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}}; // ignore the welding skill
    QString message;
    QCOMPARE(transfer(message), 1);
    // The counts follow from the rows of init: all three of Smith's training rows, and of his
    // three skills only forklift, since one has no code and the Yes above drops welding.
    QCOMPARE(message, QStringLiteral("Employee #1 has succesfully been created in Ruvaster\r\r"
                                     "3 training items were created\r1 skills were transferred"));
    // Back at zero means that each busy display that was started has also been ended.
    QCOMPARE(m_fixture->ui.busyDepth, 0);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs[0].lines, (QStringList{QStringLiteral(" There is no \"Weld\" skill in Ruvaster"),
                                                          QStringLiteral("Do you want to ignore that skill for transfer?")}));

    // No preferred name: the first name; the first enabled status with a key; the home street.
    const QStringList nurse = m_peer->rows(QStringLiteral(
        "SELECT \"Employee_No\", \"Preferred_Name\", \"Surname\", \"Pay_Method\", \"Status\", \"Street\", \"Sex\", "
        "\"HECS\", \"EmailFlag\" FROM \"NURSE\""));
    QCOMPARE(nurse.size(), 1);
    // The first six values are text. From index 6 on come Sex, HECS and EmailFlag, whose text
    // differs between the back ends, so they are brought to "1" or "0" before the comparison.
    QStringList values = nurse[0].split(u'|');
    for (int i = 6; i < values.size(); ++i)
        values[i] = flag(values[i]);
    // "D" is the pay method when the option PayMethod is not set. With the option at 1, as in the
    // next test, the same column gets "C".
    QCOMPARE(values, (QStringList{"1", "John", "Smith", "D", "ACT", "4 Elm Street", "1", "0", "0"}));
    QCOMPARE(m_peer->count("Nurse_Photo"), 0);
    QCOMPARE(m_peer->count("Nurse_Extra"), 1);
    // A new employee gets three availability rows, one for each shift, although no mapping
    // mentions them.
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Sort_Shifts\", \"Shift\" FROM \"Permavs\" ORDER BY 1")),
             (QStringList{"A|AM", "B|PM", "C|ND"}));
    // Training codes are numbered from 1 in the empty table. The third row shows that an education
    // entry without a course is still sent, with type and description left null.
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Code\", \"Train_Type\", \"Description\", \"CreatedBy\", "
                                         "\"CreatedStamp\", \"Expiry\" FROM \"Emp_Training\" ORDER BY 1")),
             (QStringList{"1|FLT|Forklift Licence|JSMITH|2024-03-05|2026-06-30",
                          "2|FA1|First Aid Level 1|JSMITH|2024-03-05|<null>", "3|<null>|<null>|JSMITH|2024-03-05|<null>"}));
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Employee_No\", \"Classification\", \"Remark\" FROM \"Nursecla\"")),
             QStringList{"1|forklift|day shift"});
    // Ignoring a skill must not add it to the rostering program's own list of classifications.
    QCOMPARE(m_peer->count("Classes"), 1);

    // The web user: prefix and number, the default profile of type E, the scrambled password.
    const QStringList web = m_peer->rows(QStringLiteral(
        "SELECT \"UserType\", \"Employee_No\", \"LoginCode\", \"ProfileCode\", \"LoginPassword\" FROM \"UserWeb\""));
    QCOMPARE(web.size(), 1);
    const QStringList user = web[0].split(u'|');
    QCOMPARE(user.mid(0, 4), (QStringList{"E", "1", "RV1", "STAFF"}));
    // The scramble may give any character, the separator too: the password is the rest of the row.
    const QString scrambled = web[0].section(u'|', 4);
    // Scrambling twice gives the plain text back, so the stored value is scrambled once more
    // before it is checked. An empty answer from the check means that the password meets the
    // policy.
    QCOMPARE(RuvasterCheckPassword(TovrinCommonShare::ScrambleText(scrambled), QStringLiteral("8c2n1o")), QString());

    // The links are the system's: the number on the staff row, each training row's code on its
    // education row.
    QCOMPARE(m_fixture->stored("Staff", Smith, "LinkingKey").toString(), QStringLiteral("1"));
    QCOMPARE(m_fixture->stored("Education", 30001, "LinkingKey").toString(), QStringLiteral("1"));
    QCOMPARE(m_fixture->stored("Education", 30003, "LinkingKey").toString(), QStringLiteral("3"));
    // This row belongs to Brown, so sending Smith must not link it.
    QVERIFY(m_fixture->stored("Education", 30004, "LinkingKey").isNull());
}

void TestRostering::aSkillKeptIsAddedToTheClassifications()
{
    // With 41 as the highest number in use, the next employee has to become 42.
    m_peer->run(QStringLiteral("INSERT INTO \"NURSE\" (\"Employee_No\", \"Surname\") VALUES (41, 'Earlier')"));
    OptionsStore::OptionsIni().writeInteger(QStringLiteral("Ruvaster"), QStringLiteral("PayMethod"), 1);
    // No keeps the unknown skill: it is added to Classes in capitals, while the employee's own row
    // in Nursecla keeps the spelling of the HR list.
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    QString message;
    QCOMPARE(transfer(message), 42);
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Pay_Method\" FROM \"NURSE\" WHERE \"Employee_No\" = 42")),
             QStringList{"C"});
    QVERIFY(message.endsWith(QStringLiteral("\r2 skills were transferred")));
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Classification\", \"Description\" FROM \"Classes\" ORDER BY 1")),
             (QStringList{"FORKLIFT|FORKLIFT DRIVER", "WELD|ARC WELDING"}));
    // In byte order capitals come before small letters, so "Weld" precedes "forklift".
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Classification\" FROM \"Nursecla\" ORDER BY 1")),
             (QStringList{"Weld", "forklift"}));
}

void TestRostering::sexWritesAFlagOrNothing_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("written");
    QTest::newRow("male") << "Male" << "1";
    QTest::newRow("female") << "Female" << "0";
    QTest::newRow("empty") << "" << "<null>";
    // The HR text is compared exactly: "male" in small letters is neither of the two known values
    // and is written as null rather than as a guess.
    QTest::newRow("other") << "male" << "<null>";
}

void TestRostering::sexWritesAFlagOrNothing()
{
    QFETCH(QString, sex);
    QFETCH(QString, written);
    runHr(QStringLiteral("UPDATE Staff SET Sex = :Sex WHERE Code = :Code"),
                   {{QStringLiteral("Sex"), sex}, {QStringLiteral("Code"), Smith}});
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QString message;
    QCOMPARE(transfer(message), 1);
    const QString stored = m_peer->rows(QStringLiteral("SELECT \"Sex\" FROM \"NURSE\"")).value(0);
    QCOMPARE(stored == QLatin1String("<null>") ? stored : flag(stored), written);
}

// Nothing reaches the rostering program when the employee lacks a name it needs; a photo mapped
// is not left behind.
void TestRostering::missingRequiredEntriesWriteNothing()
{
    runHr(QStringLiteral("UPDATE Staff SET Surname = NULL, Photo = :Photo WHERE Code = :Code"),
          {{QStringLiteral("Photo"), QByteArray("\x89PNG", 4)}, {QStringLiteral("Code"), Smith}});
    // The text set here shows that this refusal is told in a dialog only and leaves the caller's
    // message alone.
    QString message = QStringLiteral("before");
    QCOMPARE(transfer(message), -1);
    QCOMPARE(message, QStringLiteral("before"));
    // A single dialog also shows that the required entries are checked before the question about
    // the welding skill, for which no answer is queued here.
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QCOMPARE(m_fixture->ui.dialogs[0].lines, QStringList{"Please enter the required entries: Surname"});
    for (const char *table : {"NURSE", "Nurse_Photo", "UserWeb", "Emp_Training"})
        QCOMPARE(m_peer->count(table), 0);
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());

    // With the surname the photo goes with the employee.
    runHr(QStringLiteral("UPDATE Staff SET Surname = 'Smith' WHERE Code = :Code"), {{QStringLiteral("Code"), Smith}});
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    // Still number 1: the refused attempt used up no employee number.
    QCOMPARE(transfer(message), 1);
    QCOMPARE(m_peer->rows(QStringLiteral("SELECT \"Employee_No\" FROM \"Nurse_Photo\"")), QStringList{"1"});
}

void TestRostering::aMissingTableOrColumnWritesNothing_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("named");
    // Each row breaks one place in the rostering tables and gives the exact message expected for
    // it, which names the missing table or column.
    QTest::newRow("mapped column") << "ALTER TABLE \"NURSE\" RENAME COLUMN \"Street\" TO \"Street1\""
                                   << "The rostering table NURSE has no column Street";
    QTest::newRow("availabilities") << "DROP TABLE \"Permavs\"" << "The rostering database has no table Permavs";
    QTest::newRow("training column") << "ALTER TABLE \"Emp_Training\" RENAME COLUMN \"Attended\" TO \"Came\""
                                     << "The rostering table Emp_Training has no column Attended";
    QTest::newRow("skills") << "DROP TABLE \"Nursecla\"" << "The rostering database has no table Nursecla";
}

void TestRostering::aMissingTableOrColumnWritesNothing()
{
    QFETCH(QString, change);
    QFETCH(QString, named);
    // The change is made before the first transfer, so the link meets the damaged tables when it
    // connects.
    m_peer->run(change);
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QString message;
    QCOMPARE(transfer(message), -1);
    QCOMPARE(message, named);
    // Permavs and Nursecla are not counted, because some of the data rows have dropped them.
    for (const char *table : {"NURSE", "Nurse_Extra", "UserWeb", "Emp_Training"})
        QCOMPARE(m_peer->count(table), 0);
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());
}

void TestRostering::refusalsBeforeAnythingIsWritten()
{
    // Not connected: -1 with the message as it was.
    QString message = QStringLiteral("kept");
    // An empty location stands for a rostering program that is not set up: the transfer gives -1
    // without a reason.
    m_rostering->setLocation({});
    QCOMPARE(transfer(message), -1);
    QCOMPARE(message, QStringLiteral("kept"));

    // A folder without the rostering file: the reason, nothing made there.
    const QTemporaryDir empty;
    m_rostering->setLocation(empty.path());
    QCOMPARE(transfer(message), -1);
    // Only the start of the message is compared, since the reason that follows it comes from the
    // database driver.
    QVERIFY2(message.startsWith(QStringLiteral("The rostering database %1 cannot be opened").arg(empty.path())),
             qPrintable(message));
    // SQLite normally creates a missing file when it is opened, so this makes sure that a mistyped
    // folder does not end up with an empty database in it.
    QVERIFY(!QFile::exists(QDir(empty.path()).filePath(RuvasterDatabase::FileName)));

    // No policy: no web user can be made, so no employee either.
    m_rostering->setLocation(m_peer->location);
    OptionsStore::OptionsIni().writeString(QStringLiteral("Ruvaster"), QStringLiteral("PasswordPolicy"), {});
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QCOMPARE(transfer(message), -1);
    QVERIFY(message.contains(QStringLiteral("no web password policy")));
    QCOMPARE(m_peer->count("NURSE"), 0);

    // An unknown employee.
    QVERIFY_THROWS_EXCEPTION(Engine::NotFound, m_rostering->TransferEmployee(999999, *m_payroll, message));
    // The macro above checks only the type of the exception, so the call is made a second time to
    // compare its text. An unknown employee throws, unlike the refusals above, which return -1.
    try {
        m_rostering->TransferEmployee(999999, *m_payroll, message);
    } catch (const Engine::NotFound &error) {
        QCOMPARE(error.message(), QStringLiteral("Employee record is not found"));
    }
}

void TestRostering::aTypedPasswordIsMaskedAndChecked()
{
    MemIniFile &options = OptionsStore::OptionsIni();
    options.writeBool(QStringLiteral("Ruvaster"), QStringLiteral("AskPassword"), true);
    options.writeString(QStringLiteral("Ruvaster"), QStringLiteral("PasswordPolicy"), QStringLiteral("4c1n1o"));
    options.writeString(QStringLiteral("Ruvaster"), QStringLiteral("EmployeeTypeName"), QStringLiteral("Staff"));
    // The answers follow the order of the questions: ignore the skill, a password that is too
    // short for "4c1n1o", then one that meets it with 4 characters, the digit 1 and an exclamation
    // mark.
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}} << DialogAnswer{DialogResult::Ok, QStringLiteral("abc")}
                          << DialogAnswer{DialogResult::Ok, QStringLiteral("ab1!")};
    QString message;
    QCOMPARE(transfer(message), 1);
    const QList<DialogRequest> &shown = m_fixture->ui.dialogs;
    QCOMPARE(shown.size(), 3);
    QCOMPARE(shown[1].caption, QStringLiteral("New Web Staff User"));
    QVERIFY(shown[1].withEntry && shown[1].maskedEntry);
    QCOMPARE(shown[1].lines, QStringList{"Choose password (4chars;1digits;1non alpha-numeric)"});
    // After a refused entry the same dialog comes again, with the reason as an additional line at
    // index 1.
    QCOMPARE(shown[2].lines.value(1), QStringLiteral("Password must be at least 4 character(s)"));
    QCOMPARE(TovrinCommonShare::ScrambleText(m_peer->rows(QStringLiteral("SELECT \"LoginPassword\" FROM \"UserWeb\"")).value(0)),
             QStringLiteral("ab1!"));

    // Cancel gives the transfer up before anything is written.
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}} << DialogAnswer{DialogResult::Cancel, {}};
    // Smith is linked after the first transfer. His key is emptied so that he can be sent again
    // and the transfer gets as far as the password dialog.
    runHr(QStringLiteral("UPDATE Staff SET LinkingKey = NULL"));
    QCOMPARE(transfer(message), -1);
    // The one row is the employee from the first transfer; the cancelled one added nothing.
    QCOMPARE(m_peer->count("NURSE"), 1);
}

// Unlinking keeps the rostering rows; sending again makes a second rostering employee.
void TestRostering::unlinkedEmployeeIsSentAgain()
{
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QString message;
    QCOMPARE(transfer(message), 1);
    // Only the HR side is unlinked, and the rostering employee 1 stays where it is. That is why
    // the next transfer draws number 2.
    m_rostering->ClearLinkingKey(Smith);
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());
    m_fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
    QCOMPARE(transfer(message), 2);
    QCOMPARE(m_peer->count("NURSE"), 2);
    // Two transfers of three training rows each. The education rows are sent again although they
    // carry keys from the first time.
    QCOMPARE(m_peer->count("Emp_Training"), 6);
    QCOMPARE(m_fixture->stored("Staff", Smith, "LinkingKey").toString(), QStringLiteral("2"));
}

// Two programs drawing at once on the server: the second waits for the first one's commit.
void TestRostering::theServerDrawsTheNumberUnderALock()
{
    if (!TestBackend::isPostgres())
        QSKIP("SQLite lets one writer commit at a time");
    // The inner quotes keep the capitals of the table name in the regclass cast. A
    // ShareRowExclusiveLock conflicts with another of its kind, so a second program drawing a
    // number has to wait, while plain reads go on.
    const QString drawLocks = QStringLiteral("SELECT COUNT(*) FROM pg_locks WHERE relation = '\"NURSE\"'::regclass "
                                             "AND mode = 'ShareRowExclusiveLock'");
    QString message;
    QVERIFY(m_rostering->ConnectRuvaster(message));
    RuvasterDatabase &database = m_rostering->DBRuvaster();
    // PostgreSQL holds a table lock until the transaction ends, so the number has to be drawn
    // inside one. The rollback below is what releases the lock.
    database.begin();
    QCOMPARE(database.nextNumber(QStringLiteral("NURSE"), QStringLiteral("Employee_No")), 1);
    // The peer can ask while the lock is held, because it is a second connection and reads only
    // the list of locks, not the table.
    QCOMPARE(m_peer->rows(drawLocks), QStringList{"1"});
    database.rollback();
    QCOMPARE(m_peer->rows(drawLocks), QStringList{"0"});
}

void TestRostering::passwordChecks_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("policy");
    QTest::addColumn<QString>("message");
    // "abc" lacks a digit and another character as well, so this row also fixes that the length is
    // checked first.
    QTest::newRow("short") << "abc" << "4c1n1o" << "Password must be at least 4 character(s)";
    QTest::newRow("no other") << "abcd1" << "4c1n1o" << "Password must have at least 1 non alphanumeric character(s)";
    QTest::newRow("no digit") << "abcd!" << "4c1n1o" << "Password must have at least 1 number(s)";
    // The text is long enough and has no digit, yet the message is about the blank: characters
    // that are not allowed are reported before missing ones.
    QTest::newRow("blank first") << "a bc" << "4c1n1o" << "There are invalid characters in the password";
    // A quotation mark is accepted as the other character in a typed password, although the
    // generator below avoids quotes.
    QTest::newRow("passes") << "a\"c1" << "4c1n1o" << "";
    // The number before a letter may have more than one digit: 10 characters are asked for and 9
    // are given.
    QTest::newRow("two-digit length") << "abcdefghi" << "10c0n0o" << "Password must be at least 10 character(s)";
    // Letters without a number in front ask for nothing, and neither does a part that is left out,
    // so even a single letter passes.
    QTest::newRow("lenient policy") << "x" << "xcyn" << "";
}

void TestRostering::passwordChecks()
{
    QFETCH(QString, password);
    QFETCH(QString, policy);
    QFETCH(QString, message);
    QCOMPARE(RuvasterCheckPassword(password, policy), message);
}

void TestRostering::generatedPasswordsKeepThePolicy()
{
    // Passwords are random, so a single one would prove little. Each has exactly the policy's 8
    // characters and must pass the check that typed passwords go through.
    for (int i = 0; i < 100; ++i) {
        const QString password = RuvasterGeneratePassword(QStringLiteral("8c2n1o"));
        QCOMPARE(password.size(), 8);
        QCOMPARE(RuvasterCheckPassword(password, QStringLiteral("8c2n1o")), QString());
        QVERIFY(!password.contains(u'"') && !password.contains(u'\''));
    }
    // Without a policy there is no length to generate for, so the generator throws instead of
    // giving an empty password.
    QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, RuvasterGeneratePassword(QString()));
    QCOMPARE(Ruvaster::ReadablePolicy(QStringLiteral("8c2n1o")), QStringLiteral("8chars;2digits;1non alpha-numeric"));
}

void TestRostering::booleanTexts()
{
    // The second argument chooses the short form of one letter over the whole word.
    QCOMPARE(BooleanText(true, true), QStringLiteral("T"));
    QCOMPARE(BooleanText(false, true), QStringLiteral("F"));
    QCOMPARE(BooleanText(true, false), QStringLiteral("True"));
    QCOMPARE(BooleanText(false, false), QStringLiteral("False"));
}

// No window is needed, as the questions are answered by the fixture, so a main without a GUI
// application is enough. The moc file follows because the test class is declared in a source file
// rather than a header.
QTEST_GUILESS_MAIN(TestRostering)
#include "tst_rostering.moc"
