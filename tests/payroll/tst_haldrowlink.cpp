/*
 * Tests the path from a posted staff change to Haldrow, with a fake gateway in place of the
 * server. editStaff posts through a cursor whose before and after hooks call HaldrowLink; the link
 * then calls the gateway of the staff member's company, and the PayrollUpdate entry either goes or
 * keeps the reason of the failure. The tests check the recorded calls, the queue, the stored
 * LinkingKey and the dialogs. linkCompany has to run before the edit, because it gives the company
 * its gateway.
 */
#include "HrFixture.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"

#include "payroll/haldrow/HaldrowGateway.h"
#include "payroll/haldrow/HaldrowLink.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"

#include "engine/Field.h"
#include "foundation/OptionsStore.h"
#include "platform/Clock.h"
#include "shared/MemIniFile.h"
#include "shared/SealedSecret.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// Haldrow in process: records every call and answers the create and update procedures from a
// table of results by surname; the employees it already has answer the look-ups.
class FakeHaldrowGateway : public HaldrowGateway
{
public:
    struct Call
    {
        QString procedure;
        QList<Argument> arguments;
        // A name that was not sent gives "<absent>" and not a null QVariant, so the isNull checks
        // in the tests pass only for an argument that was sent as null.
        QVariant argument(const QString &name) const
        {
            for (const Argument &argument : arguments) {
                if (argument.name == name)
                    return argument.value;
            }
            return QStringLiteral("<absent>");
        }
    };

    bool open = true;
    // The answer to a creation whose surname has no entry in resultBySurname; a test sets it to
    // AlreadyExists or to another id to steer the link.
    int newId = 7;
    QMap<QString, int> resultBySurname;
    QMap<int, QString> employees; // Haldrow id -> safrin_Code
    QList<Call> calls;

    bool connected() const override { return open; }

protected:
    // Records the call first, so that even a refused one is counted, and then answers by
    // procedure. The column names differ in case from call to call (EMPLOYEEID, Safrin_code, id),
    // so the code reading the rows cannot depend on the spelling.
    QList<Row> call(const QString &procedure, const QList<Argument> &arguments) override
    {
        calls << Call{procedure, arguments};
        if (procedure == RetrieveKeysProcedure) {
            QList<Row> rows;
            for (int id : employees.keys())
                rows << Row{{QStringLiteral("EMPLOYEEID"), id}};
            return rows;
        }
        if (procedure == GetEmployeeProcedure) {
            // The look-up passes the employee id as its first argument. An id that is not in
            // employees still gives a row, with an empty code.
            const int id = arguments.first().value.toInt();
            return {Row{{QStringLiteral("Safrin_code"), employees.value(id)}, {QStringLiteral("Id"), id}}};
        }
        // Reads the surname from the call just recorded. A result set for that surname wins;
        // otherwise a creation answers newId and an update answers 5, a positive number that
        // counts as success.
        const QString surname = calls.last().argument(QStringLiteral("Surname")).toString();
        const int fallback = procedure == NewEmployeeProcedure ? newId : 5;
        return {Row{{QStringLiteral("id"), resultBySurname.value(surname, fallback)}}};
    }
};

const qint64 Smith = 1001;
const qint64 Brown = 1002;

} // namespace

class TestHaldrowLink : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void insertQueuesAndTheNextChangeCreates();
    void otherTemplatesAndUnchangedPostsSendNothing();
    void updateSendsHomeValuesAndTheTemplatesKeeps();
    void postcodesGoAsTheirDigits_data();
    void postcodesGoAsTheirDigits();
    void failuresStayQueuedWithTheirMessage_data();
    void failuresStayQueuedWithTheirMessage();
    void existingEmployeeIsLinkedByItsCode();
    void eachCompanyUsesItsOwnGateway();
    void retryPassTakesFailedAndOverdueEntries();

