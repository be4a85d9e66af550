// Whether a company or contact is still used, and the entries of an employee or safety record
// listed and deleted with it, on the HR fixture; then the rules that keep an assignment and its
// employment entry together.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/associations/Dependencies.h"
#include "data/associations/PositionLinks.h"
#include "engine/Database.h"
#include "foundation/ErrorReport.h"
#include "shared/OptionValues.h"

#include <QTest>

namespace {

// The error texts shown, in order, as the status bar took them.
QStringList shownErrors(HrFixture &fixture, const QString &lead)
{
    // Texts keep the order in which they arrived, so a test can check both which messages came and
    // their sequence. The lead is a message number such as "(6)"; texts with other numbers are
    // dropped, and no match gives an empty list.
    QStringList shown;
    for (const QString &text : fixture.ui.statusTexts)
        if (text.startsWith(lead))
            shown << text;
    return shown;
}

// Counts rows through a new cursor, so a filter or position on a test's other cursors does not
// change the result. The key goes into the filter without quotes, which suits integer fields:
// "StaffCode" with 1009 becomes "StaffCode = 1009".
int stored(HrFixture &fixture, const QString &table, const QString &field, qint64 key)
{
    auto cursor = fixture.newCursor(table);
    cursor->setFilter(QStringLiteral("%1 = %2").arg(field).arg(key));
    cursor->setFiltered(true);
    return cursor->recordCount();
}

// The module's components, each a cursor of the fixture on its table.
struct Components
{
    explicit Components(HrFixture &fixture)
        : fixture(fixture)
    {
    }
    // The returned function keeps a pointer to this object, so it must not be called once the
    // Components has gone. The tests build it inline for a single associatedList call, which stays
    // within that lifetime.
    Dependencies::FindDataSet find()
    {
        return [this](const QString &component, const QString &table) -> Engine::DataSet & {
            // The first request for a component leaves an empty slot here, which is then filled.
            // Later requests get the same cursor back with its position and state, and their table
            // argument is ignored.
            auto &cursor = cursors[component];
            if (!cursor) {
                cursor = fixture.newCursor(table);
                cursor->setName(component);
            }
            return *cursor;
        };
    }
    // Held by reference, so the fixture has to outlive this object. The tests declare the fixture
    // first, and locals are destroyed in reverse order.
    HrFixture &fixture;
    // Owns the cursors. References handed out by find stay valid while the map grows, because each
    // cursor sits behind its own pointer. An empty map proves that no component was requested,
    // which findWithoutEntries relies on.
    std::map<QString, std::unique_ptr<TtvnDBISAMTable>> cursors;
};

} // namespace

// Each test function builds its own fixture and creates the DBCustom tables, then adds just the
// rows it needs. Expected counts are therefore the fixture's own rows plus those added in the same
// function; changing the fixture's data changes them.
class TestDependencies : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void contactUses();
    void staffContactIsMaster();
    void companyNamesTheLastTable();
    void findWithoutEntries();
    void deleteKeepsReferences();
    void failedDeleteDeletesNothing();
    void unknownKindIsEmpty();

    void assignmentDeletion_data();
    void assignmentDeletion();
    void employmentDeletion_data();
    void employmentDeletion();
};

void TestDependencies::contactUses()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    // The three added rows refer to contact Jones through different fields: ContactCode, ReportBy
    // and CloseBy. Each has to produce its own message below.
    fixture.addRow(QStringLiteral("Emergency"), {{"Code", HrFixture::StaffSmith}, {"Type", 1}, {"ContactCode", HrFixture::ContactJones}});
    fixture.addRow(QStringLiteral("CommitteeIssue"), {{"Code", 7001}, {"ReportBy", HrFixture::ContactJones}});
    fixture.addRow(QStringLiteral("Hazard"), {{"Code", 6002}, {"CloseBy", HrFixture::ContactJones}});
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    // What a screen shows does not matter: the tables are read whole.
    auto emergency = fixture.newCursor(QStringLiteral("Emergency"));
    // This filter does not match the row just added for Smith. The first expected message can
    // therefore appear only if the check does not read through this cursor's view.
    emergency->setFilter(QStringLiteral("Code = 0"));
    emergency->setFiltered(true);

    QVERIFY(Dependencies::dependenciesFound(*fixture.database(QStringLiteral("DBCustom")), *staffWork,
                                            QStringLiteral("Contact"), HrFixture::ContactJones, false,
                                            QStringLiteral("Other")));
    const QStringList shown = shownErrors(fixture, QStringLiteral("(6)"));
    // Four messages for three added rows: the incident link comes from the fixture's own data. The
    // check goes on after its first hit, so the user sees all the reasons at once, in this fixed
    // order.
    QCOMPARE(shown.size(), 4);
    QCOMPARE(shown.at(0), QStringLiteral("(6) Cannot delete because a Staff Emergency Link has been found!"));
    // The comparison is exact, including the two spaces before "Link".
    QCOMPARE(shown.at(1),
             QStringLiteral("(6) Cannot delete because an Incident Affected (Contact)  Link has been found!"));
    QCOMPARE(shown.at(2), QStringLiteral("(6) Cannot delete because a Committee issue (Reported By) Link has been found!"));
    QCOMPARE(shown.at(3), QStringLiteral("(6) Cannot delete because a Hazard (Closed By) Link has been found!"));

    fixture.ui.statusTexts.clear();
    // Jones still has all four links, yet "Master" with the flag false reports nothing, so the
    // links are looked up for "Other" only. The second call covers the opposite case: the mode is
    // right, but nothing refers to contact 3999.
    QVERIFY(!Dependencies::dependenciesFound(*fixture.database(QStringLiteral("DBCustom")), *staffWork,
                                             QStringLiteral("Contact"), HrFixture::ContactJones, false,
                                             QStringLiteral("Master")));
    QVERIFY(!Dependencies::dependenciesFound(*fixture.database(QStringLiteral("DBCustom")), *staffWork,
                                             QStringLiteral("Contact"), 3999, false, QStringLiteral("Other")));
    QVERIFY(shownErrors(fixture, QStringLiteral("(")).isEmpty());
}

