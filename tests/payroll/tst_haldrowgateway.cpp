/*
 * Checks the Haldrow gateway over a real ODBC connection to a PostgreSQL test server. initTestCase
 * creates peer functions there, writes a UDL file that names the server and lets TPayroll connect
 * through it. The tests then call the gateway and compare its results, or read back with sentRow
 * what the create and update functions logged in haldrow_sent. Connection and log are shared by
 * the whole run, so rows of earlier tests remain.
 */
#include "OdbcSandbox.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "payroll/haldrow/HaldrowGateway.h"
#include "payroll/link/Payrolls.h"

#include "engine/Errors.h"

#include <QDate>
#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// The Haldrow peer on the test server: the four procedures under their exact names, answering by
// the surname sent; every creation is kept with its values.
const char *const peerScript[] = {
    "drop table if exists haldrow_sent",
    "create table haldrow_sent (procedure text, employee_id text, code text, surname text, number text, "
    "street1 text, postcode text, birthdate text, resigned text, gender text, haldrow_user text)",
    "create or replace function haldrow_answer(surname text) returns integer language sql as $$ "
    "select case surname when 'Fail' then 0 when 'Missing' then -1 when 'Denied' then -2 when 'Exists' then -3 "
    "else 7 end $$",
    "create or replace function \"spNewTovrinEmployee\"(safrin_code text, surname text, givenname text, "
    "middlename text, number text, title text, street1 text, street2 text, suburb text, state text, postcode text, "
    "telephone text, emailaddress text, birthdate text, dateresigned text, datecommenced text, "
    "taxfilenumber text, gender text, haldrow_user text) returns table(\"ID\" integer) language plpgsql as $$ "
    "begin insert into haldrow_sent values ('new', null, safrin_code, surname, number, street1, postcode, "
    "birthdate, dateresigned, gender, haldrow_user); return query select haldrow_answer(surname); end $$",
    "create or replace function \"spCurrentTovrinEmployee \"(employeeid text, safrin_code text, surname text, "
    "givenname text, middlename text, number text, title text, street1 text, street2 text, suburb text, "
    "state text, postcode text, telephone text, emailaddress text, birthdate text, dateresigned text, "
    "datecommenced text, taxfilenumber text, gender text, haldrow_user text) returns table(\"ID\" integer) "
    "language plpgsql as $$ begin insert into haldrow_sent values ('update', employeeid, safrin_code, surname, "
    "number, street1, postcode, birthdate, dateresigned, gender, haldrow_user); "
    "return query select case when haldrow_answer(surname) = 7 then employeeid::integer "
    "else haldrow_answer(surname) end; end $$",
    "create or replace function \"spTovrinEmployee\"(employeeid integer, haldrow_user text) "
    "returns table(\"EmployeeId\" integer, \"safrin_Code\" text, \"Surname\" text) language sql as $$ "
    "select employeeid, (employeeid * 10)::text, haldrow_user where employeeid in (40, 41) $$",
    "create or replace function \"spAllActiveEmployee\"() returns table(\"EMPLOYEEID\" integer) language sql as $$ "
    "select * from (values (40), (41)) as ids $$",
};

// A valid set of values for the tests to vary; State and the resignation date are among those left
// unset. Only the surname steers the peer's answer: Fail gives 0, Smith falls through to 7.
Haldrow::Employee employee(const QString &surname)
{
    Haldrow::Employee values;
    values[Haldrow::SafrinCode] = QStringLiteral("1001");
    values[Haldrow::Surname] = surname;
    values[Haldrow::Number] = Haldrow::KeepValue;
    values[Haldrow::Street1] = QStringLiteral("4 Elm Street");
    // Text, because a number would lose the leading zero.
    values[Haldrow::Postcode] = QStringLiteral("0800");
    values[Haldrow::Birthdate] = QDate(1970, 4, 2);
    values[Haldrow::Gender] = QStringLiteral("M");
    values[Haldrow::User] = Haldrow::DefaultUser;
    return values;
}

} // namespace

class TestHaldrowGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void createAnswersByTheResult_data();
    void createAnswersByTheResult();
    void valuesArriveAsSent();
    void updateAndLookUpsReachTheirProcedures();
    void oversizedValueIsRefusedBeforeSending();

private:
    QStringList sentRow();

    std::unique_ptr<OdbcSandbox> m_odbc;
    std::unique_ptr<ScriptedUiServices> m_ui;
    QTemporaryDir m_folder;
    TPayroll m_payroll;
};