private:
    FakeHaldrowGateway &linkCompany(const QString &companyId);
    TtvnDBISAMTable &trackedStaff();
    void editStaff(qint64 code, const char *field, const QVariant &value);
    void setHomeAddress(qint64 contact, const QVariant &postcode, const QVariant &state = QStringLiteral("Victoria"));
    QVariant queued(qint64 staffCode, int flag, const char *field = "ErrorMsg");
    // Runs update statements too: SelectValue is used here for its effect and the value it returns
    // is dropped.
    void run(const QString &statement, const QVariantMap &parameters = {})
    {
        m_module->DBFunctions().SelectValue(statement, {}, parameters);
    }

    QTemporaryDir m_keys;
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TPaylinkTables> m_module;
    std::unique_ptr<HaldrowLink> m_link;
    std::unique_ptr<ScriptedUiServices> m_ui;
    // Made on first use by trackedStaff. Its hooks reach m_link through the captured this, so
    // cleanup releases it before the link.
    std::unique_ptr<TtvnDBISAMTable> m_staff;
};

void TestHaldrowLink::initTestCase()
{
    PS_REQUIRE_BACKEND();
    SealedSecret::setDefaultKeyFile(m_keys.filePath(QStringLiteral("HR_Loc.key")));
}

void TestHaldrowLink::init()
{
    // Fixed before the fixture and the module are made, so that times taken from Clock are the
    // same in each run; the retry test counts minutes from it.
    Clock::setFixed(HrFixture::now());
    m_fixture = std::make_unique<HrFixture>();
    m_fixture->createTables(QStringLiteral("DBPayLink"));
    m_module = std::make_unique<TPaylinkTables>(m_fixture->locationSettings());
    QVERIFY(!m_module->openFailed());
    m_link = std::make_unique<HaldrowLink>(*m_module);
    m_ui = std::make_unique<ScriptedUiServices>();
    // The options are shared by the whole process. Clearing them keeps the HaldrowUser written by
    // one test from changing the user that the next one expects.
    OptionsStore::OptionsIni().clear();
}

// Releases users before what they use: the cursor before the link its hooks call, the link before
// the module it refers to, and the module before the fixture's database.
void TestHaldrowLink::cleanup()
{
    m_staff.reset();
    m_ui.reset();
    m_link.reset();
    m_module.reset();
    m_fixture.reset();
    Clock::setFixed({});
}

// Sets the company up as an active Haldrow link without connecting to anything. The payroll entry
// takes ownership of the fake, so the returned reference is good only while that entry keeps its
// gateway, which ends at the latest when cleanup releases the module.
FakeHaldrowGateway &TestHaldrowLink::linkCompany(const QString &companyId)
{
    TPayroll &payroll = m_module->Payrolls().Add(companyId);
    payroll.TemplateId = TPayroll::HaldrowTemplateId;
    payroll.Active = payroll.ActiveRequested = true;
    auto gateway = std::make_unique<FakeHaldrowGateway>();
    FakeHaldrowGateway &fake = *gateway;
    payroll.Gateway = std::move(gateway);
    return fake;
}

// The staff cursor as the main window hooks it.
TtvnDBISAMTable &TestHaldrowLink::trackedStaff()
{
    // Opened once and reused within a test. Rows that a test changes by SQL before its first
    // editStaff are therefore already in place when the cursor opens.
    if (!m_staff) {
        m_staff = m_fixture->newCursor(QStringLiteral("Staff"));
        m_staff->Audit = true;
        // Both hooks are needed: one runs before the post and one after it, and a test reaches the
        // link through them just by posting.
        m_staff->AuditBeforePost = [this](TtvnDBISAMTable &t) { m_link->PayrollTrackBeforePost(t); };
        m_staff->AuditAfterPost = [this](TtvnDBISAMTable &t) { m_link->PayrollTrackAfterPost(t); };
        m_staff->open();
    }
    return *m_staff;
}

