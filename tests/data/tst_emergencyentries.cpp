// An employee's emergency contacts and considerations on the HR fixture: the entries each chosen
// type gets, the refusal of a type chosen twice and the window that may not close meanwhile, and
// the considerations that say nothing.

#include "HrFixture.h"
#include "ScriptedRecordWindow.h"
#include "TestBackend.h"

#include "data/staff/EmergencyEntries.h"
#include "engine/Errors.h"
#include "platform/AppState.h"

#include <QTest>

namespace {

// Walks the table with a cursor of its own, so the position of the cursor under test is neither
// used nor moved. Code holds the employee here, so one employee can match several rows; an empty
// table gives 0.
int rowsOf(HrFixture &fixture, const QString &table, qint64 staff)
{
    auto cursor = fixture.newCursor(table);
    int count = 0;
    for (cursor->first(); !cursor->eof(); cursor->next())
        if (cursor->fieldByName(QStringLiteral("Code"))->asInteger() == staff)
            ++count;
    return count;
}

} // namespace

// Every test builds its own HrFixture on the sesDBCustom session and works on StaffBrown. The type
// checks are hung on a field's onValidate and run when the field is set, while the functions that
// make or drop rows are called directly with a cursor.
class TestEmergencyEntries : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the first test, so the backend requirement is settled before a
    // fixture is built.
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void firstDisplayMakesOneRow();
    void emergencyType_data();
    void emergencyType();
    void repeatedConsiderationKeepsWindowOpen();
    void emptyConsiderationLeavesNoRow_data();
    void emptyConsiderationLeavesNoRow();
    void lookupsFollowTheType_data();
    void lookupsFollowTheType();
};

void TestEmergencyEntries::firstDisplayMakesOneRow()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto emergency = fixture.newCursor(QStringLiteral("Emergency"));
    // Type 0 stands for nothing chosen: the call still reports success but must add no row.
    QVERIFY(EmergencyEntries::synchronizeEmergency(*emergency, HrFixture::StaffBrown, 0));
    QCOMPARE(rowsOf(fixture, QStringLiteral("Emergency"), HrFixture::StaffBrown), 0);
    // The second call with the same type has to find the row the first one made. Both return true
    // and the count stays at 1.
    QVERIFY(EmergencyEntries::synchronizeEmergency(*emergency, HrFixture::StaffBrown, 5));
    QVERIFY(EmergencyEntries::synchronizeEmergency(*emergency, HrFixture::StaffBrown, 5));
    QCOMPARE(rowsOf(fixture, QStringLiteral("Emergency"), HrFixture::StaffBrown), 1);
    // The cursor is left on the entry it made, so the starting values can be read without a
    // locate: no contact yet, and not the primary one.
    QCOMPARE(emergency->fieldByName(QStringLiteral("Type"))->asInteger(), 5);
    QCOMPARE(emergency->fieldByName(QStringLiteral("ContactCode"))->asInteger(), 0);
    QCOMPARE(emergency->fieldByName(QStringLiteral("Primary"))->asBoolean(), false);
}

void TestEmergencyEntries::emergencyType_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("other");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("slot 1 repeats slot 2") << "SetEmergencyType1" << "SetEmergencyType2" << 5 << false;
    QTest::newRow("slot 2 repeats slot 1") << "SetEmergencyType2" << "SetEmergencyType1" << 5 << false;
    QTest::newRow("another type") << "SetEmergencyType1" << "SetEmergencyType2" << 6 << true;
    QTest::newRow("0 while the other is 0") << "SetEmergencyType1" << "SetEmergencyType2" << 0 << true;
}

void TestEmergencyEntries::emergencyType()
{
    QFETCH(QString, field);
    QFETCH(QString, other);
    QFETCH(int, value);
    QFETCH(bool, accepted);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto staff = fixture.newCursor(QStringLiteral("Staff"));
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    // The row is only edited to hold values for the validator. It is cancelled at the end, so
    // nothing reaches the table.
    staff->edit();
    // 3 is the value a refused change must leave behind. It is set before the validator is
    // attached, so the setup is not itself checked.
    staff->fieldByName(field)->setAsInteger(3);
    // The other slot holds 5 unless 0 is tried. So 5 clashes, 6 passes, and 0 meets another 0,
    // which must not count as a repeated type.
    staff->fieldByName(other)->setAsInteger(value == 0 ? 0 : 5);
    staff->fieldByName(field)->onValidate = EmergencyEntries::setEmergencyTypeValidate;
    // Refusal arrives as an Abort exception. Catching it lets accepted and refused rows share the
    // same two comparisons below.
    bool aborted = false;
    try {
        staff->fieldByName(field)->setAsInteger(value);
    } catch (const Engine::Abort &) {
        aborted = true;
    }
    QCOMPARE(!aborted, accepted);
    QCOMPARE(staff->fieldByName(field)->asInteger(), accepted ? value : 3);
    staff->cancel();
}

