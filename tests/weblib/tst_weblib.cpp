/*
 * Calls the web library's exports as an outside program would and compares the answers and the
 * stored rows with what is expected. For each case init builds a new HrFixture, and a Host then
 * loads a copy of the library in a child process and exchanges one line per call with it. This
 * process reads the library's writes back through the fixture, refreshing a table first when it
 * uses one directly. The connection texts, the web key's index and the module's bindings are
 * checked without a child process.
 */
#include "HrFixture.h"
#include "TestBackend.h"

#include "shared/TtvnDBISAMTable.h"
#include "engine/Database.h"
#include "platform/EventLog.h"
#include "weblib/TDMDLL.h"
#include "weblib/WebUserExports.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The library copied into a folder of its own (where it looks for its location file), run by
// the C host or the ctypes host in a process of its own.
class Host
{
public:
    // The location file has to be in place beside the library before the process starts. With no
    // content given no file is written, and the library begins disconnected.
    Host(const QString &kind, const QByteArray &locationFile = {})
    {
        const QString library = m_dir.filePath(QStringLiteral("libTovlink.so"));
        QFile::copy(QStringLiteral(TOVLINK_LIBRARY), library);
        if (!locationFile.isEmpty()) {
            QFile ini(m_dir.filePath(QStringLiteral("HR_Loc.ini")));
            ini.open(QIODevice::WriteOnly);
            ini.write(locationFile);
        }
        // Both hosts take the library's path as an argument and are driven with the same lines, so
        // call() need not know which one is running.
        if (kind == QLatin1String("python"))
            m_process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(TOVLINK_PY_HOST), library});
        else
            m_process.start(QStringLiteral(TOVLINK_C_HOST), {library});
        m_process.waitForStarted();
    }
    ~Host()
    {
        // Closing the input ends the host's read loop, so it unloads the library and exits by
        // itself. It is killed only if that takes longer than ten seconds.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

    // The export's result; a null argument is sent without a tab.
    QString call(const QString &name, const QString &argument = QString())
    {
        QByteArray line = name.toUtf8();
        // A null QString and an empty one differ here: null sends the bare name, which the C host
        // passes on as a NULL pointer, while empty sends a tab and so an empty string.
        if (!argument.isNull())
            line += '\t' + argument.toUtf8();
        m_process.write(line + '\n');
        // Output may arrive in pieces, so this waits until a whole line is there. Each wait lasts
        // up to twenty seconds.
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(20000)) {
                qWarning() << m_process.readAllStandardError();
                // A text that the checks do not expect, so a host that hangs or has died fails the
                // comparison instead of blocking the run.
                return QStringLiteral("<no answer>");
            }
        }
        // readLine() keeps the newline, and chopped(1) takes it off.
        return QString::fromUtf8(m_process.readLine()).chopped(1);
    }
    // Ends the host by closing its input, so no call() can follow. For the C host, 0 means that it
    // loaded the library, found every export and reached the end of its loop.
    int exitCode()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(10000);
        return m_process.exitCode();
    }

private:
    // Declared before the process, so it is destroyed after it and the folder stays until the
    // process object is gone.
    QTemporaryDir m_dir;
    QProcess m_process;
};

// A location file that points at the fixture's data.
QByteArray locationFile(HrFixture &m)
{
    const LocationSettings location = m.locationSettings();
    // Without a server the file only has to name the folder that holds the data.
    if (!m.data().isPostgres())
        return "[Location]\nCommon=" + location.CommonDir.toUtf8() + "\n";
    // The password goes through the environment, not the file. A child takes its environment over
    // when it starts, so this function must run before the Host is built, as it does when its
    // result is the constructor's argument.
    qputenv("PESAF_SERVER_PASSWORD", location.serverPassword.toUtf8());
    return "[Server]\nRemoteHost=" + location.RemoteHost.toUtf8() + "\nPort=" + QByteArray::number(location.serverPort)
           + "\nUser=" + location.serverUser.toUtf8() + "\nDatabase=" + location.serverDatabase.toUtf8() + "\n";
}

// Changes one row directly in the fixture's data, as a starting point for a case. The row must
// exist already, because the function edits and does not add.
void setStored(HrFixture &m, const QString &tableName, const QVariant &code, const HrFixture::Values &values)
{
    TtvnDBISAMTable &table = m.table(tableName);
    // Reads the table afresh, since a library process may have changed it through its own
    // connection.
    table.refresh();
    QVERIFY(table.locate(QStringLiteral("Code"), code));
    table.edit();
    for (const auto &[field, value] : values)
        table.fieldByName(field)->setValue(value);
    table.post();
}

} // namespace

class TestWebLib : public QObject
{
    Q_OBJECT

private:
    // Built anew by init for each case, so rows that one case stores do not reach the next.
    std::unique_ptr<HrFixture> m;