void TestDependencies::staffContactIsMaster()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    // With the flag true and "Master", the contact counts as used without any status text. A
    // caller must go by the returned value here, since no message explains the refusal.
    QVERIFY(Dependencies::dependenciesFound(*fixture.database(QStringLiteral("DBCustom")), *staffWork,
                                            QStringLiteral("Contact"), HrFixture::ContactBrown, true,
                                            QStringLiteral("Master")));
    QVERIFY(fixture.ui.statusTexts.isEmpty());
}

void TestDependencies::companyNamesTheLastTable()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    // Bolt is used in two tables, but the expected list holds one message. Unlike the contact
    // check, which shows a text per link, the company check ends with a single text, and that
    // names Equipment rather than Education.
    fixture.addRow(QStringLiteral("Education"), {{"Code", 9101}, {"StaffCode", HrFixture::StaffBrown}, {"CompanyCode", HrFixture::Bolt}});
    fixture.addRow(QStringLiteral("Equipment"), {{"Code", 9201}, {"CompanyCode", HrFixture::Bolt}});
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    QVERIFY(Dependencies::dependenciesFound(*fixture.database(QStringLiteral("DBCustom")), *staffWork,
                                            QStringLiteral("Company"), HrFixture::Bolt, false, QString()));
    QCOMPARE(shownErrors(fixture, QStringLiteral("(4)")),
             QStringList{QStringLiteral("(4) Company found in Equipment Table. Cannot delete!")});
}

void TestDependencies::findWithoutEntries()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    // A new employee with nothing attached. The row is needed because the entries are partly keyed
    // by the employee's contact, here 3009, and partly by the staff code 1009.
    fixture.addRow(QStringLiteral("Staff"), {{"Code", 1009}, {"ContactCode", 3009}, {"Surname", "Lee"}});
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    Components components(fixture);
    QString list;
    QVERIFY(Dependencies::associatedList(*fixture.database(QStringLiteral("DBCustom")), components.find(), *staffWork,
                                         1009, QStringLiteral("Staff"), list, QStringLiteral("Find")));
    // Each entry ends with a carriage return, the last one included, so a plain split would give
    // an extra empty part at the end. Skipping empty parts leaves the 33 real lines.
    const QStringList lines = list.split(u'\r', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 33);
    QVERIFY(list.endsWith(u'\r'));
    // Kinds without entries are still listed with a zero, so the number of lines does not depend
    // on the data.
    for (const QString &line : lines)
        QVERIFY2(line.startsWith(QStringLiteral("0 ")), qPrintable(line));
    QCOMPARE(lines.first(), QStringLiteral("0 Emergency Contact entries"));
    QVERIFY(lines.contains(QStringLiteral("0 Hazard references")));
    QVERIFY(lines.contains(QStringLiteral("0 Web login")));
    // "Find" counts without asking for a component's cursor, so listing does not disturb what the
    // module's own tables show.
    QVERIFY(components.cursors.empty());
}

