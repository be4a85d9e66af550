// An employee's contact, and a company's or location's changed address or phone passed down to
// the inheriting locations, the company's contacts and the current assignees, on the HR fixture.

#include "HrFixture.h"
#include "ScriptedRecordWindow.h"
#include "TestBackend.h"

#include "data/associations/PositionLinks.h"
#include "data/contacts/ContactAssociations.h"
#include "data/contacts/ContactFields.h"
#include "data/contacts/AddressPhoneDisplay.h"
#include "data/trees/OrganisationTrees.h"
#include "engine/Database.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "shared/OptionValues.h"

#include <QTest>

namespace {

// The work cursors of a pass, each the rules' own cursor on its table.
struct WorkCursors
{
    // The order of these names is fixed by get(), which picks the cursors by index. A name
    // inserted in the middle would hand the rules the wrong tables without a compile error where
    // the types are the same.
    explicit WorkCursors(HrFixture &fixture)
    {
        for (const char *name : {"Staff", "Location", "Position", "PositionStaff", "Contact", "Address", "Phone",
                                 "Company"})
            cursors.push_back(fixture.newCursor(QString::fromLatin1(name)));
    }
    // The cursors stay owned by this struct, so it has to live at least as long as the pass that
    // uses them.
    ContactAssociations::Cursors get()
    {
        return {*cursors[0], *cursors[1], *cursors[2], *cursors[3],
                *cursors[4], *cursors[5], *cursors[6], *cursors[7]};
    }
    std::vector<std::unique_ptr<TtvnDBISAMTable>> cursors;
};

// The tests look both for the presence and for the absence of these values, so they must differ
// from everything the fixture stores in the fields compared.
const QString NewNumber = QStringLiteral("9555 0999");
const QString NewStreet = QStringLiteral("PO Box 999");

// Reads through a new cursor, so the position and edit state of the test's other cursors do not
// matter. A missing row gives an empty string, the same as an empty field, so comparing with an
// empty string does not prove that the row exists.
QString setField(HrFixture &fixture, const QString &table, qint64 set, int type, const QString &field)
{
    auto cursor = fixture.newCursor(table);
    const QVariantList found = cursor->lookup(QStringLiteral("Code;Type"), {set, type}, field);
    return found.isEmpty() ? QString() : found.first().toString();
}

// Changes a set row and leaves the cursor on it, as the address or phone window does.
void changeSetRow(TtvnDBISAMTable &set, qint64 code, int type, const QString &field, const QString &value)
{
    // QVERIFY needs a void function and returns from this helper alone. When the row is missing
    // the test is marked failed but its remaining lines still run.
    QVERIFY(set.locate(QStringLiteral("Code;Type"), {code, type}));
    set.edit();
    set.fieldByName(field)->setAsString(value);
    set.post();
}

} // namespace

class TestContactAssociations : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void staffAndContact_data();
    void staffAndContact();
    void closedStaffCursorGivesZero();

    void companyPhonePass_data();
    void companyPhonePass();
    void postalAddressReachesLocationsOnly();
    void failedPassLeavesNothing();

    void locationCheck_data();
    void locationCheck();

    void defaultCompany_data();
    void defaultCompany();
    void clearEmptiesTheWrittenRows();

    void registrationMakesOneLocation();

    void contactTakesStaffField();
    void companyCodeValidate_data();
    void companyCodeValidate();
    void employmentCompanies();
    void incumbentRemoved();

    void locationSlots_data();
    void locationSlots();
    void employeeSlots();
    void companyNameReachesTheBranch();
};

void TestContactAssociations::staffAndContact_data()
{
    QTest::addColumn<qint64>("contact");
    QTest::addColumn<qint64>("staff");
    QTest::addColumn<qint64>("contactOfStaff");
    QTest::newRow("employee") << HrFixture::ContactBrown << HrFixture::StaffBrown << HrFixture::ContactBrown;
    // A contact who is no employee gives staff 0. The other direction is then tried with a staff
    // code that does not exist and must give 0 as well.
    QTest::newRow("outside contact, unknown staff") << HrFixture::ContactJones << qint64(0) << qint64(0);
    QTest::newRow("zero") << qint64(0) << qint64(0) << qint64(0);
    QTest::newRow("negative") << qint64(-1) << qint64(0) << qint64(0);
}

