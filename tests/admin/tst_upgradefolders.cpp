/*
 * Upgrades data from 3.5.9 to 5.6.1 with the tables split over two databases, each in its own
 * folder, and checks that no dialog appears and that a user's rights string grows as expected. The
 * databases are built from the catalogue, cut back to look older, and then handed to the driver by
 * folder alone.
 */
#include "admin/upgrade/TFUpgrade.h"
#include "admin/upgrade/UpgradeDriver.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "platform/Clock.h"
#include "shared/LocationFile.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

// The product and the common data in folders of their own, as a location file may keep them.
class TestUpgradeFolders : public QObject
{
    Q_OBJECT

private slots:
    void upgradesDataKeptInTwoFolders()
    {
        if (TestBackend::isPostgres())
            QSKIP("one server database holds both");
        // Shared by the whole process, so it is set before anything that may read it.
        ShareState::instance().ProductCode = QStringLiteral("HR");
        ScriptedUiServices ui;
        TestDatabase data(QStringLiteral("sesFolders"));
        Engine::Database *common = data.addDatabase(QStringLiteral("DBCommon"), QStringLiteral("common"));
        Engine::Database *custom = data.addDatabase(QStringLiteral("DBCustom"), QStringLiteral("custom"));
        // A table goes by its catalogue entry; whatever is not DBCustom lands in the common
        // database.
        for (const Engine::TableDef &table : Catalogue::tables())
            (table.database == QLatin1String("DBCustom") ? custom : common)->ensureTable(table);
        // The users of 3.5.9 had no area columns yet: 4.6.0 and 5.0.0 add them, 5.5.0 drops most.
        for (const char *column : {"AreaFlag", "AreaGroupOverride"})
            Engine::DatabaseSql::run(*common, QStringLiteral("ALTER TABLE \"User\" DROP %1").arg(QLatin1String(column)),
                                     [](const QString &) { return QVariant(); }, false);
        // The callback supplies the value of :Rights, a string of 570 letters that the final check
        // measures again.
        Engine::DatabaseSql::run(*common, QStringLiteral("INSERT INTO \"User\" (Code, HRSecurity) VALUES ('JSMITH', :Rights)"),
                                 [](const QString &) { return QVariant(QString(570, QLatin1Char('N'))); }, false);
        LocationSettings location;
        location.CommonDir = data.folder(QStringLiteral("common"));
        location.CustomDir = data.folder(QStringLiteral("custom"));
        QVERIFY(!FirstTimeCustom::UpgradeDatabaseAt(location, {3, 5, 9}, {5, 6, 1}));
        QVERIFY(ui.dialogs.isEmpty());
        // Reads through the handle opened before the upgrade; 570 letters plus one from each of
        // two steps make 572.
        QCOMPARE(Engine::DatabaseSql::run(*common, QStringLiteral("SELECT HRSecurity FROM \"User\""),
                                          [](const QString &) { return QVariant(); }, true)
                     .rows.first().value(0).toString().size(),
                 572); // the 3.6.0 step's new right and 5.0.0's
    }
};

QTEST_MAIN(TestUpgradeFolders)
#include "tst_upgradefolders.moc"
