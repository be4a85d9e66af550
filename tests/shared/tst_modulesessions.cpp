/*
 * Checks how LocationSettings become engine sessions. ModuleSessions::create() takes a module's
 * database name and returns a session with its own name, lock settings and private folder, holding
 * a database that points to the matching folder or, in remote mode, carrying the server settings.
 * defaultSession() hands out one shared session that is configured on first use. The settings come
 * from ini lines in memory, so the folders named here need not exist.
 */
#include "shared/MemIniFile.h"
#include "shared/ModuleSessions.h"

#include "engine/Database.h"
#include "engine/Errors.h"

#include <QDir>
#include <QTest>

class TestModuleSessions : public QObject
{
    Q_OBJECT
private slots:
    void localFolders_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("retries");
        QTest::newRow("security") << "DBSecurity" << "sesDBSecurity" << "/data/common" << 5;
        QTest::newRow("common") << "DBCommon" << "sesDBCommon" << "/data/common" << 5;
        QTest::newRow("custom") << "DBCustom" << "sesDBCustom" << "/data/product" << 5;
        QTest::newRow("e-mail") << "DBEmail" << "sesDBEmail" << "/data/mail" << 5;
        // Differs from the other rows twice: the session name is spelled "Paylink" with a small l,
        // and the lock is tried 15 times instead of 5. It has no folder key of its own and uses
        // the product folder.
        QTest::newRow("payroll link follows the product folder") << "DBPayLink" << "sesDBPaylink" << "/data/product"
                                                                 << 15;
    }
    void localFolders()
    {
        QFETCH(QString, database);
        QFETCH(QString, session);
        QFETCH(QString, folder);
        QFETCH(int, retries);
        const LocationSettings settings = LocationFile::parse(
            MemIniFile(QStringList{"[Location]", "Common=/data/common", "Dunsvale=/data/product", "Email=/data/mail"}),
            QStringLiteral("Dunsvale"));
        const auto configured = ModuleSessions::create(settings, database);
        QCOMPARE(configured->name(), session);
        QCOMPARE(configured->mode(), Engine::Session::Mode::Local);
        QCOMPARE(configured->lockRetryCount(), retries);
        QCOMPARE(configured->lockWaitTime(), 100);
        // The private folder is the system's temporary folder with a slash at the end, which
        // tempPath() does not supply.
        QCOMPARE(configured->privateDir(), QDir::tempPath() + QLatin1Char('/'));
        Engine::Database *db = configured->database(database);
        // Stops the test here if the session has no database of that name, before the next line
        // would follow a null pointer.
        QVERIFY(db);
        QCOMPARE(db->directory(), folder);
    }

    void remoteSession()
    {
        LocationSettings settings = LocationFile::parse(
            MemIniFile(QStringList{"[Location]", "Common=/data/common", "[Server]", "RemoteAddress=10.1.2.3", "Port=6000"}),
            QStringLiteral("Dunsvale"));
        // Must come before create(), as a caller in remote mode would do it: from here on
        // CommonDir holds "PESAF" and no longer a folder path.
        settings.useRemoteDatabaseName();
        const auto session = ModuleSessions::create(settings, QStringLiteral("DBCommon"));
        QCOMPARE(session->mode(), Engine::Session::Mode::Remote);
        QCOMPARE(session->serverSettings().host, QStringLiteral("10.1.2.3"));
        QCOMPARE(session->serverSettings().port, 6000);
        // No Database= is given, so this is the default name, while host and port come from the
        // ini lines.
        QCOMPARE(session->serverSettings().database, QStringLiteral("PESAF"));
        QVERIFY(session->database(QStringLiteral("DBCommon")));
    }

    void defaultSessionIsConfiguredOnce()
    {
        // Holds only while no other test in this program has asked for the default session, since
        // its configuration lasts for the whole process.
        QVERIFY(!ModuleSessions::defaultSessionConfigured());
        const LocationSettings remote = LocationFile::parse(MemIniFile(QStringList{"[Server]", "RemoteHost=db"}),
                                                            QStringLiteral("Dunsvale"));
        Engine::Session &first = ModuleSessions::defaultSession(remote);
        QCOMPARE(first.mode(), Engine::Session::Mode::Remote);
        QCOMPARE(first.serverSettings().host, QStringLiteral("db"));
        // Empty settings would mean local mode. The second call must ignore them and return the
        // same object, still remote, so the first caller decides.
        Engine::Session &again = ModuleSessions::defaultSession(LocationSettings());
        QCOMPARE(&again, &first);
        QCOMPARE(again.mode(), Engine::Session::Mode::Remote);
        QVERIFY(ModuleSessions::defaultSessionConfigured());
    }

    void unknownDatabaseIsAnError()
    {
        const LocationSettings settings;
        // The name is matched against a fixed set of databases; an unlisted one throws NotFound
        // and yields no half-configured session.
        QVERIFY_THROWS_EXCEPTION(Engine::NotFound, ModuleSessions::create(settings, QStringLiteral("DBOther")));
    }
};

QTEST_GUILESS_MAIN(TestModuleSessions)
#include "tst_modulesessions.moc"