void TestContactAssociations::staffAndContact()
{
    QFETCH(qint64, contact);
    QFETCH(qint64, staff);
    QFETCH(qint64, contactOfStaff);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    QCOMPARE(ContactAssociations::findStaffFromContact(*staffWork, contact), staff);
    // For the rows without an employee, 0 is replaced by 999999, so the search runs with a
    // positive code that matches nobody.
    QCOMPARE(ContactAssociations::findContactFromStaff(*staffWork, staff > 0 ? staff : 999999), contactOfStaff);
}

void TestContactAssociations::closedStaffCursorGivesZero()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto staffWork = fixture.newCursor(QStringLiteral("Staff"));
    // The same pair of codes is found in the "employee" row above, so the zeros below come from
    // the closed cursor and not from missing data. The functions must not open it or throw.
    staffWork->close();
    QCOMPARE(ContactAssociations::findStaffFromContact(*staffWork, HrFixture::ContactBrown), 0);
    QCOMPARE(ContactAssociations::findContactFromStaff(*staffWork, HrFixture::StaffBrown), 0);
}

void TestContactAssociations::companyPhonePass_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<qint64>>("reached");   // contacts whose business phone takes the change
    QTest::addColumn<QList<qint64>>("untouched"); // contacts whose business phone stays
    // The two lists of each row together name all five contacts, so every one of them is checked
    // either for the change or for its absence.
    const QList<qint64> staffNow{HrFixture::ContactSmith, HrFixture::ContactBrown, HrFixture::ContactNguyen};
    const QList<qint64> everyone = staffNow + QList<qint64>{HrFixture::ContactWilson, HrFixture::ContactPatel};
    QTest::newRow("0: locations only") << 0 << 115 << QList<qint64>() << everyone;
    QTest::newRow("1: every contact of the company") << 1 << 115 << everyone << QList<qint64>();
    // Compared with option 1, Patel alone drops out: still a contact of the company for option 1,
    // but not reached by option 2.
    QTest::newRow("2: other contacts and current assignees")
        << 2 << 115 << staffNow + QList<qint64>{HrFixture::ContactWilson} << QList<qint64>{HrFixture::ContactPatel};
    // Type 116 is the fax. Same option as the row above, yet no contact's business phone may
    // change.
    QTest::newRow("2: a fax touches locations only") << 2 << 116 << QList<qint64>() << everyone;
}

void TestContactAssociations::companyPhonePass()
{
    QFETCH(int, option);
    QFETCH(int, type);
    QFETCH(QList<qint64>, reached);
    QFETCH(QList<qint64>, untouched);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    // Set before the pass runs, since this option decides how far the change travels beyond the
    // locations.
    OptionValues::setInteger(fixture.options(), QStringLiteral("bioAddress"), option);
    WorkCursors work(fixture);
    TtvnDBISAMTable &phone = fixture.table(QStringLiteral("Phone"));
    // The change is posted first, and the cursor stays on set 8100 with the type under test. The
    // pass is then given that same cursor.
    changeSetRow(phone, 8100, type, QStringLiteral("Number"), NewNumber);

    QVERIFY(ContactAssociations::associatedPhoneAddress(work.get(), phone, QStringLiteral("Phone"),
                                                        QStringLiteral("Company"), HrFixture::Acme));

    // Type 115 has its flat copy on the location in PhoneSwitch, type 116 in PhoneFax. The checks
    // use contains because the flat text may hold more than the bare number.
    const QString flat = type == 115 ? QStringLiteral("PhoneSwitch") : QStringLiteral("PhoneFax");
    for (qint64 location : {HrFixture::HeadOffice, HrFixture::Factory, HrFixture::AssemblyLine})
        QVERIFY2(fixture.stored(QStringLiteral("Location"), location, flat).toString().contains(NewNumber),
                 qPrintable(QString::number(location)));
    // The phone set is worked out from the contact code: contact 3002 gives 8000 + 3002 % 1000 =
    // 8002. Type 105 is the contact's business phone.
    for (qint64 contact : reached)
        QCOMPARE(setField(fixture, QStringLiteral("Phone"), 8000 + contact % 1000, 105, QStringLiteral("Number")),
                 NewNumber);
    for (qint64 contact : untouched)
        QVERIFY(setField(fixture, QStringLiteral("Phone"), 8000 + contact % 1000, 105, QStringLiteral("Number"))
                != NewNumber);
    // An employee reached keeps the business phone as a flat copy too.
    const bool brownReached = reached.contains(HrFixture::ContactBrown);
    // The flat copy on the staff row has to agree with the contact's own row, so it is expected to
    // hold the new number exactly when Brown is in the reached list.
    QCOMPARE(fixture.stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("PhoneBusiness"))
                 .toString()
                 .contains(NewNumber),
             brownReached);
}

