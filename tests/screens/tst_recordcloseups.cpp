/*
 * Checks three helpers of the record screens: the hook that gives a grid its draw events, the
 * payroll's test of which edits it owns, and the question asked when an inactive area is picked.
 * The area test runs on in-memory tables, with ScriptedUiServices holding the answers queued
 * beforehand and the dialogs shown, so it can count questions as well as read the code left in the
 * field. The tests share no fixture; each one makes its own widgets and tables.
 */
#include "ScriptedUiServices.h"

#include "screens/main/TFMain.h"
#include "screens/record/AddressPhoneLocks.h"
#include "screens/record/GridDrawEvents.h"
#include "screens/record/LookupColumns.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QtTest>

// The close-ups the record forms attach to their area combos, and the payroll's edit locks.
class TestRecordCloseUps : public QObject
{
    Q_OBJECT

private slots:
    void inactiveAreaIsChosenOnlyWhenConfirmed();
    void payrollOwnsWholeTypeNamesOnly();
    void processGridsTakeTheMainWindowsListHandlers();
};

void TestRecordCloseUps::processGridsTakeTheMainWindowsListHandlers()
{
    QWidget plain;
    Toolkit::DataGrid grid;
    QVERIFY(!Custom::HookGridDrawEvents(nullptr));
    QVERIFY(!Custom::HookGridDrawEvents(&plain));
    QVERIFY(Custom::HookGridDrawEvents(&grid)); // a grid, but no main window to hand it to
    // A true result tells only that the widget is a grid. The property tells whether the handlers
    // were attached, which needs a TFMain to exist.
    QVERIFY(!grid.property("listEventsHooked").toBool());
    TFMain main;
    QVERIFY(Custom::HookGridDrawEvents(&grid));
    QVERIFY(grid.property("listEventsHooked").toBool());
}

void TestRecordCloseUps::payrollOwnsWholeTypeNamesOnly()
{
    const QStringList owned{"Home", "Mobile"};
    QVERIFY(Custom::EditOwnedByPayroll("Home", owned));
    // Blanks around the name are ignored, while a longer name that begins with an owned one, such
    // as "Home Postal", is not owned.
    QVERIFY(Custom::EditOwnedByPayroll(" Mobile ", owned));
    QVERIFY(!Custom::EditOwnedByPayroll("Home Postal", owned));
    QVERIFY(!Custom::EditOwnedByPayroll("", owned));
    QVERIFY(!Custom::EditOwnedByPayroll("Home", {}));
}

void TestRecordCloseUps::inactiveAreaIsChosenOnlyWhenConfirmed()
{
    ScriptedUiServices ui;
    Engine::MemTable areas;
    areas.addField("Code", Engine::FieldType::Integer);
    areas.addField("Description", Engine::FieldType::String, 40);
    areas.addField("Active", Engine::FieldType::Boolean);
    areas.open();
    areas.appendRows({{1, "Workshop", true}, {2, "Old Store", false}});
    Engine::MemTable hazards;
    hazards.addField("AreaCode", Engine::FieldType::Integer);
    hazards.open();
    hazards.appendRows({{1}});
    hazards.first();

    Toolkit::DataSource source(&hazards);
    Toolkit::DBLookupCombo combo;
    combo.setLookupDataSet(&areas);
    combo.setLookupField("Code");
    combo.setDisplayFields({"Description"});
    combo.setDataSource(&source);
    combo.setDataField("AreaCode");

    // Puts the area into the row as a pick would and calls the handler directly, with true for a
    // changed value.
    const auto choose = [&](int area) {
        hazards.edit();
        hazards.fieldByName("AreaCode")->setAsInteger(area);
        Custom::AreaCloseUpConfirm(combo, true);
    };

    choose(1); // an active area asks nothing
    QVERIFY(ui.dialogs.isEmpty());
    hazards.post();

    // The answer is queued before the pick because the dialog opens inside the call. On No the
    // field must be back at 1, the value posted above.
    ui.answers << DialogAnswer{DialogResult::No, {}};
    choose(2);
    QCOMPARE(ui.dialogs.size(), 1);
    QVERIFY2(ui.dialogs.last().text.startsWith(u'"')
                 && ui.dialogs.last().text.endsWith("\" is inactive. Are you sure you want to continue?"),
             qPrintable(ui.dialogs.last().text));
    QCOMPARE(hazards.fieldByName("AreaCode")->asInteger(), 1);

    ui.answers << DialogAnswer{DialogResult::Yes, {}};
    choose(2);
    QCOMPARE(hazards.fieldByName("AreaCode")->asInteger(), 2);

    // An unchanged value asks nothing.
    Custom::AreaCloseUpConfirm(combo, false);
    // Still two dialogs, one from each choose(2).
    QCOMPARE(ui.dialogs.size(), 2);
}

QTEST_MAIN(TestRecordCloseUps)
#include "tst_recordcloseups.moc"
