// Terminating an employee: the terminate date's flag and audit, the process that finishes the
// open assignments and employment entries and journals them, moving and undoing it through the
// journal, one transaction that a failure rolls back, and the staff field rules around it.

#include "tst_staffpay_modules.h"
#include "TestBackend.h"

#include "data/staffpay/Termination.h"
#include "engine/Errors.h"
#include "foundation/neighbours/PayrollServices.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <QTest>

namespace {

// Posts terminate dates on one employee, Brown, and checks what follows in the assignments,
// employment entries, staff summary, exit interview and journal. The post of the staff row sets
// off the process: a past date performs it, another past date moves what was done, and clearing
// the date undoes it. The journal rows record what the process touched, so they are compared along
// with the data. The remaining tests change single fields and check the values, dialogs and
// clearing that follow in the same edit. Expected flags and audit texts rest on a test clock that
// stands at 10 March 2024.
constexpr qint64 Brown = HrFixture::StaffBrown;
// These are rows of PositionStaff, that is Brown's assignments to positions 21 and 22, and not
// codes of the positions themselves.
constexpr qint64 Manager = HrFixture::HoldingBrown21, Supervisor = HrFixture::HoldingBrown22;
// The Employment entries that belong to the two assignments above. They are closed and reopened
// together with them.
constexpr qint64 ManagerEntry = 5003, SupervisorEntry = 5004;
constexpr qint64 OldHolding = 4010, StaleEntry = 5010, UnlinkedEntry = 5011;
constexpr qint64 ExitInterviewType = 10200;
// Both dates lie before the test's today, and Second is the earlier one, so the move goes
// backwards in time.
const QDate First = QDate(2024, 3, 1), Second = QDate(2024, 2, 20);

// A payroll link whose Acme connection is active.
class ActivePayroll : public PayrollServices
{
public:
    // The answer is 11 for the registered company and 0 for any other code, an empty one included.
    // The payroll key is cleared or kept depending on the answer for the company being left.
    int ActiveTemplateOfCompany(const QString &companyCode) const override
    {
        return companyCode == HrFixture::RegistrationCode ? 11 : 0;
    }
};

// The security module's registration cursor, as the company rule finds it.
class SecurityStandIn : public DataModule
{
public:
    SecurityStandIn()
        : DataModule(QStringLiteral("TSecurityTables"), QStringLiteral("sesDBCommon"), QStringLiteral("DBSecurity"))
    {
        static const ComponentDecl decls[] = {{.name = "FcomRegistration", .table = "Registration"}};
        build(decls);
        // The cursor is looked up by the name declared above, so build has to come first.
        dataSet(QStringLiteral("FcomRegistration")).open();
    }
};

} // namespace

class TestStaffPayTermination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void performMoveAndUndoThroughTheJournal();
    void terminateDateFlagAndAudit_data();
    void terminateDateFlagAndAudit();
    void recordWindowsPostRunsTheProcessToo();
    void futureDateNeverPerforms();
    void failureLeavesEverythingAsBefore();
    void terminatedEmployeeNeedsAYes_data();
    void terminatedEmployeeNeedsAYes();
    void spouseName_data();
    void spouseName();
    void companyChangeClearsTheOldCompanysPayrollKey();

private:
    // The default is the work cursor; passing TStaff makes the same change through the record
    // window's cursor.
    Engine::DataSet &staffRow(const QString &cursor = QStringLiteral("FStaffWork"));
    void postTerminateDate(const QDate &date, const QString &cursor = QStringLiteral("FStaffWork"));
    // Reads the stored row. The result is an invalid QVariant for an empty field and also for a
    // row that does not exist, and the undo checks rely on both.
    QVariant value(const char *table, qint64 code, const char *field) const
    {
        return m->stored(QLatin1String(table), code, QLatin1String(field));
    }
    // Gives each journal row as its type followed by the record code, for example P4002 for an
    // assignment.
    QStringList journal() const;

    std::unique_ptr<StaffPayModules> m;
};