void TestContactAssociations::postalAddressReachesLocationsOnly()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    OptionValues::setInteger(fixture.options(), QStringLiteral("bioAddress"), 2);
    WorkCursors work(fixture);
    TtvnDBISAMTable &address = fixture.table(QStringLiteral("Address"));
    // Type 111 is the postal address, here in the head office's set 7100. The owner passed below
    // is the location, not the company.
    changeSetRow(address, 7100, 111, QStringLiteral("Street1"), NewStreet);

    QVERIFY(ContactAssociations::associatedPhoneAddress(work.get(), address, QStringLiteral("Address"),
                                                        QStringLiteral("Location"), HrFixture::HeadOffice));

    // Factory inherits the postal address; Assembly Line has no address set of its own.
    QVERIFY(fixture.stored(QStringLiteral("Location"), HrFixture::HeadOffice, QStringLiteral("AddressPostal"))
                .toString()
                .contains(NewStreet));
    QVERIFY(fixture.stored(QStringLiteral("Location"), HrFixture::Factory, QStringLiteral("AddressPostal"))
                .toString()
                .contains(NewStreet));
    // Option 2 lets a changed phone reach contacts, but a postal address must not, so this
    // contact's business address keeps its old street.
    QCOMPARE(setField(fixture, QStringLiteral("Address"), 7005, 100, QStringLiteral("Street1")),
             QStringLiteral("Old Street"));
}

void TestContactAssociations::failedPassLeavesNothing()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    OptionValues::setInteger(fixture.options(), QStringLiteral("bioAddress"), 1);
    WorkCursors work(fixture);
    TtvnDBISAMTable &phone = fixture.table(QStringLiteral("Phone"));
    changeSetRow(phone, 8100, 115, QStringLiteral("Number"), NewNumber);
    // Patel's contact names a business phone row that another program holds in edit.
    auto holder = fixture.newCursor(QStringLiteral("Phone"));
    // A second cursor keeps the row in edit, so the pass meets a lock part of the way through its
    // work, after it has had other rows to write.
    QVERIFY(holder->locate(QStringLiteral("Code;Type"), {8006, 105}));
    holder->edit();
    // With no retries the locked row makes the pass fail at once instead of waiting for the holder
    // to let go.
    fixture.session().setLockRetryCount(0);

    // The result is kept and the holder cancelled before anything is checked, because a failing
    // QVERIFY leaves the test at once and would skip the cancel.
    const bool passed = ContactAssociations::associatedPhoneAddress(work.get(), phone, QStringLiteral("Phone"),
                                                                    QStringLiteral("Company"), HrFixture::Acme);
    holder->cancel();
    QVERIFY(!passed);
    QVERIFY(TovrinCommon::LastError.startsWith(QStringLiteral("(PRG) CustomData.AssociatedPhoneAddress")));
    // Neither a location nor another contact may show the new number. A failure on one row must
    // undo the rest of the pass, not leave it half done.
    QVERIFY(!fixture.stored(QStringLiteral("Location"), HrFixture::Factory, QStringLiteral("PhoneSwitch"))
                 .toString()
                 .contains(NewNumber));
    QCOMPARE(setField(fixture, QStringLiteral("Phone"), 8005, 105, QStringLiteral("Number")), QStringLiteral("9555 0000"));
}

void TestContactAssociations::locationCheck_data()
{
    QTest::addColumn<bool>("starting");
    QTest::addColumn<int>("windows");
    QTest::addColumn<QString>("cursorName");
    QTest::addColumn<bool>("passed");
    // The first row meets every condition; each row after it changes just one, so a failure points
    // at the condition that is no longer honoured.
    QTest::newRow("structure window saves") << false << 1 << "TLocation" << true;
    QTest::newRow("while starting") << true << 1 << "TLocation" << false;
    QTest::newRow("no record window") << false << 0 << "TLocation" << false;
    QTest::newRow("another dataset") << false << 1 << "FLocationWork" << false;
}