// Changes one field and posts, which runs both hooks, so the gateway call is already recorded on
// return. A failing QVERIFY leaves only this helper; the calling test goes on.
void TestHaldrowLink::editStaff(qint64 code, const char *field, const QVariant &value)
{
    TtvnDBISAMTable &staff = trackedStaff();
    QVERIFY(staff.locate(QStringLiteral("Code"), code));
    staff.edit();
    staff.fieldByName(QLatin1String(field))->setValue(value);
    staff.post();
}

// The home address of the contact's set, with its memo so that it counts.
void TestHaldrowLink::setHomeAddress(qint64 contact, const QVariant &postcode, const QVariant &state)
{
    // The address code is 7000 plus the last three digits of the contact, so contact 3001 has
    // address 7001. The street lines are stored with the unit first, and the update test expects
    // them to be sent the other way round.
    run(QStringLiteral("update Address set Street1 = 'Unit 2', Street2 = '4 Elm Street', "
                                          "AddressMemo = 'home', PostCode = :PostCode, State = :State "
                                          "where Code = %1 and Type = 101")
                               .arg(7000 + contact % 1000),
                           {{QStringLiteral("PostCode"), postcode}, {QStringLiteral("State"), state}});
}

QVariant TestHaldrowLink::queued(qint64 staffCode, int flag, const char *field)
{
    auto queue = m_module->DBFunctions().CreateQuery(
        QStringLiteral("select * from PayrollUpdate where StaffCode = :Code and Flag = :Flag"), false,
        {{QStringLiteral("Code"), staffCode}, {QStringLiteral("Flag"), flag}});
    queue->open();
    return queue->isEmpty() ? QVariant(QStringLiteral("<none>")) : queue->fieldByName(QLatin1String(field))->value();
}

void TestHaldrowLink::insertQueuesAndTheNextChangeCreates()
{
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    TtvnDBISAMTable &staff = trackedStaff();
    staff.append();
    staff.fieldByName(QStringLiteral("Code"))->setValue(1500);
    staff.fieldByName(QStringLiteral("CompanyRegCode"))->setValue(HrFixture::RegistrationCode);
    staff.post();
    // Posting the new row only queues the creation; nothing is sent until the next change of the
    // same row.
    QCOMPARE(queued(1500, HaldrowLink::Create, "StaffCode").toLongLong(), 1500);
    QVERIFY(haldrow.calls.isEmpty());

    editStaff(1500, "Surname", QStringLiteral("Lee"));
    QCOMPARE(haldrow.calls.size(), 1);
    QCOMPARE(haldrow.calls[0].procedure, HaldrowGateway::NewEmployeeProcedure);
    QCOMPARE(haldrow.calls[0].argument("safrin_Code").toString(), QStringLiteral("1500"));
    QCOMPARE(haldrow.calls[0].argument("User").toString(), QStringLiteral("tovrinHR"));
    // The fake answers 7 to a creation, and that id becomes the staff member's LinkingKey. From
    // then on a change is sent as an update with EmployeeID 7.
    QCOMPARE(m_fixture->stored("Staff", 1500, "LinkingKey").toString(), QStringLiteral("7"));
    QCOMPARE(queued(1500, HaldrowLink::Create).toString(), QStringLiteral("<none>"));
    QVERIFY(m_ui->dialogs.isEmpty());
    QVERIFY(m_ui->progressPanels.contains(qMakePair(HaldrowLink::ProgressText, true)));

    // The next change is an update of the linked employee, as the company's own user.
    OptionsStore::OptionsIni().writeString(QStringLiteral("HaldrowUser"), HrFixture::RegistrationCode,
                                           QStringLiteral("payrollHR"));
    editStaff(1500, "Surname", QStringLiteral("Leigh"));
    QCOMPARE(haldrow.calls.size(), 2);
    QCOMPARE(haldrow.calls[1].procedure, HaldrowGateway::UpdateEmployeeProcedure);
    QCOMPARE(haldrow.calls[1].argument("EmployeeID").toString(), QStringLiteral("7"));
    QCOMPARE(haldrow.calls[1].argument("User").toString(), QStringLiteral("payrollHR"));
    QCOMPARE(queued(1500, HaldrowLink::Update).toString(), QStringLiteral("<none>"));
}

