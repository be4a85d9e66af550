// The staff and incident rules both deliverables share, on the HR fixture: lookup tables,
// incumbent lists, names, case numbers, victim summaries, positions at a date and paired fields.

#include "HrFixture.h"
#include "EngineErrors.h"
#include "TestBackend.h"

#include "shared/OptionValues.h"
#include "shared/ShareDates.h"
#include "shared/ShareState.h"
#include "shared/custom/CustomDataShare.h"

#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "platform/AppState.h"

#include <QProcess>
#include <QSet>
#include <QTest>

using namespace CustomDataShare;

namespace {

// Turns a date into the day count that PositionAtTime takes as its date argument, counted from 30
// December 1899. The result is whole days with no time part: 1 January 1900 gives 2.0 and 1 June
// 2017 gives 42887.0. An invalid date must not come here; positionAtTime() passes EmptyDate()
// instead.
double dayNumber(const QDate &date)
{
    return double(QDate(1899, 12, 30).daysTo(date));
}

} // namespace

// Runs the shared staff and incident rules against real tables. A typical test places a cursor,
// makes the unposted change a user would make, calls the rule, then compares two views: the
// cursor's own fields, which show a pending edit, and stored(), which shows what was posted. That
// pair is how the tests pin down who posts a row, the rule or its caller. A slot whose name ends
// in _data supplies the rows for the slot of the same name without the ending.
class TestCustomDataShare : public QObject
{
    Q_OBJECT
    std::unique_ptr<HrFixture> m_hr;

    HrFixture &hr() { return *m_hr; }
    // Repeated calls with one name have to reach the same cursor: caseNumberFailures() locates a
    // row through one call and deletes it through the next. Use newCursor() where an independent
    // position or a second holder of a row is needed.
    TtvnDBISAMTable &table(const char *name) { return m_hr->table(QString::fromLatin1(name)); }
    // Gives the value as posted, found by row code, so a change still pending on a test's own
    // cursor does not show here. incumbents() depends on that to prove that nothing was written.
    QVariant stored(const char *tableName, qint64 code, const char *field)
    {
        return m_hr->stored(QString::fromLatin1(tableName), code, QString::fromLatin1(field));
    }
    // QVERIFY returns from this helper alone. A row that is not found is recorded as a failure,
    // but the calling test carries on with its next statement.
    void goTo(TtvnDBISAMTable &cursor, qint64 code) { QVERIFY(cursor.locate(QStringLiteral("Code"), code)); }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    // Qt Test runs this before every test and before every data row, so each row starts on a new
    // fixture and may edit, delete or relock rows without undoing it.
    void init() { m_hr = std::make_unique<HrFixture>(); }
    // The fixture is dropped here and not left to the next init(), because make_unique would build
    // the new one while the old one still existed.
    void cleanup() { m_hr.reset(); }

    void lookupTablesFollowTheListOrder()
    {
        auto accrual = hr().listCursor(365);
        // The leave cursor is handed over closed, so LoadCodeTable has to open it to read the
        // rows, and it must be closed again afterwards. LoadCodeTableFloat below differs: its
        // cursor must still be active after the load.
        accrual->close();
        LoadCodeTable(*accrual);
        QVERIFY(!accrual->isActive());
        // The loaders return nothing; they fill lists in the ShareState singleton, which is where
        // the results are read.
        const QList<TLeaveTypes> &leave = ShareState::instance().LeaveTypes;
        QCOMPARE(leave.size(), 3);
        QCOMPARE(leave.at(0).Code, HrFixture::AnnualLeave);
        QCOMPARE(leave.at(0).Description, QStringLiteral("Annual Leave"));
        QCOMPARE(leave.at(0).UnitCode, HrFixture::UnitDays);
        QCOMPARE(leave.at(1).Code, HrFixture::LongServiceLeave);
        QCOMPARE(leave.at(1).UnitCode, HrFixture::UnitWeeks);
        QCOMPARE(leave.at(2).Code, HrFixture::SickLeave);

        auto units = hr().listCursor(352);
        LoadCodeTableFloat(*units);
        QVERIFY(units->isActive());
        const QList<TUnitTypes> &unitTable = ShareState::instance().UnitTypes;
        QCOMPARE(unitTable.size(), 3);
        QCOMPARE(unitTable.at(0).Code, HrFixture::UnitDays);
        QCOMPARE(unitTable.at(0).HoursFactor, 8.0);
        QCOMPARE(unitTable.at(1).Code, HrFixture::UnitHours);
        QCOMPARE(unitTable.at(2).Description, QStringLiteral("Weeks"));
        QCOMPARE(unitTable.at(2).HoursFactor, 40.0);
    }