void TestContactAssociations::locationCheck()
{
    QFETCH(bool, starting);
    QFETCH(int, windows);
    QFETCH(QString, cursorName);
    QFETCH(bool, passed);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    WorkCursors work(fixture);
    // Factory's fax becomes its own; Assembly Line inherits it.
    TtvnDBISAMTable &phone = fixture.table(QStringLiteral("Phone"));
    // Row 8011 of type 116 is Factory's fax. Clearing ParentFlag makes the number its own, so it
    // no longer follows the location above.
    QVERIFY(phone.locate(QStringLiteral("Code;Type"), {8011, 116}));
    phone.edit();
    phone.fieldByName(QStringLiteral("ParentFlag"))->setAsBoolean(false);
    phone.fieldByName(QStringLiteral("Number"))->setAsString(NewNumber);
    phone.post();
    auto location = fixture.newCursor(QStringLiteral("Location"));
    // The check goes by the dataset's name: the same table, row and marks pass nothing on under
    // another name.
    location->setName(cursorName);
    QVERIFY(location->locate(QStringLiteral("Code"), HrFixture::Factory));
    AppState::instance().starting = starting;
    AppState::instance().openRecordWindows = windows;
    // The second mark is phoneChanged, so there is a phone change waiting to be passed down.
    ContactAssociations::LocationMarks marks{false, true};

    ContactAssociations::locationAddressPhoneUpdateCheck(*location, marks, work.get());

    // The mark is cleared once the change has been passed down. When the check declines, it stays
    // set, so the change is still known to be outstanding.
    QCOMPARE(marks.phoneChanged, !passed);
    // Assembly Line lies below Factory and inherits its fax, so its flat copy shows whether the
    // change really went down the tree.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("PhoneFax"))
                 .toString()
                 .contains(NewNumber),
             passed);
}

void TestContactAssociations::defaultCompany_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected"); // the contact's business row afterwards
    // 9555 0100 is the number already in the contact's row, so it stands for "nothing copied" in
    // this table.
    QTest::newRow("0 copies nothing") << 0 << "Phone" << HrFixture::LineSupervisor << "Number" << "9555 0100";
    QTest::newRow("1 takes the company's phone") << 1 << "Phone" << HrFixture::LineSupervisor << "Number"
                                                 << "9555 0777";
    // Same number as option 1 by another route: option 2 goes through the position's location,
    // which inherits the company's phone.
    QTest::newRow("2 takes the inherited phone") << 2 << "Phone" << HrFixture::LineSupervisor << "Number"
                                                 << "9555 0777";
    // This position's location has a street address of its own, so the result can be told apart
    // from the company's address.
    QTest::newRow("2 takes the location's own address") << 2 << "Address" << HrFixture::ProductionManager
                                                        << "Street1" << "1 Factory Lane";
    QTest::newRow("unknown kind") << 2 << "Fax" << HrFixture::LineSupervisor << "Number" << "9555 0100";
}

void TestContactAssociations::defaultCompany()
{
    QFETCH(int, option);
    QFETCH(QString, kind);
    QFETCH(qint64, position);
    QFETCH(QString, field);
    QFETCH(QString, expected);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    OptionValues::setInteger(fixture.options(), QStringLiteral("bioAddress"), option);
    // Only the company's set row is changed, with no pass run after it. The contact therefore
    // still has 9555 0100, and finding 9555 0777 later proves that the call under test copied it.
    changeSetRow(fixture.table(QStringLiteral("Phone")), 8100, 115, QStringLiteral("Number"),
                 QStringLiteral("9555 0777"));
    WorkCursors work(fixture);

    ContactAssociations::assignEmpDefaultCompany(work.get(), kind, HrFixture::StaffNguyen, position);

    const bool address = kind == QLatin1String("Address");
    // Every kind other than "Address" is checked on the phone row, so the unknown kind "Fax"
    // proves that the business phone was left as it was.
    QCOMPARE(setField(fixture, address ? QStringLiteral("Address") : QStringLiteral("Phone"), address ? 7003 : 8003,
                      address ? 100 : 105, field),
             expected);
}