void TestStaffPayTermination::init()
{
    m = std::make_unique<StaffPayModules>();
    HrFixture &f = *m->fixture;
    // Numbering stands at 7000, so the first Performance row that the process creates gets the
    // code 7001, under which the tests look for it.
    f.addRow("TableCode", {{"Code", 304}, {"ParameterNumber1", 7000}});
    // This assignment finished in 2023, so the process has no open assignment to finish here.
    f.addRow("PositionStaff", {{"Code", OldHolding}, {"PositionCode", HrFixture::ManagingDirector},
                               {"ContactCode", HrFixture::ContactBrown}, {"Start", QDate(2022, 1, 1)},
                               {"Finish", QDate(2023, 6, 30)}, {"Active", false}});
    // The entry is still open although its assignment is over. Finishing assignments cannot close
    // it, so the process has to do so itself and journal it.
    f.addRow("Employment", {{"Code", StaleEntry}, {"StaffCode", Brown}, {"PositionStaffCode", OldHolding},
                            {"PositionDescription", "Managing Director"}, {"FromDate", QDate(2022, 1, 1)},
                            {"Active", true}});
    // There is no link to an assignment, and the process must leave this open entry alone.
    f.addRow("Employment", {{"Code", UnlinkedEntry}, {"StaffCode", Brown}, {"PositionDescription", "Contractor"},
                            {"FromDate", QDate(2019, 1, 1)}, {"Active", true}});
    // Turns on the exit interview and gives its type, which adds one Performance row and one
    // journal row to a termination.
    OptionValues::setBoolean(f.options(), QStringLiteral("bioExitInterview"), true);
    OptionValues::setInteger(f.options(), QStringLiteral("bioExitInterviewType"), ExitInterviewType);
}

void TestStaffPayTermination::cleanup()
{
    // A test may have installed a payroll object that is one of its locals, so the pointer is
    // dropped before the modules are torn down. Where none was installed this changes nothing.
    PayrollServices::install(nullptr);
    m.reset();
}

// Puts the cursor on Brown without starting an edit; callers do that themselves.
Engine::DataSet &TestStaffPayTermination::staffRow(const QString &cursor)
{
    Engine::DataSet &staff = m->opened(cursor);
    if (!staff.locate(QStringLiteral("Code"), Brown))
        qFatal("Brown is missing");
    return staff;
}

void TestStaffPayTermination::postTerminateDate(const QDate &date, const QString &cursor)
{
    Engine::DataSet &staff = staffRow(cursor);
    staff.edit();
    // An invalid QDate stands for "no date", which is how a test asks for the undo.
    if (date.isValid())
        staff.fieldByName("TerminateDate")->setAsDate(date);
    else
        staff.fieldByName("TerminateDate")->clear();
    staff.fieldByName("TerminateReason")->setAsString(QStringLiteral("Resigned"));
    // The process runs from this post. A failure in it is not thrown but left in LastError, so
    // callers check there.
    staff.post();
}

QStringList TestStaffPayTermination::journal() const
{
    QStringList rows;
    // A fresh cursor is opened for each call, independent of where the modules' own cursors stand.
    std::unique_ptr<TtvnDBISAMTable> cursor = m->fixture->newCursor(QStringLiteral("StaffTerminated"));
    for (cursor->first(); !cursor->eof(); cursor->next())
        rows << cursor->fieldByName("Type")->asString() + QString::number(cursor->fieldByName("RecCode")->asInteger());
    // Sorted so that comparisons do not depend on the order in which the process wrote the rows.
    rows.sort();
    return rows;
}