    // The old tables stopped at 50 and 100 entries: every row of a longer list is kept, and a
    // reload replaces the whole table.
    void lookupTablesKeepEveryRow()
    {
        // The descriptions are padded to three digits so that text order equals number order. They
        // sort between "Hours" and "Weeks", which fixes the positions checked below.
        for (int i = 0; i < 120; ++i)
            hr().addRow("TableCode", {{"Code", 20000 + i},
                                      {"ParentCode", 352},
                                      {"DescriptionLong", QStringLiteral("Unit %1").arg(i, 3, 10, QLatin1Char('0'))},
                                      {"ParameterNumber2", i}});
        auto units = hr().listCursor(352);
        LoadCodeTableFloat(*units);
        // The three units of the fixture plus the 120 added rows. In list order Days is 0, Hours
        // is 1, Unit 000 is 2 and so Unit 119 is 121, with a factor of 119; Weeks moves to 122.
        QCOMPARE(ShareState::instance().UnitTypes.size(), 123);
        QCOMPARE(ShareState::instance().UnitTypes.at(121).HoursFactor, 119.0);
        // No row has this parent, so the reload reads nothing. The list must end up empty and not
        // keep the 123 entries of the load before.
        units->setFilter(QStringLiteral("ParentCode = 999"));
        LoadCodeTableFloat(*units);
        QVERIFY(ShareState::instance().UnitTypes.isEmpty());
    }