void TestHaldrowLink::otherTemplatesAndUnchangedPostsSendNothing()
{
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    // Gives Smith a key, and this change is itself sent as an update: the one call that the later
    // counts start from.
    editStaff(Smith, "LinkingKey", QStringLiteral("12"));
    QCOMPARE(haldrow.calls.size(), 1);

    // Posting the value that is already stored is no change, so the count stays at 1.
    editStaff(Smith, "LinkingKey", QStringLiteral("12"));
    QCOMPARE(haldrow.calls.size(), 1);

    // With another template on the company the gateway is still there but must not be used. The
    // change also leaves neither a pending flag on the cursor nor a queue entry.
    m_module->Payrolls().Find(HrFixture::RegistrationCode)->TemplateId = QStringLiteral("RuvExport");
    editStaff(Smith, "Surname", QStringLiteral("Smyth"));
    QCOMPARE(haldrow.calls.size(), 1);
    QVERIFY(!trackedStaff().ChangedFlags.AuditPending);
    QCOMPARE(queued(Smith, HaldrowLink::Update).toString(), QStringLiteral("<none>"));
}

void TestHaldrowLink::updateSendsHomeValuesAndTheTemplatesKeeps()
{
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    setHomeAddress(3001, QStringLiteral("3199"));
    run(QStringLiteral("update Phone set PhoneMemo = '0400 100 001' where Code = 8001 and Type = 106"));
    // Both employees get a key, so that the edits below are updates and not creations.
    run(QStringLiteral("update Staff set LinkingKey = '12' where Code in (1001, 1002)"));
    editStaff(Smith, "payTFN", QStringLiteral("123456782"));
    const auto &sent = haldrow.calls.last();
    QCOMPARE(sent.argument("Street1").toString(), QStringLiteral("4 Elm Street"));
    QCOMPARE(sent.argument("Street2").toString(), QStringLiteral("Unit 2"));
    // The state is stored by its full name and sent in its short form, which fits the three
    // characters allowed for @State.
    QCOMPARE(sent.argument("State").toString(), QStringLiteral("VIC"));
    QCOMPARE(sent.argument("Postcode").toString(), QStringLiteral("3199"));
    QCOMPARE(sent.argument("Telephone").toString(), QStringLiteral("0400 100 001"));
    QCOMPARE(sent.argument("Birthdate").toString(), QStringLiteral("1970-04-12"));
    // Values that the staff member lacks go as null, while "~" tells Haldrow to keep what it has,
    // as for Number here.
    QVERIFY(sent.argument("DateResigned").isNull());
    QVERIFY(sent.argument("MiddleName").isNull());
    QCOMPARE(sent.argument("Number").toString(), QStringLiteral("~"));
    QCOMPARE(sent.argument("Gender").toString(), QStringLiteral("M"));

    // Brown's home address has no memo: none of its values go.
    editStaff(Brown, "Title", QStringLiteral("Dr"));
    for (const char *name : {"Street1", "Street2", "Suburb", "State", "Postcode"})
        QVERIFY2(haldrow.calls.last().argument(QLatin1String(name)).isNull(), name);

    // Every rule of the template read-only: Haldrow keeps all but the keys and the user.
    TPayroll &payroll = *m_module->Payrolls().Find(HrFixture::RegistrationCode);
    // Adds a read-only rule to the company's template for each declared parameter that has a
    // payroll field. The names are put in lower case on purpose: the rules still have to match, so
    // case must not count.
    for (const auto &declaration : Haldrow::parameters) {
        if (!declaration.payrollField)
            continue;
        MapFields::TPayrollField field;
        field.Name = QString::fromLatin1(declaration.payrollField).toLower();
        field.DatasetName = QStringLiteral("Employee");
        field.IsActive = true;
        field.ReadOnly = true;
        payroll.Template.PayrollFields.AddPayrollField(field);
    }
    editStaff(Smith, "Title", QStringLiteral("Dr"));
    for (const auto &argument : haldrow.calls.last().arguments) {
        // Compared in both directions: these three must not be "~", and each other argument must
        // be.
        const bool sentAsIs = argument.name == u"EmployeeID" || argument.name == u"safrin_Code" || argument.name == u"User";
        QCOMPARE(argument.value.toString() == QStringLiteral("~"), !sentAsIs);
    }
}