void TestContactAssociations::clearEmptiesTheWrittenRows()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    WorkCursors work(fixture);
    // The business rows, types 100 and 105, are emptied along with the flat copy on the staff row.
    // The home rows, types 101 and 106 in the same two sets, must stay.
    ContactAssociations::assignEmpDefaultClear(work.get(), HrFixture::StaffBrown);
    QCOMPARE(setField(fixture, QStringLiteral("Phone"), 8002, 105, QStringLiteral("Number")), QString());
    QCOMPARE(setField(fixture, QStringLiteral("Address"), 7002, 100, QStringLiteral("Street1")), QString());
    // The home rows are the employee's own.
    QCOMPARE(setField(fixture, QStringLiteral("Phone"), 8002, 106, QStringLiteral("Number")),
             QStringLiteral("0400 100 002"));
    QCOMPARE(setField(fixture, QStringLiteral("Address"), 7002, 101, QStringLiteral("Street1")),
             QStringLiteral("17 Bay Road"));
    QCOMPARE(fixture.stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("PhoneBusiness")).toString(),
             QString());
}

void TestContactAssociations::registrationMakesOneLocation()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    TtvnDBISAMTable &company = fixture.table(QStringLiteral("Company"));
    auto locations = fixture.newCursor(QStringLiteral("Location"));
    // Taken before the three calls below, so the count at the end shows that they added one
    // location between them.
    const int before = locations->recordCount();

    QVERIFY(company.locate(QStringLiteral("Code"), HrFixture::Acme));
    // Acme already has a location, so the call adds nothing and returns 0. The company is given by
    // the position of its cursor, which is why each case locates it first.
    QCOMPARE(ContactAssociations::addNewRegistration(company, *locations, fixture.keyCursors()), 0);

    QVERIFY(company.locate(QStringLiteral("Code"), HrFixture::Bolt));
    // Bolt has none yet, so the call returns the new location's code. Repeating it returns 0,
    // which makes the call harmless to run again for the same company.
    const qint64 made = ContactAssociations::addNewRegistration(company, *locations, fixture.keyCursors());
    QVERIFY(made > 0);
    QCOMPARE(ContactAssociations::addNewRegistration(company, *locations, fixture.keyCursors()), 0);
    locations->refresh();
    QCOMPARE(locations->recordCount(), before + 1);
    QCOMPARE(fixture.stored(QStringLiteral("Location"), made, QStringLiteral("Name")).toString(),
             QStringLiteral("Bolt Contractors"));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), made, QStringLiteral("PhoneCode")).toLongLong(), 8200);
    // A top-level location is its own first level: Level1 holds its own code, Level2 is 0 and
    // Level is 1.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), made, QStringLiteral("Level1")).toLongLong(), made);
    QCOMPARE(fixture.stored(QStringLiteral("Location"), made, QStringLiteral("Level2")).toLongLong(), 0);
    QCOMPARE(fixture.stored(QStringLiteral("Location"), made, QStringLiteral("Level")).toInt(), 1);
}

void TestContactAssociations::contactTakesStaffField()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    // The last error is shared by the process, so it is emptied first. Otherwise the final
    // comparison could see a message from an earlier test.
    TovrinCommon::LastError.clear();
    auto contacts = fixture.newCursor(QStringLiteral("Contact"));
    QVERIFY(contacts->locate(QStringLiteral("Code"), HrFixture::ContactBrown));
    // The call does the edit and the post itself: the value is already stored when it returns, and
    // the cursor is back in browsing.
    ContactAssociations::contactChangeDo(*contacts, QStringLiteral("EmailAddress"), QStringLiteral("ann@acme.test"));
    QCOMPARE(fixture.stored(QStringLiteral("Contact"), HrFixture::ContactBrown, QStringLiteral("EmailAddress")).toString(),
             QStringLiteral("ann@acme.test"));
    QVERIFY(!contacts->isEditing());
    // A field the contact does not have is ignored, and the cursor is left browsing.
    ContactAssociations::contactChangeDo(*contacts, QStringLiteral("NoSuchField"), 1);
    QVERIFY(!contacts->isEditing());
    QCOMPARE(TovrinCommon::LastError, QString());
}

void TestContactAssociations::companyCodeValidate_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("businessPhone");
    // 9555 0200 is the number of Bolt, the company the contact moves to. With option 0 the contact
    // keeps 9555 0100.
    QTest::newRow("bioAddress 1: the company's phone") << 1 << "9555 0200";
    QTest::newRow("bioAddress 0: nothing") << 0 << "9555 0100";
}