    // Codes and names are two parallel lists in which every entry ends with a semicolon, and an
    // entry's position ties a code to its name. Names contain commas, so a comma cannot separate
    // entries. The starting lists hold 4003 for Brown and 4005 for Nguyen.
    void incumbents_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QString>("names");
        const QString codes = QStringLiteral("4003;4005;");
        const QString names = QStringLiteral("Brown, Ann Ms;Nguyen, Peter Mr;");
        QTest::newRow("A of a new code appends") << "A" << qint64(4007) << "Lee, Sam" << "4003;4005;4007;"
                                                 << "Brown, Ann Ms;Nguyen, Peter Mr;Lee, Sam;";
        // Adding a code that is already listed is not a rename: the different name passed here
        // must be ignored, and no second 4005 may appear.
        QTest::newRow("A of a present code") << "A" << qint64(4005) << "Lee, Sam" << codes << names;
        // Removing 4003 must take the first entry out of both lists; taking it from one alone
        // would leave 4005 paired with Brown's name.
        QTest::newRow("D of a present code") << "D" << qint64(4003) << "" << "4005;" << "Nguyen, Peter Mr;";
        QTest::newRow("D of an absent code") << "D" << qint64(4999) << "" << codes << names;
        QTest::newRow("M renames") << "M" << qint64(4005) << "Nguyen, Pete" << codes
                                   << "Brown, Ann Ms;Nguyen, Pete;";
        QTest::newRow("M of an absent code") << "M" << qint64(4999) << "Lee, Sam" << codes << names;
        // The code used is one that is present, so a mode wrongly treated as a delete or a rename
        // would change the lists and show up.
        QTest::newRow("unknown mode") << "X" << qint64(4003) << "Lee, Sam" << codes << names;
    }

    void incumbents()
    {
        QFETCH(QString, mode);
        QFETCH(qint64, code);
        QFETCH(QString, name);
        TtvnDBISAMTable &positions = table("Position");
        goTo(positions, HrFixture::LineSupervisor);
        // The test does not call edit() first, so the routine has to put the row into edit itself
        // before it can change the lists.
        UpdateIncumbents(mode, positions, code, name);
        QTEST(positions.fieldByName("IncumbentCodesCurrent")->asString(), "codes");
        QTEST(positions.fieldByName("IncumbentNamesCurrent")->asString(), "names");
        // The caller posts.
        QCOMPARE(stored("Position", HrFixture::LineSupervisor, "IncumbentCodesCurrent").toString(),
                 QStringLiteral("4003;4005;"));
    }

    void incumbentsOnShortOrEmptyLists()
    {
        TtvnDBISAMTable &positions = table("Position");
        goTo(positions, HrFixture::QualityOfficer);
        positions.edit();
        // Two codes against one name: the lists are out of step on purpose. Deleting 4008, the
        // second code, finds no second name to remove and must leave the first name alone.
        positions.fieldByName("IncumbentCodesCurrent")->setAsString("4006;4008;");
        positions.fieldByName("IncumbentNamesCurrent")->setAsString("Jones, Mary;");
        UpdateIncumbents("D", positions, 4008, QString());
        QCOMPARE(positions.fieldByName("IncumbentCodesCurrent")->asString(), QStringLiteral("4006;"));
        QCOMPARE(positions.fieldByName("IncumbentNamesCurrent")->asString(), QStringLiteral("Jones, Mary;"));
        // Both fields are now null, not merely short. Adding to them must give a single terminated
        // entry, with no leading semicolon.
        positions.fieldByName("IncumbentCodesCurrent")->clear();
        positions.fieldByName("IncumbentNamesCurrent")->clear();
        UpdateIncumbents("A", positions, 4009, "Lee, Sam");
        QCOMPARE(positions.fieldByName("IncumbentCodesCurrent")->asString(), QStringLiteral("4009;"));
        QCOMPARE(positions.fieldByName("IncumbentNamesCurrent")->asString(), QStringLiteral("Lee, Sam;"));
    }

    // The starting row is Smith, John Mr. The full name is built as surname, comma, first name,
    // title; other names do not appear in it and count only towards the initials. Each initial is
    // preceded by a blank, the first one too, so John Paul gives " J P".
    void fullName_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("initials");
        QTest::newRow("other names give initials") << "OtherNames" << "Paul" << "Smith, John Mr" << " J P";
        QTest::newRow("first name") << "FirstName" << "Ian" << "Smith, Ian Mr" << " I";
        QTest::newRow("surname keeps the initials") << "Surname" << "Smyth" << "Smyth, John Mr" << " J";
        QTest::newRow("title") << "Title" << "Dr" << "Smith, John Dr" << " J";
    }

    void fullName()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TtvnDBISAMTable &staff = table("Staff");
        goTo(staff, HrFixture::StaffSmith);
        staff.edit();
        // The new value is set but not posted. BuildFullName works from the field it is handed, so
        // it must see the pending value and not the stored one.
        staff.fieldByName(field)->setAsString(value);
        BuildFullName(*staff.fieldByName(field), table("Contact"), table("PositionStaff"), table("Position"));
        QTEST(staff.fieldByName("FullName")->asString(), "fullName");
        QTEST(staff.fieldByName("Initials")->asString(), "initials");
        QVERIFY(staff.isEditing()); // the staff row is the caller's to post
        // Unlike the staff row, the contact row is posted by the routine, with the changed value
        // in the field of the same name.
        QCOMPARE(stored("Contact", HrFixture::ContactSmith, qPrintable(field)).toString(), value);
        QFETCH(QString, fullName);
        // This position has one incumbent, so its whole name list is the new full name and the
        // closing semicolon.
        QCOMPARE(stored("Position", HrFixture::ManagingDirector, "IncumbentNamesCurrent").toString(), fullName + ';');
    }

    void fullNameRenamesOnlyActiveHoldings()
    {
        // Brown's old holding of 23 is inactive; were it still listed there it keeps the old name.
        TtvnDBISAMTable &positions = table("Position");
        // Holding 4004 is put back on the Quality Officer's list by hand and posted, so that there
        // is an old name for the routine to find and wrongly change.
        goTo(positions, HrFixture::QualityOfficer);
        positions.edit();
        positions.fieldByName("IncumbentCodesCurrent")->setAsString("4006;4004;");
        positions.fieldByName("IncumbentNamesCurrent")->setAsString("Jones, Mary;Brown, Ann Ms;");
        positions.post();

        TtvnDBISAMTable &staff = table("Staff");
        goTo(staff, HrFixture::StaffBrown);
        staff.edit();
        staff.fieldByName("Surname")->setAsString("Browne");
        BuildFullName(*staff.fieldByName("Surname"), table("Contact"), table("PositionStaff"), positions);
        QCOMPARE(stored("Position", HrFixture::ProductionManager, "IncumbentNamesCurrent").toString(),
                 QStringLiteral("Browne, Ann Ms;"));
        // Two holders share this position. Brown's entry, matched by holding 4003, changes, while
        // Nguyen's entry after it must survive in the same place.
        QCOMPARE(stored("Position", HrFixture::LineSupervisor, "IncumbentNamesCurrent").toString(),
                 QStringLiteral("Browne, Ann Ms;Nguyen, Peter Mr;"));
        QCOMPARE(stored("Position", HrFixture::QualityOfficer, "IncumbentNamesCurrent").toString(),
                 QStringLiteral("Jones, Mary;Brown, Ann Ms;"));
        // A position Brown does not hold, checked to show that the rename does not spread beyond
        // her own holdings.
        QCOMPARE(stored("Position", HrFixture::ManagingDirector, "IncumbentNamesCurrent").toString(),
                 QStringLiteral("Smith, John Mr;"));
    }

    void fullNameRestoresTheHoldingsFilterAfterAFailure()
    {
        TtvnDBISAMTable &holdings = table("PositionStaff");
        // Stands for a filter the caller already has on the holdings cursor. It shows inactive
        // holdings alone, the opposite of the rows the rename is about.
        holdings.setFilter(QStringLiteral("Active = False"));
        holdings.setFiltered(true);
        TtvnDBISAMTable &positions = table("Position");
        // Makes the routine fail in the middle, at the moment it posts a position, which is after
        // it has begun to work with the holdings cursor.
        positions.beforePost = [](Engine::DataSet &) { throw Engine::LockConflict("Position row locked"); };
        TtvnDBISAMTable &staff = table("Staff");
        goTo(staff, HrFixture::StaffBrown);
        staff.edit();
        staff.fieldByName("Surname")->setAsString("Browne");
        QCOMPARE(errorOf([&] { BuildFullName(*staff.fieldByName("Surname"), table("Contact"), holdings, positions); }),
                 QStringLiteral("Position row locked"));
        QCOMPARE(holdings.filter(), QStringLiteral("Active = False"));
        QVERIFY(holdings.isFiltered());
        // Filter text and flag could be right while the cursor still showed other rows. The count
        // proves that the filter is in force: one holding in the fixture is inactive.
        QCOMPARE(holdings.recordCount(), 1);
        // The position edit that could not be posted must be cancelled, or the row would stay held
        // and the caller would inherit a half-made change.
        QVERIFY(!positions.isEditing());
    }

    void setCodeFieldOnlyOnACodedRow()
    {
        TtvnDBISAMTable &contacts = table("Contact");
        goTo(contacts, HrFixture::ContactJones);
        // No edit() before and no edit pending after: the routine opens the edit, writes the field
        // and posts it by itself.
        SetCodeField(contacts, "JobPosition", "Foreman");
        QVERIFY(!contacts.isEditing());
        QCOMPARE(stored("Contact", HrFixture::ContactJones, "JobPosition").toString(), QStringLiteral("Foreman"));

        Engine::MemTable uncoded;
        uncoded.addField("Code", Engine::FieldType::Integer);
        uncoded.addField("Name", Engine::FieldType::String, 20);
        uncoded.open();
        uncoded.append();
        // A code of zero marks a row that has no identity yet. SetCodeField must return without
        // writing, so Name stays null.
        uncoded.fieldByName("Code")->setAsInteger(0);
        uncoded.post();
        SetCodeField(uncoded, "Name", "x");
        QVERIFY(uncoded.fieldByName("Name")->isNull());
        QVERIFY(errorOf([&] { SetCodeField(contacts, "Nickname", "x"); }).contains("Nickname"));
    }

    // Registration and copying are independent. Registration decides the two company fields on the
    // staff row; the bioAddress option decides whether address and phone are copied. Those two are
    // copied separately as well: Bolt with copying on keeps "1 Side Street" but its phone goes
    // from 9555 0100 to 9555 0200.
    void companyChange_data()
    {
        QTest::addColumn<qint64>("company");
        QTest::addColumn<int>("bioAddress");
        QTest::addColumn<QString>("regCode");
        QTest::addColumn<QString>("nameBase");
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("phone");
        QTest::newRow("unregistered company") << HrFixture::Bolt << 0 << "" << "" << "1 Side Street" << "9555 0100";
        QTest::newRow("copying, no street address") << HrFixture::Bolt << 1 << "" << "" << "1 Side Street"
                                                    << "9555 0200";
        QTest::newRow("registered, copying") << HrFixture::Acme << 1 << HrFixture::RegistrationCode
                                             << "Acme Manufacturing" << "12 Foundry Road" << "9555 0100";
        QTest::newRow("registered, not copying") << HrFixture::Acme << 0 << HrFixture::RegistrationCode
                                                 << "Acme Manufacturing" << "1 Side Street" << "9555 0100";
    }

    void companyChange()
    {
        QFETCH(qint64, company);
        QFETCH(int, bioAddress);
        TtvnDBISAMTable &addresses = table("Address");
        QVERIFY(addresses.locate("Code;Type", {7003, 100}));
        addresses.edit();
        // Gives the employee's address a street of its own, so that a copied company street and an
        // untouched one can be told apart.
        addresses.fieldByName("Street1")->setAsString("1 Side Street");
        addresses.post();
        OptionValues::setInteger(hr().options(), "bioAddress", bioAddress);
        TtvnDBISAMTable &staff = table("Staff");
        goTo(staff, HrFixture::StaffNguyen);
        staff.edit();
        staff.fieldByName("CompanyCode")->setAsInteger(company);
        TtvnDBISAMTable &contacts = table("Contact");
        goTo(contacts, HrFixture::ContactSmith); // the rule finds the employee's own contact
        TStaffCompanyCodeChange(*staff.fieldByName("CompanyCode"), table("Registration"), contacts, table("Company"),
                                addresses, table("Phone"), false);
        QTEST(staff.fieldByName("CompanyRegCode")->asString(), "regCode");
        QTEST(staff.fieldByName("CompanyNameBase")->asString(), "nameBase");
        QVERIFY(staff.isEditing());
        QCOMPARE(stored("Contact", HrFixture::ContactNguyen, "CompanyCode").toLongLong(), company);
        // The cursor stood on Smith when the rule was called. His company must be unchanged, which
        // shows that the rule moved to Nguyen's contact before it wrote.
        QCOMPARE(stored("Contact", HrFixture::ContactSmith, "CompanyCode").toLongLong(), HrFixture::Acme);
        // A second cursor reads the posted rows, whatever position or edit state the rule left on
        // the cursors it was given.
        auto fresh = hr().newCursor("Address");
        QTEST(fresh->lookup("Code;Type", {7003, 100}, "Street1").value(0).toString(), "street");
        QVERIFY(fresh->lookup("Code;Type", {7003, 100}, "Notes").value(0).isNull()); // notes stay behind
        auto phones = hr().newCursor("Phone");
        QTEST(phones->lookup("Code;Type", {8003, 105}, "Number").value(0).toString(), "phone");
        // The rule leaves the staff edit open for its caller; the test drops it because nothing
        // further depends on the row.
        staff.cancel();
    }

    void companyChangeFailureIsTagged()
    {
        TtvnDBISAMTable &staff = table("Staff");
        goTo(staff, HrFixture::StaffNguyen);
        staff.edit();
        staff.fieldByName("CompanyCode")->setAsInteger(HrFixture::Bolt);
        auto closed = hr().newCursor("Registration");
        // A closed registration table makes the rule fail inside, which is how the wrapping of the
        // message is reached. The routine's name has to come first, followed by two carriage
        // returns and then the original text.
        closed->close();
        const QString message = errorOf([&] {
            TStaffCompanyCodeChange(*staff.fieldByName("CompanyCode"), *closed, table("Contact"), table("Company"),
                                    table("Address"), table("Phone"), false);
        });
        QVERIFY2(message.startsWith("(PRG) CustomData.TStaffCompanyCodeChange\r\r"), qPrintable(message));
        staff.cancel();
    }

    // The number is the stored text with its digits raised by one, the letters before them kept
    // and the digits padded to at least six: HZ000123 gives HZ000124. Six is a minimum and not a
    // limit, so HZ999999 becomes HZ1000000. An empty counter has no letters to keep and gives
    // 000001. An empty result means that no number was drawn.
    void caseNumbers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("numbering");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("next");
        QTest::newRow("hazard") << 6 << true << "HZ000123" << "HZ000124";
        QTest::newRow("incident") << 7 << true << "IN000041" << "IN000042";
        QTest::newRow("nothing stored yet") << 6 << true << "" << "000001";
        QTest::newRow("past six digits") << 6 << true << "HZ999999" << "HZ1000000";
        QTest::newRow("seven digits go on") << 6 << true << "HZ1000000" << "HZ1000001";
        QTest::newRow("numbering off") << 6 << false << "HZ000123" << "";
        QTest::newRow("another kind") << 5 << true << "HZ000123" << "";
    }

    void caseNumbers()
    {
        QFETCH(int, kind);
        QFETCH(bool, numbering);
        QFETCH(QString, last);
        QFETCH(QString, next);
        OptionValues::setBoolean(hr().options(), "AutoNumberHazard", numbering);
        OptionValues::setBoolean(hr().options(), "AutoNumberIncident", numbering);
        // Row 821 is the hazard counter and 822 the incident counter. Kind 5 has no counter, so
        // the hazard row is watched to show that it is not advanced by mistake.
        const int row = kind == 7 ? 822 : 821;
        TtvnDBISAMTable &codes = table("TableCode");
        goTo(codes, row);
        codes.edit();
        codes.fieldByName("ParameterString2")->setAsString(last);
        codes.post();
        QCOMPARE(NextCaseNumber(kind, codes), next);
        // The counter holds the last number given out, so after a draw it equals the result. Where
        // nothing was drawn, it must still hold the old text.
        QCOMPARE(stored("TableCode", row, "ParameterString2").toString(), next.isEmpty() ? last : next);
    }

    void caseNumberFailures()
    {
        OptionValues::setBoolean(hr().options(), "AutoNumberHazard", true);
        TtvnDBISAMTable &codes = table("TableCode");
        goTo(codes, 821);
        codes.edit();
        // These digits are more than a signed 64-bit integer can hold. The draw must fail and
        // neither wrap round nor start again from one.
        codes.fieldByName("ParameterString2")->setAsString("HZ99999999999999999999");
        codes.post();
        QString message;
        try {
            NextCaseNumber(6, codes);
        } catch (const Engine::ConversionError &error) {
            message = error.message();
        }
        // The error has to name the counter row, so that whoever reads it knows which code to
        // correct. If nothing was thrown, the message is still empty and this check fails.
        QVERIFY2(message.contains("821"), qPrintable(message));
        QVERIFY(!codes.isEditing());
        QCOMPARE(stored("TableCode", 821, "ParameterString2").toString(), QStringLiteral("HZ99999999999999999999"));

        // A row another program holds fails after the session's retries, with nothing written.
        codes.edit();
        codes.fieldByName("ParameterString2")->setAsString("HZ000500");
        codes.post();
        auto other = hr().newCursor("TableCode");
        goTo(*other, 821);
        // An open edit on a second cursor holds the row, as another program would while drawing a
        // number.
        other->edit();
        // Keeps the wait short; the draw goes through the session's retries before it gives up
        // with LockConflict.
        hr().session().setLockRetryCount(1);
        bool locked = false;
        try {
            NextCaseNumber(6, codes);
        } catch (const Engine::LockConflict &) {
            locked = true;
        }
        QVERIFY(locked);
        other->cancel();
        QCOMPARE(stored("TableCode", 821, "ParameterString2").toString(), QStringLiteral("HZ000500"));

        // With its counter row gone, the routine returns an empty string and does not throw, the
        // same answer as when numbering is switched off.
        table("TableCode").locate("Code", 821);
        table("TableCode").deleteRecord();
        QCOMPARE(NextCaseNumber(6, codes), QString());
    }

    // Two helper processes draw from one counter at the same time. Reading, raising and storing
    // the number must happen under the row's lock; otherwise both could read HZ000130 and both
    // print HZ000131. The helper switches hazard numbering on itself, so no option is set here.
    void twoProgramsNeverShareACaseNumber()
    {
        constexpr int perProgram = 40;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A child process cannot share this process's connection. On PostgreSQL it receives the
        // server's settings through its environment, so that both helpers reach the database this
        // fixture uses.
        if (hr().data().isPostgres()) {
            const Engine::ServerSettings &server = hr().data().serverSettings();
            environment.insert(QStringLiteral("PS_TEST_PG"),
                               QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                   .arg(server.host)
                                   .arg(server.port)
                                   .arg(server.user, server.password, server.database));
        }
        QList<QProcess *> programs;
        // Both programs are started before either is waited for. Waiting inside this loop would
        // run them one after the other, and they would not compete for the row.
        for (int i = 0; i < 2; ++i) {
            auto *program = new QProcess(this);
            program->setProcessEnvironment(environment);
            program->start(QStringLiteral(CASENUMBER_HELPER), {QString::number(perProgram), hr().data().folder()});
            programs << program;
        }
        QSet<QString> numbers;
        for (QProcess *program : programs) {
            // Two minutes is the limit for each helper. A draw refused by the lock is repeated,
            // and the helper gives up after more than 50 refusals per requested number, here 2000,
            // and exits with 1.
            QVERIFY(program->waitForFinished(120000));
            QVERIFY2(program->exitCode() == 0, program->readAllStandardError().constData());
            for (const QByteArray &line : program->readAllStandardOutput().split('\n')) {
                // The output ends with a line break, so splitting it leaves an empty last piece
                // that is not a number.
                if (line.isEmpty())
                    continue;
                // The set spans both programs, so a repeat within one program's output and a
                // number given to both are caught alike.
                QVERIFY2(!numbers.contains(line), line.constData());
                numbers.insert(QString::fromLatin1(line));
            }
            delete program;
        }
        QCOMPARE(numbers.size(), 2 * perProgram);
        // The counter starts at 123 and 80 numbers are drawn, so it must end at HZ000203. A higher
        // value would mean that refused draws used numbers up, a lower one that an update was
        // lost.
        QCOMPARE(stored("TableCode", 821, "ParameterString2").toString(),
                 QStringLiteral("HZ%1").arg(123 + 2 * perProgram, 6, 10, QLatin1Char('0')));
    }

    // Texts are joined with a semicolon and a blank. The separator depends on the text gathered so
    // far, not on the part being added: an empty first part leaves no separator in front of "Right
    // knee", while an empty second part still leaves "Left hand; " with its separator at the end.
    void victims_data()
    {
        QTest::addColumn<bool>("webLibrary");
        QTest::addColumn<QString>("brownParts");
        QTest::addColumn<QString>("jonesParts");
        QTest::addColumn<QString>("victim");
        QTest::addColumn<QString>("companies");
        QTest::addColumn<QString>("bodyParts");
        const QString names = QStringLiteral("Brown, Ann Ms; Jones, Mary");
        const QString companies = QStringLiteral("Acme Manufacturing; Bolt Contractors");
        QTest::newRow("both parts") << false << "Left hand" << "Right knee" << names << companies
                                    << "Left hand; Right knee";
        QTest::newRow("empty, then a part") << false << "" << "Right knee" << names << companies << "Right knee";
        QTest::newRow("a part, then empty") << false << "Left hand" << "" << names << companies << "Left hand; ";
        // The web library writes the names alone, joined without a blank.
        QTest::newRow("web library") << true << "" << "Back" << "Brown, Ann Ms;Jones, Mary" << "old companies"
                                     << "old parts";
    }

    void victims()
    {
        QFETCH(bool, webLibrary);
        QFETCH(QString, brownParts);
        QFETCH(QString, jonesParts);
        TtvnDBISAMTable &people = table("IncidentEmployee");
        const QList<std::pair<qint64, QString>> parts{{HrFixture::VictimBrown, brownParts},
                                                      {HrFixture::VictimJones, jonesParts}};
        for (const auto &[code, bodyParts] : parts) {
            goTo(people, code);
            people.edit();
            people.fieldByName("BodyParts")->setAsString(bodyParts);
            people.post();
        }
        // A victim row without a contact. Its body part must not reach the summary, and it must
        // add no name or company.
        hr().addRow("IncidentEmployee", {{"Code", 6203}, {"IncidentCode", HrFixture::Incident}, {"ContactCode", 0},
                                         {"BodyParts", "Not counted"}});
        TtvnDBISAMTable &incidents = table("Incident");
        goTo(incidents, HrFixture::Incident);
        incidents.edit();
        // Known old texts separate a field that was rewritten from one that was left alone. In web
        // library mode these two must come through unchanged.
        incidents.fieldByName("VictimCompany")->setAsString("old companies");
        incidents.fieldByName("VictimBodyPart")->setAsString("old parts");
        incidents.post();
        // The routine has to walk over all the victims. Parking the cursor on the second one lets
        // the test check that it is brought back there.
        goTo(people, HrFixture::VictimJones);

        ShareState::instance().WebLibrary = webLibrary;
        RefreshVictimNames(people, incidents, table("Contact"), table("Company"));
        QVERIFY(!incidents.isEditing());
        QCOMPARE(people.fieldByName("Code")->asInteger(), HrFixture::VictimJones);
        QTEST(stored("Incident", HrFixture::Incident, "Victim").toString(), "victim");
        QTEST(stored("Incident", HrFixture::Incident, "VictimCompany").toString(), "companies");
        QTEST(stored("Incident", HrFixture::Incident, "VictimBodyPart").toString(), "bodyParts");
    }

    // A failure posts nothing: the row keeps its stored texts, and an edit the routine began is
    // cancelled while the caller's own edit is left to the caller.
    void victimsAfterAnError()
    {
        TtvnDBISAMTable &incidents = table("Incident");
        incidents.beforePost = [](Engine::DataSet &) { throw Engine::ValidationError("refused"); };
        goTo(incidents, HrFixture::Incident);
        TtvnDBISAMTable &people = table("IncidentEmployee");
        goTo(people, HrFixture::VictimBrown);
        people.edit();
        // The gathered summary now differs from the stored one, so a text that got through in
        // spite of the refused post would be visible.
        people.fieldByName("BodyParts")->setAsString("Neck");
        people.post();
        QCOMPARE(errorOf([&] { RefreshVictimNames(people, incidents, table("Contact"), table("Company")); }),
                 QStringLiteral("refused"));
        QVERIFY(!incidents.isEditing());
        // Read through the same cursor: cancelling the edit has brought the stored text back into
        // the row as well.
        QCOMPARE(incidents.fieldByName("VictimBodyPart")->asString(), QStringLiteral("Left hand; Right knee"));

        // From here the edit belongs to the caller. When the closed company table makes the
        // refresh fail, neither the edit nor the caller's Description may be thrown away.
        incidents.edit();
        incidents.fieldByName("Description")->setAsString("Caller's change");
        auto closedCompanies = hr().newCursor("Company");
        closedCompanies->close();
        QVERIFY(!errorOf([&] { RefreshVictimNames(people, incidents, table("Contact"), *closedCompanies); }).isEmpty());
        QVERIFY(incidents.isEditing());
        QCOMPARE(incidents.fieldByName("Description")->asString(), QStringLiteral("Caller's change"));
        QCOMPARE(stored("Incident", HrFixture::Incident, "VictimBodyPart").toString(),
                 QStringLiteral("Left hand; Right knee"));
        incidents.cancel();
    }

    // Several positions held on one day are joined by a semicolon, names and holding codes in the
    // same order. A contact without a staff row still gets a position text, but no codes and no
    // sex.
    void positionAtTime_data()
    {
        QTest::addColumn<qint64>("contact");
        QTest::addColumn<QDate>("date"); // invalid: the empty date, today
        QTest::addColumn<QString>("positions");
        QTest::addColumn<QString>("codes");
        QTest::addColumn<QVariant>("sex");
        QTest::newRow("today") << HrFixture::ContactBrown << QDate() << "Production Manager;Line Supervisor"
                               << "4002;4003" << QVariant("Female");
        // A past date is decided by the period of the holding and not by its active flag: Brown's
        // inactive holding 4004 is the one that covers 1 June 2017.
        QTest::newRow("an earlier date, active or not") << HrFixture::ContactBrown << QDate(2017, 6, 1)
                                                        << "Quality Officer" << "4004" << QVariant("Female");
        QTest::newRow("nothing held then") << HrFixture::ContactNguyen << QDate(2019, 1, 1) << "" << ""
                                           << QVariant("Male");
        QTest::newRow("no staff row") << HrFixture::ContactJones << QDate() << "Electrician" << "" << QVariant();
    }

    void positionAtTime()
    {
        QFETCH(qint64, contact);
        QFETCH(QDate, date);
        TtvnDBISAMTable &target = table("IncidentEmployee");
        goTo(target, HrFixture::VictimJones);
        target.edit();
        // Placeholder values, posted beforehand. Without them a field that the routine clears
        // could not be told from one it did not touch.
        target.fieldByName("BirthDate")->setAsDate(QDate(2000, 1, 1));
        target.fieldByName("RemHoursWorked")->setAsFloat(1);
        target.post();
        TtvnDBISAMTable &holdings = table("PositionStaff");
        // A caller's filter that would hide the holdings these rows expect. The routine has to
        // look past it and put it back, text and flag, before it returns.
        holdings.setFilter(QStringLiteral("PositionCode = 20"));
        holdings.setFiltered(true);

        const double day = date.isValid() ? dayNumber(date) : TovrinCommonShare::EmptyDate();
        PositionAtTime(contact, target, holdings, day, table("Staff"), table("Contact"), table("Position"));
        QVERIFY(target.isEditing());
        QTEST(target.fieldByName("PositionAtTime")->asString(), "positions");
        QTEST(target.fieldByName("PositionStaffCodes")->asString(), "codes");
        QTEST(target.fieldByName("Sex")->value(), "sex");
        // Jones is the one contact here without a staff row. For her the values taken from staff
        // must be cleared, so that the target does not keep another person's hours, earnings or
        // birth date.
        const bool staffRow = contact != HrFixture::ContactJones;
        QCOMPARE(target.fieldByName("RemHoursWorked")->value(), staffRow ? QVariant(38.0) : QVariant());
        QCOMPARE(target.fieldByName("RemAvgEarn")->value(), staffRow ? QVariant(1995.0) : QVariant());
        QCOMPARE(target.fieldByName("BirthDate")->isNull(), !staffRow);
        QCOMPARE(holdings.filter(), QStringLiteral("PositionCode = 20"));
        QVERIFY(holdings.isFiltered());
        target.cancel();
    }

    void positionAtTimeWritesOnlyWhatTheTargetHas()
    {
        TtvnDBISAMTable &committee = table("CommitteePosition");
        hr().addRow("CommitteePosition", {{"Code", 7001}, {"Incumbent", HrFixture::ContactNguyen}});
        goTo(committee, 7001);
        // The target here is a committee row and not an incident victim. The routine must fill the
        // two position texts without failing over the other fields it writes on a victim row.
        PositionAtTime(HrFixture::ContactNguyen, committee, table("PositionStaff"), TovrinCommonShare::EmptyDate(),
                       table("Staff"), table("Contact"), table("Position"));
        QCOMPARE(committee.fieldByName("PositionAtTime")->asString(), QStringLiteral("Line Supervisor"));
        QCOMPARE(committee.fieldByName("PositionStaffCodes")->asString(), QStringLiteral("4005"));
        committee.cancel();

        // The web library writes the two position texts alone.
        ShareState::instance().WebLibrary = true;
        TtvnDBISAMTable &target = table("IncidentEmployee");
        goTo(target, HrFixture::VictimBrown);
        PositionAtTime(HrFixture::ContactBrown, target, table("PositionStaff"), TovrinCommonShare::EmptyDate(),
                       table("Staff"), table("Contact"), table("Position"));
        QCOMPARE(target.fieldByName("PositionStaffCodes")->asString(), QStringLiteral("4002;4003"));
        // Brown has a staff row that gives "Female" in the ordinary mode, so a null here shows
        // that the web library path skipped the personal fields.
        QVERIFY(target.fieldByName("Sex")->isNull());
        QVERIFY(target.fieldByName("BirthDate")->isNull());
        target.cancel();
    }

    // Two fields form a pair when they share a stem that is not empty and end in exactly "Yes" and
    // "No". Setting one half to true clears the other; setting it to false does not turn the other
    // on.
    void yesNoPairs_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<bool>("value");
        QTest::addColumn<QStringList>("stillTrue");
        const QStringList all{"FirstAidYes", "FirstAidNo", "Yes", "No", "Casino", "CasiYes"};
        QTest::newRow("yes clears no") << "FirstAidYes" << true << QStringList{"FirstAidYes", "Yes", "No", "Casino", "CasiYes"};
        QTest::newRow("no clears yes") << "FirstAidNo" << true << QStringList{"FirstAidNo", "Yes", "No", "Casino", "CasiYes"};
        QTest::newRow("set false changes nothing") << "FirstAidYes" << false
                                                   << QStringList{"FirstAidNo", "Yes", "No", "Casino", "CasiYes"};
        QTest::newRow("empty stem") << "Yes" << true << all;
        // "Casino" ends in "no" but not in "No". A comparison that ignored case would find the
        // stem "Casi" and clear CasiYes, which is in the row to reveal that.
        QTest::newRow("ending in another case") << "Casino" << true << all;
    }

    void yesNoPairs()
    {
        QFETCH(QString, changed);
        QFETCH(bool, value);
        QFETCH(QStringList, stillTrue);
        Engine::MemTable row;
        const QStringList names{"FirstAidYes", "FirstAidNo", "Yes", "No", "Casino", "CasiYes"};
        for (const QString &name : names)
            row.addField(name, Engine::FieldType::Boolean);
        row.open();
        row.append();
        // Every field starts true, a state no real pair should have, so that any field the rule
        // clears is missing from the result.
        for (const QString &name : names)
            row.fieldByName(name)->setAsBoolean(true);
        row.fieldByName(changed)->setAsBoolean(value);
        YesNoPairChange(*row.fieldByName(changed));
        QStringList nowTrue;
        for (const QString &name : names)
            if (row.fieldByName(name)->asBoolean())
                nowTrue << name;
        QCOMPARE(nowTrue, stillTrue);
    }

    void flagAndDate()
    {
        Engine::MemTable row;
        row.addField("MedCertForwarded", Engine::FieldType::Boolean);
        row.addField("MedCertForwardedWhen", Engine::FieldType::Date);
        row.open();
        int runs = 0;
        for (const char *name : {"MedCertForwarded", "MedCertForwardedWhen"})
            row.fieldByName(name)->onChange = [&runs](Engine::Field &field) {
                // Counts the handler calls, including those the rule causes by writing the other
                // field of the pair.
                ++runs;
                FlagDateChange(field, "MedCertForwarded", "MedCertForwardedWhen");
            };
        row.append();
        Engine::Field *flag = row.fieldByName("MedCertForwarded");
        Engine::Field *date = row.fieldByName("MedCertForwardedWhen");

        // Setting the flag runs its handler, which writes the date. That runs the date's handler
        // while fieldChangeRunning is set, so it returns at once. Without the guard the two
        // handlers would keep answering each other.
        flag->setAsBoolean(true);
        QCOMPARE(date->value(), QVariant(HrFixture::now().date()));
        QCOMPARE(runs, 2); // the date's own handler ran and did nothing
        flag->setAsBoolean(false);
        QVERIFY(date->isNull());
        // The pair works in the other direction too: entering a date sets the flag, and clearing
        // the date clears it. The date entered must stay as typed and not be replaced by today's.
        date->setAsDate(QDate(2024, 1, 2));
        QVERIFY(flag->asBoolean());
        date->clear();
        QVERIFY(!flag->asBoolean());
        QVERIFY(!AppState::instance().fieldChangeRunning);

        // A failing run leaves the guard clear for the next one.
        QVERIFY(!errorOf([&] { FlagDateChange(*flag, "MedCertForwarded", "Missing"); }).isEmpty());
        // The flag lives in AppState and is shared by the whole program. Left set after the error,
        // it would make later runs of the rule return without doing anything.
        QVERIFY(!AppState::instance().fieldChangeRunning);
    }
};

// Makes a QCoreApplication without a GUI, enough for the event handling and QProcess used here.
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCustomDataShare)
#include "tst_customdatashare.moc"