void TestEmergencyEntries::repeatedConsiderationKeepsWindowOpen()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto staff = fixture.newCursor(QStringLiteral("Staff"));
    std::array<std::unique_ptr<TtvnDBISAMTable>, 3> cursors;
    // These pointers only borrow the tables that cursors owns. The validator takes all three, one
    // for each consideration slot.
    std::array<Engine::DataSet *, 3> considerations{};
    for (size_t i = 0; i < cursors.size(); ++i) {
        cursors[i] = fixture.newCursor(QStringLiteral("EmergencyConsideration"));
        considerations[i] = cursors[i].get();
    }
    QVERIFY(staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
    staff->edit();
    // Slot 2 gets 7 before slot 1 has its validator, so the first attempt below is the one that
    // repeats a type.
    staff->fieldByName(QStringLiteral("SetConsiderType2"))->setAsInteger(7);
    Engine::Field *first = staff->fieldByName(QStringLiteral("SetConsiderType1"));
    // onValidate passes only the field, so the lambda brings the cursors along. It captures the
    // array by reference, which must therefore outlive every change to this field.
    first->onValidate = [&](Engine::Field &field) { EmergencyEntries::emergencyConTypeValidate(field, considerations); };

    // A refusal has three effects: the exception, the shared flag that holds the window open, and
    // a field still at 0.
    QVERIFY_THROWS_EXCEPTION(Engine::Abort, first->setAsInteger(7));
    QVERIFY(!AppState::instance().recordWindowMayClose);
    QCOMPARE(first->asInteger(), 0);

    // A type not yet used lifts the hold and starts a row in the first cursor, already filled with
    // employee and type but not posted. Slot 2's cursor stays in Browse, so only the changed slot
    // is touched.
    first->setAsInteger(8);
    QVERIFY(AppState::instance().recordWindowMayClose);
    QCOMPARE(considerations[0]->state(), Engine::DataSetState::Insert);
    QCOMPARE(considerations[0]->fieldByName(QStringLiteral("Code"))->asInteger(), HrFixture::StaffBrown);
    QCOMPARE(considerations[0]->fieldByName(QStringLiteral("Type"))->asInteger(), 8);
    QCOMPARE(considerations[1]->state(), Engine::DataSetState::Browse);

    // Going back to no type is accepted too, although slot 2 still holds 7, and it does not hold
    // the window open.
    first->setAsInteger(0);
    QVERIFY(AppState::instance().recordWindowMayClose);
    considerations[0]->cancel();
    staff->cancel();
}

void TestEmergencyEntries::emptyConsiderationLeavesNoRow_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("kept");
    QTest::newRow("no notes") << QString() << 4 << false;
    // This string is not empty, yet it has only a font table and a blank paragraph. The decision
    // must rest on the text a reader would see, as the next row shows by adding one word.
    QTest::newRow("an empty rich-text document") << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard\\par}" << 4
                                                 << false;
    QTest::newRow("rich text with words") << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard Asthma\\par}" << 4
                                          << true;
    QTest::newRow("plain words") << "Carries an inhaler" << 4 << true;
    // Notes alone do not save a row: without a type it is dropped even though it has text.
    QTest::newRow("no type") << "Carries an inhaler" << 0 << false;
}

void TestEmergencyEntries::emptyConsiderationLeavesNoRow()
{
    QFETCH(QString, notes);
    QFETCH(int, type);
    QFETCH(bool, kept);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    auto consideration = fixture.newCursor(QStringLiteral("EmergencyConsideration"));
    // For the row without a type the record is started with 4, and 0 is written over it
    // afterwards. That way a row really exists when the clean-up runs.
    QVERIFY(EmergencyEntries::considerChangeRec(*consideration, HrFixture::StaffBrown, type == 0 ? 4 : type));
    consideration->fieldByName(QStringLiteral("Type"))->setAsInteger(type);
    consideration->fieldByName(QStringLiteral("Notes"))->setAsString(notes);
    consideration->post();
    // The clean-up needs the row posted first. It returns true whether it drops the row or keeps
    // it, so only the count tells the two apart.
    QVERIFY(EmergencyEntries::considerationAfterPost(*consideration));
    QCOMPARE(rowsOf(fixture, QStringLiteral("EmergencyConsideration"), HrFixture::StaffBrown), kept ? 1 : 0);
}

void TestEmergencyEntries::lookupsFollowTheType_data()
{
    QTest::addColumn<qint64>("type");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("contactEnabled");
    QTest::addColumn<bool>("typesEnabled");
    QTest::newRow("a type") << qint64(5) << false << true << true;
    // The lock disables the contact lookup only; the phone and address type lookups follow the
    // type alone.
    QTest::newRow("a type, page locked") << qint64(5) << true << false << true;
    QTest::newRow("no type") << qint64(0) << false << false << false;
}

void TestEmergencyEntries::lookupsFollowTheType()
{
    QFETCH(qint64, type);
    QFETCH(bool, locked);
    QFETCH(bool, contactEnabled);
    QFETCH(bool, typesEnabled);
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    // The window is not handed to synchronizeEmergency, so it must exist before that call for its
    // calls to be recorded.
    ScriptedRecordWindow window;
    window.locked = locked;
    // The key is the cursor's name and the field in lower case, joined by a dot. It matches the
    // name TStaffEmergency2 set below, which is how the call reaches cboContact2.
    window.fieldControls[QStringLiteral("tstaffemergency2.contactcode")] = QStringLiteral("cboContact2");
    auto emergency = fixture.newCursor(QStringLiteral("Emergency"));
    emergency->setName(QStringLiteral("TStaffEmergency2"));
    QVERIFY(EmergencyEntries::synchronizeEmergency(*emergency, HrFixture::StaffBrown, type));
    QVERIFY(window.calls.contains(QStringLiteral("enabled cboContact2 %1").arg(contactEnabled)));
    QVERIFY(window.calls.contains(QStringLiteral("enabled SetPhoneType %1").arg(typesEnabled)));
    QVERIFY(window.calls.contains(QStringLiteral("enabled SetAddressType %1").arg(typesEnabled)));
    // The contact's text is written only when there is no type; with a type the control's text is
    // left alone.
    QCOMPARE(window.texts.contains(QStringLiteral("cboContact2")), type == 0);
}

QTEST_GUILESS_MAIN(TestEmergencyEntries)
#include "tst_emergencyentries.moc"
