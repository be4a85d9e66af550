// Leave decided in bulk: which entries the date window lists, the mark rules of the grid, and the
// commit that writes only the changed pairs, "By Wizard", in one unit.

#include "HrFixture.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/Clock.h"
#include "processes/leave/LeaveDetails.h"
#include "shared/TtvnDBISAMTable.h"

#include <QTest>

using namespace LeaveDetails;

namespace {

// The window most tests use. init places entry 2 across its start (from 30 May) and entry 3 across
// its end (to 2 July), so both ends are tried.
const QDate June1(2024, 6, 1), June30(2024, 6, 30);

} // namespace

// Each test starts from a new database with the eight entries of init. listed() fills the
// in-memory table details, gotoEntry() makes one row current, gridLveDetailsToggleClick() changes
// the marks of that row in memory, and commit() carries the changes to Leave. Results are read
// with stored(), from Leave and not from details. The order matters, because a toggle acts on the
// current row and a new listing replaces the rows.
class TestLeaveDetails : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<TtvnDBISAMTable> staffWork;
    // Belongs to the test object and not to the fixture, so it outlives each test and init has to
    // strip it.
    Engine::MemTable details;
    int keptContact = -1;

    // Adds an entry for Brown. The contact 77 in both "By" fields marks them as untouched: a
    // commit that stamps one replaces 77 with the user's contact, and one that leaves the pair
    // alone keeps 77.
    void addLeave(qint64 code, QDate start, QDate finish, HrFixture::Values marks = {})
    {
        HrFixture::Values values{{"Code", code}, {"StaffCode", HrFixture::StaffBrown}, {"LeaveCode", HrFixture::AnnualLeave},
                                 {"StartDate", start}, {"FinishDate", finish}, {"PayrolledFlag", false},
                                 {"ApprovedYes", false}, {"ApprovedNo", false}, {"TakenYes", false}, {"TakenNo", false},
                                 {"ApprovedBy", 77}, {"TakenEnteredBy", 77}};
        // A mark replaces the default of the same name in place, so each field is given once. A
        // name that is not among the defaults above is dropped.
        for (const auto &mark : marks)
            for (auto &value : values)
                if (value.first == mark.first)
                    value.second = mark.second;
        fixture->addRow(QStringLiteral("Leave"), values);
    }
    // Lists Brown's entries into details and returns their codes. Tests that go on to toggle and
    // commit call it only for the filled table.
    QList<qint64> listed(const Window &window)
    {
        processLveDetails(*work, details, {HrFixture::StaffBrown}, window, {staffWork.get(), {}});
        QList<qint64> codes;
        for (const QVariantList &row : details.columnValues({details.fieldByName(QStringLiteral("LveID"))}))
            codes << row.at(0).toLongLong();
        // Sorted so that the comparisons do not depend on the order of the listing.
        std::sort(codes.begin(), codes.end());
        return codes;
    }
    QVariant stored(qint64 code, const char *field)
    {
        return fixture->stored(QStringLiteral("Leave"), code, QLatin1String(field));
    }
    bool flag(const char *field) { return details.fieldByName(QLatin1String(field))->asBoolean(); }
    void gotoEntry(qint64 code) { QVERIFY(details.locate(QStringLiteral("LveID"), code)); }
    int commit()
    {
        TtvnDBISAMTable &leave = fixture->table(QStringLiteral("Leave"));
        // Re-reads the cursor, so the commit looks the entries up among the rows as they are
        // stored now.
        leave.refresh();
        return CommitLeaveDetails(*fixture->database(QStringLiteral("DBCustom")), leave, details);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        keptContact = MainWindowServices::values().UserContactCode;
        MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        details.close();
        // Field 0 is removed until none is left, since the others move up. Without this
        // defineDetails would meet the fields of the test before.
        while (details.fieldCount() > 0)
            details.removeField(details.field(0)->fieldName());
        defineDetails(details);
        // 1 in the window, undecided; 2 starts before it; 3 finishes after it; 4 approved and
        // taken; 5 rejected and not taken; 6 approved only; 7 payrolled; 8 no PayrolledFlag.
        addLeave(1, QDate(2024, 6, 3), QDate(2024, 6, 4));
        addLeave(2, QDate(2024, 5, 30), QDate(2024, 6, 4));
        addLeave(3, QDate(2024, 6, 28), QDate(2024, 7, 2));
        addLeave(4, QDate(2024, 6, 10), QDate(2024, 6, 11), {{"ApprovedYes", true}, {"TakenYes", true}});
        addLeave(5, QDate(2024, 6, 12), QDate(2024, 6, 12), {{"ApprovedNo", true}, {"TakenNo", true}});
        addLeave(6, QDate(2024, 6, 14), QDate(2024, 6, 14), {{"ApprovedYes", true}});
        addLeave(7, QDate(2024, 6, 17), QDate(2024, 6, 17), {{"PayrolledFlag", true}});
        // The empty QVariant replaces the default false, so the flag is stored as null, which the
        // listing does not treat as "not payrolled".
        addLeave(8, QDate(2024, 6, 18), QDate(2024, 6, 18), {{"PayrolledFlag", QVariant()}});
    }
    void cleanup()
    {
        // The contact is a process-wide value and is put back for the next test. The query and the
        // cursor go before the fixture, whose database they use.
        MainWindowServices::values().UserContactCode = keptContact;
        work.reset();
        staffWork.reset();
        fixture.reset();
    }

    void listing()
    {
        // Without decided entries only 1 and 6 remain: 6 is approved, but its taken pair is still
        // open. With them 4 and 5 join. 7 and 8 stay out both times because of their
        // PayrolledFlag.
        QCOMPARE(listed({June1, June30, false}), (QList<qint64>{1, 6}));
        QCOMPARE(listed({June1, June30, true}), (QList<qint64>{1, 4, 5, 6}));
        // A null start leaves the window open at the front, which lets in entry 2. Entry 3 still
        // finishes after 30 June and stays out.
        QCOMPARE(listed({QDate(), June30, true}), (QList<qint64>{1, 2, 4, 5, 6}));
        QCOMPARE(details.fieldByName(QStringLiteral("FullName"))->asString(), QStringLiteral("Brown, Ann Ms"));
        QVERIFY(AnyEntries(*work, {June1, June30, false}, {HrFixture::StaffBrown}));
        QVERIFY(!AnyEntries(*work, {June1, June30, false}, {HrFixture::StaffSmith}));
        QVERIFY(!AnyEntries(*work, {June1, June30, false}, {}));
        // Reversed dates and an absent end are refused; an absent start is accepted, as in the
        // open window above.
        QCOMPARE(checkWindow({June30, June1, false}), DatesText);
        QCOMPARE(checkWindow({June1, QDate(), false}), DatesText);
        QCOMPARE(checkWindow({QDate(), June1, false}), QString());
    }

    void markRules()
    {
        // Decided entries are included because entry 5 is needed below.
        listed({June1, June30, true});
        LeaveMarks::Options options;
        gotoEntry(5); // rejected and not taken
        // A refusal comes back as its text and leaves the row alone; an empty string means the
        // click was carried out. Here the "not taken" decision holds the approval fixed.
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedYesTag, options), ApprovalRefusedText);
        QVERIFY(flag("ApprovedNo") && !flag("ApprovedYes"));
        gotoEntry(1);
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::TakenYesTag, options), TakenRefusedText);
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedNoTag, options), QString());
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedYesTag, options), QString());
        QVERIFY(flag("ApprovedYes") && !flag("ApprovedNo")); // Yes cleared No
        options.useApprove = false;
        gotoEntry(6);
        // Entry 6 was approved, so a second click on the same mark takes it away. It then has no
        // approval, which prepares the taken click below.
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedYesTag, options), QString());
        QVERIFY(!flag("ApprovedYes"));
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::TakenYesTag, options), QString()); // unapproved, approvals off
        QVERIFY(flag("TakenYes"));
    }

    // Only the changed pair is written, its own "By" from the user's contact.
    void commitWritesTheChangedPairs()
    {
        Clock::setFixed(QDateTime(QDate(2024, 7, 1), QTime(9, 45)));
        listed({June1, June30, false});
        gotoEntry(1);
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedNoTag, LeaveMarks::Options()), QString());
        // Two rows are listed, 1 and 6, but only 1 was changed, so one entry is counted.
        QCOMPARE(commit(), 1);
        QCOMPARE(stored(1, "ApprovedNo").toBool(), true);
        QCOMPARE(stored(1, "ApprovedReason").toString(), WizardReason);
        QCOMPARE(stored(1, "ApprovedDate").toDate(), QDate(2024, 7, 1));
        QCOMPARE(stored(1, "ApprovedBy").toLongLong(), HrFixture::ContactSmith);
        QCOMPARE(stored(1, "TakenEnteredBy").toLongLong(), 77); // the taken pair did not change
        QVERIFY(stored(1, "TakenEnteredReason").toString().isEmpty());
        QCOMPARE(stored(6, "ApprovedReason").toString(), QString()); // unchanged rows are not written
        Clock::setFixed(HrFixture::now());
    }

    void commitWithoutContactAndPassingOverGoneEntries()
    {
        MainWindowServices::values().UserContactCode = -1;
        listed({June1, June30, false});
        gotoEntry(6);
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::TakenYesTag, LeaveMarks::Options()), QString());
        gotoEntry(1);
        QCOMPARE(gridLveDetailsToggleClick(details, LeaveMarks::ApprovedYesTag, LeaveMarks::Options()), QString());
        TtvnDBISAMTable &leave = fixture->table(QStringLiteral("Leave"));
        QVERIFY(leave.locate(QStringLiteral("Code"), 1));
        // Entry 1 leaves the table after it was listed and marked. The commit passes over it
        // without an error and counts only entry 6 of the two changed rows.
        leave.deleteRecord();
        QCOMPARE(commit(), 1);
        QCOMPARE(stored(6, "TakenYes").toBool(), true);
        // With a contact of -1 the "By" keeps its 77, while the mark and the reason are still
        // written.
        QCOMPARE(stored(6, "TakenEnteredBy").toLongLong(), 77);
        QCOMPARE(stored(6, "TakenEnteredReason").toString(), WizardReason);
    }

    void aFailingCommitWritesNothing()
    {
        listed({June1, June30, true});
        // Each entry changes a different pair: 1 its approval, 6 its taken mark. The fault below
        // strikes when TakenYes is written, so the unchanged ApprovedYes of entry 1 shows that the
        // whole unit was given up, not just the entry that failed.
        for (qint64 code : {1, 6}) {
            gotoEntry(code);
            QCOMPARE(gridLveDetailsToggleClick(details, code == 1 ? LeaveMarks::ApprovedYesTag : LeaveMarks::TakenYesTag,
                                               LeaveMarks::Options()),
                     QString());
        }
        TtvnDBISAMTable &leave = fixture->table(QStringLiteral("Leave"));
        leave.fieldByName(QStringLiteral("TakenYes"))->onChange = [](Engine::Field &) {
            throw Engine::EngineError(QStringLiteral("disk full"));
        };
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, commit());
        leave.fieldByName(QStringLiteral("TakenYes"))->onChange = nullptr;
        QCOMPARE(stored(1, "ApprovedYes").toBool(), false);
        QCOMPARE(stored(6, "TakenYes").toBool(), false);
    }
};

QTEST_MAIN(TestLeaveDetails)
#include "tst_leavedetails.moc"
