// Screenshots on a real X server: the import layout dialog, and the smart import panel with a
// file read into its grid.

#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "processes/smartimport/SmartImportPanel.h"
#include "processes/smartimport/TFImport.h"
#include "toolkit/DataGrid.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// Sets up just enough data to make each window worth looking at, then shows it and saves it as a
// picture. The checks before a picture make sure that it shows a filled window; the look itself is
// left to the reader.
class TestSmartImportSmoke : public QObject
{
    Q_OBJECT

    static void shoot(QWidget &window, const char *name)
    {
        window.show();
        // The window must be on screen before it is grabbed, and the short wait after that gives
        // pending paint events time to run.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::qWait(100);
        QVERIFY2(TestSupport::grabToPng(window, QLatin1String(name)), name);
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void layoutDialog()
    {
        RecordWindowFixture fixture;
        fixture.addRow(QStringLiteral("ImportDefinition"),
                       {{"Description", "CHRIS"},
                        {"FixedFlag", true},
                        {"FieldList", "PayrollKey|7,FirstName|15,Surname|18,@AddressHomeStreet2|28,Sex|6"},
                        {"DirectoryFileLoc", "/opt/hr/Import/CHRIS.txt"}});
        TFImport dialog(fixture.table(QStringLiteral("ImportDefinition")));
        shoot(dialog, "smartimport_layout");
    }

    void panelWithFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("staff.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The sample mixes a known key, new keys and the impossible date 31/2/99, so the picture
        // shows more than one kind of row.
        file.write("PayrollKey,Surname,FirstName,BirthDate,Sex\n"
                   "000123,Smith,John,12/4/70,M\n000777,Green,Tom,31/2/99,M\n000778,White,Sue,3/7/05,F\n");
        // Closing flushes the buffered text to disk; the panel opens the same path later.
        file.close();
        RecordWindowFixture fixture;
        fixture.addRow(QStringLiteral("ImportDefinition"),
                       {{"Description", "Payroll CSV"},
                        {"FixedFlag", false},
                        {"Separator", ","},
                        {"FieldList", "PayrollKey|0,Surname|0,FirstName|0,BirthDate|0,Sex|0"},
                        {"DirectoryFileLoc", path}});
        TCommonTables::Security security;
        security.registration = &fixture.table(QStringLiteral("Registration"));
        QVERIFY(fixture.createModules(security));
        SmartImportPanel panel(fixture.custom(), fixture.common());
        panel.resize(900, 600);
        // prepare() comes before viewImport(), since it leaves the company chosen, as the next
        // check shows.
        panel.prepare();
        QCOMPARE(panel.findChild<QComboBox *>(QStringLiteral("wwDBLookupCombo4"))->currentText(),
                 QStringLiteral("Acme Manufacturing"));
        panel.show();
        QVERIFY(panel.viewImport());
        // The heading line is read as an ordinary row, so three employees give 4 entries.
        QCOMPARE(panel.findChild<QLabel *>(QStringLiteral("lblCount3"))->text(),
                 QStringLiteral("4 entries     4 selected"));
        shoot(panel, "smartimport_panel");
    }
};

QTEST_MAIN(TestSmartImportSmoke)
#include "tst_smartimport_smoke.moc"
