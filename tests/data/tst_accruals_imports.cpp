// The payroll import's doors of the custom data module (addresses, phones, inoculations,
// memberships, education, skills), the type lists' new entries, the superannuation
// recalculations and the duration fields' hours.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/imports/ImportDoors.h"
#include "data/imports/SuperRecalc.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "shared/LocationFile.h"
#include "shared/custom/CustomDataShare.h"

#include <QTest>

#include <limits>

namespace {

constexpr qint64 SmithAddresses = 7001; // the fixture's sets of contact 3001
// In both tables Code holds the number of the contact's set, not a key of the single row, so the
// tests pick out one address or phone by Code together with Type.
constexpr qint64 SmithPhones = 8001;
constexpr qint64 Welding = 10201;      // a course of list 351

} // namespace

// Each test works on a freshly built fixture: it opens one of the custom module's data sets,
// appends a row, sets the fields an import would deliver and posts. It then judges the result by
// the stored rows, read back separately from the cursor. The doors for addresses and phones also
// depend on where the staff work cursor stands, so those tests place it first.
class TestAccrualsImports : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first init(), so the backend requirement is dealt with
    // before any fixture is built.
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // init() and cleanup() run around each data row as well as each plain test, so codes and
    // counters start from the same values every time.
    void init();
    void cleanup();

    // Qt Test pairs a slot with its data slot by name alone. Renaming one without the other leaves
    // the test without its rows.
    void appendWithSeparator_data();
    void appendWithSeparator();
    void anAddressGoesIntoTheSetAndTheStaffRow();
    void aPhoneIsWrittenWithItsParts();
    void aPhoneNumberFromTheMemo();
    void noContactStoresNothing();
    void anInoculationTwiceGetsConsecutiveNumbers();
    void aMissingEmployeeIsReportedAndNothingStored_data();
    void aMissingEmployeeIsReportedAndNothingStored();
    void aMembershipAddsItsTypeAndIsMatchedByCode();
    void anUnknownCourseIsRefused();
    void anEducationRowGetsANewKey();
    void aSkillAddsItsTypeFirstAndAnExistingOneStays();
    void aTypeWithoutANameIsFoundOrAddedOnce();
    void theStaffRowWrittenIsTheCurrentOne();
    void newListEntries_data();
    void newListEntries();
    void superAmountsFollowThePercentage();
    void superTotalsOnlyWithTheFlag();
    void durationsGetTheirHours();

private:
    LocationSettings settings() const;
    ImportDoors::Cursors cursors() { return ImportDoors::cursorsOf(*m_custom); }
    // The cast is unchecked: the name must belong to a data set that really is an Engine::Query.
    // Use m_custom->dataSet() for the others.
    Engine::Query &door(const char *name) { return static_cast<Engine::Query &>(m_custom->dataSet(QLatin1String(name))); }
    void onEmployee(qint64 code);
    QList<QVariantList> select(const QString &sql);
    // The TableCode row with this code keeps the last number given out in ParameterNumber1, so the
    // next key is normally this value plus one.
    qint64 counter(qint64 code) { return m_fixture->stored("TableCode", code, "ParameterNumber1").toLongLong(); }

    // The modules work on the fixture's databases, so the fixture has to outlive them. Declared in
    // this order, the members are also destroyed in the right one: custom, common, fixture.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
};

void TestAccrualsImports::init()
{
    m_fixture = std::make_unique<HrFixture>();
    // The tables must exist before rows are added and before the modules are created on them.
    for (const char *database : {"DBCommon", "DBCustom"})
        m_fixture->createTables(QLatin1String(database));
    // The last keys given out, set apart so that a key shows which counter it came from: the first
    // education row becomes 501, the first membership 601 and the first skill 701.
    for (const auto &[code, last] : QList<QPair<int, int>>{{302, 500}, {305, 600}, {306, 700}})
        m_fixture->addRow("TableCode", {{"Code", code}, {"ParameterNumber1", last}});
    // Courses are looked up and not added by the import, so the education tests need one that is
    // already in list 351.
    m_fixture->addRow("TableCode", {{"Code", Welding}, {"ParentCode", 351}, {"DescriptionLong", "Welding"}});
    m_common = std::make_unique<TCommonTables>(TCommonTables::Security{});
    QVERIFY(m_common->create());
    m_custom = std::make_unique<TCustomTables>(settings());
    QVERIFY(m_custom->create());
    // LastError is shared by the whole process. Without clearing it, a report from an earlier test
    // could satisfy or spoil the checks of the next one.
    TovrinCommon::LastError.clear();
}

