/*
 * Tests the services around the main window, the administration part and the key generator, along
 * with the hooks they put on tables. Each test gets a fresh database with a Staff and a Hazard
 * table. One hook test checks only which hooks are assigned, the next posts rows and watches the
 * flags those hooks set. The remaining tests check return values, recorded dialogs and status
 * texts. ShareState, the administration values and LastError are not rebuilt by init, so values
 * set there can carry over.
 */
#include "foundation/ErrorReport.h"
#include "foundation/KeyGenerator.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/EmailServices.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/PayrollServices.h"
#include "foundation/OptionsStore.h"
#include "toolkit/GridColours.h"

#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/MemTable.h"

#include <QTest>

namespace {

// Both tables share this layout. Code is the primary key, and Surname gives the tests a column
// they can change without touching the key.
Engine::TableDef tableDef(const QString &name)
{
    Engine::ColumnDef code;
    code.name = QStringLiteral("Code");
    code.type = Engine::FieldType::Integer;
    Engine::ColumnDef surname;
    surname.name = QStringLiteral("Surname");
    surname.type = Engine::FieldType::String;
    surname.size = 30;
    Engine::TableDef def;
    def.database = QStringLiteral("DBCustom");
    def.name = name;
    def.columns = {code, surname};
    def.indexes = {{QString(), {QStringLiteral("Code")}, Engine::IndexOption::Primary}};
    return def;
}

} // namespace