void TestContactAssociations::companyCodeValidate()
{
    QFETCH(int, option);
    QFETCH(QString, businessPhone);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    OptionValues::setInteger(fixture.options(), QStringLiteral("bioAddress"), option);
    auto contacts = fixture.newCursor(QStringLiteral("Contact"));
    auto companies = fixture.newCursor(QStringLiteral("Company"));
    auto addresses = fixture.newCursor(QStringLiteral("Address"));
    auto phones = fixture.newCursor(QStringLiteral("Phone"));
    // Attached to the field, so the rule runs when the new company code is assigned, not through a
    // direct call. The lambda refers to the local cursors, so they have to be alive at that
    // moment.
    contacts->fieldByName(QStringLiteral("CompanyCode"))->onValidate = [&](Engine::Field &field) {
        ContactAssociations::companyCodeValidate(field, *companies, *addresses, *phones);
    };
    QVERIFY(contacts->locate(QStringLiteral("Code"), HrFixture::ContactBrown));
    // The contact has to be in edit before the assignment. The business phone is a row of another
    // table, yet it has to follow from this one change.
    contacts->edit();
    contacts->fieldByName(QStringLiteral("CompanyCode"))->setAsInteger(HrFixture::Bolt);
    contacts->post();
    QCOMPARE(setField(fixture, QStringLiteral("Phone"), 8002, 105, QStringLiteral("Number")), businessPhone);
    // Bolt has no street address: the business address stays.
    QCOMPARE(setField(fixture, QStringLiteral("Address"), 7002, 100, QStringLiteral("Street1")),
             QStringLiteral("12 Foundry Road"));
    // The company code itself is stored under both options; the option decides only about the
    // copied phone.
    QCOMPARE(fixture.stored(QStringLiteral("Contact"), HrFixture::ContactBrown, QStringLiteral("CompanyCode")).toLongLong(),
             HrFixture::Bolt);
}

void TestContactAssociations::employmentCompanies()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto assignments = fixture.newCursor(QStringLiteral("PositionStaff"));
    auto employment = fixture.newCursor(QStringLiteral("Employment"));
    // Entries 5004 and 5005 belong to the position given and take the new company. Entry 5003 does
    // not and has to keep Acme.
    PositionLinks::staffEmploymentCompanyUpdate(*assignments, *employment, 0, HrFixture::LineSupervisor, HrFixture::Bolt);
    for (qint64 entry : {5004, 5005})
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), entry, QStringLiteral("CompanyCode")).toLongLong(),
                 HrFixture::Bolt);
    QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5003, QStringLiteral("CompanyCode")).toLongLong(),
             HrFixture::Acme);
    PositionLinks::staffEmploymentCompanyUpdate(*assignments, *employment, 0, HrFixture::LineSupervisor, 0);
    // Company 0 means none, and it is stored as null, not as the number 0.
    QVERIFY(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("CompanyCode")).isNull());
    // The update must leave the assignment cursor without a filter, or its next user would see
    // only some of the rows.
    QCOMPARE(assignments->filter(), QString());
    QVERIFY(!assignments->isFiltered());
}

void TestContactAssociations::incumbentRemoved()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto positions = fixture.newCursor(QStringLiteral("Position"));
    QVERIFY(positions->locate(QStringLiteral("Code"), HrFixture::LineSupervisor));
    // "D" takes one holding out of the position's list of incumbents. The function changes the row
    // but leaves it in edit, so the caller decides whether to post; this test cancels.
    PositionLinks::updateIncumbentFld(QStringLiteral("D"), *positions, QString(), HrFixture::HoldingBrown22);
    QVERIFY(positions->isEditing());
    // Codes and names are two lists in step, each entry closed by a semicolon. With Brown's
    // holding gone, both must be left with the one entry for Nguyen.
    QCOMPARE(positions->fieldByName(QStringLiteral("IncumbentCodesCurrent"))->asString(), QStringLiteral("4005;"));
    QCOMPARE(positions->fieldByName(QStringLiteral("IncumbentNamesCurrent"))->asString(),
             QStringLiteral("Nguyen, Peter Mr;"));
    positions->cancel();
}