void TestAccrualsImports::cleanup()
{
    // This cursor belongs to the common module and is closed while both modules still exist. After
    // that everything is taken down in the reverse order of init().
    m_common->dataSet("TcomCheckKey").close();
    m_custom.reset();
    m_common.reset();
    m_fixture.reset();
}

LocationSettings TestAccrualsImports::settings() const
{
    return m_fixture->locationSettings();
}

// The payroll link stands the staff work cursor on the employee it imports.
void TestAccrualsImports::onEmployee(qint64 code)
{
    // staffWork is itself a reference to the module's data set, so it stays valid after the
    // temporary Cursors object is gone.
    Engine::DataSet &staff = cursors().staffWork;
    staff.open();
    // Tests may have changed Staff through the fixture or another query, so the rows are read
    // again before the search.
    staff.refresh();
    QVERIFY(staff.locate("Code", code));
}

QList<QVariantList> TestAccrualsImports::select(const QString &sql)
{
    // The type lists in TableCode are read from DBCustom too. Results come back by position, so
    // the indexes used in the tests follow the column order of each SELECT.
    return m_fixture->selectRows(QStringLiteral("DBCustom"), sql);
}

void TestAccrualsImports::appendWithSeparator_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("result");
    // The value is trimmed before it is joined, and the separator appears only between two parts
    // that are both there: a value of blanks adds nothing, and an empty text gives the value alone
    // without a leading comma.
    QTest::newRow("both") << "12 High St" << " Carlton " << "12 High St, Carlton";
    QTest::newRow("no value") << "12 High St" << "   " << "12 High St";
    QTest::newRow("no text") << "" << " Carlton" << "Carlton";
    QTest::newRow("neither") << "" << "" << "";
}

void TestAccrualsImports::appendWithSeparator()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    QFETCH(QString, result);
    QCOMPARE(ImportDoors::AppendWithSeparator(text, ", ", value), result);
}

void TestAccrualsImports::anAddressGoesIntoTheSetAndTheStaffRow()
{
    // The employee has to be current before the append, because the new row takes its ContactCode
    // from that employee. For Smith this is checked right after the append.
    onEmployee(HrFixture::StaffSmith);
    Engine::Query &row = door("qryAddressImport");
    row.open();
    row.append();
    QCOMPARE(row.fieldByName("ContactCode")->asInteger(), HrFixture::ContactSmith);
    // No Type is given here, and the row is still expected under type 101, the one that also feeds
    // AddressHome in the staff row.
    row.fieldByName("Street1")->setAsString("12 High St");
    row.fieldByName("Suburb")->setAsString("Carlton");
    row.fieldByName("State")->setAsString("VIC");
    row.fieldByName("PostCode")->setAsString("3053");
    row.post();

    const QList<QVariantList> home =
        select(QStringLiteral("SELECT AddressMemo, Street1, Street2, ParentFlag FROM Address WHERE Code = %1 AND Type = 101")
                   .arg(SmithAddresses));
    QCOMPARE(home.size(), 1);
    // The memo puts the street on one line and suburb, state and postcode on the next, parted by a
    // bare carriage return. The staff row holds the same text on one line, with ", " in place of
    // the break.
    QCOMPARE(home.first().at(0).toString(), QStringLiteral("12 High St\rCarlton VIC 3053"));
    QCOMPARE(home.first().at(1).toString(), QStringLiteral("12 High St"));
    // A part that was not imported is stored as null. It also leaves no blank line in the memo.
    QVERIFY(home.first().at(2).isNull());
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffSmith, "AddressHome").toString(),
             QStringLiteral("12 High St, Carlton VIC 3053"));
    // Read again after the post: the door shows the stored row.
    QVERIFY(row.locate("Street1", "12 High St"));
}