void TestHaldrowLink::postcodesGoAsTheirDigits_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("sent");
    // Only a postcode made of digits is sent, and as text, so 0800 keeps its zero; 30A1 and an
    // empty one become null.
    QTest::newRow("leading zero kept") << QVariant("0800") << QVariant("0800");
    QTest::newRow("letter") << QVariant("30A1") << QVariant();
    QTest::newRow("empty") << QVariant("") << QVariant();
}

void TestHaldrowLink::postcodesGoAsTheirDigits()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, sent);
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    setHomeAddress(3001, stored, QStringLiteral("Tasmania"));
    editStaff(Smith, "LinkingKey", QStringLiteral("12"));
    // Both checks are needed, since a null value and an empty string give the same text.
    QCOMPARE(haldrow.calls.last().argument("Postcode").toString(), sent.toString());
    QCOMPARE(haldrow.calls.last().argument("Postcode").isNull(), sent.isNull());
    QCOMPARE(haldrow.calls.last().argument("State").toString(), QStringLiteral("TAS"));
}

// Rows with the surname Fail get the listed result from the fake. The last three fail for other
// reasons, so their 5 would mean success: 12A is not a number, "Professor Dr" has 12 characters
// against 10, and Closed makes the gateway report no connection.
void TestHaldrowLink::failuresStayQueuedWithTheirMessage_data()
{
    QTest::addColumn<QString>("linkingKey"); // empty: a creation is queued
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value"); // a surname answers by the table
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    QTest::newRow("create 0") << "" << "Surname" << "Fail" << 0 << "(I1) Creation of new employee entry in payroll failed";
    QTest::newRow("create -1") << "" << "Surname" << "Fail" << -1
                               << "(I2) Creation of new employee entry in payroll failed due to missing mandatory values";
    QTest::newRow("create -2") << "" << "Surname" << "Fail" << -2 << "(I3) User is not authorized to create new employee in payroll";
    QTest::newRow("update 0") << "12" << "Surname" << "Fail" << 0 << "(I4) Update of employee entry in payroll failed";
    QTest::newRow("update -1") << "12" << "Surname" << "Fail" << -1
                               << "(I5) Update of employee entry in payroll failed due to missing mandatory values";
    QTest::newRow("update -2") << "12" << "Surname" << "Fail" << -2
                               << "(I6) User is not authorized to modify employee details in payroll";
    QTest::newRow("no number") << "12A" << "Surname" << "Fail" << 5 << "(I8) There is no payroll key assigned for linking";
    QTest::newRow("too long") << "12" << "Title" << "Professor Dr" << 5
                              << "The value of @Title is longer than its 10 characters";
    QTest::newRow("closed") << "12" << "Surname" << "Closed" << 5 << "(I7) Cannot cannect to payroll data";
}