void TestDependencies::deleteKeepsReferences()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    // In Emergency the employee is identified by Code, while ContactCode names the person to call.
    // The row belongs to Brown and must go with him, although it points to Jones.
    fixture.addRow(QStringLiteral("Emergency"), {{"Code", HrFixture::StaffBrown}, {"Type", 1}, {"ContactCode", HrFixture::ContactJones}});
    fixture.addRow(QStringLiteral("Hazard"), {{"Code", 6002}, {"ReportBy", HrFixture::ContactBrown}});
    fixture.addRow(QStringLiteral("Medical"), {{"Code", 1}, {"Number", 1}, {"StaffCode", HrFixture::StaffBrown}});
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    Components components(fixture);
    QString list;
    QVERIFY(Dependencies::associatedList(*fixture.database(QStringLiteral("DBCustom")), components.find(), *staffWork,
                                         HrFixture::StaffBrown, QStringLiteral("Staff"), list, QStringLiteral("Delete")));
    const QStringList lines = list.split(u'\r', Qt::SkipEmptyParts);
    // The list gives the counts as they were before deletion. The three position links and three
    // employment entries are the fixture's own rows; the hazard and medical lines count the rows
    // added above.
    QVERIFY(lines.contains(QStringLiteral("3 Position links")));
    QVERIFY(lines.contains(QStringLiteral("3 Employment entries")));
    QVERIFY(lines.contains(QStringLiteral("1 Hazard references")));
    QVERIFY(lines.contains(QStringLiteral("1 Medical entries")));
    // Some tables are checked by contact code and others by staff code. A deletion that used one
    // key for all of them would leave rows behind.
    QCOMPARE(stored(fixture, QStringLiteral("PositionStaff"), QStringLiteral("ContactCode"), HrFixture::ContactBrown), 0);
    QCOMPARE(stored(fixture, QStringLiteral("Employment"), QStringLiteral("StaffCode"), HrFixture::StaffBrown), 0);
    QCOMPARE(stored(fixture, QStringLiteral("IncidentEmployee"), QStringLiteral("ContactCode"), HrFixture::ContactBrown), 0);
    QCOMPARE(stored(fixture, QStringLiteral("Emergency"), QStringLiteral("Code"), HrFixture::StaffBrown), 0);
    QCOMPARE(stored(fixture, QStringLiteral("Medical"), QStringLiteral("StaffCode"), HrFixture::StaffBrown), 0);
    // The references stay, and so do the other people's entries.
    QCOMPARE(stored(fixture, QStringLiteral("Hazard"), QStringLiteral("ReportBy"), HrFixture::ContactBrown), 1);
    QCOMPARE(stored(fixture, QStringLiteral("PositionStaff"), QStringLiteral("ContactCode"), HrFixture::ContactNguyen), 1);
}

void TestDependencies::failedDeleteDeletesNothing()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    Components components(fixture);
    // Another user holds one of Brown's employment entries.
    auto holder = fixture.newCursor(QStringLiteral("Employment"));
    // Editing the record locks it for other cursors. Entry 5004 is one of Brown's three employment
    // entries, so the deletion is bound to run into the lock.
    QVERIFY(holder->locate(QStringLiteral("Code"), 5004));
    holder->edit();
    // With no retries the conflict is reported at once instead of after repeated attempts.
    fixture.session().setLockRetryCount(0);
    QString list = QStringLiteral("before");
    QVERIFY(!Dependencies::associatedList(*fixture.database(QStringLiteral("DBCustom")), components.find(), *staffWork,
                                          HrFixture::StaffBrown, QStringLiteral("Staff"), list, QStringLiteral("Delete")));
    // Ends the edit and so gives up the lock before the tables are counted.
    holder->cancel();
    // On failure the caller's list is left as it was, so text from an earlier call can still be in
    // it. The returned value has to be checked before the list is used.
    QCOMPARE(list, QStringLiteral("before"));
    QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(PRG) CustomData.AssociatedList")));
    // Brown's two unlocked employment entries are still there, and so is his row in another table.
    // The deletion is all or nothing across tables, not just within the one that failed.
    QCOMPARE(stored(fixture, QStringLiteral("Employment"), QStringLiteral("StaffCode"), HrFixture::StaffBrown), 3);
    QCOMPARE(stored(fixture, QStringLiteral("IncidentEmployee"), QStringLiteral("ContactCode"), HrFixture::ContactBrown), 1);
}

void TestDependencies::unknownKindIsEmpty()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    Components components(fixture);
    QString list = QStringLiteral("x");
    // A kind that is not known counts as success with an empty list. The earlier "x" is cleared,
    // which differs from the failed deletion above, where the old text stays.
    QVERIFY(Dependencies::associatedList(*fixture.database(QStringLiteral("DBCustom")), components.find(), *staffWork,
                                         HrFixture::Hazard, QStringLiteral("Vehicle"), list, QStringLiteral("Find")));
    QCOMPARE(list, QString());
    QVERIFY(Dependencies::associatedList(*fixture.database(QStringLiteral("DBCustom")), components.find(), *staffWork,
                                         HrFixture::Incident, QStringLiteral("Incident"), list, QStringLiteral("Find")));
    // Pins the format for a known kind: count, space, label and carriage return, in a fixed order,
    // with zero counts included.
    QCOMPARE(list, QStringLiteral("2 Victim entries\r0 Action entries\r0 Compensation entries\r0 Return To Work entries\r"));
}