void TestAccrualsImports::aPhoneIsWrittenWithItsParts()
{
    onEmployee(HrFixture::StaffSmith);
    Engine::Query &row = door("qryPhoneImport");
    row.open();
    row.append();
    // With type 107 the number also ends up in the employee's PhoneHome, which the last check of
    // this test reads.
    row.fieldByName("Type")->setAsInteger(107);
    row.fieldByName("CountryCode")->setAsString("61");
    row.fieldByName("AreaCode")->setAsString("3");
    row.fieldByName("Number")->setAsString("9555 1234");
    row.post();

    const QList<QVariantList> phone = select(
        QStringLiteral("SELECT CountryCode, AreaCode, Number, PhoneMemo, ParentFlag FROM Phone WHERE Code = %1 AND Type = 107")
            .arg(SmithPhones));
    QCOMPARE(phone.size(), 1);
    // The parts are stored already dressed: 61 becomes "+ 61" and 3 becomes "(3)". The memo joins
    // the dressed parts with single blanks, giving "+ 61 (3) 9555 1234".
    QCOMPARE(phone.first().at(0).toString(), QStringLiteral("+ 61"));
    QCOMPARE(phone.first().at(1).toString(), QStringLiteral("(3)"));
    QCOMPARE(phone.first().at(2).toString(), QStringLiteral("9555 1234"));
    QCOMPARE(phone.first().at(3).toString(), QStringLiteral("+ 61 (3) 9555 1234"));
    QCOMPARE(phone.first().at(4).toBool(), true);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffSmith, "PhoneHome").toString(),
             QStringLiteral("+ 61 (3) 9555 1234"));
}

void TestAccrualsImports::aPhoneNumberFromTheMemo()
{
    onEmployee(HrFixture::StaffBrown);
    Engine::Query &row = door("qryPhoneImport");
    row.open();
    row.append();
    // Only the memo is filled, so the door takes the whole text as Number and does not split it
    // into country or area code. The row, given no Type, is expected under 106.
    row.fieldByName("PhoneMemo")->setAsString("0400 999 111");
    row.post();
    const QList<QVariantList> phone =
        select(QStringLiteral("SELECT Number, PhoneMemo FROM Phone WHERE Code = 8002 AND Type = 106"));
    QCOMPARE(phone.size(), 1);
    QCOMPARE(phone.first().at(0).toString(), QStringLiteral("0400 999 111"));
    QCOMPARE(phone.first().at(1).toString(), QStringLiteral("0400 999 111"));
}

void TestAccrualsImports::noContactStoresNothing()
{
    const int addresses = select("SELECT Code FROM Address").size();
    Engine::Query &row = door("qryAddressImport");
    row.open();
    row.append();
    // The contact is cleared after the append, since the append may already have filled it in. A
    // null contact makes the post do nothing: no exception, no new address and no report in
    // LastError.
    row.fieldByName("ContactCode")->setValue(QVariant());
    row.fieldByName("Street1")->setAsString("Nowhere");
    row.post();
    QCOMPARE(select("SELECT Code FROM Address").size(), addresses);
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestAccrualsImports::anInoculationTwiceGetsConsecutiveNumbers()
{
    Engine::Query &row = door("qryInoculation");
    row.open();
    // The second row is identical to the first and must still be added: inoculations are not
    // matched against existing ones but numbered on.
    for (int i = 0; i < 2; ++i) {
        row.append();
        row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffNguyen);
        row.fieldByName("Type")->setAsString("Tetanus");
        row.fieldByName("Reason")->setAsString("Workshop");
        row.post();
    }
    const QList<QVariantList> rows = select(QStringLiteral("SELECT Code, Number, Type, Reason FROM Inoculation "
                                                           "WHERE StaffCode = %1 ORDER BY Number")
                                                .arg(HrFixture::StaffNguyen));
    QCOMPARE(rows.size(), 2);
    // Only the distance between the numbers is checked, so the test does not depend on where the
    // numbering starts.
    QCOMPARE(rows.at(0).at(1).toInt(), rows.at(1).at(1).toInt() - 1);
    // Code in this table repeats the employee's code. The rows of one employee differ by Number.
    QCOMPARE(rows.at(1).at(0).toLongLong(), HrFixture::StaffNguyen);
    QCOMPARE(rows.at(1).at(2).toString(), QStringLiteral("Tetanus"));
}