class TestNeighbours : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Obtained from m_data, so init has to renew the two together.
    Engine::Database *m_db = nullptr;

    // Database, name and switches are all set before open.
    void openOn(TtvnDBISAMTable &table, const QString &name)
    {
        table.setDatabase(m_db);
        table.setTableName(name);
        table.applyDefaultSwitches(); // as the data modules declare them
        table.open();
    }

    // Fills in the key alone and leaves Surname unset, so a later edit of Surname is a real
    // change.
    static void appendRow(TtvnDBISAMTable &table, int code)
    {
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
        table.post();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCustom"));
        m_db = m_data->addDatabase(QStringLiteral("DBCustom"));
        m_db->ensureTable(tableDef(QStringLiteral("Staff")));
        m_db->ensureTable(tableDef(QStringLiteral("Hazard")));
    }

    void cleanup() { m_data.reset(); }

    void tableHooksWiring_data()
    {
        QTest::addColumn<bool>("alerts");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("payroll");
        QTest::addColumn<bool>("emailHooks");
        QTest::addColumn<bool>("trackingHooks");
        // The email hooks need alerts on and a mode other than 2; modes 0 and 1 both assign them.
        // Tracking on the hazard table depends on the payroll link alone.
        QTest::newRow("alerts on, automatic") << true << 1 << false << true << false;
        QTest::newRow("alerts on, manual mode") << true << 2 << false << false << false;
        QTest::newRow("alerts off") << false << 1 << false << false << false;
        QTest::newRow("payroll link loaded") << false << 1 << true << false << true;
        QTest::newRow("everything") << true << 0 << true << true << true;
    }
    void tableHooksWiring()
    {
        QFETCH(bool, alerts);
        QFETCH(int, mode);
        QFETCH(bool, payroll);
        QFETCH(bool, emailHooks);
        QFETCH(bool, trackingHooks);
        // The tables stay closed, because only the presence of the hooks is checked and none of
        // them runs.
        TtvnDBISAMTable hazard;
        TtvnDBISAMTable staff;
        MainWindowServices::AssignTableHooks({&hazard, &staff}, &staff, alerts, mode, payroll);
        QCOMPARE(bool(hazard.EmailBeforePost), emailHooks);
        QCOMPARE(bool(hazard.EmailAfterPost), emailHooks);
        QCOMPARE(bool(hazard.EmailBeforeDelete), emailHooks);
        // This hook stays empty in every row, even with alerts on.
        QVERIFY(!hazard.EmailAfterDelete);
        QCOMPARE(bool(hazard.AuditBeforePost), trackingHooks);
        QCOMPARE(bool(hazard.AuditAfterPost), trackingHooks);
        QVERIFY(staff.AuditBeforePost && staff.AuditAfterPost); // the staff table always tracks
        QCOMPARE(bool(staff.EmailBeforePost), emailHooks);
    }

    void payrollTrackingMarksStaffRowsOnly()
    {
        TtvnDBISAMTable staff;
        TtvnDBISAMTable hazard;
        openOn(staff, QStringLiteral("Staff"));
        openOn(hazard, QStringLiteral("Hazard"));
        // Alerts are off and payroll is on, so tracking is the only kind of hook at work.
        MainWindowServices::AssignTableHooks({&staff, &hazard}, &staff, false, 1, true);
        bool inserted = false;
        bool changed = false;
        // The flags are cleared once the post is done, so they must be sampled during it. Each
        // post overwrites both results, and combining the two tables means a flag on the wrong one
        // shows up too.
        auto watch = [&](Engine::DataSet &) {
            inserted = staff.InsertedFlags.AuditPending || hazard.InsertedFlags.AuditPending;
            changed = staff.ChangedFlags.AuditPending || hazard.ChangedFlags.AuditPending;
        };
        staff.beforePost = watch;
        hazard.beforePost = watch;

        appendRow(staff, 1);
        // A new row counts as inserted only, although its Code was set as well.
        QVERIFY(inserted && !changed);
        QVERIFY(!staff.InsertedFlags.AuditPending); // cleared after the post

        staff.edit();
        staff.fieldByName(QStringLiteral("Surname"))->setAsString(QStringLiteral("Smith"));
        staff.post();
        QVERIFY(!inserted && changed);

        staff.edit();
        // Posting an edit that altered no field must not mark the row as changed.
        staff.post(); // nothing changed
        QVERIFY(!inserted && !changed);

        // The hazard table has the tracking hooks too, yet its rows are not marked, because it is
        // not the staff table passed to AssignTableHooks.
        appendRow(hazard, 1);
        QVERIFY(!inserted && !changed);
    }

    void nextKeyReportsAndNeverThrows()
    {
        ScriptedUiServices ui;
        TtvnDBISAMTable check;
        Engine::MemTable counters;
        counters.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        counters.addField(QStringLiteral("ParameterNumber1"), Engine::FieldType::Integer);
        counters.open();
        // A single counter row with Code 18 and the number 7 serves all the calls below.
        counters.append();
        counters.fieldByName(QStringLiteral("Code"))->setAsInteger(18);
        counters.fieldByName(QStringLiteral("ParameterNumber1"))->setAsInteger(7);
        counters.post();

        // An invalid table key is reported in a dialog and returned as -2 instead of being thrown.
        QCOMPARE(TovrinCommon::NextKey(check, counters, -1, QString(), "DBCommon", "sesDBCommon", 2, 1, false),
                 qint64(-2));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().lines.at(1),
                 QStringLiteral("(C2) (C1) Table with key of -1 does not exist.  Call Support for help"));

        QCOMPARE(TovrinCommon::NextKey(check, counters, 18, QString(), "DBCommon", "sesDBCommon", 1, 0, false), qint64(7));
        QCOMPARE(TovrinCommon::NextKey(check, counters, 18, QString(), "DBCommon", "sesDBCommon", 3, 8, false), qint64(8));
        // A key without a counter row gives -1 and no dialog, so the count below is still the one
        // from the first call.
        QCOMPARE(TovrinCommon::NextKey(check, counters, 99, QString(), "DBCommon", "sesDBCommon", 2, 1, false), qint64(-1));
        QCOMPARE(ui.dialogs.size(), 1);
    }

    void administration()
    {
        AdministrationServices::CustomProductSettings();
        QCOMPARE(ShareState::instance().ProductCode, QStringLiteral("HR"));
        QCOMPARE(ShareState::instance().ProductName, QStringLiteral("Dunsvale"));
        // Rights are counted from 1: position 1 is Y and grants, position 2 is N and refuses.
        // Position 559 lies past the end of the text and is refused too.
        AdministrationServices::values().UserRights = QStringLiteral("YNY");
        QVERIFY(AdministrationServices::UserRight(1));
        QVERIFY(!AdministrationServices::UserRight(2));
        QVERIFY(!AdministrationServices::UserRight(559));
        // The value 4 has a single bit set, so asking for flag 4 succeeds and asking for flag 2
        // does not.
        ShareState::instance().UserViewWhich = 4;
        QVERIFY(TovrinCommonShare::SecurityFlagSet(4));
        QVERIFY(!TovrinCommonShare::SecurityFlagSet(2));
        // The state is one shared instance, so it is reset for the tests that follow.
        ShareState::instance().reset();
    }

    void startUpProgressKeepsItsStep()
    {
        ScriptedUiServices ui;
        AdministrationServices::Progress(QStringLiteral("Loading Common"));
        // An empty text keeps the step shown before and only renews the time. The check looks at
        // the end of the status because the seconds in front of it vary.
        AdministrationServices::Progress(QString());
        QVERIFY2(ui.statusTexts.last().endsWith(QStringLiteral(" secs  Loading Common")), qPrintable(ui.statusTexts.last()));
    }

    void mainWindowErrorButtons()
    {
        ScriptedUiServices ui;
        // Set directly, so the first dialog can only have taken its text from LastError. The
        // second shows the text passed to the exception handler.
        TovrinCommon::LastError = QStringLiteral("earlier");
        MainWindowServices::ReDisplayErrorMsg();
        MainWindowServices::AppEvents1Exception(QStringLiteral("unhandled"));
        QCOMPARE(ui.dialogs.size(), 2);
        QCOMPARE(ui.dialogs.at(0).lines.at(1), QStringLiteral("earlier"));
        QCOMPARE(ui.dialogs.at(1).lines.at(1), QStringLiteral("unhandled"));
    }
};

// Dialogs and status texts go to ScriptedUiServices, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestNeighbours)
#include "tst_neighbours.moc"
