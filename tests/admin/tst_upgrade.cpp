#include "admin/upgrade/CommonFiles.h"
#include "admin/upgrade/CustomSteps.h"
#include "admin/upgrade/TFUpgrade.h"
#include "admin/upgrade/UpgradeDriver.h"
#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/VersionBookkeeping.h"

#include "HrFixture.h"
#include "LegacyLayout.h"
#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/Rights.h"
#include "platform/Clock.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QTest>

namespace {

const Upgrade::Version Program{5, 6, 1};

QString rightsWith(const QList<QPair<int, QChar>> &set, int length = 571)
{
    QString rights(length, QLatin1Char('N'));
    for (const auto &[position, value] : set)
        rights[position] = value;
    return rights;
}

} // namespace

class TestUpgrade : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    LocationSettings m_location;
    Engine::Database *m_db = nullptr;

    QVariant value(const QString &sql)
    {
        const auto rows = Engine::DatabaseSql::run(*m_db, sql, [](const QString &) { return QVariant(); }, true).rows;
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }

    void exec(const QString &sql) { Engine::DatabaseSql::run(*m_db, sql, [](const QString &) { return QVariant(); }, false); }

    void addUser(const QString &code, const QString &rights)
    {
        Engine::Table users;
        users.setDatabase(m_db);
        users.setTableName(QStringLiteral("User"));
        users.open();
        users.append();
        users.fieldByName(QStringLiteral("Code"))->setAsString(code);
        users.fieldByName(QStringLiteral("HRSecurity"))->setAsString(rights);
        users.post();
    }

    QString rightsOf(const QString &code)
    {
        Engine::Table users;
        users.setDatabase(m_db);
        users.setTableName(QStringLiteral("User"));
        users.open();
        return users.locate(QStringLiteral("Code"), code) ? users.fieldByName(QStringLiteral("HRSecurity"))->asString()
                                                         : QString();
    }

    void stampVersion(const QString &version)
    {
        Engine::Table registration;
        registration.setDatabase(m_db);
        registration.setTableName(QStringLiteral("Registration"));
        registration.open();
        if (registration.isEmpty()) {
            registration.append();
            registration.fieldByName(QStringLiteral("Code"))->setAsString(QStringLiteral("AC01"));
            registration.fieldByName(QStringLiteral("Product"))->setAsString(QStringLiteral("HR"));
            registration.fieldByName(QStringLiteral("Primary"))->setAsBoolean(true);
        } else {
            registration.edit();
        }
        registration.fieldByName(QStringLiteral("IniSettings"))->setAsString(QStringLiteral("[Options]\r\nVersion=") + version);
        registration.post();
    }

    QString storedVersion()
    {
        return value(QStringLiteral("SELECT IniSettings FROM Registration")).toString().section(QStringLiteral("Version="), 1).trimmed();
    }

    QStringList backups() const
    {
        return QDir(m_location.CustomDir).entryList({QStringLiteral("tables-before-upgrade-*")}, QDir::Files);
    }

    // The upgrade as the program runs it, with its window.
    bool upgrade(const Upgrade::Version &stored, Admin::TFUpgrade *window)
    {
        Admin::TFUpgrade::FUpgrade = window;
        return FirstTimeCustom::UpgradeDatabaseAt(m_location, stored, Program);
    }

    // The runner on its own: the upgrade session over the test data.
    std::unique_ptr<Engine::Session> runnerSession()
    {
        auto session = m_data->newSession(Custom::UpgradeSessionName);
        for (const QString &name : {Custom::UpgradeDatabaseName, Custom::UpgradeCommonName})
            TestBackend::openDatabase(*session, name, m_data->folder());
        return session;
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        ShareState::instance().ProductCode = QStringLiteral("HR");
        Clock::setFixed(QDateTime(QDate(2026, 12, 17), QTime(22, 30)));
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesUpgradeTest"));
        m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
        for (const Engine::TableDef &table : Catalogue::tables())
            m_db->ensureTable(table);
        if (m_data->isPostgres()) {
            m_location = HrFixture::serverLocation(*m_data);
        } else {
            m_location = LocationSettings();
            m_location.CommonDir = m_location.CustomDir = m_data->folder();
        }
        Custom::UpgradeVersion.clear();
        Custom::LastUpgradeStep = 0;
    }

    void cleanup()
    {
        Admin::TFUpgrade::FUpgrade = nullptr;
        m_db = nullptr;
        m_data.reset();
        Clock::setFixed(QDateTime());
    }

    void refusesTooOldDatabases_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("major");
        QTest::addColumn<QString>("message");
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
        QVERIFY(!m_db->tableExists(QStringLiteral("Upgrade")));
        QVERIFY(backups().isEmpty());
    }

    void theLastVersionOnlyChecksTheTables()
    {
        ScriptedUiServices ui;
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({5, 6, 0}, &window));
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
        stampVersion(QStringLiteral("3.5.9.0"));
        addUser(QStringLiteral("ADMIN"), rightsWith({{44, 'Y'}, {194, 'Y'}}, 560));
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({3, 5, 9}, &window));
        QCOMPARE(window.clbUpgrade()->count(), 1 + 33);
        QCOMPARE(window.clbUpgrade()->item(1)->text(), QStringLiteral("V3.6.0 items"));
        QCOMPARE(window.clbUpgrade()->item(33)->text(), QStringLiteral("V5.6.0 items"));
        for (int i = 0; i < window.clbUpgrade()->count(); ++i)
            QCOMPARE(window.clbUpgrade()->item(i)->checkState(), Qt::Checked);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Upgrade WHERE Upgraded = True")).toInt(), 34);
        QVERIFY(value(QStringLiteral("SELECT Version FROM Upgrade WHERE Version = '3.5.5'")).isNull());
        QCOMPARE(storedVersion(), QStringLiteral("5.6.1.0"));
        const QString rights = rightsOf(QStringLiteral("ADMIN"));
        QCOMPARE(rights.size(), 561);
        QCOMPARE(rights.at(45), QLatin1Char('Y'));
        QCOMPARE(value(QStringLiteral("SELECT DescriptionShort FROM TableCode WHERE Code = 330")).toString(),
                 QStringLiteral("Prescript"));
        QVERIFY(!m_db->tableExists(QStringLiteral("upd_rbItem")));
        QVERIFY(!m_db->tableExists(QStringLiteral("upd_rbfield")));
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
        LegacyLayout::build(*m_db, {3, 1, 0});
        QVERIFY(!m_db->tableExists(QStringLiteral("LocationPolicy")));
        addUser(QStringLiteral("JSMITH"), rightsWith({{331, 'Y'}}));
        Admin::TFUpgrade window;
        QVERIFY(!upgrade({3, 1, 0}, &window));
        QCOMPARE(window.clbUpgrade()->count(), 1 + 41);
        QCOMPARE(window.clbUpgrade()->item(1)->text(), QStringLiteral("V3.2.0 items"));
        for (int i = 0; i < window.clbUpgrade()->count(); ++i)
            QCOMPARE(window.clbUpgrade()->item(i)->checkState(), Qt::Checked);
        QVERIFY(m_db->tableExists(QStringLiteral("LocationPolicy")));
        QVERIFY(m_db->tableExists(QStringLiteral("Prescription")));
        QCOMPARE(rightsOf(QStringLiteral("JSMITH")).at(332), QLatin1Char('Y'));
        QCOMPARE(value(QStringLiteral("SELECT Description FROM ImportDefinition WHERE Code = 100")).toString(),
                 QStringLiteral("HR3"));
        // The delivered dictionary rows, merged by the shared steps of 4.0.0 and 4.0.5.
        QCOMPARE(value(QStringLiteral("SELECT Id FROM rbField WHERE TableName = 'Prescription.DAT' AND FieldName = "
                                      "'Method'")).toInt(),
                 5106);
        QVERIFY(ui.dialogs.isEmpty());
    }

    // Mid-item failure: the item leaves nothing, the stamp stays; the next run finishes it.
    void aFailedItemIsUndoneAndRunsAgain()
    {
        stampVersion(QStringLiteral("3.6.7.0"));
        exec(QStringLiteral("ALTER TABLE Staff DROP Class"));
        QVERIFY_THROWS_EXCEPTION(Engine::EngineError, upgrade({3, 6, 7}, nullptr));
        QVERIFY(value(QStringLiteral("SELECT FieldName FROM rbField WHERE FieldName = 'LinkingKey'")).isNull());
        QVERIFY(!m_db->tableExists(QStringLiteral("Upgrade"))); // made by the rolled-back item
        QCOMPARE(storedVersion(), QStringLiteral("3.6.7.0"));
        if (!m_data->isPostgres())
            QCOMPARE(backups().size(), 1);

        exec(QStringLiteral("ALTER TABLE Staff ADD Class CHAR(40)"));
        QVERIFY(!upgrade({3, 6, 7}, nullptr));
        QCOMPARE(value(QStringLiteral("SELECT FieldAlias FROM rbField WHERE FieldName = 'LinkingKey'")).toString(),
                 QStringLiteral("Linking Key"));
        QVERIFY(value(QStringLiteral("SELECT Upgraded FROM Upgrade WHERE Version = '3.6.8'")).toBool());
        QCOMPARE(storedVersion(), QStringLiteral("5.6.1.0"));
    }

    void aSecondProgramIsKeptOut()
    {
        ScriptedUiServices ui;
        auto other = m_data->newSession(QStringLiteral("sesOther"));
        Engine::Database *theirs = TestBackend::openDatabase(*other, QStringLiteral("DBCustom"), m_data->folder());
        int holder = 0;
        QVERIFY(theirs->tryLockRecord(QStringLiteral("Upgrade"), QStringLiteral("upgrade"), &holder));
        QVERIFY(upgrade({4, 0, 0}, nullptr));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains(QStringLiteral("another workstation")));
        QVERIFY(!m_db->tableExists(QStringLiteral("Upgrade")));
        theirs->unlockAll(&holder);
    }

    void numberedStatementsResumeAndLogTheirFailure()
    {
        const auto session = runnerSession();
        BeginUpgradeVersion(QStringLiteral("4.8.0"));
        Custom::UpgradeRecordStep(5);
        BeginUpgradeVersion(QStringLiteral("4.8.0"));
        QCOMPARE(Custom::LastUpgradeStep, 5);
        Custom::UpgradeStep(QStringLiteral("INSERT INTO \"Table\" (\"Table\") VALUES (1)"), 5); // skipped
        Custom::UpgradeStep(QStringLiteral("INSERT INTO \"Table\" (\"Table\") VALUES (6)"), 6);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM \"Table\"")).toInt(), 1);
        QCOMPARE(value(QStringLiteral("SELECT UpgStep FROM Upgrade WHERE Version = '4.8.0'")).toInt(), 6);

        Custom::UpgradeErrorLines().clear();
        {
            Engine::TransactionScope unit(&Custom::UpgradeDatabase());
            QVERIFY_THROWS_EXCEPTION(Engine::EngineError,
                                     Custom::UpgradeStep(QStringLiteral("UPDATE NoSuchTable SET A = 1"), 7));
        }
        Upgrade::writeErrorLines(QStringLiteral("4.8.0"), Custom::UpgradeErrorLines());
        const QString log = value(QStringLiteral("SELECT UpgError FROM Upgrade WHERE Version = '4.8.0'")).toString();
        QCOMPARE(log.count(QStringLiteral(" UpgStep: 7. ")), 1);
        QVERIFY(log.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(log.mid(19, 12), QStringLiteral(" UpgStep: 7."));
    }

    void columnAdditionsThatExistAreSkipped()
    {
        const auto session = runnerSession();
        const QString db = Custom::UpgradeDatabaseName;
        QVERIFY(Custom::UpgradeColumnExists(QStringLiteral("alter table Contact add LinkingKey char(50) at 23;"), db));
        QVERIFY(Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE Contact ADD \"LinkingKey\" char(50), ADD Nope int"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE Contact ADD Nope int, ADD LinkingKey char(50)"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("alter table Staff redefine Class varchar(40);"), db));
        QVERIFY(!Custom::UpgradeColumnExists(QStringLiteral("ALTER TABLE NoSuchTable ADD X int"), db));
        Custom::UpgradeStep(QStringLiteral("alter table Contact add LinkingKey char(50) at 23;"), 0);
    }

    void rightsRewrites()
    {
        QString step2 = rightsWith({{331, 'Y'}, {81, 'Y'}, {566, 'Y'}});
        Upgrade::shiftRightsOfStep2(step2);
        QCOMPARE(step2.at(330), QLatin1Char('Y'));
        QCOMPARE(step2.at(332), QLatin1Char('Y'));
        QCOMPARE(step2.at(82), QLatin1Char('Y'));
        QCOMPARE(step2.at(565), QLatin1Char('Y'));
        QCOMPARE(step2.at(567), QLatin1Char('Y'));

        QString admin = rightsWith({{552, 'Y'}, {557, 'Y'}});
        QString user = rightsWith({{552, 'Y'}});
        Upgrade::rightsOfStep5(admin, true);
        Upgrade::rightsOfStep5(user, false);
        QCOMPARE(admin.size(), 575);
        QCOMPARE(admin.at(552), QLatin1Char('N'));
        QCOMPARE(admin.at(557), QLatin1Char('N'));
        QVERIFY(admin.endsWith(QStringLiteral("YYYY")));
        QCOMPARE(user.at(552), QLatin1Char('Y'));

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
        for (int i = 0; i < 36; ++i)
            window.UpgradeProgress();
        QCOMPARE(window.lblWork()->text(), QString(36, QLatin1Char('*')));
        window.UpgradeProgress();
        QCOMPARE(window.lblWork()->text(), QStringLiteral("*"));
        window.CreateEntry(QStringLiteral("V3.2.0 items"));
        int index = 0;
        window.TickEntry(index);
        window.TickEntry(index);
        QCOMPARE(index, 1);
        QCOMPARE(window.clbUpgrade()->item(0)->checkState(), Qt::Checked);
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