namespace {

// What the address and phone windows would show: the owner kind, set and type.
QString shownSet(const QString &kind, qint64 owner, qint64 type)
{
    // Gives back the arguments instead of an address, for example "Company 7011 110", so the tests
    // see which set and type were chosen, whatever the set contains.
    return QStringLiteral("%1 %2 %3").arg(kind).arg(owner).arg(type);
}

} // namespace

void TestContactAssociations::locationSlots_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("the user may change the page") << false;
    QTest::newRow("the page is locked") << true;
}

void TestContactAssociations::locationSlots()
{
    QFETCH(bool, locked);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    TtvnDBISAMTable &locations = fixture.table(QStringLiteral("Location"));
    for (qint64 code : {HrFixture::HeadOffice, HrFixture::Factory}) {
        QVERIFY(locations.locate(QStringLiteral("Code"), code));
        locations.edit();
        // These fields say which type each slot shows: 110 and 111 for the two addresses, 115 and
        // 116 for the two phones. Both locations get the same choice, so the expected texts differ
        // only by owner set.
        for (const auto &[field, type] : {std::pair{"SetAddress1", 110}, std::pair{"SetAddress2", 111},
                                          std::pair{"SetPhone1", 115}, std::pair{"SetPhone2", 116}})
            locations.fieldByName(QLatin1String(field))->setAsInteger(type);
        locations.post();
    }
    ScriptedRecordWindow window;
    window.locked = locked;
    window.checked[QStringLiteral("CheckBox1")] = true; // left from the location shown before
    auto shown = fixture.newCursor(QStringLiteral("Location"));
    // A second cursor on the same table, so a walk up to the parent location can use it while the
    // first one stays on the location shown.
    auto tree = fixture.newCursor(QStringLiteral("Location"));
    auto staff = fixture.newCursor(QStringLiteral("Staff"));
    auto emergency = fixture.newCursor(QStringLiteral("Emergency"));
    auto addresses = fixture.newCursor(QStringLiteral("Address"));
    auto phones = fixture.newCursor(QStringLiteral("Phone"));
    QVERIFY(shown->locate(QStringLiteral("Code"), HrFixture::Factory));
    // The emergency cursor fills two places here, since a location page does not show those rows.
    // shownSet stands in for both the address and the phone text.
    const ContactAssociations::DisplaySources sources{&shownSet, &shownSet, *staff, *emergency, *emergency,
                                                      *shown, *tree, *addresses, *phones};
    // Slot 0 refreshes all four slots. Kind 11 on tab 1 is the location page; employeeSlots uses
    // kind 2 for the employee page.
    ContactAssociations::synchronizeAddressPhone(0, 11, 1, sources);
    QVERIFY(!AppState::instance().starting); // only while the boxes changed

    // The street address is Factory's own; the postal address and both phones come from Head Office.
    QCOMPARE(window.texts.value(QStringLiteral("Memo1")), QStringLiteral("Company 7011 110"));
    QCOMPARE(window.texts.value(QStringLiteral("Memo2")), QStringLiteral("Company 7100 111"));
    QCOMPARE(window.texts.value(QStringLiteral("Edit1")), QStringLiteral("Company 8100 115"));
    QCOMPARE(window.texts.value(QStringLiteral("Edit2")), QStringLiteral("Company 8100 116"));
    // A box is ticked when its slot is inherited. Factory's own street address must clear the tick
    // left over in the first box, while the other three come from Head Office and are ticked.
    QCOMPARE(window.checked.value(QStringLiteral("CheckBox1")), false);
    QCOMPARE(window.checked.value(QStringLiteral("CheckBox2")), true);
    QCOMPARE(window.checked.value(QStringLiteral("CheckBox3")), true);
    // The flag is recorded as 1 or 0. Factory's own slot can be edited unless the page is locked,
    // while the inherited slots below are disabled in both cases.
    QVERIFY(window.calls.contains(QStringLiteral("enabled Memo1 %1").arg(!locked)));
    for (const char *control : {"Memo2", "Edit1", "Edit2"})
        QVERIFY(window.calls.contains(QStringLiteral("enabled %1 0").arg(QLatin1String(control))));

    // One slot only, on a top-level location: its own row, never inherited.
    window.calls.clear();
    QVERIFY(shown->locate(QStringLiteral("Code"), HrFixture::HeadOffice));
    // Slot 3 is the first phone, Edit1. Head Office has no parent, so the text comes from its own
    // set 8100 and the box is cleared.
    ContactAssociations::synchronizeAddressPhone(3, 11, 1, sources);
    QCOMPARE(window.texts.value(QStringLiteral("Edit1")), QStringLiteral("Company 8100 115"));
    QCOMPARE(window.checked.value(QStringLiteral("CheckBox3")), false);
    // The address slot was not asked for, so its text must not be set again. The call list was
    // emptied above, so this sees the second refresh alone.
    QVERIFY(!window.calls.contains(QStringLiteral("text Memo1 Company 7100 110")));
}