void TestHaldrowLink::failuresStayQueuedWithTheirMessage()
{
    QFETCH(QString, linkingKey);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(int, result);
    QFETCH(QString, message);
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    // Keyed by the new value, so it takes effect only in the rows that change the surname; for the
    // Title row the surname finds no entry and the fallback applies.
    haldrow.resultBySurname.insert(value, result);
    haldrow.open = value != u"Closed";
    const int mode = linkingKey.isEmpty() ? HaldrowLink::Create : HaldrowLink::Update;
    run(QStringLiteral("update Staff set LinkingKey = :Key where Code = 1001"),
                           {{QStringLiteral("Key"), linkingKey}});
    // Stands for the entry that inserting the employee would have queued; the edit below then
    // takes it up as a creation.
    if (mode == HaldrowLink::Create)
        m_module->AddPayrollUpdate(Smith, HaldrowLink::Create);

    editStaff(Smith, qPrintable(field), value);
    QCOMPARE(queued(Smith, mode).toString(), message);
    QCOMPARE(m_ui->dialogs.size(), 1);
    // The dialog breaks its text into lines, so the line ends are removed before comparing. The
    // removal alters the recorded text itself.
    QCOMPARE(m_ui->dialogs[0].text.remove(u'\r').remove(u'\n'),
             QStringLiteral("Haldrow Integration Error: ") + message + QStringLiteral("Please report error to support"));
    // A refusal by payroll does not undo the post: the staff row keeps the new value and only the
    // queue entry tells of the failure.
    QCOMPARE(m_fixture->stored("Staff", Smith, field).toString(), value);

    // Silent, the retry only stores the latest reason.
    m_module->SetPayrollUpdateError(Smith, mode, QStringLiteral("older"));
    trackedStaff().locate(QStringLiteral("Code"), Smith);
    m_link->HaldrowEmployeeUpdate(trackedStaff(), mode, true);
    QCOMPARE(queued(Smith, mode).toString(), message);
    QCOMPARE(m_ui->dialogs.size(), 1);
}

void TestHaldrowLink::existingEmployeeIsLinkedByItsCode()
{
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    // Each creation now answers that the employee exists, which makes the link search Haldrow's
    // employees for the staff code. At first only 1003 is there, so 1001 finds no match.
    haldrow.newId = Haldrow::AlreadyExists;
    haldrow.employees = {{40, QStringLiteral("1003")}};
    const QString exists = QStringLiteral("Haldrow Employee with background code #1001 already exists");

    // Not in Haldrow's list: the entry waits with the reason; the question of it is shown once.
    m_module->AddPayrollUpdate(Smith, HaldrowLink::Create);
    editStaff(Smith, "Surname", QStringLiteral("Smyth"));
    QCOMPARE(m_ui->dialogs.first().text.remove(u'\r').remove(u'\n'), exists);
    QCOMPARE(queued(Smith, HaldrowLink::Create).toString().remove(u'\r'), exists);
    QVERIFY(m_fixture->stored("Staff", Smith, "LinkingKey").toString().isEmpty());

    // Silent, with the code in Haldrow: linked to it and the entry goes.
    haldrow.employees.insert(41, QStringLiteral("1001"));
    m_ui->dialogs.clear();
    trackedStaff().locate(QStringLiteral("Code"), Smith);
    m_link->HaldrowEmployeeUpdate(trackedStaff(), HaldrowLink::Create, true);
    QVERIFY(m_ui->dialogs.isEmpty());
    QCOMPARE(m_fixture->stored("Staff", Smith, "LinkingKey").toString(), QStringLiteral("41"));
    QCOMPARE(queued(Smith, HaldrowLink::Create).toString(), QStringLiteral("<none>"));
}