void TestDependencies::assignmentDeletion_data()
{
    QTest::addColumn<bool>("deleteEmployment");
    QTest::newRow("posDeleteEmployment on") << true;
    QTest::newRow("posDeleteEmployment off") << false;
}

void TestDependencies::assignmentDeletion()
{
    QFETCH(bool, deleteEmployment);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    OptionValues::setBoolean(fixture.options(), QStringLiteral("posDeleteEmployment"), deleteEmployment);
    auto assignments = fixture.newCursor(QStringLiteral("PositionStaff"));
    auto employmentWork = fixture.newCursor(QStringLiteral("Employment"));
    auto positions = fixture.newCursor(QStringLiteral("Position"));
    bool deleting = false;
    // The assignment cursor has to stand on the record about to be deleted, and the position
    // cursor on the position it belongs to. The rule works on the current records and is not given
    // a code.
    QVERIFY(assignments->locate(QStringLiteral("Code"), HrFixture::HoldingBrown22));
    QVERIFY(positions->locate(QStringLiteral("Code"), HrFixture::LineSupervisor));
    PositionLinks::positionStaffBeforeDelete(*assignments, *employmentWork, positions.get(), deleting);
    // The marker is down again when the rule returns, so the next deletion starts from a clean
    // state.
    QVERIFY(!deleting);
    // Brown's holding is taken out of the position's list of current incumbents, and the remaining
    // entry keeps its closing semicolon.
    QCOMPARE(positions->fieldByName(QStringLiteral("IncumbentCodesCurrent"))->asString(), QStringLiteral("4005;"));
    if (deleteEmployment) {
        // A null Code means that no record 5004 was found. With the option on, the linked
        // employment entry is deleted together with the assignment.
        QVERIFY(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("Code")).isNull());
    } else {
        // With the option off the entry is kept as history: it ends on the fixture's current date
        // and loses its link, so it no longer points to an assignment that is about to go.
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("ToDate")).toDate(),
                 HrFixture::now().date());
        QVERIFY(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("PositionStaffCode")).isNull());
    }
    // An entry that already ended keeps its end.
    QVERIFY(assignments->locate(QStringLiteral("Code"), HrFixture::HoldingBrown23));
    // The position cursor is optional, and null skips the incumbent list. Entry 5002 ended on 31
    // December 2017, and that date must not be replaced by today's.
    PositionLinks::positionStaffBeforeDelete(*assignments, *employmentWork, nullptr, deleting);
    if (!deleteEmployment)
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5002, QStringLiteral("ToDate")).toDate(), QDate(2017, 12, 31));
}

void TestDependencies::employmentDeletion_data()
{
    QTest::addColumn<bool>("fromAssignment");
    QTest::newRow("an employment entry deleted") << false;
    QTest::newRow("called from the assignment") << true;
}

void TestDependencies::employmentDeletion()
{
    QFETCH(bool, fromAssignment);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.createTables(QStringLiteral("DBCustom"));
    auto employment = fixture.newCursor(QStringLiteral("Employment"));
    auto assignmentsWork = fixture.newCursor(QStringLiteral("PositionStaff"));
    qint64 deletedStaff = 0;
    QVERIFY(employment->locate(QStringLiteral("Code"), 5004));
    // Entry 5004 is linked to HoldingBrown22. Deleting the entry directly removes the assignment
    // too. When the call comes from the assignment's own deletion, the assignment is left to that
    // caller, so the two rules do not delete each other's record in a circle.
    PositionLinks::employmentBeforeDelete(*employment, *assignmentsWork, fromAssignment, deletedStaff,
                                          QStringLiteral("CustomData.TStaffEmploymentBeforeDelete"));
    // The employee is reported in both cases, whether or not the assignment was removed.
    QCOMPARE(deletedStaff, HrFixture::StaffBrown);
    QCOMPARE(fixture.stored(QStringLiteral("PositionStaff"), HrFixture::HoldingBrown22, QStringLiteral("Code")).isNull(),
             !fromAssignment);
}

// No window system is needed, because the fixture records status texts instead of showing them.
// The moc file is included below because the class with Q_OBJECT is declared in this source file.
QTEST_GUILESS_MAIN(TestDependencies)
#include "tst_dependencies.moc"
