// The leave marks of the employee screen: which boxes may change, what a click stamps or clears,
// the payrolled question and stamps, the status marks, the panels the options show, the
// lost-time cost and the super flag that follows a remuneration component.

#include "HrFixture.h"

#include "data/leave/LeaveMarks.h"
#include "data/staffpay/Remuneration.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

using namespace LeaveMarks;

namespace {

// The one leave entry of these tests; leave() and stored() both look it up by this code.
constexpr qint64 Entry = 7001;

// The search is case-sensitive, so "aTP" sets approved no, taken yes and payrolled. The values are
// given by position and must keep the order of the members of Marks.
Marks marks(const QString &set)
{
    // Letters: A approved yes, a approved no, T taken yes, t taken no, P payrolled.
    return {set.contains(u'A'), set.contains(u'a'), set.contains(u'T'), set.contains(u't'), set.contains(u'P')};
}

// Sets the three "use" options and leaves the others, such as hideApprove, at their defaults.
Options uses(bool approve, bool confirm, bool payroll)
{
    Options options;
    options.useApprove = approve;
    options.useConfirm = confirm;
    options.usePayroll = payroll;
    return options;
}

} // namespace

// Two kinds of test share this class. The rules for enabling, status marks and panels are plain
// functions of Marks and Options and need no record. The clicks work on the current record of the
// Leave cursor: CheckBoxClick changes its fields and returns whether the change was made, the test
// posts or cancels, and stored() reads the outcome.
class TestLeaveMarks : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    int keptContact = -1;

    // Puts the cursor on the entry before handing it out, because CheckBoxClick takes whatever
    // record is current.
    TtvnDBISAMTable &leave()
    {
        TtvnDBISAMTable &table = fixture->table(QStringLiteral("Leave"));
        table.locate(QStringLiteral("Code"), Entry);
        return table;
    }
    QVariant stored(const char *field) { return fixture->stored(QStringLiteral("Leave"), Entry, QLatin1String(field)); }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        keptContact = MainWindowServices::values().UserContactCode;
        MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
        AppState::instance().userCode = HrFixture::UserCode;
        // The entry starts rejected, with a contact and a reason but no date or time. A new
        // decision must therefore replace the old contact, and withdrawing the decision must clear
        // it.
        fixture->addRow(QStringLiteral("Leave"), {{"Code", Entry},
                                                  {"StaffCode", HrFixture::StaffBrown},
                                                  {"LeaveCode", HrFixture::AnnualLeave},
                                                  {"Duration", 2.0},
                                                  {"DurationType", HrFixture::UnitDays},
                                                  {"ApprovedNo", true},
                                                  {"ApprovedBy", 3002},
                                                  {"ApprovedReason", "Busy month"}});
    }
    void cleanup()
    {
        MainWindowServices::values().UserContactCode = keptContact;
        fixture.reset();
    }

    // While all three parts are in use they form a chain: taken needs approved yes, payrolled
    // needs approved yes and taken yes, and each later decision locks the earlier ones. A part
    // that is not in use neither locks nor holds back another, and its own box reads as enabled.
    void enabling_data()
    {
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("approve");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("payroll");
        QTest::addColumn<QString>("enabled"); // approval, taken, payrolled: E enabled, - disabled
        QTest::newRow("undecided, all in use") << "" << true << true << true << "E--";
        QTest::newRow("approved, all in use") << "A" << true << true << true << "EE-";
        QTest::newRow("approved and taken") << "AT" << true << true << true << "-EE";
        // "Not taken" is a decision too, so it locks the approval just as "taken" does, but it
        // does not open the payrolled box.
        QTest::newRow("approved, not taken") << "At" << true << true << true << "-E-";
        // Payrolled locks both earlier pairs and leaves its own box enabled, so that it can be
        // taken back.
        QTest::newRow("payrolled") << "ATP" << true << true << true << "--E";
        // With approvals off the taken box needs no approval, and T alone opens the payrolled box.
        QTest::newRow("taken, approvals off") << "T" << false << true << true << "EEE";
        QTest::newRow("unapproved, approvals off, taken off") << "" << false << false << true << "EEE";
        // A rejection can still be changed, since nothing later was decided, but it does not open
        // the taken box. The last E only says that payroll is not in use.
        QTest::newRow("rejected, payroll off") << "a" << true << true << false << "E-E";
        // P would lock the first two boxes if payroll were in use; here it counts for nothing.
        QTest::newRow("payrolled, payroll off") << "AP" << true << true << false << "EEE";
        QTest::newRow("nothing in use") << "aTtP" << false << false << false << "EEE";
    }
    void enabling()
    {
        QFETCH(QString, set);
        QFETCH(bool, approve);
        QFETCH(bool, confirm);
        QFETCH(bool, payroll);
        QFETCH(QString, enabled);
        const Enabling answer = CheckBoxesEnable(marks(set), uses(approve, confirm, payroll));
        // The three answers are joined into one string, so a failure shows the state of all the
        // boxes at once.
        QCOMPARE(QString(QChar(answer.approval ? u'E' : u'-')) + QChar(answer.taken ? u'E' : u'-')
                     + QChar(answer.payrolled ? u'E' : u'-'),
                 enabled);
    }

    void statusMarks()
    {
        const StatusStates all = StatusLabels(marks("aTP"), uses(true, true, true));
        QCOMPARE(all.approval, MarkState::No);
        QCOMPARE(all.taken, MarkState::Yes);
        QCOMPARE(all.payrolled, MarkState::Yes);
        const StatusStates undecided = StatusLabels(marks(""), uses(true, true, true));
        QCOMPARE(undecided.approval, MarkState::Undecided);
        // Payrolled has a single mark, so its absence means No. Approval has a Yes and a No, and
        // only the absence of both is Undecided.
        QCOMPARE(undecided.payrolled, MarkState::No);
        // A part that is not in use shows as Undecided even though its mark is set.
        const StatusStates off = StatusLabels(marks("ATP"), uses(false, false, false));
        QCOMPARE(off.approval, MarkState::Undecided);
        QCOMPARE(off.taken, MarkState::Undecided);
        QCOMPARE(off.payrolled, MarkState::Undecided);
    }

    // Yes on an entry marked No: No cleared, the decision stamped with the user, date and time.
    void yesOverNo()
    {
        TtvnDBISAMTable &table = leave();
        // The approval and taken clicks get no staff cursor. It matters for the payrolled click,
        // which takes the payroll key from it.
        QVERIFY(CheckBoxClick(ApprovedYesTag, table, nullptr));
        table.post();
        QCOMPARE(stored("ApprovedYes").toBool(), true);
        QCOMPARE(stored("ApprovedNo").toBool(), false);
        QCOMPARE(stored("ApprovedBy").toLongLong(), HrFixture::ContactSmith);
        QCOMPARE(stored("ApprovedDate").toDate(), HrFixture::now().date());
        QCOMPARE(stored("ApprovedTime").toTime().hour(), HrFixture::now().time().hour());
        // Without a linked contact the By stays as it was.
        MainWindowServices::values().UserContactCode = -1;
        QVERIFY(CheckBoxClick(TakenYesTag, table, nullptr));
        table.post();
        // The entry never had a TakenEnteredBy, so "as it was" is null here; the date is stamped
        // all the same.
        QVERIFY(stored("TakenEnteredBy").isNull());
        QCOMPARE(stored("TakenEnteredDate").toDate(), HrFixture::now().date());
    }

    void untickingTheOnlyDecisionClearsTheStamp()
    {
        TtvnDBISAMTable &table = leave();
        // The entry was marked No, so this click removes the mark. With neither Yes nor No left
        // there is no decision to sign, and the contact, date, time and reason all go.
        QVERIFY(CheckBoxClick(ApprovedNoTag, table, nullptr));
        table.post();
        QCOMPARE(stored("ApprovedNo").toBool(), false);
        for (const char *field : {"ApprovedBy", "ApprovedDate", "ApprovedTime", "ApprovedReason"})
            QVERIFY2(stored(field).isNull(), field);
    }

    void lockedEntryChangesNothing()
    {
        TtvnDBISAMTable &table = leave();
        // A read-only table refuses the change with an exception. Afterwards the record must not
        // be left in edit, and its mark and contact must be the old ones.
        table.setReadOnly(true);
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, CheckBoxClick(ApprovedYesTag, table, nullptr));
        table.setReadOnly(false);
        QVERIFY(!table.isEditing());
        QCOMPARE(stored("ApprovedNo").toBool(), true);
        QCOMPARE(stored("ApprovedBy").toLongLong(), 3002);
    }

    void payrolledByHand()
    {
        TtvnDBISAMTable &table = leave();
        auto staff = fixture->newCursor(QStringLiteral("Staff"));
        staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown);
        staff->edit();
        staff->fieldByName(QStringLiteral("PayrollKey"))->setAsString(QStringLiteral("P-17"));
        staff->post();
        // Moves the cursor to its first record, so the click cannot count on the position that the
        // edit above left.
        staff->first();

        // The next dialog takes its answer from this list. On No the click returns false, and the
        // cancel below drops whatever edit is open.
        fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
        QVERIFY(!CheckBoxClick(PayrolledTag, table, staff.get()));
        table.cancel();
        QVERIFY(fixture->ui.dialogs.last().text.startsWith(
            QStringLiteral("Marking item as payrolled means it will not be selected in the 'Leave To Payroll' process")));
        QVERIFY(fixture->ui.dialogs.last().text.endsWith(QStringLiteral("Do you still wish to change payroll flag?")));
        QVERIFY(!stored("PayrolledFlag").toBool());
        QVERIFY(stored("PayrollProcessNbr").isNull());

        fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
        QVERIFY(CheckBoxClick(PayrolledTag, table, staff.get()));
        table.post();
        QVERIFY(stored("PayrolledFlag").toBool());
        // A mark set by hand gets -1, which keeps it apart from the batches of the pay process,
        // numbered from 1.
        QCOMPARE(stored("PayrollProcessNbr").toInt(), -1);
        QCOMPARE(stored("PayrolledBy").toString(), HrFixture::UserCode);
        QCOMPARE(stored("PayrolledDate").toDate(), HrFixture::now().date());
        QCOMPARE(stored("PayrollKey").toString(), QStringLiteral("P-17"));

        fixture->ui.answers << DialogAnswer{DialogResult::Yes, {}};
        QVERIFY(CheckBoxClick(PayrolledTag, table, staff.get()));
        table.post();
        QVERIFY(fixture->ui.dialogs.last().text.startsWith(QStringLiteral("Unmarking means item will be reconsidered")));
        QVERIFY(!stored("PayrolledFlag").toBool());
        // Unmarking sets the number to 0, not to null. The payrolled stamp is cleared and the user
        // and date move to the "UnPayrolled" fields.
        QCOMPARE(stored("PayrollProcessNbr").toInt(), 0);
        QCOMPARE(stored("UnPayrolledBy").toString(), HrFixture::UserCode);
        QCOMPARE(stored("UnPayrolledDate").toDate(), HrFixture::now().date());
        QVERIFY(stored("PayrolledBy").isNull());
        QVERIFY(stored("PayrolledDate").isNull());
    }

    void panels()
    {
        Options none = uses(false, false, false);
        QVERIFY(!LeavePanels(none).statusPage);
        Options hidden = uses(true, true, false);
        // Hiding the approval removes both its panel and its mark although approvals are in use.
        // The status page stays, because the taken part still needs it.
        hidden.hideApprove = true;
        const PanelVisibility shown = LeavePanels(hidden);
        QVERIFY(shown.statusPage);
        QVERIFY(!shown.approvalPanel);
        QVERIFY(!shown.approvalMark);
        QVERIFY(shown.takenPanel);
        QVERIFY(!shown.payrolledPanel);
        QVERIFY(LeavePanels(uses(false, false, true)).payrolledMark);
    }

    void lostTimeCost()
    {
        ShareState::instance().UnitTypes = {{HrFixture::UnitDays, QStringLiteral("Days"), 7.5}};
        auto staff = fixture->newCursor(QStringLiteral("Staff"));
        staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown);
        staff->edit();
        staff->fieldByName(QStringLiteral("RemHourlyRate"))->setAsFloat(40);
        staff->post();
        // 2 days of 7.5 hours at 40 an hour: 2 x 7.5 x 40 = 600.
        QCOMPARE(LostTimeCost(*staff, HrFixture::UnitDays, HrFixture::StaffBrown, false, 2), 600.0);
        QCOMPARE(LostTimeCost(*staff, 424242, HrFixture::StaffBrown, false, 2), 0.0); // unknown unit
        // An unknown employee costs 0 without a message, just like the unknown unit above.
        QCOMPARE(LostTimeCost(*staff, HrFixture::UnitDays, 99999, false, 2), 0.0);
        QVERIFY(fixture->ui.dialogs.isEmpty());
        // The cursor is placed again before the edit, since the calls above may have moved it.
        staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown);
        staff->edit();
        staff->fieldByName(QStringLiteral("RemHourlyRate"))->setAsFloat(0);
        staff->post();
        // With a rate of 0 the cost is 0 in both calls. The fourth argument decides whether the
        // user is told: true stays silent, false shows NoRateText once.
        QCOMPARE(LostTimeCost(*staff, HrFixture::UnitDays, HrFixture::StaffBrown, true, 2), 0.0);
        QVERIFY(fixture->ui.dialogs.isEmpty());
        QCOMPARE(LostTimeCost(*staff, HrFixture::UnitDays, HrFixture::StaffBrown, false, 2), 0.0);
        QCOMPARE(fixture->ui.dialogs.size(), 1);
        QVERIFY(fixture->ui.dialogs.first().text.contains(NoRateText));
    }

    void superFollowsTheComponent()
    {
        // The component carries its super setting in ParameterLogic1. The pay entry below starts
        // with the opposite value, so that a copy can be seen.
        fixture->addRow(QStringLiteral("TableCode"),
                        {{"Code", 9201}, {"ParentCode", 421}, {"DescriptionLong", "Salary"}, {"ParameterLogic1", true}});
        fixture->addRow(QStringLiteral("Remuneration"),
                        {{"Code", 9301}, {"StaffCode", HrFixture::StaffBrown}, {"ComponentCode", 9201}, {"SuperFlag", false}});
        auto components = fixture->listCursor(421);
        TtvnDBISAMTable &pay = fixture->table(QStringLiteral("Remuneration"));
        QVERIFY(pay.locate(QStringLiteral("Code"), 9301));
        StaffPay::PaySettings &settings = StaffPay::PaySettings::instance();
        // The settings are shared by the whole process, so the value is kept here and put back at
        // the end.
        const bool kept = settings.autoCalcSuper;
        settings.autoCalcSuper = false;
        // With the automatic calculation off the call returns false and writes nothing.
        QVERIFY(!RemComponentCloseUp(*components, pay, true));
        QVERIFY(!fixture->stored(QStringLiteral("Remuneration"), 9301, QStringLiteral("SuperFlag")).toBool());
        settings.autoCalcSuper = true;
        QVERIFY(!RemComponentCloseUp(*components, pay, false)); // nothing chosen
        // Copies the component's flag to the pay entry and posts it itself, so the record is not
        // left in edit. The same call again finds the flag already equal and returns false.
        QVERIFY(RemComponentCloseUp(*components, pay, true));
        QVERIFY(!pay.isEditing());
        QVERIFY(fixture->stored(QStringLiteral("Remuneration"), 9301, QStringLiteral("SuperFlag")).toBool());
        QVERIFY(!RemComponentCloseUp(*components, pay, true)); // already so
        settings.autoCalcSuper = kept;
    }
};

QTEST_MAIN(TestLeaveMarks)
#include "tst_leavemarks.moc"