void TestContactAssociations::employeeSlots()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    ScriptedRecordWindow window;
    auto staff = fixture.newCursor(QStringLiteral("Staff"));
    auto location = fixture.newCursor(QStringLiteral("Location"));
    auto emergency = fixture.newCursor(QStringLiteral("Emergency"));
    auto addresses = fixture.newCursor(QStringLiteral("Address"));
    auto phones = fixture.newCursor(QStringLiteral("Phone"));
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    staff->edit();
    // Crosses the usual order on purpose: the first address slot shows type 101, the home address,
    // and the second phone slot type 105, the business phone. A fixed type per slot would fail
    // here.
    staff->fieldByName(QStringLiteral("SetAddress1"))->setAsInteger(101);
    staff->fieldByName(QStringLiteral("SetPhone2"))->setAsInteger(105);
    staff->post();
    const ContactAssociations::DisplaySources sources{&shownSet, &shownSet, *staff, *emergency, *emergency,
                                                      *location, *location, *addresses, *phones};
    ContactAssociations::synchronizeAddressPhone(0, 2, 1, sources);
    // The owner is the employee's contact, 3002, and not the staff code: an employee's addresses
    // and phones are kept under the contact.
    QCOMPARE(window.texts.value(QStringLiteral("Memo1")), QStringLiteral("Contact 3002 101"));
    QCOMPARE(window.texts.value(QStringLiteral("Edit2")), QStringLiteral("Contact 3002 105"));
    QVERIFY(window.calls.contains(QStringLiteral("Custom.PhoneEditLock")));
    QVERIFY(window.calls.contains(QStringLiteral("Custom.AddressEditLock")));
    // Another kind or tab shows nothing.
    window.calls.clear();
    // The employee kind on another tab, then a different kind on the first tab. Neither may reach
    // the window, so the call list has to stay empty.
    ContactAssociations::synchronizeAddressPhone(0, 2, 2, sources);
    ContactAssociations::synchronizeAddressPhone(0, 5, 1, sources);
    QVERIFY(window.calls.isEmpty());
}

void TestContactAssociations::companyNameReachesTheBranch()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto locations = fixture.newCursor(QStringLiteral("Location"));
    // The same name that locationCheck lists as one for which no address or phone is passed down.
    locations->setName(QStringLiteral("FLocationWork"));
    auto lookup = fixture.newCursor(QStringLiteral("Location"));
    QVERIFY(ContactAssociations::changeCompanyName(*locations, HrFixture::Acme, QStringLiteral("Acme Holdings"),
                                                   OrganisationTrees::TreeCursors{*lookup}));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::HeadOffice, QStringLiteral("Name")).toString(),
             QStringLiteral("Acme Holdings"));
    // The trailing space is part of the stored value for a location without parents, so the
    // comparison has to include it.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::HeadOffice, QStringLiteral("NameWithParents")).toString(),
             QStringLiteral("Acme Holdings "));
    // Assembly Line lies two levels below, so its path starts with the new company name, goes on
    // with "/Factory" and leaves out its own name. The rename has to reach the whole branch, not
    // only the direct children.
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("Parents")).toString(),
             QStringLiteral("Acme Holdings/Factory"));
    QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::Factory, QStringLiteral("LevelDescription1")).toString(),
             QStringLiteral("Acme Holdings"));
    // A company without a location changes nothing.
    QVERIFY(ContactAssociations::changeCompanyName(*locations, HrFixture::Bolt, QStringLiteral("Bolt"),
                                                   OrganisationTrees::TreeCursors{*lookup}));
}

QTEST_GUILESS_MAIN(TestContactAssociations)
#include "tst_contactassociations.moc"