void TestStaffPayTermination::performMoveAndUndoThroughTheJournal()
{
    postTerminateDate(First);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    QCOMPARE(value("PositionStaff", Manager, "Finish").toDate(), First);
    QCOMPARE(value("PositionStaff", Supervisor, "Finish").toDate(), First);
    QCOMPARE(value("Employment", ManagerEntry, "ToDate").toDate(), First); // through the assignment rule
    QCOMPARE(value("Employment", SupervisorEntry, "ToDate").toDate(), First);
    QCOMPARE(value("Employment", StaleEntry, "ToDate").toDate(), First);
    QCOMPARE(value("Employment", StaleEntry, "Reason").toString(), QStringLiteral("Resigned"));
    // The entry without an assignment stays open, unlike the stale one above it.
    QVERIFY(!value("Employment", UnlinkedEntry, "ToDate").isValid());
    QVERIFY(value("Staff", Brown, "TerminateProcessed").toBool());
    QVERIFY(value("Staff", Brown, "TerminateFlag").toBool());
    QCOMPARE(value("Staff", Brown, "TerminateAudit").toString(), QStringLiteral("SMITH 10/03/2024 14:05:09 Terminated"));
    QCOMPARE(value("Staff", Brown, "PositionCount").toInt(), 0);
    // The positions held are kept before the count falls to 0, so the summary still tells what the
    // employee left.
    QCOMPARE(value("Staff", Brown, "PositionCurrentCodesPrevious").toString(), QStringLiteral("21;22"));
    QCOMPARE(value("Staff", Brown, "PositionCountPrevious").toInt(), 2);
    QCOMPARE(value("Performance", 7001, "PerformCode").toLongLong(), ExitInterviewType);
    QCOMPARE(value("Performance", 7001, "Date").toDate(), First);
    // The stale entry, the interview and the two assignments. Entries 5003 and 5004 have no rows
    // of their own, because they follow their assignments.
    QCOMPARE(journal(), (QStringList{"E5010", "F7001", "P4002", "P4003"}));

    postTerminateDate(Second);
    QCOMPARE(value("PositionStaff", Manager, "Finish").toDate(), Second);
    QCOMPARE(value("PositionStaff", Supervisor, "Finish").toDate(), Second);
    QCOMPARE(value("Employment", SupervisorEntry, "ToDate").toDate(), Second);
    QCOMPARE(value("Employment", StaleEntry, "ToDate").toDate(), Second);
    QCOMPARE(value("Performance", 7001, "Date").toDate(), Second);
    // Moving rewrites the dates of the rows already journaled and must not journal them a second
    // time or create another interview.
    QCOMPARE(journal().size(), 4);
    // Both dates are in the past, so the employee stays terminated throughout and no line is added
    // to the audit.
    QCOMPARE(value("Staff", Brown, "TerminateAudit").toString(), QStringLiteral("SMITH 10/03/2024 14:05:09 Terminated"));

    postTerminateDate(QDate());
    QVERIFY(!value("PositionStaff", Manager, "Finish").isValid());
    QVERIFY(!value("PositionStaff", Supervisor, "Finish").isValid());
    QVERIFY(!value("Employment", SupervisorEntry, "ToDate").isValid());
    QVERIFY(!value("Employment", StaleEntry, "ToDate").isValid());
    QVERIFY(!value("Employment", StaleEntry, "Reason").isValid());
    // The interview was created by the process, so the undo deletes the whole row; the assignments
    // and entries merely lose their end dates.
    QVERIFY(!value("Performance", 7001, "Code").isValid());
    QVERIFY(journal().isEmpty());
    QVERIFY(!value("Staff", Brown, "TerminateProcessed").toBool());
    // postTerminateDate wrote "Resigned" in this very edit, yet the undo has to leave the reason
    // empty.
    QVERIFY(!value("Staff", Brown, "TerminateReason").isValid());
    QVERIFY(!value("Staff", Brown, "TerminateFlag").toBool());
    QCOMPARE(value("Staff", Brown, "PositionCount").toInt(), 3); // the stale entry is open again
    // The audit is added to, not replaced: the new line comes after the earlier one, separated by
    // a carriage return and line feed.
    QVERIFY(value("Staff", Brown, "TerminateAudit").toString().endsWith("\r\nSMITH 10/03/2024 14:05:09 UnTerminated"));
    // This switch lives in the application-wide state and must be on again afterwards, or later
    // changes of positions would run with it off.
    QVERIFY(AppState::instance().savePreviousPosition);
}

void TestStaffPayTermination::terminateDateFlagAndAudit_data()
{
    QTest::addColumn<QDate>("before");
    QTest::addColumn<QDate>("after");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QString>("audit");
    QTest::newRow("yesterday") << QDate() << QDate(2024, 3, 9) << true << "SMITH 10/03/2024 14:05:09 Terminated";
    // The flag needs a date strictly before today: 9 March sets it, 10 March does not and so
    // writes no audit either.
    QTest::newRow("today is not yet") << QDate() << QDate(2024, 3, 10) << false << "";
    QTest::newRow("cleared") << QDate(2024, 3, 1) << QDate() << false << "SMITH 10/03/2024 14:05:09 UnTerminated";
    // The flag is true before and after, and the audit gets a line just when it changes.
    QTest::newRow("one past date to another") << QDate(2024, 3, 1) << QDate(2024, 2, 1) << true << "";
}

void TestStaffPayTermination::terminateDateFlagAndAudit()
{
    QFETCH(QDate, before);
    QFETCH(QDate, after);
    QFETCH(bool, flag);
    QFETCH(QString, audit);
    // The flag is stored to match the starting date, so a change of it comes from the edit and not
    // from inconsistent data.
    m->fixture->addRow("Staff", {{"Code", 1009}, {"Surname", "Lee"}, {"TerminateDate", before},
                                 {"TerminateFlag", before.isValid()}});
    Engine::DataSet &staff = m->opened(QStringLiteral("TStaff"));
    QVERIFY(staff.locate(QStringLiteral("Code"), 1009));
    staff.edit();
    if (after.isValid())
        staff.fieldByName("TerminateDate")->setAsDate(after);
    else
        staff.fieldByName("TerminateDate")->clear();
    QCOMPARE(staff.fieldByName("TerminateFlag")->asBoolean(), flag);
    QCOMPARE(staff.fieldByName("TerminateAudit")->asString(), audit);
    // A cleared date empties its parts too, and an empty value converts to 0.
    QCOMPARE(staff.fieldByName("TerminateYear")->value().toInt(), after.isValid() ? after.year() : 0);
    QCOMPARE(staff.fieldByName("TerminateDay")->value().toInt(), after.isValid() ? after.day() : 0);
    // Cancelled and not posted, because the figures above come from setting the date and the
    // process is not wanted here.
    staff.cancel();
}

