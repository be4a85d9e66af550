// The location description synchronisation: tree levels, position chains (loops listed and left
// alone), incumbents, employment copies, address and phone texts, previous positions, and a
// failing phase rolled back on its own.

#include "HrFixture.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/TextHelpers.h"
#include "processes/processes/LocationSync.h"

#include <QTest>

// Runs the location synchronisation on a small fixture database and checks what it leaves in the
// stored rows. Each test builds its own HrFixture, spoils or removes rows through the static
// helpers, starts the synchronisation and then compares single fields read back by code, so no
// data passes from one test to the next. Three tests hand over cursors and rules directly;
// theProgramsModulesRunEveryPhase creates the table modules and goes in through runInProgram
// instead.
class TestLocationSync : public QObject
{
    Q_OBJECT

    static void change(HrFixture &fixture, const QString &table, qint64 code, const HrFixture::Values &values)
    {
        // Works on the fixture's own table object and leaves it standing on the changed row, so a
        // caller cannot count on an earlier position.
        TtvnDBISAMTable &rows = fixture.table(table);
        QVERIFY2(rows.locate(QStringLiteral("Code"), code), qPrintable(table));
        rows.edit();
        // Only the named fields are set between edit and post; the others keep the fixture's
        // values.
        for (const auto &[field, value] : values)
            rows.fieldByName(field)->setValue(value);
        rows.post();
    }

    // The keys are field names joined by semicolons and the values follow in the same order:
    // "Code;Type" with {7003, 101} finds the row whose Code is 7003 and whose Type is 101.
    static void remove(HrFixture &fixture, const QString &table, const QString &keys, const QVariantList &values)
    {
        TtvnDBISAMTable &rows = fixture.table(table);
        QVERIFY2(rows.locate(keys, values), qPrintable(table));
        rows.deleteRecord();
    }

    static LocationSync::Cursors cursors(HrFixture &f)
    {
        // The list is positional, and its ten tables all come from the same call, so the compiler
        // would not notice two of them swapped. Keep the order in step with LocationSync::Cursors.
        return {f.database(QStringLiteral("DBCustom")), f.table(QStringLiteral("Location")),
                f.table(QStringLiteral("Position")),    f.table(QStringLiteral("Committee")),
                f.table(QStringLiteral("Area")),        f.table(QStringLiteral("PositionStaff")),
                f.table(QStringLiteral("Employment")),  f.table(QStringLiteral("Staff")),
                f.table(QStringLiteral("Contact")),     f.table(QStringLiteral("Address")),
                f.table(QStringLiteral("Phone"))};
    }

private slots:
    void levelsAndChains()
    {
        HrFixture fixture;
        // Stale levels everywhere, a self-parent, a location whose parent is gone, and a loop.
        for (qint64 code : {HrFixture::ManagingDirector, HrFixture::ProductionManager, HrFixture::LineSupervisor})
            change(fixture, QStringLiteral("Position"), code, {{"Level", 7}, {"Parents", "stale"}});
        // A position that names itself as parent is expected to count as a root, with level 1 and
        // no parents, and not as a broken chain.
        change(fixture, QStringLiteral("Position"), HrFixture::QualityOfficer,
               {{"ParentCode", HrFixture::QualityOfficer}, {"Level", 3}});
        // No location has code 99. The chain ends there, so the stale level 3 has to become 1.
        change(fixture, QStringLiteral("Location"), HrFixture::AssemblyLine, {{"ParentCode", 99}, {"Level", 3}});
        // 90 points to 91 and 91 back to 90, so neither chain reaches a root. The levels 4 and 5
        // are unlike anything a root would get, which shows later that they were not rewritten.
        fixture.addRow(QStringLiteral("Position"), {{"Code", 90}, {"Description", "Loop A"}, {"ParentCode", 91},
                                                    {"Level", 4}, {"Parents", "kept"}});
        fixture.addRow(QStringLiteral("Position"), {{"Code", 91}, {"Description", "Loop B"}, {"ParentCode", 90},
                                                    {"Level", 5}});

        // Empty rules: this run has no employmentChange callback.
        const LocationSync::Result result = LocationSync::SynchronizeLocationDescriptions(cursors(fixture), {});

        auto position = [&](qint64 code, const char *field) {
            return fixture.stored(QStringLiteral("Position"), code, QLatin1String(field));
        };
        QCOMPARE(position(HrFixture::ManagingDirector, "Level").toInt(), 1);
        QCOMPARE(position(HrFixture::ManagingDirector, "Parents").toString(), QString());
        // The chain is Managing Director 1, Production Manager 2, Line Supervisor 3. Parents lists
        // the ancestors from the root down, without the position itself.
        QCOMPARE(position(HrFixture::LineSupervisor, "Level").toInt(), 3);
        QCOMPARE(position(HrFixture::LineSupervisor, "Parents").toString(),
                 QStringLiteral("Managing Director/Production Manager"));
        QCOMPARE(position(HrFixture::LineSupervisor, "NameWithParents").toString(),
                 QStringLiteral("Line Supervisor (Managing Director/Production Manager)"));
        // The numbered fields hold the code found at each level of the chain, and the last one is
        // the position itself: Level2 is the Production Manager, Level3 the Line Supervisor.
        QCOMPARE(position(HrFixture::LineSupervisor, "Level2").toLongLong(), HrFixture::ProductionManager);
        QCOMPARE(position(HrFixture::LineSupervisor, "Level3").toLongLong(), HrFixture::LineSupervisor);
        QCOMPARE(position(HrFixture::LineSupervisor, "LevelDescription3").toString(), QStringLiteral("Line Supervisor"));

        QCOMPARE(position(HrFixture::QualityOfficer, "Level").toInt(), 1);
        QCOMPARE(position(HrFixture::QualityOfficer, "Parents").toString(), QString());
        // Without parents the name stands alone, with no empty brackets after it.
        QCOMPARE(position(HrFixture::QualityOfficer, "NameWithParents").toString(), QStringLiteral("Quality Officer"));
        QCOMPARE(position(HrFixture::QualityOfficer, "Level1").toLongLong(), HrFixture::QualityOfficer);

        QCOMPARE(fixture.stored(QStringLiteral("Location"), HrFixture::AssemblyLine, QStringLiteral("Level")).toInt(), 1);

        // The loop: both listed, their level fields as they were.
        QCOMPARE(result.brokenPositions, QStringList({"Loop A (90)", "Loop B (91)"}));
        QCOMPARE(position(90, "Level").toInt(), 4);
        QCOMPARE(position(90, "Parents").toString(), QStringLiteral("kept"));
        QCOMPARE(position(91, "Level").toInt(), 5);
        // The entries are joined by a bare carriage return. Only the end is compared, so the
        // wording before the list may change.
        QVERIFY(LocationSync::brokenPositionsText(result.brokenPositions).endsWith(QStringLiteral("Loop A (90)\rLoop B (91)")));
    }