void TestAccrualsImports::aMissingEmployeeIsReportedAndNothingStored_data()
{
    QTest::addColumn<QString>("door");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("tag");
    // The tags are compared as text, so their spelling here has to be exactly that of the reports.
    QTest::newRow("inoculation") << "qryInoculation" << "Inoculation" << "(PRG) CustomData.InnoculationNewRecord";
    QTest::newRow("membership") << "qryMembership" << "Membership" << "(PRG) CustomData.MembershipNewRecord";
    QTest::newRow("education") << "qryEducation" << "Education" << "(PRG) CustomData.EducationNewRecord";
    QTest::newRow("skill") << "qryEmpSkills" << "Skill" << "(PRG) CustomData.EmpSkillNewRecord";
}

void TestAccrualsImports::aMissingEmployeeIsReportedAndNothingStored()
{
    QFETCH(QString, door);
    QFETCH(QString, table);
    QFETCH(QString, tag);
    const int before = select("SELECT Code FROM " + table).size();
    // The membership and skill doors can add a type to TableCode. Counting it as well proves that
    // the employee is checked before the type is added, so a rejected row leaves no stray list
    // entry.
    const int lists = select("SELECT Code FROM TableCode").size();
    // The fetched column is also called door and hides the method, hence this->.
    Engine::Query &row = this->door(door.toLatin1().constData());
    row.open();
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(99999);
    // Welding is a known course, so the education door cannot refuse the row for its course and
    // the missing employee remains the only reason.
    row.fieldByName("DescriptionLong")->setAsString("Welding");
    // Not each of these doors has the short name. findField gives null for a missing field, so one
    // test body serves all four.
    if (Engine::Field *name = row.findField("DescriptionShort"))
        name->setAsString("WLD");
    // A missing employee does not make the post throw. The report arrives through LastError and
    // the tables stay as they were.
    row.post();
    // The status line shows the report with its line breaks as ". ".
    QVERIFY2(TovrinCommon::LastError.startsWith(tag) && TovrinCommon::LastError.contains("Employee Doesnot Exist"),
             qPrintable(TovrinCommon::LastError));
    QCOMPARE(select("SELECT Code FROM " + table).size(), before);
    QCOMPARE(select("SELECT Code FROM TableCode").size(), lists);
}

void TestAccrualsImports::aMembershipAddsItsTypeAndIsMatchedByCode()
{
    Engine::Query &row = door("qryMembership");
    row.open();
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    row.fieldByName("DescriptionLong")->setAsString("Engineers Australia");
    row.fieldByName("Identifier")->setAsString("EA-1");
    row.post();

    const QList<QVariantList> type =
        select("SELECT Code, Protected FROM TableCode WHERE ParentCode = 381 AND DescriptionLong = 'Engineers Australia'");
    QCOMPARE(type.size(), 1);
    // The new type takes its code from counter 12, which after the post holds exactly the number
    // just given out.
    QCOMPARE(type.first().at(0).toLongLong(), counter(12));
    QCOMPARE(type.first().at(1).toString(), QStringLiteral("DMN"));
    QList<QVariantList> made = select("SELECT Code, MemberCode, Identifier FROM Membership");
    QCOMPARE(made.size(), 1);
    // The membership's own key comes from another counter, seeded with 600 in init().
    QCOMPARE(made.first().at(0).toLongLong(), 601);
    QCOMPARE(made.first().at(1).toLongLong(), type.first().at(0).toLongLong());

    // The same employee, type and code update the row.
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    // Code is what marks this row as the stored membership. Without it a further membership would
    // be added, as aTypeWithoutANameIsFoundOrAddedOnce shows.
    row.fieldByName("Code")->setAsInteger(601);
    row.fieldByName("DescriptionLong")->setAsString("Engineers Australia");
    row.fieldByName("Identifier")->setAsString("EA-2");
    row.post();
    made = select("SELECT Code, MemberCode, Identifier FROM Membership");
    QCOMPARE(made.size(), 1);
    QCOMPARE(made.first().at(2).toString(), QStringLiteral("EA-2"));
}