// The record window's own post runs the process, and the same date posted again runs nothing.
void TestStaffPayTermination::recordWindowsPostRunsTheProcessToo()
{
    postTerminateDate(First, QStringLiteral("TStaff"));
    QCOMPARE(value("PositionStaff", Supervisor, "Finish").toDate(), First);
    QCOMPARE(journal().size(), 4);
    Engine::DataSet &staff = staffRow(QStringLiteral("TStaff"));
    staff.edit();
    // Changes a field that has nothing to do with the termination, so the row is posted with its
    // date unchanged.
    staff.fieldByName("EmploymentType")->setAsString(QStringLiteral("Part Time"));
    staff.post();
    // Calls the process directly with the arguments of a first termination. Brown is marked as
    // processed already, so it must do nothing.
    m->custom->HRTerminateProcess(Brown, StaffPay::TerminatePerform, QStringLiteral("Resigned"), QDate(), First);
    QCOMPARE(journal().size(), 4); // performed once: no second interview
}

void TestStaffPayTermination::futureDateNeverPerforms()
{
    // 1 April is after the test's today, so the date is stored but nothing is finished or
    // journaled.
    postTerminateDate(QDate(2024, 4, 1));
    QVERIFY(!value("PositionStaff", Supervisor, "Finish").isValid());
    QVERIFY(!value("Staff", Brown, "TerminateProcessed").toBool());
    QVERIFY(journal().isEmpty());
    // Brought forward into the past, it is performed.
    postTerminateDate(First);
    // A date was there before, but nothing had been processed for it. The change must therefore
    // perform the termination and not try to move one.
    QCOMPARE(value("PositionStaff", Supervisor, "Finish").toDate(), First);
    QVERIFY(value("Staff", Brown, "TerminateProcessed").toBool());
}

// Another program holds the second assignment: the first one's finish, its entry and the
// summary go back with everything else.
void TestStaffPayTermination::failureLeavesEverythingAsBefore()
{
    std::unique_ptr<TtvnDBISAMTable> other = m->fixture->newCursor(QStringLiteral("PositionStaff"));
    QVERIFY(other->locate(QStringLiteral("Code"), Supervisor));
    // The edit locks the supervisor assignment, so the process fails when it gets there, after the
    // manager's has been finished.
    other->edit();
    postTerminateDate(First);
    other->cancel();
    // The post does not throw; the message names the step that failed, and just its beginning is
    // compared.
    QVERIFY2(TovrinCommon::LastError.startsWith("(PRG) CustomData.HRTerminateProcess1"),
             qPrintable(TovrinCommon::LastError));
    QVERIFY(!value("PositionStaff", Manager, "Finish").isValid());
    QVERIFY(!value("Employment", ManagerEntry, "ToDate").isValid());
    QVERIFY(!value("Employment", StaleEntry, "ToDate").isValid());
    QVERIFY(journal().isEmpty());
    QVERIFY(!value("Staff", Brown, "TerminateProcessed").toBool());
    // The count is back at 2, where a completed process leaves 0.
    QCOMPARE(value("Staff", Brown, "PositionCount").toInt(), 2);
    QVERIFY(!value("Staff", Brown, "PositionCurrentCodesPrevious").isValid());
    // The switch must be on again after a failure as well as after a success.
    QVERIFY(AppState::instance().savePreviousPosition);
}

void TestStaffPayTermination::terminatedEmployeeNeedsAYes_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<qint64>("contact");
    // Yes lets Brown take over the assignment; with No it stays with Nguyen.
    QTest::newRow("yes") << int(DialogResult::Yes) << HrFixture::ContactBrown;
    QTest::newRow("no") << int(DialogResult::No) << HrFixture::ContactNguyen;
}

