/*
 * Upgrades databases laid out as older versions left them and checks which items run, what they
 * change and what remains after a failure. Each test gets a new fixture, gives it an old layout
 * and the rows it needs, and then calls upgrade, which passes the stored version and the fixed
 * target version to the driver, with or without a window. The Upgrade table records the outcome by
 * version: the done mark, the last step and the error lines. The later slots call single parts
 * directly, such as the numbered statements and the rights rewrites.
 */
#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "admin/upgrade/TFUpgrade.h"
#include "admin/upgrade/UpgradeDriver.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"

#include "UpgradeFixture.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/Rights.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>

// Lets the type be used as a test data column and in QFETCH, so it has to stand before those uses.
Q_DECLARE_METATYPE(Upgrade::Version)

namespace {

// The version every run upgrades to; a completed run stamps it as 5.6.1.0.
const Upgrade::Version Program{5, 6, 1};

QString rightsWith(const QList<QPair<int, QChar>> &set, int length = 571)
{
    // Positions are plain string indexes counted from 0 and have to be below length. A shorter
    // length imitates the text of an older version, to which the upgrade has yet to add rights.
    QString rights(length, QLatin1Char('N'));
    for (const auto &[position, value] : set)
        rights[position] = value;
    return rights;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
    std::unique_ptr<UpgradeFixture> m_data;

    QVariant value(const QString &sql) { return m_data->value(sql); }
    void exec(const QString &sql) { m_data->exec(sql); }
    Engine::Database *db() { return &m_data->database(); }

    void addUser(const QString &code, const QString &rights)
    {
        m_data->insert(QStringLiteral("User"), {{QStringLiteral("Code"), code}, {QStringLiteral("HRSecurity"), rights}});
    }

    QString rightsOf(const QString &code)
    {
        return m_data->value(QStringLiteral("SELECT HRSecurity FROM \"User\" WHERE Code = :Code"),
                             {{QStringLiteral("Code"), code}})
            .toString();
    }

    void stampVersion(const QString &version)
    {
        // Leaves exactly one Registration row, which is why storedVersion can read the table
        // without a condition.
        exec(QStringLiteral("DELETE FROM Registration"));
        m_data->insert(QStringLiteral("Registration"),
                       {{QStringLiteral("Code"), QStringLiteral("AC01")},
                        {QStringLiteral("Product"), QStringLiteral("HR")},
                        {QStringLiteral("Primary"), true},
                        {QStringLiteral("IniSettings"), QStringLiteral("[Options]\r\nVersion=") + version}});
    }

    QString storedVersion()
    {
        return value(QStringLiteral("SELECT IniSettings FROM Registration")).toString().section(QStringLiteral("Version="), 1).section(QLatin1Char('\n'), 0, 0).trimmed();
    }

    QStringList backups() const
    {
        return QDir(m_data->location().CustomDir).entryList({QStringLiteral("tables-before-upgrade-*")}, QDir::Files);
    }

    bool upgraded(const QString &version)
    {
        // A refused upgrade leaves no Upgrade table, so its existence is checked before the query.
        // A version without a row gives a null value, which counts as not upgraded.
        return db()->tableExists(QStringLiteral("Upgrade"))
            && m_data->value(QStringLiteral("SELECT Upgraded FROM Upgrade WHERE Version = :Version"),
                             {{QStringLiteral("Version"), version}})
                   .toBool();
    }

    // The upgrade as the program runs it, with its window.
    bool upgrade(const Upgrade::Version &stored, Admin::TFUpgrade *window)
    {
        // The driver is not handed the window but finds it through this static pointer; null means
        // a run without one. The result is true when the upgrade was refused and false when it
        // went through.
        Admin::TFUpgrade::FUpgrade = window;
        return FirstTimeCustom::UpgradeDatabaseAt(m_data->location(), stored, Program);
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init() { m_data = std::make_unique<UpgradeFixture>(); }

    void cleanup()
    {
        // The windows are local variables of the tests, so the pointer would otherwise still refer
        // to a destroyed one when the next test begins.
        Admin::TFUpgrade::FUpgrade = nullptr;
        m_data.reset();
    }

    void refusesTooOldDatabases_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("message");
        // The columns are minor and then major, so 2.9.9 is entered as 9 and 2. QFETCH goes by
        // name, so the order matters only in these rows.
        QTest::newRow("2.9.9") << 9 << 2 << "You have V1.x or V2.x of the product.  You must upgrade to V3.0 first";
        QTest::newRow("3.0.5") << 0 << 3 << "You have V3.0 of the product.  You must upgrade to V3.1 first";
    }

    void refusesTooOldDatabases()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, message);
        ScriptedUiServices ui;
        QVERIFY(upgrade({quint16(major), quint16(minor), 5}, nullptr));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains(message));
        // The refusal comes before anything is touched: no bookkeeping table and no backup.
        QVERIFY(!db()->tableExists(QStringLiteral("Upgrade")));
        QVERIFY(backups().isEmpty());
    }

    void theLastVersionOnlyChecksTheTables()
    {
        ScriptedUiServices ui;
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({5, 6, 0}, &window));
        // No item is due after 5.6.0, so the list holds the table check alone and no backup is
        // made.
        QCOMPARE(window.clbUpgrade()->count(), 1);
        QCOMPARE(window.clbUpgrade()->item(0)->text(), QStringLiteral("Check tables for errors"));
        QCOMPARE(window.clbUpgrade()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(window.txtLine1()->text(), QStringLiteral("Upgrade Completed"));
        QVERIFY(window.txtLine2()->isHidden());
        QVERIFY(backups().isEmpty());
        QVERIFY(ui.dialogs.isEmpty());
    }

    // 3.5.9: custom step 9 on, shared 6 to 9, every script; step 8 does not run.
    void runsEveryDueItemOnceAndTicksIt()
    {
        ScriptedUiServices ui;
        m_data->useLayoutOf({3, 5, 9});
        stampVersion(QStringLiteral("3.5.9.0"));
        addUser(QStringLiteral("ADMIN"), rightsWith({{44, 'Y'}, {194, 'Y'}}, 560));
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({3, 5, 9}, &window));
        // The table check takes index 0 and 33 version entries follow, so the last one stands at
        // index 33.
        QCOMPARE(window.clbUpgrade()->count(), 1 + 33);
        QCOMPARE(window.clbUpgrade()->item(1)->text(), QStringLiteral("V3.6.0 items"));
        QCOMPARE(window.clbUpgrade()->item(33)->text(), QStringLiteral("V5.6.0 items"));
        for (int i = 0; i < window.clbUpgrade()->count(); ++i)
            QCOMPARE(window.clbUpgrade()->item(i)->checkState(), Qt::Checked);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Upgrade WHERE Upgraded = True")).toInt(), 34);
        QVERIFY(value(QStringLiteral("SELECT Version FROM Upgrade WHERE Version = '3.5.5'")).isNull());
        QCOMPARE(storedVersion(), QStringLiteral("5.6.1.0"));
        const QString rights = rightsOf(QStringLiteral("ADMIN"));
        QCOMPARE(rights.size(), 563); // 4.0.3 put the leave right in at 559, 5.0.0 one more at the end
        // One right goes in ahead of index 44 and moves the mark to 45. With the two later
        // additions the length is 560 + 1 + 2 = 563.
        QCOMPARE(rights.at(45), QLatin1Char('Y'));
        QCOMPARE(rights.at(558), QLatin1Char('Y'));
        QCOMPARE(value(QStringLiteral("SELECT DescriptionShort FROM TableCode WHERE Code = 330")).toString(),
                 QStringLiteral("Prescript"));
        // The upd_ tables serve only during the merge and have to be gone once the upgrade is
        // done.
        QVERIFY(!db()->tableExists(QStringLiteral("upd_rbItem")));
        QVERIFY(!db()->tableExists(QStringLiteral("upd_rbfield")));
        if (!m_data->isPostgres())
            QCOMPARE(backups().size(), 1);

        // A second run from the same stamp finds every item done: nothing shifts again.
        QVERIFY(!upgrade({3, 5, 9}, &window));
        QCOMPARE(rightsOf(QStringLiteral("ADMIN")), rights);
        QVERIFY(ui.dialogs.isEmpty());
    }

    // From 3.1.0 every item runs on the layout that version left.
    void bringsAnOldLayoutForward()
    {
        ScriptedUiServices ui;
        m_data->useLayoutOf({3, 1, 0});
        QVERIFY(!db()->tableExists(QStringLiteral("LocationPolicy")));
        exec(QStringLiteral("ALTER TABLE Staff DROP Initials")); // no item adds it back
        addUser(QStringLiteral("JSMITH"), rightsWith({{331, 'Y'}}));
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({3, 1, 0}, &window));
        QCOMPARE(window.clbUpgrade()->count(), 1 + 41);
        QCOMPARE(window.clbUpgrade()->item(1)->text(), QStringLiteral("V3.2.0 items"));
        for (int i = 0; i < window.clbUpgrade()->count(); ++i)
            QCOMPARE(window.clbUpgrade()->item(i)->checkState(), Qt::Checked);
        QVERIFY(db()->tableExists(QStringLiteral("LocationPolicy")));
        QVERIFY(db()->tableExists(QStringLiteral("Prescription")));
        QCOMPARE(rightsOf(QStringLiteral("JSMITH")).at(332), QLatin1Char('Y'));
        QCOMPARE(value(QStringLiteral("SELECT Description FROM ImportDefinition WHERE Code = 100")).toString(),
                 QStringLiteral("HR3"));
        // The delivered dictionary rows, merged by the shared steps of 4.0.0 and 4.0.5.
        QCOMPARE(value(QStringLiteral("SELECT Id FROM rbField WHERE TableName = 'Prescription.DAT' AND FieldName = "
                                      "'Method'")).toInt(),
                 5106);
        // No item restores the column dropped above. The closing table check does, and notes it in
        // the row of the program's own version.
        QVERIFY(value(QStringLiteral("SELECT UpgError FROM Upgrade WHERE Version = '5.6.1'"))
                    .toString()
                    .contains(QStringLiteral(" The table check added Staff.Initials\r\n")));
        QVERIFY(ui.dialogs.isEmpty());
    }

    void listsTheItemsDueSinceTheStoredVersion_data()
    {
        QTest::addColumn<Upgrade::Version>("stored");
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("firstEntry");
        QTest::addColumn<QString>("ran");
        QTest::addColumn<QString>("notRun");
        QTest::newRow("4.4.0") << Upgrade::Version{4, 4, 0} << 21 << "V4.5.0 items" << "4.5.0" << "4.4.0";
        QTest::newRow("4.3.5: 4.4.0 runs without an entry") << Upgrade::Version{4, 3, 5} << 21 << "V4.5.0 items"
                                                            << "4.4.0" << "4.3.0";
        // An item is due when its version is later than the stored one: 3.3.2 still needs 3.3.3
        // and lists 40 entries, while 3.3.3 no longer does and lists 39.
        QTest::newRow("3.3.2") << Upgrade::Version{3, 3, 2} << 40 << "V3.3.3 items" << "3.3.3" << "3.3.0";
        QTest::newRow("3.3.3") << Upgrade::Version{3, 3, 3} << 39 << "V3.4.0 items" << "3.4.0" << "3.3.3";
    }

    void listsTheItemsDueSinceTheStoredVersion()
    {
        QFETCH(Upgrade::Version, stored);
        QFETCH(int, entries);
        QFETCH(QString, firstEntry);
        QFETCH(QString, ran);
        QFETCH(QString, notRun);
        m_data->useLayoutOf(stored);
        Admin::TFUpgrade window;
        QVERIFY(!upgrade(stored, &window));
        QCOMPARE(window.clbUpgrade()->count(), entries);
        QCOMPARE(window.clbUpgrade()->item(1)->text(), firstEntry);
        QCOMPARE(window.clbUpgrade()->item(entries - 1)->checkState(), Qt::Checked);
        QVERIFY(upgraded(ran));
        QVERIFY(!db()->tableExists(QStringLiteral("Upgrade"))
                || value(QStringLiteral("SELECT Version FROM Upgrade WHERE Version = '%1'").arg(notRun)).isNull());
    }

    // A failure mid-item leaves nothing of that item and keeps the stamp; the next run starts
    // at that item, and what earlier items did is done once.
    void aFailedItemIsUndoneAndTheNextRunResumesThere()
    {
        m_data->useLayoutOf({3, 5, 9});
        stampVersion(QStringLiteral("3.5.9.0"));
        addUser(QStringLiteral("JSMITH"), rightsWith({{44, 'Y'}}, 560));
        // Takes away a column that the 3.6.8 item needs, so the run stops there, after 3.6.3 has
        // been completed.
        exec(QStringLiteral("ALTER TABLE Staff DROP Class"));
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, upgrade({3, 5, 9}, nullptr));
        QVERIFY(upgraded(QStringLiteral("3.6.3")));
        QVERIFY(!upgraded(QStringLiteral("3.6.8")));
        // The failed item had this dictionary row to add; its absence shows that the item was
        // rolled back as a whole.
        QVERIFY(value(QStringLiteral("SELECT FieldName FROM rbField WHERE FieldName = 'LinkingKey'")).isNull());
        QCOMPARE(storedVersion(), QStringLiteral("3.5.9.0"));
        const QString shifted = rightsOf(QStringLiteral("JSMITH"));
        // The shift made by an earlier, completed item stays: 560 + 1 = 561.
        QCOMPARE(shifted.size(), 561);
        if (!m_data->isPostgres())
            QCOMPARE(backups().size(), 1);

        exec(QStringLiteral("ALTER TABLE Staff ADD Class CHAR(40)"));
        // Starts from the same stored version as before, so only the done marks in the Upgrade
        // table keep the finished items from running twice.
        QVERIFY(!upgrade({3, 5, 9}, nullptr));
        QCOMPARE(value(QStringLiteral("SELECT FieldAlias FROM rbField WHERE FieldName = 'LinkingKey'")).toString(),
                 QStringLiteral("Linking Key"));
        QVERIFY(upgraded(QStringLiteral("5.6.0")));
        // Only the two later rewrites are added to the text kept from the first run: a Y put in at
        // 558 and one at the end. A repeated first shift would move everything by one more.
        QCOMPARE(rightsOf(QStringLiteral("JSMITH")), QString(shifted).insert(558, QLatin1Char('Y')) + QLatin1Char('Y'));
        QCOMPARE(storedVersion(), QStringLiteral("5.6.1.0"));
    }

    void aSecondProgramIsKeptOut()
    {
        ScriptedUiServices ui;
        auto other = m_data->data().newSession(QStringLiteral("sesOther"));
        Engine::Database *theirs = TestBackend::openDatabase(*other, QStringLiteral("DBCustom"), m_data->data().folder());
        int holder = 0;
        // The lock goes by name and does not need the table, which does not exist yet. The address
        // of holder identifies the owner, so the same one has to be used for unlocking.
        QVERIFY(theirs->tryLockRecord(QStringLiteral("Upgrade"), QStringLiteral("upgrade"), &holder));
        QVERIFY(upgrade({4, 0, 0}, nullptr));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains(QStringLiteral("another workstation")));
        QVERIFY(!db()->tableExists(QStringLiteral("Upgrade")));
        theirs->unlockAll(&holder);
    }

    void numberedStatementsResumeAndLogTheirFailure()
    {
        m_data->openUpgradeSession();
        BeginUpgradeVersion(QStringLiteral("4.8.0"));
        Custom::UpgradeRecordStep(5);
        // Beginning the same version again reads back the step recorded for it, as a run resumed
        // after a break would.
        BeginUpgradeVersion(QStringLiteral("4.8.0"));
        QCOMPARE(Custom::LastUpgradeStep, 5);
        Custom::UpgradeStep(QStringLiteral("INSERT INTO \"Table\" (\"Table\") VALUES (1)"), 5); // skipped
        // With step 5 recorded, number 5 is passed over and 6 runs, so the table gets one row and
        // not two.
        Custom::UpgradeStep(QStringLiteral("INSERT INTO \"Table\" (\"Table\") VALUES (6)"), 6);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM \"Table\"")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT UpgStep FROM Upgrade WHERE Version = '4.8.0'")).toInt(), 6);

        Custom::UpgradeErrorLines().clear();
        {
            // The scope ends without a commit and rolls back. The error lines are held in memory
            // and written only afterwards, because inside the scope they would be undone too.
            Engine::TransactionScope unit(&Custom::UpgradeDatabase());
            QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                     Custom::UpgradeStep(QStringLiteral("UPDATE NoSuchTable SET A = 1"), 7));
        }
        Upgrade::writeErrorLines(QStringLiteral("4.8.0"), Custom::UpgradeErrorLines());
        const QString log = value(QStringLiteral("SELECT UpgError FROM Upgrade WHERE Version = '4.8.0'")).toString();
        QCOMPARE(log.count(QStringLiteral(" UpgStep: 7. ")), 1);
        QVERIFY(log.endsWith(QStringLiteral("\r\n")));
        // Each line has 19 characters in front, and the step text begins right after them.
        QCOMPARE(log.mid(19, 12), QStringLiteral(" UpgStep: 7."));
    }

    void columnAdditionsThatExistAreSkipped()
    {
        m_data->openUpgradeSession();
        const QString db = Custom::UpgradeDatabaseName;
        QVERIFY(Custom::UpgradeColumnExists(QStringLiteral("alter table Contact add LinkingKey char(50) at 23;"), db));
        // Only the first addition of a statement decides: LinkingKey exists, so this one counts as
        // present although Nope does not, and the next one, with the order turned round, does not.
        QVERIFY(Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE Contact ADD \"LinkingKey\" char(50), ADD Nope int"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE Contact ADD Nope int, ADD LinkingKey char(50)"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("alter table Staff redefine Class varchar(40);"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE NoSuchTable ADD X int"), db));
        // Run for real: the column is there already, so the statement has to be passed over
        // without an error.
        Custom::UpgradeStep(QStringLiteral("alter table Contact add LinkingKey char(50) at 23;"), 0);
    }

    void rightsRewrites()
    {
        QString step2 = rightsWith({{331, 'Y'}, {81, 'Y'}, {566, 'Y'}});
        Upgrade::shiftRightsOfStep2(step2);
        // The mark at 331 is found on both sides, at 330 and 332, and the one at 566 at 565 and
        // 567, so a plain shift by one place would not pass.
        QCOMPARE(step2.at(330), QLatin1Char('Y'));
        QCOMPARE(step2.at(332), QLatin1Char('Y'));
        QCOMPARE(step2.at(82), QLatin1Char('Y'));
        QCOMPARE(step2.at(565), QLatin1Char('Y'));
        QCOMPARE(step2.at(567), QLatin1Char('Y'));

        QString admin = rightsWith({{552, 'Y'}, {557, 'Y'}});
        QString user = rightsWith({{552, 'Y'}});
        Upgrade::rightsOfStep5(admin, true);
        Upgrade::rightsOfStep5(user, false);
        // Four granted rights are added at the end, 571 + 4 = 575. ADMIN loses the marks at 552
        // and 557, while another user keeps the one at 552.
        QCOMPARE(admin.size(), 575);
        QCOMPARE(admin.at(552), QLatin1Char('N'));
        QCOMPARE(admin.at(557), QLatin1Char('N'));
        QVERIFY(admin.endsWith(QStringLiteral("YYYY")));
        QCOMPARE(user.at(552), QLatin1Char('Y'));

        // The length tells whether the right is already there: 571 characters stay as they are,
        // and 570 get a Y put in at 558.
        QString full = rightsWith({}, 571);
        QString shorter = rightsWith({{558, 'N'}}, 570);
        Upgrade::rightsOfStep9(full);
        Upgrade::rightsOfStep9(shorter);
        QCOMPARE(full.size(), 571);
        QCOMPARE(shorter.size(), 571);
        QCOMPARE(shorter.at(558), QLatin1Char('Y'));
    }

    void incidentAttachmentTabsMoveOnce_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shifted");
        QTest::newRow("tab 1") << "HROHSIncide17_1" << "HROHSIncide17_2";
        QTest::newRow("tab 3") << "HROHSIncide17_3" << "HROHSIncide17_4";
        // Tab 4 stays where it is, although tab 3 moves to 4. A code without a tab number or of
        // another kind is returned unchanged.
        QTest::newRow("tab 4") << "HROHSIncide17_4" << "HROHSIncide17_4";
        QTest::newRow("no tab") << "HROHSIncide17" << "HROHSIncide17";
        QTest::newRow("other kind") << "HROHSHazard17_1" << "HROHSHazard17_1";
    }

    void incidentAttachmentTabsMoveOnce()
    {
        QFETCH(QString, code);
        QFETCH(QString, shifted);
        QCOMPARE(Upgrade::shiftedIncidentAttachCode(code, QStringLiteral("HROHSIncide")), shifted);
    }

    void theWindowCountsStarsAndTicks()
    {
        Admin::TFUpgrade window;
        // The line holds 36 stars at most; the next call starts it again with one.
        for (int i = 0; i < 36; ++i)
            window.UpgradeProgress();
        QCOMPARE(window.lblWork()->text(), QString(36, QLatin1Char('*')));
        window.UpgradeProgress();
        QCOMPARE(window.lblWork()->text(), QStringLiteral("*"));
        window.CreateEntry(QStringLiteral("V3.2.0 items"));
        int index = 0;
        window.TickEntry(index);
        // There is only one entry, so the second call finds nothing to tick and has to leave the
        // index at 1. The index is passed by reference and moves on with each entry ticked.
        window.TickEntry(index);
        QCOMPARE(index, 1);
        QCOMPARE(window.clbUpgrade()->item(0)->checkState(), Qt::Checked);
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