void TestAccrualsImports::anUnknownCourseIsRefused()
{
    Engine::Query &row = door("qryEducation");
    row.open();
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    row.fieldByName("DescriptionLong")->setAsString("Basket Weaving");
    // Unlike an unknown membership or skill type, an unknown course is not added to its list. The
    // post throws, and the message names the course so that the user can find the row.
    try {
        row.post();
        QFAIL("the row was taken");
    } catch (const Engine::EngineError &error) {
        QVERIFY2(error.message().contains("Basket Weaving"), qPrintable(error.message()));
    }
    // The refused row is dropped before the count, so nothing of it is left waiting in the cursor.
    row.cancel();
    QCOMPARE(select("SELECT Code FROM Education").size(), 0);
}

void TestAccrualsImports::anEducationRowGetsANewKey()
{
    Engine::Query &row = door("qryEducation");
    row.open();
    row.append();
    row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffBrown);
    row.fieldByName("DescriptionLong")->setAsString("Welding");
    row.fieldByName("AttendFlag")->setAsBoolean(true);
    row.post();
    const QList<QVariantList> made = select("SELECT Code, CourseCode, StaffCode, AttendFlag FROM Education");
    QCOMPARE(made.size(), 1);
    // 501 is the seeded 500 plus one. CourseCode is found through the long name, which matches the
    // course added in init().
    QCOMPARE(made.first().at(0).toLongLong(), 501);
    QCOMPARE(made.first().at(1).toLongLong(), Welding);
    QCOMPARE(made.first().at(2).toLongLong(), HrFixture::StaffBrown);
    QCOMPARE(made.first().at(3).toBool(), true);
}

void TestAccrualsImports::aSkillAddsItsTypeFirstAndAnExistingOneStays()
{
    Engine::Query &row = door("qryEmpSkills");
    row.open();
    // Both rows share the short name FORK and differ only in the long one, which shows that skill
    // types are matched by the short name.
    for (const char *category : {"first", "second"}) {
        row.append();
        row.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
        row.fieldByName("DescriptionShort")->setAsString("FORK");
        row.fieldByName("DescriptionLong")->setAsString(QStringLiteral("Forklift (%1)").arg(category));
        row.post();
    }
    const QList<QVariantList> type = select("SELECT Code, DescriptionLong FROM TableCode WHERE ParentCode = 391 "
                                            "AND DescriptionShort = 'FORK'");
    QCOMPARE(type.size(), 1);
    // The second row finds the type and leaves its long name alone.
    QCOMPARE(type.first().at(1).toString(), QStringLiteral("Forklift (first)"));
    const QList<QVariantList> skills = select("SELECT Code, SkillCode FROM Skill");
    // The second row brings the same employee and type, so it adds no second skill, although no
    // Code was given. Memberships behave differently here.
    QCOMPARE(skills.size(), 1);
    QCOMPARE(skills.first().at(0).toLongLong(), 701);
    QCOMPARE(skills.first().at(1).toLongLong(), type.first().at(0).toLongLong());
}

// A row without a type name finds the list's entry without a name, or adds it once.
void TestAccrualsImports::aTypeWithoutANameIsFoundOrAddedOnce()
{
    Engine::Query &memberships = door("qryMembership");
    memberships.open();
    // Two rows without a type name. In SQL a null never equals a null, so a plain comparison would
    // miss the entry made for M-1 and add another one for M-2.
    for (const char *identifier : {"M-1", "M-2"}) {
        memberships.append();
        memberships.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
        memberships.fieldByName("Identifier")->setAsString(QLatin1String(identifier));
        memberships.post();
    }
    const QList<QVariantList> type =
        select("SELECT Code FROM TableCode WHERE ParentCode = 381 AND DescriptionLong IS NULL");
    QCOMPARE(type.size(), 1);
    const QList<QVariantList> made = select("SELECT MemberCode FROM Membership");
    // Neither row carries a Code, so both are kept as memberships of their own, pointing to the
    // same nameless type.
    QCOMPARE(made.size(), 2);
    for (const QVariantList &membership : made)
        QCOMPARE(membership.at(0).toLongLong(), type.first().at(0).toLongLong());

    Engine::Query &skills = door("qryEmpSkills");
    skills.open();
    skills.append();
    skills.fieldByName("StaffCode")->setAsInteger(HrFixture::StaffSmith);
    skills.post();
    // For skills the nameless entry is the one without a short name, since that is the field they
    // are matched by.
    QCOMPARE(select("SELECT Code FROM TableCode WHERE ParentCode = 391 AND DescriptionShort IS NULL").size(), 1);
    QCOMPARE(select("SELECT Code FROM Skill").size(), 1);
}