void TestHaldrowGateway::initTestCase()
{
    // Skipping here skips all the tests, since each of them needs the connected gateway.
    if (!TestBackend::serverAvailable())
        QSKIP("PS_TEST_PG is not set: no PostgreSQL server for the Haldrow peer");
    m_ui = std::make_unique<ScriptedUiServices>();
    const Engine::ServerSettings server = TestBackend::serverSettings();
    {
        // The inner block ends the life of the query and of this handle before removeDatabase,
        // which expects that nothing uses the connection any more.
        QSqlDatabase admin = TestBackend::addServerConnection(server, QStringLiteral("haldrow-peer"));
        QVERIFY(admin.open());
        QSqlQuery query(admin);
        // Run in list order: the old log table is dropped before it is created again, while the
        // functions are replaced in place.
        for (const char *statement : peerScript)
            QVERIFY2(query.exec(QLatin1String(statement)), qPrintable(query.lastError().text()));
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("haldrow-peer"));

    m_odbc = std::make_unique<OdbcSandbox>();
    // The last three values go in with one arg call, which does not scan inserted text again, so a
    // password containing a percent sign and a digit stays as it is.
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n"
                                        "Provider=MSDASQL.1;Extended Properties=\"DRIVER={PostgreSQL Unicode};SERVER=%1;"
                                        "PORT=%2;DATABASE=%3;UID=%4;PWD=%5\"\r\n")
                             .arg(server.host)
                             .arg(server.port)
                             .arg(server.database, server.user, server.password);
    // A UDL file is UTF-16 text: the byte order mark FF FE comes first, then two bytes for each
    // code unit of the string, hence size times 2.
    OdbcSandbox::writeFile(m_folder.filePath(QStringLiteral("Payroll.UDL")),
                           QByteArray("\xff\xfe", 2)
                               + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2));
    m_payroll.CompanyId = QStringLiteral("HAL1");
    m_payroll.Connect({}, {}, m_folder.path(), TPayroll::HaldrowTemplateId, true, false, false);
    // When connecting fails, the last recorded dialog holds the reason and becomes the failure
    // text.
    QVERIFY2(m_payroll.Active, qPrintable(m_ui->dialogs.isEmpty() ? QString() : m_ui->dialogs.last().text));
    QVERIFY(m_payroll.Gateway);
    QVERIFY(m_payroll.Gateway->connected());
}

void TestHaldrowGateway::cleanupTestCase()
{
    // Closing also has to drop the gateway, which works over this connection.
    m_payroll.CloseConnection();
    QVERIFY(!m_payroll.Gateway);
}

// Gives the last logged row as text in column order, so index 0 is the procedure, 1 the employee
// id and 3 the surname. Null becomes "<null>" to tell it from an empty string; an empty log gives
// an empty list.
QStringList TestHaldrowGateway::sentRow()
{
    QSqlQuery query(m_payroll.Connection());
    query.exec(QStringLiteral("select * from haldrow_sent"));
    QStringList values;
    if (query.last()) {
        // haldrow_sent has eleven columns.
        for (int i = 0; i < 11; ++i)
            values << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
    }
    return values;
}

// The surnames are the ones haldrow_answer tells apart, with Smith for its else branch.
void TestHaldrowGateway::createAnswersByTheResult_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<int>("result");
    QTest::newRow("created") << "Smith" << 7;
    QTest::newRow("failed") << "Fail" << 0;
    QTest::newRow("missing") << "Missing" << -1;
    QTest::newRow("denied") << "Denied" << -2;
    QTest::newRow("exists") << "Exists" << -3;
}

void TestHaldrowGateway::createAnswersByTheResult()
{
    QFETCH(QString, surname);
    QFETCH(int, result);
    QCOMPARE(m_payroll.Gateway->NewEmployee(employee(surname)), result);
}

void TestHaldrowGateway::valuesArriveAsSent()
{
    Haldrow::Employee values = employee(QStringLiteral("Smith"));
    m_payroll.Gateway->NewEmployee(values);
    // KeepValue arrives as "~", the birth date as ISO text and the unset resignation date as null.
    // The employee id is null because the creation function logs it so.
    QCOMPARE(sentRow(), (QStringList{"new", "<null>", "1001", "Smith", "~", "4 Elm Street", "0800", "1970-04-02",
                                     "<null>", "M", "tovrinHR"}));
}

void TestHaldrowGateway::updateAndLookUpsReachTheirProcedures()
{
    // For Smith the peer replaces its 7 by the employee id it was given, so 12 comes back; a
    // refusal such as -2 passes unchanged.
    QCOMPARE(m_payroll.Gateway->UpdateEmployee(12, employee(QStringLiteral("Smith"))), 12);
    QCOMPARE(sentRow().mid(0, 3), (QStringList{"update", "12", "1001"}));
    QCOMPARE(m_payroll.Gateway->UpdateEmployee(12, employee(QStringLiteral("Denied"))), -2);

    QCOMPARE(m_payroll.Gateway->RetrieveKeys(), (QList<qint64>{40, 41}));
    const HaldrowGateway::Row row = m_payroll.Gateway->GetEmployee(41, QStringLiteral("tovrinHR"));
    // The peer answers ten times the id as the code, so 41 gives 410. It names the column
    // safrin_Code, and asking in capitals shows that the look-up ignores case.
    QCOMPARE(haldrowColumn(row, QStringLiteral("SAFRIN_CODE")).toString(), QStringLiteral("410"));
    // The peer knows only 40 and 41, so 5 yields no row, which is an empty result and not an
    // error.
    QVERIFY(m_payroll.Gateway->GetEmployee(5, QStringLiteral("tovrinHR")).isEmpty());
}

void TestHaldrowGateway::oversizedValueIsRefusedBeforeSending()
{
    Haldrow::Employee values = employee(QStringLiteral("Refused"));
    // Eight characters against the three that @State allows.
    values[Haldrow::State] = QStringLiteral("Victoria");
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, m_payroll.Gateway->NewEmployee(values));
    // Had the call gone out, the last logged surname would be Refused. value() gives an empty
    // string when there is no such index, so an empty log passes too.
    QVERIFY(sentRow().value(3) != u"Refused");
    // Called again to read the message, as the macro above checks only the type.
    try {
        m_payroll.Gateway->NewEmployee(values);
    } catch (const Engine::EngineError &error) {
        QCOMPARE(error.message(), QStringLiteral("The value of @State is longer than its 3 characters"));
    }
}

QTEST_MAIN(TestHaldrowGateway)
#include "tst_haldrowgateway.moc"