void TestStaffPayTermination::terminatedEmployeeNeedsAYes()
{
    QFETCH(int, answer);
    QFETCH(qint64, contact);
    Engine::DataSet &staff = staffRow();
    staff.edit();
    // A date in the future is enough for the warning, and it leaves Brown's own assignments open
    // because the process does not run.
    staff.fieldByName("TerminateDate")->setAsDate(QDate(2024, 4, 1));
    staff.post();
    m->opened(QStringLiteral("TPosition")).locate(QStringLiteral("Code"), HrFixture::LineSupervisor);
    Engine::DataSet &incumbents = m->opened(QStringLiteral("TPositionStaff"), "PositionCode = 22");
    QVERIFY(incumbents.locate(QStringLiteral("Code"), HrFixture::HoldingNguyen));
    incumbents.edit();
    // The answer has to be queued first, since the question is asked while the contact field is
    // being set.
    m->fixture->ui.answers << DialogAnswer{DialogResult(answer), {}};
    // Declining may leave the assignment of the field by way of Abort. It is caught here so that
    // the contact left in the row can be checked.
    try {
        incumbents.fieldByName("ContactCode")->setAsInteger(HrFixture::ContactBrown);
    } catch (const Engine::Abort &) {
    }
    QCOMPARE(incumbents.fieldByName("ContactCode")->asInteger(), contact);
    QCOMPARE(m->fixture->ui.dialogs.size(), 1);
    QCOMPARE(m->fixture->ui.dialogs.first().caption, QStringLiteral("Warning!"));
    QCOMPARE(m->fixture->ui.dialogs.first().lines.mid(0, 2),
             (QStringList{"Brown, Ann Ms is terminated", "Add to Position anyway?"}));
    incumbents.cancel();
}

void TestStaffPayTermination::spouseName_data()
{
    QTest::addColumn<QVariant>("spouse");
    QTest::addColumn<QVariant>("name");
    QTest::newRow("a contact") << QVariant(HrFixture::ContactJones) << QVariant(QStringLiteral("Jones, Mary"));
    // An unknown code empties the name in the same way as no code at all.
    QTest::newRow("no such contact") << QVariant(9999) << QVariant();
    QTest::newRow("cleared") << QVariant() << QVariant();
}

void TestStaffPayTermination::spouseName()
{
    QFETCH(QVariant, spouse);
    QFETCH(QVariant, name);
    Engine::DataSet &staff = staffRow();
    staff.edit();
    // An old name is put in first, so that an empty result shows it was cleared and not just never
    // filled.
    staff.fieldByName("SpouseName")->setAsString(QStringLiteral("someone"));
    staff.fieldByName("SpouseCode")->setValue(spouse);
    QCOMPARE(staff.fieldByName("SpouseName")->value(), name);
    staff.cancel();
}

// The payroll key belongs to the company the employee leaves, whose connection is active.
void TestStaffPayTermination::companyChangeClearsTheOldCompanysPayrollKey()
{
    // Both objects must exist before the company changes, because the rule consults the
    // registration and the payroll link while the field is being set.
    SecurityStandIn security;
    ActivePayroll payroll;
    PayrollServices::install(&payroll);
    Engine::DataSet &staff = staffRow();
    staff.edit();
    // The key is posted while Brown still belongs to Acme, so it counts as the key of that
    // company.
    staff.fieldByName("PayrollKey")->setAsString(QStringLiteral("P77"));
    staff.post();
    staff.edit();
    // Brown leaves Acme, for which the payroll link answers 11, so the key is cleared. Bolt
    // supplies no registration code or name, and those fields become empty too.
    staff.fieldByName("CompanyCode")->setAsInteger(HrFixture::Bolt);
    QVERIFY2(TovrinCommon::LastError.isEmpty(), qPrintable(TovrinCommon::LastError));
    QVERIFY(staff.fieldByName("CompanyRegCode")->isNull());
    QVERIFY(staff.fieldByName("CompanyNameBase")->isNull());
    QVERIFY(staff.fieldByName("PayrollKey")->isNull());
    staff.post();
    // The post carries the new company over to the employee's contact row.
    QCOMPARE(value("Contact", HrFixture::ContactBrown, "CompanyCode").toLongLong(), HrFixture::Bolt);

    staff.edit();
    staff.fieldByName("PayrollKey")->setAsString(QStringLiteral("P78"));
    staff.fieldByName("CompanyCode")->setAsInteger(HrFixture::Acme); // from an unconnected company
    QCOMPARE(staff.fieldByName("CompanyRegCode")->asString(), HrFixture::RegistrationCode);
    // The link is asked about Bolt, the company being left, and answers 0. The key therefore
    // stays, even though Acme has an active connection.
    QCOMPARE(staff.fieldByName("PayrollKey")->asString(), QStringLiteral("P78"));
    staff.cancel();
}

QTEST_GUILESS_MAIN(TestStaffPayTermination)
#include "tst_staffpay_termination.moc"