// The payroll link stands the staff work cursor on the employee it imports and goes on from there:
// the doors write that row and leave the cursor where it is.
void TestAccrualsImports::theStaffRowWrittenIsTheCurrentOne()
{
    onEmployee(HrFixture::StaffBrown);
    const QString brownsAddress = m_fixture->stored("Staff", HrFixture::StaffBrown, "AddressHome").toString();
    Engine::Query &row = door("qryAddressImport");
    row.open();
    row.append();
    // The address belongs to Smith while the cursor stands on Brown. Brown's staff row must not
    // receive it, and the door must not move the cursor to Smith either.
    row.fieldByName("ContactCode")->setAsInteger(HrFixture::ContactSmith);
    row.fieldByName("Street1")->setAsString("1 Elsewhere Rd");
    row.post();
    QCOMPARE(cursors().staffWork.fieldByName("Code")->asInteger(), HrFixture::StaffBrown);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "AddressHome").toString(), brownsAddress);

    // This row keeps the contact given by the append, which is Brown's, so now the staff row is
    // written. With only a street, AddressHome is just "2 Home St", without a separator.
    row.append();
    row.fieldByName("Street1")->setAsString("2 Home St");
    row.post();
    QCOMPARE(cursors().staffWork.fieldByName("Code")->asInteger(), HrFixture::StaffBrown);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "AddressHome").toString(), QStringLiteral("2 Home St"));
}

void TestAccrualsImports::newListEntries_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("list");
    // Each row pairs a cursor with the list whose number its new entries must carry as ParentCode.
    QTest::newRow("duration units") << "QCourseDur" << 352;
    QTest::newRow("frequencies") << "QFrequencyType" << 334;
    QTest::newRow("skill types") << "QSkillType" << 391;
}

void TestAccrualsImports::newListEntries()
{
    QFETCH(QString, cursor);
    QFETCH(int, list);
    // A code already in TableCode is passed over.
    m_fixture->addRow("TableCode", {{"Code", counter(12) + 1}, {"ParentCode", 999}});
    // This is worked out before the append, because the append moves the counter. If it stands at
    // N, N + 1 is occupied by the row just added, so the entry gets N + 2.
    const qint64 expected = counter(12) + 2;
    Engine::DataSet &entries = m_custom->dataSet(cursor);
    entries.open();
    entries.append();
    QCOMPARE(entries.fieldByName("ParentCode")->asInteger(), list);
    QCOMPARE(entries.fieldByName("Protected")->asString(), QStringLiteral("DMN"));
    QCOMPARE(entries.fieldByName("Code")->asInteger(), expected);
    // The number is taken and stored at the append, before any post, so the counter has already
    // moved on at this point.
    QCOMPARE(counter(12), expected);
    entries.cancel();
}

