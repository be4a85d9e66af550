// The payroll programs and template rows that an old database gets on its way up the chain.

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "UpgradeFixture.h"

#include "admin/upgrade/UpgradeDriver.h"
#include "admin/upgrade/scripts/PayrollPrograms.h"

#include <QtTest>

class TestUpgradePayrollRows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void theFirstProgramsArriveWhole()
    {
        // The old layout has to be in place before the upgrade runs, and the scripted services
        // must exist by then so that dialogs raised on the way are collected and can be checked.
        UpgradeFixture data;
        data.useLayoutOf({3, 1, 0});
        ScriptedUiServices ui;
        QVERIFY(!FirstTimeCustom::UpgradeDatabaseAt(data.location(), {3, 1, 0}, {5, 6, 1}));
        QVERIFY(ui.dialogs.isEmpty());

        const QList<QVariantMap> expected = PayrollPrograms::firstPrograms();
        // Fixes the number of programs, so that a shortened or empty list cannot let the loop pass
        // with little or nothing compared.
        QCOMPARE(expected.size(), 16);
        for (const QVariantMap &program : expected) {
            // A later version gives Arrow SQL the id its template names.
            const QString id = program.value("Id") == QLatin1String("arrowsql") ? QStringLiteral("arrows") : program.value("Id").toString();
            const QList<QList<QVariant>> stored = data.rows(
                QStringLiteral("SELECT Name, DefaultDriver, AllowCreate, TemplateGenKey, DSNCreateInfo, File, Registry "
                               "FROM PLProgram WHERE Id = :Id"),
                {{QStringLiteral("Id"), id}});
            // One row exactly, neither lost nor doubled, and only then is stored[0] valid. The
            // indexes below follow the column order of the SELECT.
            QCOMPARE(stored.size(), 1);
            QCOMPARE(stored[0][0].toString(), program.value("Name").toString());
            QCOMPARE(stored[0][1].toString(), program.value("DefaultDriver").toString());
            QCOMPARE(stored[0][2].toBool(), program.value("AllowCreate").toBool());
            QCOMPARE(stored[0][3].toInt(), program.value("TemplateGenKey").toInt());
            QCOMPARE(stored[0][4].toString(), program.value("DSNCreateInfo").toString());
            QCOMPARE(stored[0][5].toString(), program.value("File").toString());
            QCOMPARE(stored[0][6].toString(), program.value("Registry").toString());
        }

        // The texts as the programs read them.
        const QString attache = data.value("SELECT File FROM PLProgram WHERE Id = 'attache'").toString();
        QVERIFY(attache.startsWith("[EXE_PATH]\\[DSN_NAME].db\r\n;\r\n"));
        // The separators are part of the check: this line has a blank after the name, while the
        // next one expects a tab.
        QVERIFY(attache.contains("\r\nPAYROLL_EMPLOYEE_OTHACCT [DB_PATH]\\emploact.dat\r\n"));
        QVERIFY(attache.contains("\r\nPAYROLL_EMPLOYEE_MASTER\t[DB_PATH]\\employee.dat\r\n"));
        QVERIFY(attache.endsWith("PAYROLL_PAY_POINT\t[DB_PATH]\\ppoint.dat"));
        const QString paveno = data.value("SELECT File FROM PLProgram WHERE Id = 'paveno'").toString();
        QVERIFY(paveno.startsWith("[DB_PATH]\\[DSN_NAME].db\r\n[DSN_NAME].DB\r\n\r\nTABLE ALLOW_DEDN([DB_PATH]\\allded.dat\r\n"));
        QVERIFY(paveno.endsWith("TABLE TAXCODES([DB_PATH]\\taxcodes.dat\r\n"));
        // The TABLE lines open a parenthesis that is never closed, and the stored text has to keep
        // it that way.
        QVERIFY(!paveno.contains(')'));
        const QString ruvaster = data.value("SELECT Registry FROM PLProgram WHERE Id = 'ruvaster'").toString();
        // The inner brackets belong to the placeholder and the outer ones to the registry key,
        // hence the double bracket at the end.
        QVERIFY(ruvaster.startsWith("[HKEY_CURRENT_USER\\Software\\ODBC\\ODBC.INI\\[DSN_NAME]]\r\n\"ConnectionType\"=\"Local\"\r\n"));
        QVERIFY(ruvaster.contains("\r\n\"UID\"=[USER_NAME]\r\n\"PWD\"=[PASSWORD]\r\n"));
        QVERIFY(ruvaster.endsWith("\"StrictChangeDetection\"=\"False\""));
        // The loop compares texts, where NULL and empty look the same, so the missing driver is
        // checked here as a real NULL.
        QVERIFY(data.value("SELECT DefaultDriver FROM PLProgram WHERE Id = 'generic'").isNull());
    }
};

QTEST_MAIN(TestUpgradePayrollRows)
#include "tst_upgradepayrollrows.moc"