void TestHaldrowLink::eachCompanyUsesItsOwnGateway()
{
    m_fixture->addRow(QStringLiteral("Registration"),
                      {{"Code", "BC02"}, {"CompanyName", "Bolt Contractors"}, {"Product", "HR"}});
    FakeHaldrowGateway &acme = linkCompany(HrFixture::RegistrationCode);
    FakeHaldrowGateway &bolt = linkCompany(QStringLiteral("BC02"));
    // Different ids, 7 for the first company and 90 for this one, show in the stored keys which
    // gateway answered for whom.
    bolt.newId = 90;
    // Moves Brown to the second company before the cursor opens; Smith stays with the first.
    run(QStringLiteral("update Staff set CompanyRegCode = 'BC02' where Code = 1002"));
    m_module->AddPayrollUpdate(Smith, HaldrowLink::Create);
    m_module->AddPayrollUpdate(Brown, HaldrowLink::Create);
    editStaff(Smith, "Surname", QStringLiteral("Smyth"));
    editStaff(Brown, "Surname", QStringLiteral("Browne"));
    QCOMPARE(acme.calls.size(), 1);
    QCOMPARE(bolt.calls.size(), 1);
    QCOMPARE(m_fixture->stored("Staff", Smith, "LinkingKey").toString(), QStringLiteral("7"));
    QCOMPARE(m_fixture->stored("Staff", Brown, "LinkingKey").toString(), QStringLiteral("90"));
}

void TestHaldrowLink::retryPassTakesFailedAndOverdueEntries()
{
    FakeHaldrowGateway &haldrow = linkCompany(HrFixture::RegistrationCode);
    const QDateTime now = Clock::now();
    run(QStringLiteral("update Staff set LinkingKey = '12'"));
    // Adds a queue entry made the given number of minutes before the fixed time; an empty error
    // means that it has not failed yet.
    const auto entry = [&](qint64 staff, int flag, const QVariant &error, int minutesAgo) {
        m_fixture->addRow(QStringLiteral("PayrollUpdate"), {{"StaffCode", staff},
                                                            {"Flag", flag},
                                                            {"ErrorMsg", error},
                                                            {"Created", now.addSecs(-60 * minutesAgo)}});
    };
    entry(Smith, HaldrowLink::Update, {}, 30);         // never failed: the hooks' business
    entry(1003, HaldrowLink::Create, {}, 5);           // a fresh creation waits for its post
    QVERIFY(m_link->anyHaldrowCompany());
    m_link->PayrollQueueRetry(trackedStaff(), now);
    QVERIFY(haldrow.calls.isEmpty());

    entry(Brown, HaldrowLink::Update, QStringLiteral("(I4) earlier"), 1);
    entry(9999, HaldrowLink::Update, QStringLiteral("(I4) earlier"), 1);
    // Six minutes on, the creation for 1003 is 11 minutes old and is taken, while at 5 minutes it
    // was left alone. Brown's entry is taken because it holds an error, although it is only 7
    // minutes old.
    m_link->PayrollQueueRetry(trackedStaff(), now.addSecs(6 * 60));
    // The two calls are Brown's update and the creation for 1003. The entry for 9999 goes without
    // a call of its own.
    QCOMPARE(haldrow.calls.size(), 2);
    QCOMPARE(queued(Brown, HaldrowLink::Update).toString(), QStringLiteral("<none>"));
    QCOMPARE(queued(9999, HaldrowLink::Update).toString(), QStringLiteral("<none>"));
    QCOMPARE(queued(1003, HaldrowLink::Create).toString(), QStringLiteral("<none>"));
    QCOMPARE(m_fixture->stored("Staff", 1003, "LinkingKey").toString(), QStringLiteral("7"));
    // Smith's update is 36 minutes old by now but has no error, so age alone does not bring an
    // update into the pass.
    QVERIFY(queued(Smith, HaldrowLink::Update).toString().isEmpty());
    QVERIFY(m_ui->dialogs.isEmpty());

    // Active is still true here; clearing the request alone is enough for the company no longer to
    // count.
    m_module->Payrolls().Find(HrFixture::RegistrationCode)->ActiveRequested = false;
    QVERIFY(!m_link->anyHaldrowCompany());
}

QTEST_MAIN(TestHaldrowLink)
#include "tst_haldrowlink.moc"