void TestAccrualsImports::superAmountsFollowThePercentage()
{
    Engine::Query set;
    set.setDatabase(m_fixture->database("DBCustom"));
    set.setSql("UPDATE Staff SET RemTotalSuper = :Super, RemAmountTotalPlusFBT = :Total WHERE Code = :Code");
    set.setParam("Super", 90);
    set.setParam("Total", 1090);
    set.setParam("Code", HrFixture::StaffSmith);
    set.execSql();
    m_fixture->addRow("Remuneration", {{"Code", 9001}, {"StaffCode", HrFixture::StaffSmith}, {"Indicator", 1059},
                                       {"SuperFlag", true}, {"Amount", 1000}, {"SuperAmount", 90},
                                       {"AmountTotalPlusFBT", 1090}});
    // This line also has the super flag but another indicator, 1060. It must keep its 10, although
    // 9.5 percent of 500 would be 47.5.
    m_fixture->addRow("Remuneration", {{"Code", 9002}, {"StaffCode", HrFixture::StaffSmith}, {"Indicator", 1060},
                                       {"SuperFlag", true}, {"Amount", 500}, {"SuperAmount", 10}});
    DataModule &second = *m_custom->secondModule();
    SuperRecalc::RecalcSuperAmounts({second.dataSet("FStaffWork"), second.dataSet("FStaffRemunerationWork")}, 9.5);

    QCOMPARE(m_fixture->stored("Remuneration", 9001, "SuperAmount").toDouble(), 95.0);
    QCOMPARE(m_fixture->stored("Remuneration", 9001, "AmountTotalPlusFBT").toDouble(), 1095.0);
    QCOMPARE(m_fixture->stored("Remuneration", 9002, "SuperAmount").toDouble(), 10.0);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffSmith, "RemTotalSuper").toDouble(), 95.0);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffSmith, "RemAmountTotalPlusFBT").toDouble(), 1095.0);
}

void TestAccrualsImports::superTotalsOnlyWithTheFlag()
{
    Engine::Query set;
    set.setDatabase(m_fixture->database("DBCustom"));
    // The employee starts with a super total of zero, the state in which the totals are filled in.
    set.setSql("UPDATE Staff SET RemTotalSuper = 0, RemAmountTotalPlusFBT = :Total WHERE Code = :Code");
    set.setParam("Total", 1000);
    set.setParam("Code", HrFixture::StaffBrown);
    set.execSql();
    m_fixture->addRow("Remuneration", {{"Code", 9003}, {"StaffCode", HrFixture::StaffBrown}, {"Indicator", 1059},
                                       {"Amount", 1000}, {"SuperAmount", 90}, {"AmountTotalPlusFBT", 1000}});
    DataModule &second = *m_custom->secondModule();
    const SuperRecalc::Cursors work{second.dataSet("FStaffWork"), second.dataSet("FStaffRemunerationWork")};
    // Without the flag the call leaves the zero total as it is, even though the line has 90 of
    // super.
    SuperRecalc::RecalcSuperTotals(work, false);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "RemTotalSuper").toDouble(), 0.0);
    SuperRecalc::RecalcSuperTotals(work, true);
    // With the flag the line's 90 becomes the employee's super total and is added to the overall
    // totals of both the staff row and the line: 1000 + 90 = 1090.
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "RemTotalSuper").toDouble(), 90.0);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "RemAmountTotalPlusFBT").toDouble(), 1090.0);
    QCOMPARE(m_fixture->stored("Remuneration", 9003, "AmountTotalPlusFBT").toDouble(), 1090.0);
    // Now the employee has a total: a second run changes nothing.
    SuperRecalc::RecalcSuperTotals(work, true);
    QCOMPARE(m_fixture->stored("Staff", HrFixture::StaffBrown, "RemTotalSuper").toDouble(), 90.0);
}

void TestAccrualsImports::durationsGetTheirHours()
{
    // The hours of each unit come from this list and have to be loaded before a duration is
    // entered, or there is nothing to convert with.
    CustomDataShare::LoadCodeTableFloat(m_custom->dataSet("QCourseDur"));
    Engine::DataSet &leave = m_custom->dataSet("TStaffLeave");
    leave.open();
    leave.append();
    leave.fieldByName("DurationType")->setAsInteger(HrFixture::UnitDays);
    leave.fieldByName("Duration")->setAsFloat(2.5);
    // 2.5 days make 20 hours, so a day counts as 8.
    QCOMPARE(leave.fieldByName("DurationHours")->asFloat(), 20.0);
    leave.fieldByName("DurationType")->setAsInteger(HrFixture::UnitWeeks);
    // Changing the unit alone recalculates the hours from the duration already entered: 2.5 weeks
    // of 40 hours make 100.
    QCOMPARE(leave.fieldByName("DurationHours")->asFloat(), 100.0);
    leave.cancel();
}

// The tests need no windows, so this main function sets up only a core application. The moc file
// has to be included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestAccrualsImports)
#include "tst_accruals_imports.moc"