    // The rows shared by the cases that run under both hosts. It stands outside the private slots
    // because QTest would otherwise run it as a test.
    void hosts()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("C") << QStringLiteral("c");
        QTest::newRow("ctypes") << QStringLiteral("python");
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m = std::make_unique<HrFixture>();
        for (const char *database : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"})
            m->createTables(QLatin1String(database));
        // Smith and Brown get the web keys that callers send as netCode. The levels, 3 for Smith
        // and Nguyen and 2 for Brown, let webUsers tell a login limited by level from one that
        // sees everybody.
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffSmith, {{"LinkingKey", "A17"}, {"SecurityLevel", 3}});
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffBrown, {{"LinkingKey", "B20"}, {"SecurityLevel", 2}});
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffNguyen, {{"SecurityLevel", 3}});
        for (int counter : {302, 304, 365, 826})
            m->addRow(QStringLiteral("TableCode"), {{"Code", counter}, {"ParameterNumber1", 20000}});
        // The company's registration leads to template T1, and the active rules of T1 name the
        // payroll fields that EmployeeUpdate may write. Title is left out on purpose of the list
        // below, and the employees case relies on that.
        m->addRow(QStringLiteral("PLSetting"), {{"CompanyId", HrFixture::RegistrationCode}, {"TemplateId", "T1"}});
        for (const char *gated : {"Gender", "Surname", "BirthDate", "ResidentialStreet1", "HourlyRate", "payBankActive1"})
            m->addRow(QStringLiteral("PLRule"), {{"TemplateId", "T1"}, {"DatasetName", "Employee"}, {"PayrollFields", gated},
                                                 {"IsActive", true}});
    }
    void cleanup() { m.reset(); }

    void connectionTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("folder") << "/data/hr" << false << "/data/hr" << "" << "";
        // The text is a folder because of its drive letter, and it is cut at the semicolon:
        // "C:\hr;x" gives "C:\hr".
        QTest::newRow("drive") << "C:\\hr;x" << false << "C:\\hr" << "" << "";
        QTest::newRow("address") << "PESAF;127.0.0.1" << true << "" << "127.0.0.1" << "";
        QTest::newRow("host name") << "PESAF;db.local" << true << "" << "" << "db.local";
        // One letter is enough to make a dotted text a host name and not an address.
        QTest::newRow("not all digits") << "PESAF;10.a.1.2" << true << "" << "" << "10.a.1.2";
        // A path with two leading backslashes counts as remote, not as a folder, and yields
        // neither address nor host.
        QTest::newRow("UNC") << "\\\\srv\\share" << true << "" << "" << "";
        QTest::newRow("no separator") << "PESAF" << true << "" << "" << "";
    }
    void connectionTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, remote);
        QFETCH(QString, directory);
        QFETCH(QString, address);
        QFETCH(QString, host);
        const TDMDLL::Target target = TDMDLL::parseConnectionText(text);
        QCOMPARE(target.remote, remote);
        QCOMPARE(target.directory, directory);
        QCOMPARE(target.remoteAddress, address);
        QCOMPARE(target.remoteHost, host);
        // The database name is the part before the first semicolon. section() returns the whole
        // text when there is none, so "PESAF" names itself and the UNC text is kept whole.
        if (target.remote)
            QCOMPARE(target.remoteDatabase, text.section(QLatin1Char(';'), 0, 0));
    }

    void disconnected_data() { hosts(); }
    void disconnected()
    {
        QFETCH(QString, host);
        // No location file, so nothing tells the library where the data is.
        Host library(host);
        // Test1 needs no data: it answers 123 even while disconnected.
        QCOMPARE(library.call(QStringLiteral("Test1")), QStringLiteral("123"));
        // Each kind of export has its own way to say that it is disconnected: an empty text, a
        // message, or a negative number. Callers rely on the exact form.
        QCOMPARE(library.call(QStringLiteral("TestReg"), QStringLiteral("x")), QString());
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("netCode~A17")),
                 QStringLiteral("Cannot connect to DB"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("StaffCode^1001")),
                 QStringLiteral("Cannot connect to DB"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17")), QStringLiteral("-2"));
        // The null argument reaches the export as a NULL pointer, which must give an answer and
        // not a crash.
        QCOMPARE(library.call(QStringLiteral("EmployeeNew"), QString()), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("RetrieveKeys")), QString());
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("own")), QString());
        // A folder that is not there: the message, and still disconnected.
        QVERIFY(library.call(QStringLiteral("SetConnection"), QStringLiteral("/no/such/folder")).contains("/no/such/folder"));
        QCOMPARE(library.call(QStringLiteral("TestReg")), QString());
        // The failed SetConnection must not keep the library from unloading in the normal way.
        QCOMPARE(library.exitCode(), 0);
    }

    // A location file with a bad port leaves the library disconnected: every export that reads or
    // writes says so.
    void badPort()
    {
        // The folder is a good one, so only the port can be the cause: 99999 is above 65535, the
        // highest TCP port.
        Host library(QStringLiteral("c"), "[Location]\nCommon=" + m->data().folder().toUtf8() + "\n[Server]\nPort=99999\n");
        // An empty answer means disconnected. With a connection TestReg gives "test 12345", as the
        // employees case shows.
        QCOMPARE(library.call(QStringLiteral("TestReg")), QString());
        // The exports use two notations, name~value pairs joined by ^ for the employee calls and
        // name^value pairs joined by ~ for the saves. The argument mixes both so that one text
        // serves every export in the list.
        for (const char *name : {"EmployeeGetData", "SaveCompanyDetails", "SaveContactDetails", "SavePerformanceDetails",
                                 "SaveHazardDetails", "SaveIncidentDetails", "SaveEducationDetails", "SaveEmployeeDetails",
                                 "SaveLeaveApproval", "SaveLeaveRequest"})
            QCOMPARE(library.call(QLatin1String(name), QStringLiteral("Code^1001~netCode~A17")),
                     QStringLiteral("Cannot connect to DB"));
    }

    void employees_data() { hosts(); }
    void employees()
    {
        QFETCH(QString, host);
        Host library(host, locationFile(*m));
        QCOMPARE(library.call(QStringLiteral("TestReg"), QString()), QStringLiteral("test 12345"));
        QCOMPARE(library.call(QStringLiteral("GetStaffAccess"), QStringLiteral("x")), QStringLiteral("test 12345"));

        // The key is sent as "a17" but stored as "A17", so the search must ignore case. The answer
        // shows the stored spelling, and the user name that was sent comes back empty.
        const QString smith = library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("User~web1^netCode~a17"));
        QVERIFY2(smith.startsWith(QStringLiteral("User~^hrCode~1001^netCode~A17^")), qPrintable(smith));
        // The number of separators is fixed, so a field added to the answer or dropped from it
        // shows up here.
        QCOMPARE(smith.count(QLatin1Char('^')), 47);
        // The name is matched exactly, and a netCode inside another value is refused.
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("User~u^xnetCode~A17")), QStringLiteral("-1"));
        // Here the searched text lies inside the value of empSurname, and the answer is -2. In the
        // call above it was the end of another pair's name, which gives -1.
        QCOMPARE(library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("empSurname~xnetCode~A17")),
                 QStringLiteral("-2"));
        // A key with nothing to change still counts as a success. The next call shows that an
        // unknown key is told apart from it by -1.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17")), QStringLiteral("1"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~ZZ")), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^empSurname~Sm~ith")),
                 QStringLiteral("The value of \"empSurname\" holds the separator '~'"));

        // One call with several kinds of value: a code that is translated, a leap day as a date,
        // and a street that belongs to the address and not to the staff row. The title goes along
        // to show that a field without a rule is passed over without failing the call.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"),
                              QStringLiteral("User~web1^netCode~A17^empGender~M^empBirthDate~1980-02-29^"
                                             "bnkAcctUsed1~Y^empHomeStreet~12 Side St^empTitle~Dr")),
                 QStringLiteral("1"));
        // The caller sends M and the row holds "Male". Reading the employee back below must turn
        // it into M again.
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Sex")).toString(),
                 QStringLiteral("Male"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("BirthDate")).toDate(),
                 QDate(1980, 2, 29));
        const QString after = library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("netCode~A17"));
        QVERIFY2(after.contains(QStringLiteral("^empGender~M^")), qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("^empBirthDate~1980-02-29^")), qPrintable(after));
        QVERIFY2(after.contains(QStringLiteral("^empHomeStreet~12 Side St^")), qPrintable(after));
        // Title is no payroll field of the company: not written.
        QVERIFY2(!after.contains(QStringLiteral("^empTitle~Dr^")), qPrintable(after));

        // "X" leaves the gender alone; an empty date clears; a bad date fails and writes nothing.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^empGender~X^empBirthDate~")),
                 QStringLiteral("1"));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Sex")).toString(),
                 QStringLiteral("Male"));
        QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("BirthDate")).isNull());
        // The surname is valid and comes before the bad date, so an update that wrote field by
        // field would already have changed it.
        const QString refused = library.call(QStringLiteral("EmployeeUpdate"),
                                             QStringLiteral("netCode~A17^empSurname~Changed^empBirthDate~31/02/1980"));
        QVERIFY2(refused.contains(QStringLiteral("BirthDate")), qPrintable(refused));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Surname")).toString(),
                 QStringLiteral("Smith"));

        const QString code = library.call(QStringLiteral("EmployeeNew"), QStringLiteral("netCode~N1^empSurname~Newman"));
        // The answer is the new code as text. A message converts to 0 and a refusal is -1, so
        // neither can pass this comparison.
        QVERIFY2(code.toLongLong() > HrFixture::StaffNguyen, qPrintable(code));
        QCOMPARE(m->stored(QStringLiteral("Staff"), code.toLongLong(), QStringLiteral("Surname")).toString(),
                 QStringLiteral("Newman"));
        // N1 was taken by the employee just added, and a second one with the same key is refused.
        QCOMPARE(library.call(QStringLiteral("EmployeeNew"), QStringLiteral("netCode~N1")), QStringLiteral("-1"));
        const QString keys = library.call(QStringLiteral("RetrieveKeys"));
        // RetrieveKeys pairs each web key with its staff code, so the new employee must be listed
        // next to the one set up by init.
        QVERIFY2(keys.contains(QStringLiteral("A17~1001")) && keys.contains(QStringLiteral("N1~") + code), qPrintable(keys));
        QCOMPARE(library.exitCode(), 0);
    }

    // Each payroll row is written only when its own payroll name is active, neither neighbour's;
    // a Boolean takes "T" and "F" only. The postal rows read the postal address.
    void payrollGates()
    {
        // Adds to the rules from init, which already open the hourly rate and the first account's
        // active flag. The fund name, the BSBs, the second account number and the hours stay
        // closed.
        for (const char *gated : {"sprProvider", "payBankName2"})
            m->addRow(QStringLiteral("PLRule"), {{"TemplateId", "T1"}, {"DatasetName", "Employee"}, {"PayrollFields", gated},
                                                 {"IsActive", true}});
        const QVariant set = m->stored(QStringLiteral("Contact"), HrFixture::ContactSmith, QStringLiteral("AddressCode"));
        // Two addresses share the contact's set and differ in type. Only the one of type 111 may
        // appear as the postal address, so the second is there to be mistaken for it.
        m->addRow(QStringLiteral("Address"), {{"Code", set}, {"Type", 111}, {"Street1", "PO Box 9"}, {"Suburb", "Carlton"}});
        m->addRow(QStringLiteral("Address"), {{"Code", set}, {"Type", 110}, {"Street1", "1 Work St"}, {"Suburb", "Richmond"}});
        auto stored = [this](const char *field) {
            return m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QLatin1String(field));
        };
        const char *const ungated[] = {"sprFundName", "payBankBSB1", "payBankBSB2", "payBankAccountNbr2", "RemHoursWorked"};
        // The old values are noted before the library runs, so the check holds whatever the
        // fixture put there.
        QVariantList before;
        for (const char *field : ungated)
            before << stored(field);
        Host library(QStringLiteral("c"), locationFile(*m));
        // Open and closed fields are mixed in one call. The closed ones are dropped without a
        // word, so the answer is still 1 and only the stored values show the difference.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"),
                              QStringLiteral("netCode~A17^sprName~Fund^sprProvider~2^bnkAcctUsed1~T^bnkBSB1~123-456^"
                                             "bnkBSB2~222-222^bnkName2~Westpac^bnkAcctNbr2~99^rateHourly~30.5^rateHrsPerWeek~38")),
                 QStringLiteral("1"));
        QCOMPARE(stored("sprProvider").toLongLong(), HrFixture::Bolt);
        QCOMPARE(stored("payBankName2").toString(), QStringLiteral("Westpac"));
        QCOMPARE(stored("RemHourlyRate").toDouble(), 30.5);
        QCOMPARE(stored("payBankActive1").toBool(), true);
        for (int i = 0; i < before.size(); ++i)
            QVERIFY2(stored(ungated[i]) == before.at(i), ungated[i]);

        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^bnkAcctUsed1~Y")), QStringLiteral("1"));
        QCOMPARE(stored("payBankActive1").toBool(), true);
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^bnkAcctUsed1~F")), QStringLiteral("1"));
        QCOMPARE(stored("payBankActive1").toBool(), false);
        // With true stored, the first "Y" could have been taken for true without showing. After
        // "F" has made the value false, a second "Y" that changes nothing proves that it is
        // ignored.
        QCOMPARE(library.call(QStringLiteral("EmployeeUpdate"), QStringLiteral("netCode~A17^bnkAcctUsed1~Y")), QStringLiteral("1"));
        QCOMPARE(stored("payBankActive1").toBool(), false);

        const QString data = library.call(QStringLiteral("EmployeeGetData"), QStringLiteral("netCode~A17"));
        // The single line of the postal address comes out as the second street, and the first is
        // sent empty.
        for (const char *pair : {"^empPostalStreet~^", "^empPostalStreet2~PO Box 9^", "^empPostalSuburb~Carlton^",
                                 "^sprProvider~2^", "^bnkAcctUsed1~F^"})
            QVERIFY2(data.contains(QLatin1String(pair)), qPrintable(pair + (u' ' + data)));
    }

    // The address is written after the staff row: when it fails, the export fails and the staff
    // change goes too.
    void failedAddressRollsBack()
    {
        Engine::Database *common = m->database(QStringLiteral("DBCommon"));
        const QString schema = QLatin1Char('"') + common->schemaName() + QLatin1Char('"');
        // SQLite names the trigger's schema, PostgreSQL the table's.
        const QStringList refuse = m->data().isPostgres()
            ? QStringList{QStringLiteral("CREATE FUNCTION %1.refuse_address() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
                                         "'address refused'; END $$ LANGUAGE plpgsql").arg(schema),
                          QStringLiteral("CREATE TRIGGER refuse_address BEFORE INSERT OR UPDATE ON %1.\"Address\" FOR EACH ROW "
                                         "EXECUTE FUNCTION %1.refuse_address()").arg(schema)}
            : QStringList{QStringLiteral("CREATE TRIGGER %1.refuse_address BEFORE UPDATE ON \"Address\" BEGIN "
                                         "SELECT RAISE(ABORT, 'address refused'); END").arg(schema),
                          QStringLiteral("CREATE TRIGGER %1.refuse_new_address BEFORE INSERT ON \"Address\" BEGIN "
                                         "SELECT RAISE(ABORT, 'address refused'); END").arg(schema)};
        // In PostgreSQL the trigger must go before the function it depends on. IF EXISTS lets the
        // whole list run even if only some of the refusing statements succeeded.
        const QStringList allow = m->data().isPostgres()
            ? QStringList{QStringLiteral("DROP TRIGGER IF EXISTS refuse_address ON %1.\"Address\"").arg(schema),
                          QStringLiteral("DROP FUNCTION IF EXISTS %1.refuse_address()").arg(schema)}
            : QStringList{QStringLiteral("DROP TRIGGER IF EXISTS %1.refuse_address").arg(schema),
                          QStringLiteral("DROP TRIGGER IF EXISTS %1.refuse_new_address").arg(schema)};
        auto run = [common](const QStringList &statements) {
            QSqlQuery query(common->connection());
            for (const QString &sql : statements)
                QVERIFY2(query.exec(sql), qPrintable(query.lastError().text()));
        };
        run(refuse);
        // A failed check returns from the function early, and the guard still removes the triggers
        // then. It is declared before the Host, so the library's process is ended before the
        // tables change.
        const auto restore = qScopeGuard([&] { run(allow); });
        Host library(QStringLiteral("c"), locationFile(*m));
        // The surname belongs to the staff row and the street to the address, so this update has
        // to write two tables.
        const QString result = library.call(QStringLiteral("EmployeeUpdate"),
                                            QStringLiteral("netCode~A17^empSurname~Changed^empHomeStreet~1 New St"));
        // The database's own words must reach the caller. This also proves that the address write
        // was tried, without which the unchanged surname would say nothing.
        QVERIFY2(result.contains(QStringLiteral("address refused")), qPrintable(result));
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Surname")).toString(),
                 QStringLiteral("Smith"));
    }

    void webUsers()
    {
        // The profile grants one right only, to see oneself. Anything more that a login sees must
        // come from its override.
        m->addRow(QStringLiteral("WebProfiles"), {{"Code", 1}, {"Name", "Staff"}, {"AccessViewOwn", true}});
        // The rights are taken by value, because the columns common to all logins are appended
        // before the row is stored.
        auto login = [this](const char *name, qint64 staff, HrFixture::Values rights) {
            rights.append({{"UserName", name}, {"StaffCode", staff}, {"ProfileCode", 1}});
            m->addRow(QStringLiteral("WebLogin"), rights);
        };
        // Without an override every right comes from the profile, whatever the login holds.
        login("own", HrFixture::StaffNguyen, {{"AccessViewSub", true}, {"AccessAreaCode", HrFixture::Plant}});
        login("sub", HrFixture::StaffSmith, {{"AccessEmpProfileOverride", true}, {"AccessViewSub", true}});
        login("level", HrFixture::StaffBrown,
              {{"AccessEmpProfileOverride", true}, {"AccessViewLevel", true}, {"AccessViewLevelNbr", 3}});
        login("areas", 9999, {{"AccessOHSProfileOverride", true}, {"AccessAreaCode", HrFixture::Workshop},
                              {"AccessEmpProfileOverride", true}, {"AccessViewLocation", true},
                              {"AccessViewLocationCode", HrFixture::Factory}});
        Host library(QStringLiteral("c"), locationFile(*m));
        // The login's own right to see those below is ignored without the override, so Nguyen gets
        // only her own code, 1003.
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("own")), QStringLiteral("1003"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("sub")), QStringLiteral("1001,1002,1003,0"));
        // (Jones holds a position below without a staff row: 0.)
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("level")), QStringLiteral("1001,1003"));
        // For employees an unknown user gets an empty list, while the area and location exports
        // answer -1 below.
        QCOMPARE(library.call(QStringLiteral("GetWebUserEmployees"), QStringLiteral("nobody")), QString());
        // The login stores one area and one location, yet two codes come back for each, so the
        // answer takes in more than the code that is named.
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("areas")), QStringLiteral("31,32"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserLocations"), QStringLiteral("areas")), QStringLiteral("11,12"));
        // A known user without any area gets an empty text, which a caller can tell from the -1
        // for an unknown user.
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("own")), QString());
        QCOMPARE(library.call(QStringLiteral("GetWebUserAreas"), QStringLiteral("nobody")), QStringLiteral("-1"));
        QCOMPARE(library.call(QStringLiteral("GetWebUserLocations"), QStringLiteral("nobody")), QStringLiteral("-1"));
    }

    void leave()
    {
        Host library(QStringLiteral("c"), locationFile(*m));
        // An approval is for an existing record, so it needs a code. A request without one adds a
        // record, as the later calls do.
        QCOMPARE(library.call(QStringLiteral("SaveLeaveApproval"), QStringLiteral("ApprovedBy^3001")),
                 QStringLiteral("\"Code\" field is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^77~StaffCode^1001")),
                 QStringLiteral("Leave record \"Code = 77\" is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^x")),
                 QStringLiteral("Invalid value for field 'Code'"));
        // Zero is looked up like any other contact code and does not stand for "nobody".
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("StaffCode^1001~ApprovedBy^0")),
                 QStringLiteral("There is no Contact for ApprovedBy = 0"));
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"),
                              QStringLiteral("StaffCode^1001~StartDate^2024-03-10~FinishDate^2024-03-08")),
                 QStringLiteral("The FinishDate is before the StartDate"));
        // An empty word shifts nothing; the duration is reckoned in hours by its unit.
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"),
                              QStringLiteral("StaffCode^1001~~LeaveCode^10011~StartDate^2024-03-10~FinishDate^2024-03-12~"
                                             "DurationType^10002~Duration^2")),
                 QString());
        TtvnDBISAMTable &leave = m->table(QStringLiteral("Leave"));
        // The row was written by the library's process, so the fixture's table has to be read
        // again before the search.
        leave.refresh();
        QVERIFY(leave.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        QCOMPARE(leave.fieldValue(QStringLiteral("LeaveCode")).toLongLong(), HrFixture::AnnualLeave);
        // A duration of 2 in unit 10002 is stored as 16 hours, so that unit counts eight hours.
        QCOMPARE(leave.fieldValue(QStringLiteral("DurationHours")).toDouble(), 16.0);
        // A saved request answers with an empty text and not with its code, so the approval has to
        // take the code from the table.
        const qint64 code = leave.fieldValue(QStringLiteral("Code")).toLongLong();
        QCOMPARE(library.call(QStringLiteral("SaveLeaveApproval"), QStringLiteral("Code^%1~ApprovedBy^3002").arg(code)),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Leave"), code, QStringLiteral("ApprovedBy")).toLongLong(), HrFixture::ContactBrown);
    }

    // A leave request raises the alert for the program's merge pass once per record, and only
    // while alerts are on in a mode other than 2.
    void leaveAlerts_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("queued");
        QTest::newRow("mode 1") << 1 << 1;
        QTest::newRow("mode 2") << 2 << 0;
    }
    void leaveAlerts()
    {
        QFETCH(int, mode);
        QFETCH(int, queued);
        // The mode is part of the settings text in the registration row, and it is stored before
        // the library starts.
        setStored(*m, QStringLiteral("Registration"), HrFixture::RegistrationCode,
                  {{"IniSettings", QStringLiteral("[OptionsCustom]\r\nEmailFlag=1\r\nemailMode=%1\r\n").arg(mode)}});
        // The alert asks for both new and changed records. Both saves below therefore qualify, and
        // it is not the rule that keeps the second one from being queued.
        m->addRow(QStringLiteral("EmailDefault"),
                  {{"Code", 50}, {"UseTable", "Leave.DAT"}, {"UseField", "Code"}, {"Level", 3}, {"Trigger", "V"},
                   {"EnableFlag", true}, {"ChangeFields", "*** ALL FIELDS"}, {"recNew", true}, {"recModify", true},
                   {"Description", "Leave"}});
        Host library(QStringLiteral("c"), locationFile(*m));
        const QString request = QStringLiteral("StaffCode^1001~LeaveCode^10011~StartDate^2024-03-10~FinishDate^2024-03-12");
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), request), QString());
        TtvnDBISAMTable &leave = m->table(QStringLiteral("Leave"));
        leave.refresh();
        QVERIFY(leave.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        const qint64 code = leave.fieldValue(QStringLiteral("Code")).toLongLong();
        // Saves the same record a second time by its code. In mode 1 the queue must still hold one
        // entry after it.
        QCOMPARE(library.call(QStringLiteral("SaveLeaveRequest"), QStringLiteral("Code^%1~FinishDate^2024-03-13").arg(code)),
                 QString());
        TtvnDBISAMTable &events = m->table(QStringLiteral("EmailProcess"));
        events.refresh();
        QCOMPARE(events.recordCount(), queued);
        // In mode 2 the queue is empty, so there is no current row whose key could be compared.
        if (queued)
            QCOMPARE(events.fieldValue(QStringLiteral("EmailKey")).toLongLong(), code);
    }

    void saves()
    {
        // Turns on automatic incident numbers, which the case number further down depends on, and
        // stores an e-mail setting that must stay hidden.
        setStored(*m, QStringLiteral("Registration"), HrFixture::RegistrationCode,
                  {{"IniSettings", QStringLiteral("[OptionsCustom]\r\nAutoNumberIncident=1\r\nemailSettings=pw\r\n")}});
        // The rows under 856 are the body parts that incidents name by their short codes. Those
        // under 343 carry the codes 3, 5 and 7 that are used as emergency types below.
        const QList<std::tuple<int, int, const char *, const char *>> codes{
            {10201, 856, "HD", "Head"}, {10202, 856, "AR", "Arm"}, {3, 343, "P", "Partner"},
            {5, 343, "F", "Friend"}, {7, 343, "N", "Neighbour"}};
        for (const auto &[code, list, shortText, longText] : codes)
            m->addRow(QStringLiteral("TableCode"), {{"Code", code}, {"ParentCode", list}, {"DescriptionShort", shortText},
                                                    {"DescriptionLong", longText}});
        Host library(QStringLiteral("c"), locationFile(*m));
        // The e-mail settings carry a password: never handed out.
        QCOMPARE(library.call(QStringLiteral("GetIniOptionsCustom"), QStringLiteral("AutoNumberIncident")), QStringLiteral("1"));
        // The setting exists with the value "pw", so an empty answer here means withheld and not
        // missing.
        QCOMPARE(library.call(QStringLiteral("GetIniOptionsCustom"), QStringLiteral("emailSettings")), QString());
        // Names with "Address*" belong to a row of another table. Each Address*Type starts the
        // next address, so this one call stores a contact with two of them.
        const QString contact = library.call(QStringLiteral("SaveContactDetails"),
                                             QStringLiteral("surname^Green~Address*Type^101~Address*Street1^1 Main St~"
                                                            "Address*Type^110~Address*Street1^PO Box 3"));
        QVERIFY2(contact.startsWith(QStringLiteral("Code^")), qPrintable(contact));
        // "Code^" is five characters long, and the rest of the answer is the number.
        const qint64 contactCode = contact.mid(5).toLongLong();
        // The call gave no type, so this is the value the library fills in for a new contact.
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Type")).toString(), QStringLiteral("HROther"));
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Surname")).toString(), QStringLiteral("Green"));
        TtvnDBISAMTable &addresses = m->table(QStringLiteral("Address"));
        addresses.refresh();
        const QVariant set = m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("AddressCode"));
        // All addresses of a contact share its AddressCode, so the type is needed to pick one row
        // of the set.
        QVERIFY(addresses.locate(QStringLiteral("Code;Type"), {set, 110}));
        QCOMPARE(addresses.fieldValue(QStringLiteral("Street1")).toString(), QStringLiteral("PO Box 3"));

        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Code^x~Surname^A")),
                 QStringLiteral("Invalid value for field 'Code'"));
        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Code^%1~Surname^Gr^een").arg(contactCode)),
                 QStringLiteral("The value of field 'Surname' holds the separator '^'"));
        // Checked after the refused calls: neither the unreadable code nor the extra separator may
        // have changed the contact.
        QCOMPARE(m->stored(QStringLiteral("Contact"), contactCode, QStringLiteral("Surname")).toString(), QStringLiteral("Green"));
        QCOMPARE(library.call(QStringLiteral("SaveHazardDetails"), QStringLiteral("Code^42~Notes^n")),
                 QStringLiteral("Hazard record \"Code = 42\" is not found"));
        QCOMPARE(library.call(QStringLiteral("SaveContactDetails"), QStringLiteral("Address*Street1^x")),
                 QStringLiteral("\"Address Type\" field is not found"));

        // A new incident keeps its case number, even when the call blanks it; its victim is named.
        const QString incident = library.call(QStringLiteral("SaveIncidentDetails"),
                                              QStringLiteral("CaseCode^~IncidentEmployee*Code^0~"
                                                             "IncidentEmployee*ContactCode^3004"));
        // The answer carries the bare number 42, while the table holds it with a prefix and padded
        // to six digits, as IN000042.
        QCOMPARE(incident, QStringLiteral("CaseCode^42"));
        TtvnDBISAMTable &incidents = m->table(QStringLiteral("Incident"));
        incidents.refresh();
        QVERIFY(incidents.locate(QStringLiteral("CaseCode"), QStringLiteral("IN000042")));
        QVERIFY2(incidents.fieldValue(QStringLiteral("Victim")).toString().contains(QStringLiteral("Jones")),
                 qPrintable(incidents.fieldValue(QStringLiteral("Victim")).toString()));

        // The codes a record names must exist; body parts are named by their short codes.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~LocationCode^17")),
                 QStringLiteral("There is no Location for LocationCode = 17"));
        // HD is a known body part and XX is not. One unknown code refuses the whole call, so the
        // valid one does not get through alone.
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("IncidentEmployee*Code^0~IncidentEmployee*BodyPartsShort^HD,XX")),
                 QStringLiteral("There is no Body part XX"));
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("Code^6101~IncidentEmployee*Code^6202~IncidentEmployee*BodyPartsShort^HD,AR")),
                 QString());
        // The short codes HD,AR are stored as the long texts, in the order in which they were
        // sent.
        QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), HrFixture::VictimJones, QStringLiteral("BodyParts")).toString(),
                 QStringLiteral("Head,Arm"));
        // A victim's positions at the occurrence: an employee's holdings then, another contact's job.
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("Code^6101~IncidentEmployee*Code^6201~IncidentEmployee*Detail^d")),
                 QString());
        // Brown's victim row is the one just saved, and Jones's was saved by the body-part call
        // before it. Brown holds two positions and gets both names and codes, joined by semicolons
        // in the same order. Jones has only a job text, so the codes stay empty.
        const QList<std::tuple<qint64, const char *, const char *>> victims{
            {HrFixture::VictimBrown, "Production Manager;Line Supervisor", "4002;4003"},
            {HrFixture::VictimJones, "Electrician", ""}};
        for (const auto &[victim, positions, holdings] : victims) {
            QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), victim, QStringLiteral("PositionAtTime")).toString(),
                     QLatin1String(positions));
            QCOMPARE(m->stored(QStringLiteral("IncidentEmployee"), victim, QStringLiteral("PositionStaffCodes")).toString(),
                     QLatin1String(holdings));
        }

        // A category's short code follows its text; an empty short code stays empty.
        m->addRow(QStringLiteral("TableCode"), {{"Code", 8551}, {"ParentCode", 855}, {"DescriptionShort", "FL"},
                                                {"DescriptionLong", "Fall"}});
        // The "x" that is sent must not be stored: a known category replaces it with FL, whatever
        // the case of its letters, and an unknown one such as Slip clears it. With an empty short
        // code, not even Fall fills it in.
        const QList<std::tuple<const char *, const char *, QVariant>> categories{
            {"Fall", "x", QStringLiteral("FL")}, {"fall", "x", QStringLiteral("FL")}, {"Slip", "x", QVariant()},
            {"Fall", "", QVariant()}};
        for (const auto &[category, shortCode, expected] : categories) {
            QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                                  QStringLiteral("Code^6101~Category^%1~CategoryShort^%2").arg(QLatin1String(category),
                                                                                             QLatin1String(shortCode))),
                     QString());
            const QVariant stored = m->stored(QStringLiteral("Incident"), HrFixture::Incident, QStringLiteral("CategoryShort"));
            // Compared as texts, so that a null and an empty short code count as the same.
            QCOMPARE(stored.toString(), expected.toString());
        }

        // A new company of an employee goes to the contact, with the company's registration.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~CompanyCode^%1").arg(HrFixture::Bolt)),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Contact"), HrFixture::ContactSmith, QStringLiteral("CompanyCode")).toLongLong(),
                 HrFixture::Bolt);
        // Bolt's row brings no registration, so the employee's old one must be cleared and not
        // left behind. Going back to Acme below must bring it back.
        QVERIFY(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("CompanyRegCode")).isNull());
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~CompanyCode^%1").arg(HrFixture::Acme)),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Contact"), HrFixture::ContactSmith, QStringLiteral("CompanyCode")).toLongLong(),
                 HrFixture::Acme);
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("CompanyRegCode")).toString(),
                 HrFixture::RegistrationCode);

        // Emergency types fill the staff row's free slot once.
        setStored(*m, QStringLiteral("Staff"), HrFixture::StaffSmith, {{"SetEmergencyType1", 3}, {"SetEmergencyType2", 0}});
        // Slot 1 holds type 3 and slot 2 holds 0, which means free, so type 5 has to go into slot
        // 2.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"),
                              QStringLiteral("Code^1001~Emergency*Type^5~Emergency*ContactCode^3004")),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType2")).toLongLong(), 5);
        // Both slots are taken now. Type 7 finds no place, the call still succeeds, and neither
        // slot may be overwritten.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~Emergency*Type^7")), QString());
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType1")).toLongLong(), 3);
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("SetEmergencyType2")).toLongLong(), 5);

        // The request names a user and not a contact. The library has to find the contact behind
        // JSMITH and store it as RequestBy.
        const QString education = library.call(QStringLiteral("SaveEducationDetails"),
                                               QStringLiteral("User^JSMITH~StaffCode^1001~StartDate^2024-04-01"));
        QCOMPARE(education, QString());
        TtvnDBISAMTable &courses = m->table(QStringLiteral("Education"));
        courses.refresh();
        QVERIFY(courses.locate(QStringLiteral("StaffCode"), QVariant(HrFixture::StaffSmith)));
        QCOMPARE(courses.fieldValue(QStringLiteral("RequestBy")).toLongLong(), HrFixture::ContactSmith);
    }

    // A table that declares its fields offers only those: a pair naming another column of its file,
    // or an '@' field, writes nothing and fails nothing.
    void declaredFields()
    {
        Host library(QStringLiteral("c"), locationFile(*m));
        // Two pairs that must be ignored stand before a valid one, so the description also shows
        // that the library goes on after skipping them.
        QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                              QStringLiteral("Code^6101~Comment^web~VictimCompany^web~Description^Forklift crash")),
                 QString());
        auto incident = [this](const char *field) {
            return m->stored(QStringLiteral("Incident"), HrFixture::Incident, QLatin1String(field));
        };
        QCOMPARE(incident("Description").toString(), QStringLiteral("Forklift crash"));
        QVERIFY(incident("Comment").isNull());
        // The stored text still lists the companies and not the "web" that was sent.
        QCOMPARE(incident("VictimCompany").toString(), QStringLiteral("Acme Manufacturing; Bolt Contractors"));
        // The '@' pair is skipped in the same way, and the surname after it is written.
        QCOMPARE(library.call(QStringLiteral("SaveEmployeeDetails"), QStringLiteral("Code^1001~@Age^5~Surname^Smithers")),
                 QString());
        QCOMPARE(m->stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("Surname")).toString(),
                 QStringLiteral("Smithers"));
    }

    // An incident is active from its occurrence to its close, for today; a date left empty bounds nothing.
    void incidentActive()
    {
        Host library(QStringLiteral("c"), locationFile(*m));
        // The years 2000 and 2999 lie far on either side of the present, so the expected result
        // does not depend on the day the test runs.
        const QList<std::tuple<const char *, const char *, bool>> cases{
            {"2000-01-01", "", true}, {"2000-01-01", "2001-01-01", false}, {"2999-01-01", "", false},
            {"", "2999-01-01", true}, {"", "", true}};
        for (const auto &[occur, close, active] : cases) {
            // Both dates are sent each time, even when empty, so the dates of the previous case
            // are cleared from the same incident.
            QCOMPARE(library.call(QStringLiteral("SaveIncidentDetails"),
                                  QStringLiteral("Code^6101~OccurDate^%1~CloseDate^%2").arg(QLatin1String(occur), QLatin1String(close))),
                     QString());
            QVERIFY2(m->stored(QStringLiteral("Incident"), HrFixture::Incident, QStringLiteral("Active")).toBool() == active,
                     qPrintable(QLatin1String(occur) + u' ' + QLatin1String(close)));
        }
    }

    // The web key is found through its index on both back ends, in any case.
    void webKeyIndexed()
    {
        Engine::Database *custom = m->database(QStringLiteral("DBCustom"));
        const QString staff = QStringLiteral("\"%1\".\"Staff\"").arg(custom->schemaName());
        QSqlQuery query(custom->connection());
        const bool postgres = m->data().isPostgres();
        // The table is tiny: only a plan without table scans shows whether the index serves.
        if (postgres)
            QVERIFY(query.exec(QStringLiteral("SET enable_seqscan = off")));
        // An index on a caseless key serves only a search written in the matching form: lower() on
        // both sides in PostgreSQL, the NOCASE collation in SQLite. A change to the index has to
        // be followed here.
        const QString sql = postgres
            ? QStringLiteral("EXPLAIN SELECT \"Code\" FROM %1 WHERE lower(\"LinkingKey\") = lower(CAST('a17' AS text))")
            : QStringLiteral("EXPLAIN QUERY PLAN SELECT \"Code\" FROM %1 WHERE \"LinkingKey\" = 'a17' COLLATE NOCASE");
        QVERIFY2(query.exec(sql.arg(staff)), qPrintable(query.lastError().text()));
        QString plan;
        // PostgreSQL gives its plan as one text column. SQLite puts the readable part in the
        // fourth, so the column number differs.
        while (query.next())
            plan += query.value(postgres ? 0 : 3).toString() + u'\n';
        // The setting lasts as long as the session, and the connection belongs to the fixture, so
        // it is put back before the plan is judged.
        if (postgres)
            QVERIFY(query.exec(QStringLiteral("RESET enable_seqscan")));
        QVERIFY2(plan.contains(QLatin1String("Staff__idxLinkingKey")), qPrintable(plan));
    }

    // In the test's own process: every handler the declarations name is bound, and the web-user
    // and leave exports write their failures to the error log.
    void moduleInProcess()
    {
        // Lets go of the fixture that init made before the next one is built, so the two do not
        // exist side by side. The new one has none of the keys, levels and rules that init adds.
        m.reset();
        m = std::make_unique<HrFixture>(QStringLiteral("sesWebTest"));
        for (const char *database : {"DBSecurity", "DBCommon", "DBCustom", "DBEmail", "DBPayLink"})
            m->createTables(QLatin1String(database));
        QTemporaryDir libraryDir;
        QFile ini(libraryDir.filePath(QStringLiteral("HR_Loc.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(locationFile(*m));
        // Closing writes the buffered text out, so the module finds a complete file.
        ini.close();
        QList<QPair<QString, QString>> entries;
        // Collects the log entries in a local list instead of the real log, so that the end of the
        // case can count them.
        EventLog::setSink([&entries](const QString &ident, const QString &message) { entries.append({ident, message}); });
        {
            // The module lives in an inner block, so anything it logs while closing is collected
            // before the sink is taken off.
            TDMDLL dm;
            QCOMPARE(dm.unboundHandlers(), QStringList());
            dm.setLibraryDir(libraryDir.path());
            // Uses the two forms that parseConnectionText understands: "database;host" for a
            // server, or a plain folder.
            const QString target = m->data().isPostgres() ? QStringLiteral("%1;%2").arg(m->data().serverSettings().database,
                                                                                        m->data().serverSettings().host)
                                                          : m->data().folder();
            // An empty text means success. Otherwise the message itself shows up in the failed
            // comparison.
            QCOMPARE(dm.SetConnectionText(target), QString());
            QVERIFY(dm.connected());
            // The declaring tables offer the program's fields less the library's differences, their
            // '@' fields empty; the others every column of their file and no '@' field.
            const QList<std::tuple<const char *, const char *, bool>> offered{
                {"TIncident", "Victim", true},           {"TIncident", "Comment", false},
                {"TIncident", "@WitnessName", true},     {"TIncident", "@ManagedByName", false},
                {"TIncidentEmployee", "BodyParts", true}, {"TIncidentEmployee", "Sex", false},
                {"TIncidentEmployee", "@RTWCoordinator", false}, {"TStaff", "@Age", true},
                {"TStaff", "@sprProviderName", false},   {"TStaffEducation", "@CourseDescription", true},
                {"TStaffEducation", "@RequestByName", false}, {"TArea", "Code", true},
                {"TArea", "@LocationName", false}};
            for (const auto &[component, field, expected] : offered) {
                Engine::DataSet &table = dm.dataSet(QLatin1String(component));
                // Opens the tables that connecting has not opened already, so that their fields
                // can be asked for.
                if (!table.isActive())
                    table.open();
                QVERIFY2(table.hasField(QLatin1String(field)) == expected, qPrintable(component + (u'.' + QLatin1String(field))));
            }
            Engine::DataSet &staff = dm.dataSet(QStringLiteral("TStaff"));
            staff.first();
            QVERIFY(!staff.eof());
            // The field is offered but has no value even on a real row, so a null here does not
            // come from an empty table.
            QVERIFY(staff.fieldByName(QStringLiteral("@Age"))->isNull());
            // Calls the leave export's function directly, with the request that SaveLeaveApproval
            // refuses in the leave case. The same message must come back and also go to the log.
            QCOMPARE(WebUserExports::SaveLeave(dm, QStringLiteral("ApprovedBy^3001"), true),
                     QStringLiteral("\"Code\" field is not found"));
        }
        // The sink writes into the list above, so it is removed while that list still exists.
        EventLog::setSink(nullptr);
        // Exactly one entry: the refused leave was logged once, and connecting and opening the
        // tables logged nothing.
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().first, QStringLiteral("Tovlink.dll"));
        QCOMPARE(entries.first().second, QStringLiteral("\"Code\" field is not found"));
    }
};

// No window is shown here, so the tests run without a display. The core application that this
// macro creates is enough for QProcess.
QTEST_GUILESS_MAIN(TestWebLib)
#include "tst_weblib.moc"