    void incumbentsAddressesAndPreviousPositions()
    {
        HrFixture fixture;
        change(fixture, QStringLiteral("Position"), HrFixture::LineSupervisor, {{"IncumbentNamesCurrent", "stale;"}});
        // Employment keeps a copy of the position's description; the wrong copy makes the
        // synchronisation change this row and so reach the employment rule.
        change(fixture, QStringLiteral("Employment"), 5004, {{"PositionDescription", "stale"}});
        remove(fixture, QStringLiteral("Address"), QStringLiteral("Code;Type"), {7003, 101}); // Nguyen's home
        // Brown leaves: two positions ending the same day, the older one before.
        change(fixture, QStringLiteral("Staff"), HrFixture::StaffBrown, {{"TerminateFlag", true}});
        // With equal finish dates the date alone cannot order the two positions. The order
        // expected below is Production Manager, then Line Supervisor.
        for (qint64 holding : {HrFixture::HoldingBrown21, HrFixture::HoldingBrown22})
            change(fixture, QStringLiteral("PositionStaff"), holding, {{"Finish", QDate(2024, 2, 29)}});
        // Smith leaves without any incumbency.
        change(fixture, QStringLiteral("Staff"), HrFixture::StaffSmith,
               {{"TerminateFlag", true}, {"PositionPrevious", "stale"}, {"PositionCountPrevious", 3}});
        // With no holding left, the stale text and the count of 3 must be cleared, not merely left
        // without an update.
        remove(fixture, QStringLiteral("PositionStaff"), QStringLiteral("Code"), {HrFixture::HoldingSmith});

        int employmentChanges = 0;
        LocationSync::Rules rules;
        // The callback captures the counter by reference, so the counter has to outlive the run.
        rules.employmentChange = [&](Engine::DataSet &) { ++employmentChanges; };
        LocationSync::SynchronizeLocationDescriptions(cursors(fixture), rules);

        const QString names = fixture.stored(QStringLiteral("Position"), HrFixture::LineSupervisor,
                                             QStringLiteral("IncumbentNamesCurrent")).toString();
        // Both names are looked for separately, so the test does not fix their order in the list.
        QVERIFY2(names.contains(QStringLiteral("Brown, Ann Ms")) && names.contains(QStringLiteral("Nguyen, Peter Mr"))
                     && !names.contains(QStringLiteral("stale")),
                 qPrintable(names));
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("PositionDescription")).toString(),
                 QStringLiteral("Line Supervisor"));
        // Only that the rule ran is checked; the number of calls depends on the fixture's rows.
        QVERIFY(employmentChanges > 0);

        auto staff = [&](qint64 code, const char *field) {
            return fixture.stored(QStringLiteral("Staff"), code, QLatin1String(field));
        };
        // Her home address row was deleted above, so the text has to end up empty.
        QCOMPARE(staff(HrFixture::StaffNguyen, "AddressHome").toString(), QString());
        // The expected text comes from the program's own formatter, which leaves this test
        // independent of its layout. The null values are address parts that are not filled.
        QCOMPARE(staff(HrFixture::StaffSmith, "AddressHome").toString(),
                 TovrinCommon::AddressArrayToString(QStringLiteral("Single"),
                                                    {"4 Elm Street", QVariant(), "Frankston", "VIC", "3199", QVariant()}));
        QCOMPARE(staff(HrFixture::StaffSmith, "PhoneHome").toString(),
                 TovrinCommon::PhoneArrayToString({QVariant(), "4", "0400 100 001"}));
        QCOMPARE(staff(HrFixture::StaffSmith, "PhoneMobile").toString(), QString());

        QCOMPARE(staff(HrFixture::StaffBrown, "PositionPrevious").toString(),
                 QStringLiteral("Production Manager;Line Supervisor"));
        QCOMPARE(staff(HrFixture::StaffBrown, "PositionCurrentCodesPrevious").toString(), QStringLiteral("4002;4003"));
        QCOMPARE(staff(HrFixture::StaffBrown, "PositionCountPrevious").toInt(), 2);
        // Two previous positions leave no commencement date, and neither does Smith's case with
        // none.
        QVERIFY(staff(HrFixture::StaffBrown, "PositionCommencedPrevious").isNull());
        QCOMPARE(staff(HrFixture::StaffSmith, "PositionPrevious").toString(), QString());
        QCOMPARE(staff(HrFixture::StaffSmith, "PositionCountPrevious").toInt(), 0);
        QVERIFY(staff(HrFixture::StaffSmith, "PositionCommencedPrevious").isNull());
    }

    // The program's work cursors and record rules: every employee is visited once although the
    // employment rule re-reads and moves the staff cursor the phase walks.
    void theProgramsModulesRunEveryPhase()
    {
        HrFixture fixture;
        // Both databases get their tables before the modules are created on them.
        for (const char *database : {"DBCommon", "DBCustom"})
            fixture.createTables(QLatin1String(database));
        TCommonTables common{TCommonTables::Security{}};
        QVERIFY(common.create());
        TCustomTables custom(fixture.locationSettings());
        QVERIFY(custom.create());
        Engine::Query stale;
        stale.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        // Every Staff row is marked, so an employee the walk passes over still shows the mark
        // afterwards.
        stale.setSql(QStringLiteral("update Staff set AddressHome = 'stale', PositionCurrentCodes = 'stale'"));
        stale.execSql();
        change(fixture, QStringLiteral("Employment"), 5004, {{"PositionDescription", "stale"}});

        LocationSync::runInProgram();

        Engine::Query left;
        left.setDatabase(fixture.database(QStringLiteral("DBCustom")));
        left.setSql(QStringLiteral("select Code from Staff where AddressHome = 'stale' or PositionCurrentCodes = 'stale'"));
        left.open();
        // On failure the message gives the code of a staff row that was missed.
        QVERIFY2(left.isEmpty(), qPrintable(left.field(0)->asString()));
        QCOMPARE(fixture.stored(QStringLiteral("Staff"), HrFixture::StaffSmith, QStringLiteral("AddressHome")).toString(),
                 TovrinCommon::AddressArrayToString(QStringLiteral("Single"),
                                                    {"4 Elm Street", QVariant(), "Frankston", "VIC", "3199", QVariant()}));
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5004, QStringLiteral("PositionDescription")).toString(),
                 QStringLiteral("Line Supervisor"));
    }

    void aFailingPhaseIsRolledBackAndNamed()
    {
        HrFixture fixture;
        // The stale level belongs to an earlier phase than the failing one; its correction to 3
        // has to survive the failure.
        change(fixture, QStringLiteral("Position"), HrFixture::LineSupervisor, {{"Level", 7}});
        change(fixture, QStringLiteral("Employment"), 5001, {{"PositionDescription", "stale"}});
        int calls = 0;
        LocationSync::Rules rules;
        // Throwing on the second call lets the phase get past the rule once, so it fails midway
        // and not at its start.
        rules.employmentChange = [&](Engine::DataSet &) {
            if (++calls == 2)
                throw std::runtime_error("summary failed");
        };
        QString message;
        try {
            LocationSync::SynchronizeLocationDescriptions(cursors(fixture), rules);
        } catch (const std::exception &error) {
            // If nothing is thrown the message stays empty and the check below fails, so the catch
            // needs no counterpart for that case.
            message = QString::fromUtf8(error.what());
        }
        QVERIFY2(message.contains(QStringLiteral("Phase 4")) && message.contains(QStringLiteral("summary failed")),
                 qPrintable(message));
        QCOMPARE(fixture.stored(QStringLiteral("Position"), HrFixture::LineSupervisor, QStringLiteral("Level")).toInt(), 3);
        // Still "stale" means the failing phase left no change in this row, while the level above
        // was kept: each phase stands or falls by itself.
        QCOMPARE(fixture.stored(QStringLiteral("Employment"), 5001, QStringLiteral("PositionDescription")).toString(),
                 QStringLiteral("stale"));
        // The busy state has to be released on the way out through the exception too.
        QCOMPARE(fixture.ui.busyDepth, 0);
    }
};

// The class carries Q_OBJECT inside a .cpp file, so the moc output has to be included after it or
// its meta-object would be undefined at link time.
QTEST_MAIN(TestLocationSync)
#include "tst_locationsync.moc"
