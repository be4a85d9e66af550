/*
 * Opens embedded databases through DatabaseStart and checks the tables, the sessions and the error
 * that result, then parses the location text it writes. A test that opens a database has its own
 * temporary folder, declared before the DatabaseStart, so the databases are destroyed before the
 * folder is removed.
 */
#include "foundation/DatabaseStart.h"

#include "shared/MemIniFile.h"
#include "shared/catalogue/Catalogue.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestDatabaseStart : public QObject
{
    Q_OBJECT
private slots:
    void newFolderBecomesAnEmptyDatabaseWithEveryTable()
    {
        QTemporaryDir dir;
        DatabaseStart start;
        start.open(DatabaseStart::embeddedSettings(dir.path()));
        QVERIFY(start.tableCount() > 0);
        QCOMPARE(start.tableCount(), int(Catalogue::tables().size()));
        Engine::Database *common = start.sessions().at(1)->databaseByName(QStringLiteral("DBCommon"));
        QVERIFY(common->tableExists(QStringLiteral("TableCode")));
        QVERIFY(common->tableExists(QStringLiteral("STAFF.DAT")));
    }

    void secondStartFindsTheTablesInPlace()
    {
        QTemporaryDir dir;
        {
            // The inner scope destroys the first start before the second opens the same folder, so
            // the second meets tables left on disk.
            DatabaseStart first;
            first.open(DatabaseStart::embeddedSettings(dir.path()));
        }
        DatabaseStart second;
        second.open(DatabaseStart::embeddedSettings(dir.path()));
        QCOMPARE(second.tableCount(), int(Catalogue::tables().size()));
    }

    void unusableFolderIsAClearErrorAndLeavesNothingOpen()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("not-a-folder"));
        // The unnamed QFile creates the file and closes it at the end of this statement, so the
        // path exists but is not a directory.
        QFile(file).open(QIODevice::WriteOnly);
        DatabaseStart start;
        try {
            start.open(DatabaseStart::embeddedSettings(file));
            QFAIL("a plain file was taken for a data folder");
        } catch (const Engine::EngineError &error) {
            QVERIFY2(error.message().contains(QStringLiteral("not-a-folder")), qPrintable(error.message()));
        }
        QVERIFY(start.sessions().empty());
    }

    void locationFileTextNamesTheFolderForEveryDatabase()
    {
        MemIniFile ini;
        // The text goes straight from the writer to the parser in memory, so this checks that the
        // two agree without a file on disk.
        ini.setText(DatabaseStart::locationFileText(QStringLiteral("/srv/hr")));
        const LocationSettings settings = LocationFile::parse(ini, QStringLiteral("Dunsvale"));
        QCOMPARE(settings.CommonDir, QStringLiteral("/srv/hr"));
        QCOMPARE(settings.EmailDir, QStringLiteral("/srv/hr"));
        QCOMPARE(settings.CustomDir, QStringLiteral("/srv/hr"));
        QVERIFY(!settings.RemoteMode());
    }
};

QTEST_GUILESS_MAIN(TestDatabaseStart)
#include "tst_databasestart.moc"
