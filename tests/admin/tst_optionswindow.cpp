// The options window: the tree the rights give, the incident check on leaving a node and on
// closing, and the pages storing their values into the store and the values in force.

#include "HrFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "admin/options/TFHazardMatrixSetup.h"
#include "admin/options/TFOption.h"
#include "admin/options/TFOptionCommon.h"
#include "admin/options/TFOptionCustom.h"
#include "data/modules/CommonTables.h"
#include "engine/Field.h"
#include "foundation/OptionsStore.h"
#include "foundation/RiskMatrix.h"
#include "platform/AppState.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/TFMain.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"
#include "shared/SealedSecret.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/GridColours.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace Admin;

namespace {

// Builds a rights text in three passes over one base: 395 to 440 granted, then the positions in
// yes, then those in no. As no is applied last, it wins over a position granted before:
// rightsWith(allGroups, {416}) grants the four groups but refuses 416, although the base had set
// it.
QString rightsWith(const QList<int> &yes, const QList<int> &no = {})
{
    // Positions count from 0, so the highest one a test may pass in yes or no is 570.
    QString rights(571, QLatin1Char('N'));
    for (int position = 395; position <= 440; ++position)
        rights[position] = QLatin1Char('Y');
    for (int position : {380, 381, 382, 383})
        rights[position] = QLatin1Char('N');
    for (int position : yes)
        rights[position] = QLatin1Char('Y');
    for (int position : no)
        rights[position] = QLatin1Char('N');
    return rights;
}

// Flattens the tree into one list that a test can compare as a whole. A node with a parent gets
// two spaces in front, which keeps the group "Application" apart from a page, and lets "
// Incident" be looked up as a page.
QStringList treeCaptions(QTreeWidget *tree)
{
    QStringList captions;
    // The iterator visits a node before its children and passes over collapsed nodes too, so the
    // list has the order of a fully opened tree. It yields null past the last node, which ends the
    // loop.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        captions << ((*it)->parent() ? QStringLiteral("  ") : QString()) + (*it)->text(0);
    return captions;
}

// The rights positions of the four groups. With none of them granted the tree is empty, even
// though the base of rightsWith grants 395 to 440.
const QList<int> allGroups{380, 381, 382, 383};

} // namespace

// Drives the window as a user would: selectPage opens a page, its widgets are found by object name
// below pageArea(), and their values are changed. Leaving a page is what checks and stores it, so
// a test selects another page before it reads the store or the values in force. The windows are
// local to the tests and are therefore gone before cleanup() drops the fixture whose tables they
// use.
class TestOptionsWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        QVERIFY(m_keys.isValid());
        // Sealing and opening the proxy password use this key file. It lies in a temporary
        // directory of the test object, so the test leaves no key behind and depends on none that
        // exists already.
        SealedSecret::setDefaultKeyFile(m_keys.filePath("options.key"));
    }
    // Runs before each test and each data row. The rights, the values in force and the tab
    // captions sit behind static functions and outlive a test, so they are set anew here along
    // with the fixture.
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        AdministrationServices::values().UserRights = rightsWith(allGroups);
        // Without this, values that one test puts in force, such as the superannuation percentage,
        // would still be there in the next.
        AdministrationServices::optionsInForce() = {};
        // The caption becomes the first half of the warning in the incident test: "Injury" gives
        // "Injury - First Aid Administered".
        TovrinCommon::tabOf(7, 3).Caption = QStringLiteral("Injury");
        TovrinCommon::tabOf(7, 5).Caption = QStringLiteral("Claims");
        m_writes = 0;
        m_timer.stop();
        // A known start of one minute, stopped, so that a test can tell a changed interval from an
        // untouched one and can see whether the page started the timer.
        m_timer.setInterval(60000);
    }
    void cleanup() { m_fixture.reset(); }

    // Each row pairs a rights text with the captions expected in tree order. The rows cover no
    // group, one group, and four groups with a single page refused.
    void treeFollowsTheRights_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<QStringList>("captions");
        QTest::newRow("no group") << rightsWith({}) << QStringList{};
        // The base already grants the range 395 to 440, yet one granted group brings one group
        // with its page: the pages of a refused group do not show.
        QTest::newRow("only reports") << rightsWith({382}) << QStringList{"Reports", "  Formatting"};
        // Refusing 416 takes away the Hazard page alone. Its neighbours stay in order, and
        // "Processes" appears as a group without pages.
        QTest::newRow("hazard page refused")
            << rightsWith(allGroups, {416})
            << QStringList{"Application", "  General", "  Web", "Screens", "  General", "  Integration",
                           "  Biographical", "  Knowledge", "  Issue", "  Monetary", "  Incident", "  Equipment",
                           "  Committee", "  Area", "  Structure", "  Position", "Reports", "  Formatting",
                           "Processes"};
    }
    void treeFollowsTheRights()
    {
        QFETCH(QString, rights);
        QFETCH(QStringList, captions);
        AdministrationServices::values().UserRights = rights;
        // The window is built after the rights are set, because its tree is compared right after
        // construction.
        TFOption window(environment());
        QCOMPARE(treeCaptions(window.tree()), captions);
        // A filled tree starts with a node selected, and an empty one has no current node.
        QCOMPARE(window.tree()->currentItem() != nullptr, !captions.isEmpty());
        if (captions.isEmpty())
            return;
        // The first node is a group: its caption alone.
        QCOMPARE(window.captionLine()->text(), window.tree()->topLevelItem(0)->text(0));
        // Pages keep their numbers whatever is left out.
        for (int page = 1; page <= 20; ++page)
            if (window.pageSlots()[page] > 0)
                QCOMPARE(window.OptionAbsoluteNbr(window.pageSlots()[page]), page);
        // The leading spaces match the page node, so this part runs for the last data row only.
        // There the slot of the refused Hazard page is 0, while Incident, the page after it, is
        // still reached under its own number.
        if (captions.contains("  Incident")) {
            QCOMPARE(window.pageSlots()[TFOptionCustom::Hazard], 0);
            QVERIFY(window.selectPage(TFOptionCustom::Incident));
            QCOMPARE(window.CurrentOptionPage(), int(TFOptionCustom::Incident));
            QCOMPARE(window.captionLine()->text(), QString("Incident"));
        }
        // A slot that no page occupies is answered with -1, not with a page number.
        QCOMPARE(window.OptionAbsoluteNbr(99), -1);
    }

    // Follows the incident check through its outcomes: a ticked box without an action blocks both
    // a change of page and closing, and the same item passes once it is unticked or has an action.
    // A refusal shows as false from selectPage, as an unchanged page number and as one more
    // dialog.
    void anIncidentActionMissingKeepsThePageAndTheWindow()
    {
        // Supplies an entry for the action lists. Its code 20001 is chosen further down and has to
        // show as the description given here.
        m_fixture->addRow("TableCode", {{"Code", 20001}, {"ParentCode", 857}, {"DescriptionLong", "Dressing applied"}});
        TFOption window(environment());
        window.show();
        QVERIFY(window.selectPage(TFOptionCustom::Incident));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage12");
        page->findChild<QCheckBox *>("chkFirstAidToActions")->setChecked(true);
        // The check runs before the page changes, so a refusal leaves the Incident page open with
        // the box still ticked.
        QVERIFY(!window.selectPage(TFOptionCustom::Area));
        QCOMPARE(window.CurrentOptionPage(), int(TFOptionCustom::Incident));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QCOMPARE(m_fixture->ui.dialogs[0].caption, QString("Warning"));
        QCOMPARE(m_fixture->ui.dialogs[0].text, QString("No action was chosen for Injury - First Aid Administered"));
        // Closing goes through the same check: the window stays visible and a second warning joins
        // the first.
        window.reject();
        QVERIFY(window.isVisible());
        QCOMPARE(m_fixture->ui.dialogs.size(), 2);
        // Ticking the RTW box of the same item unticks the first; with an action it may go.
        page->findChild<QCheckBox *>("chkFirstAidToRTW")->setChecked(true);
        QVERIFY(!page->findChild<QCheckBox *>("chkFirstAidToActions")->isChecked());
        // Asked directly, the check returns the name of the item at fault. The RTW box needs an
        // action just as the first box did.
        QCOMPARE(window.productProvider()->CheckIncidentActions(), QString("Injury - First Aid Administered"));
        // With both boxes of the item clear, First Aid no longer needs an action and cannot hold
        // back the next change of page.
        page->findChild<QCheckBox *>("chkFirstAidToRTW")->setChecked(false);
        // An action from its list: the key holds its code.
        page->findChild<QCheckBox *>("chkFollowupCareToActions")->setChecked(true);
        auto *action = page->findChild<Toolkit::DBLookupCombo *>("cboFollowupCareAction");
        // The list of an item can be used once its box is ticked.
        QVERIFY(action->isEnabled());
        action->setValue("20001");
        QCOMPARE(action->currentText(), QString("Dressing applied"));
        QVERIFY(window.selectPage(TFOptionCustom::Area));
        window.reject();
        QVERIFY(!window.isVisible());
        // First Aid was unticked again and keeps an empty action, while Follow-up Care stores the
        // code "20001" and not the description that the list shows.
        QCOMPARE(OptionValues::text(m_fixture->options(), "incFirstAidAction"), QString());
        QCOMPARE(OptionValues::text(m_fixture->options(), "incFollowupCareAction"), QString("20001"));
        QVERIFY(OptionValues::boolean(m_fixture->options(), "incFollowupCareToActions"));
    }

    // Checks three habits of the Web page: an emptied lookup does not wipe the stored code, texts
    // are stored trimmed, and leaving the page changes the memory copy but not the database.
    void webPageKeepsAnEmptyLookupsValue()
    {
        m_fixture->addRow("WebProfiles", {{"Code", 2}, {"Name", "Employees"}});
        m_fixture->addRow("WebProfiles", {{"Code", 3}, {"Name", "Managers"}});
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCommon::Web));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage2");
        // Index -1 clears the choice without picking another profile. The stored code is expected
        // to be 2 after the leave all the same.
        page->findChild<QComboBox *>("cboDefaultProfile")->setCurrentIndex(-1);
        page->findChild<QLineEdit *>("edtDefaultSecAnswer")->setText("  Blue  ");
        // Only one naming rule at a time; the "& first" boxes are their own.
        QVERIFY(page->findChild<QCheckBox *>("chkSFF")->isChecked());
        page->findChild<QCheckBox *>("chkPayrollKey")->setChecked(true);
        QVERIFY(!page->findChild<QCheckBox *>("chkSFS")->isChecked());
        QVERIFY(page->findChild<QCheckBox *>("chkSFF")->isChecked());
        // Leaving the page stores its values twice, in the options store and in the values in
        // force, and the checks below read both.
        QVERIFY(window.selectPage(TFOptionCommon::General));
        QCOMPARE(OptionValues::integer(m_fixture->options(), "webDefaultProfileCode"), qint64(2));
        QCOMPARE(OptionValues::integer(m_fixture->options(), "webLoginEmergencyContact"), qint64(1054));
        QVERIFY(m_fixture->ui.dialogs.isEmpty());
        QCOMPARE(OptionValues::text(m_fixture->options(), "webDefaultSecAnswer"), QString("Blue"));
        QCOMPARE(AdministrationServices::optionsInForce().text("webDefaultSecAnswer"), QString("Blue"));
        QVERIFY(OptionValues::boolean(m_fixture->options(), "webPayrollKey"));
        QVERIFY(!OptionValues::boolean(m_fixture->options(), "webSFS"));
        QCOMPARE(m_writes, 0); // the Web page keeps its keys in memory...
        window.accept();
        QCOMPARE(m_writes, 1); // ...until the window closes
        // Reads the database and not the store in memory, so it proves that the write on closing
        // took the new answer along.
        QVERIFY(storedOptions().contains("webDefaultSecAnswer=Blue"));
    }

    // Goes through the General page in three rounds: a leave with one changed number, a reset of
    // the colours, and a leave refused for an unreadable number. Each round starts from what the
    // one before it stored.
    void generalPageWritesItsKeysAndColoursOnlyWhenChanged()
    {
        // The colours are shared by the whole process. Starting from the built-in ones makes sure
        // that the first leave finds no change and writes no "colourValues".
        Toolkit::GridColours::instance().colours = Toolkit::GridColours::defaults();
        // A password stored in plain text is shown as it is. The next leave seals it, although the
        // test does not touch the field.
        OptionValues::setText(m_fixture->options(), "ProxyPassword", "plain old");
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCommon::General));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage3");
        QCOMPARE(page->findChild<QLineEdit *>("edtProxyPassword")->text(), QString("plain old"));
        QVERIFY(!page->findChild<QLineEdit *>("edtProxyAddress")->isEnabled());
        page->findChild<QLineEdit *>("edtPayrollRefreshRate")->setText("5");
        QVERIFY(window.selectPage(TFOptionCommon::Web));
        // Unlike the Web page, this one writes to the database as soon as it is left.
        QCOMPARE(m_writes, 1);
        MemIniFile &options = m_fixture->options();
        // These keys must exist after the leave although only the refresh rate was edited. The
        // message names the first key that is absent.
        for (const char *key : {"FieldDefinitions", "EmailFlag", "UseProxy", "ProxyAddress", "ProxyPort", "ProxyUser"})
            QVERIFY2(options.valueExists("OptionsCustom", key), key);
        QVERIFY(!options.valueExists("OptionsCustom", "colourValues"));
        // The rate is given in minutes and the timer counts milliseconds: 5 * 60 * 1000 = 300000.
        // The interval changes, but a stopped timer stays stopped.
        QCOMPARE(m_timer.interval(), 300000);
        QVERIFY(!m_timer.isActive());
        QCOMPARE(TFMain::values().PayrollRefreshRate, 5);
        const QString sealed = OptionValues::text(options, "ProxyPassword");
        QVERIFY2(sealed.startsWith("$sb1$"), qPrintable(sealed));
        // Opening needs the key file that initTestCase() set, and returns the text that was stored
        // plain at the start.
        QCOMPARE(SealedSecret::open(sealed), QString("plain old"));

        // Reset gives the built-in colours, written as eight texts.
        Toolkit::GridColours::instance().colours[0] = Qt::red;
        // The shared colours hold red when the page opens, so the reset is a real change and the
        // leave has something to write.
        QVERIFY(window.selectPage(TFOptionCommon::General));
        page->findChild<QPushButton *>("btnResetColours")->click();
        QVERIFY(window.selectPage(TFOptionCommon::Web));
        Toolkit::GridColours builtIn;
        builtIn.colours = Toolkit::GridColours::defaults();
        QCOMPARE(OptionValues::text(options, "colourValues"), builtIn.toText());
        // Eight colours joined by commas give seven commas.
        QCOMPARE(OptionValues::text(options, "colourValues").count(','), 7);

        // A number that does not read refuses the leave, naming the field; nothing is written.
        QVERIFY(window.selectPage(TFOptionCommon::General));
        page->findChild<QLineEdit *>("edtPayrollRefreshRate")->setText("often");
        // Drops the earlier dialogs so that the count of one below belongs to this refusal.
        m_fixture->ui.dialogs.clear();
        QVERIFY(!window.selectPage(TFOptionCommon::Web));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QVERIFY2(m_fixture->ui.dialogs[0].text.contains("Payroll Refresh Rate"), qPrintable(m_fixture->ui.dialogs[0].text));
        // The 5 of the first round is still stored, so the refused leave did not replace it.
        QCOMPARE(OptionValues::integer(options, "PayrollRefreshRate"), qint64(5));
    }

    // Shows that the Formatting page puts its values into the store and into TFMain's values,
    // trims the export path, and writes once when it is left.
    void formattingWritesTheReportKeys()
    {
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCommon::Formatting));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage19");
        QCOMPARE(page->findChild<QComboBox *>("cboCompanyText")->currentText(), QString("Acme Manufacturing"));
        QCOMPARE(page->findChild<QComboBox *>("cboDateFormat")->itemText(0), QString("Default"));
        page->findChild<QComboBox *>("cboTitleAlign")->setCurrentText("Top Right");
        page->findChild<QLineEdit *>("edtReportExportPath")->setText("  /srv/reports ");
        QVERIFY(window.selectPage(TFOptionCommon::General));
        MemIniFile &options = m_fixture->options();
        QCOMPARE(OptionValues::text(options, "TitleAlign"), QString("Top Right"));
        QCOMPARE(OptionValues::text(options, "CompanyText"), QString("Acme Manufacturing"));
        QCOMPARE(OptionValues::text(options, "ReportExportPath"), QString("/srv/reports"));
        // This key lies in the section "Report" and not in "OptionsCustom", where the General page
        // keeps its keys.
        QVERIFY(options.valueExists("Report", "IconFlag"));
        QCOMPARE(TFMain::values().TitleAlign, QString("Top Right"));
        QCOMPARE(m_writes, 1);
    }

    // Printing a leave form depends on the payroll box. The rule must hold when the page is filled
    // from stored values that contradict it, and again when the user unticks payroll after setting
    // up printing.
    void leaveRulesHoldAfterTheFill()
    {
        // The store asks for printing while payroll is off, so the filled page must show the print
        // box unticked and disabled. The file type does not depend on payroll and is kept.
        OptionValues::setBoolean(m_fixture->options(), "lvePrintLeave", true);
        OptionValues::setText(m_fixture->options(), "lveLeavePrintRepItem", "Leave Form");
        OptionValues::setText(m_fixture->options(), "lveFileType", "Text file unquoted");
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCustom::Biographical));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage7");
        QVERIFY(!page->findChild<QCheckBox *>("chkPrint")->isChecked());
        QVERIFY(!page->findChild<QCheckBox *>("chkPrint")->isEnabled());
        QCOMPARE(page->findChild<QComboBox *>("cboLeaveFileType")->currentText(), QString("Text file unquoted"));
        // Payroll comes first because the print box is disabled without it.
        page->findChild<QCheckBox *>("chkUsePayroll")->setChecked(true);
        page->findChild<QCheckBox *>("chkPrint")->setChecked(true);
        page->findChild<QComboBox *>("cboPrintTemplate")->setEditText("Leave Form");
        // Takes the condition away again after a template was chosen. The leave must then store
        // printing as false and the template as empty.
        page->findChild<QCheckBox *>("chkUsePayroll")->setChecked(false);
        QVERIFY(window.selectPage(TFOptionCustom::Knowledge));
        QVERIFY(!OptionValues::boolean(m_fixture->options(), "lvePrintLeave"));
        QCOMPARE(OptionValues::text(m_fixture->options(), "lveLeavePrintRepItem"), QString());
        QVERIFY(!AdministrationServices::optionsInForce().boolean("lveUsePayroll"));
    }

    // A new percentage is stored only if the automatic calculation is ticked and the question is
    // answered with OK. The three rounds try the box unticked, Cancel, and OK.
    void superPercentageNeedsTheBoxAndTheAnswer()
    {
        // Puts the percentage and the unticked box into the values in force before the window is
        // built. The page shows the 9.0 as "9".
        AdministrationServices::optionsInForce().values.insert("REMSUPERPERCENT", 9.0);
        AdministrationServices::optionsInForce().values.insert("REMAUTOCALCSUPER", false);
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCustom::Monetary));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage10");
        auto *percent = page->findChild<QLineEdit *>("edtSuperPercent");
        QCOMPARE(percent->text(), QString("9"));
        percent->setText("10");
        // With the box unticked the typed 10 is dropped without a question, and 9 stays stored.
        QVERIFY(window.selectPage(TFOptionCustom::Knowledge));
        QVERIFY(m_fixture->ui.dialogs.isEmpty());
        QCOMPARE(OptionValues::real(m_fixture->options(), "remSuperPercent"), 9.0);

        QVERIFY(window.selectPage(TFOptionCustom::Monetary));
        page->findChild<QCheckBox *>("chkAutoCalcSuper")->setChecked(true);
        percent->setText("11.5");
        // The answer is queued before the leave that asks for it. Cancel refuses the new
        // percentage but not the leave: the page changes and 9 remains.
        m_fixture->ui.answers << DialogAnswer{DialogResult::Cancel, {}};
        QVERIFY(window.selectPage(TFOptionCustom::Knowledge));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QCOMPARE(OptionValues::real(m_fixture->options(), "remSuperPercent"), 9.0);

        QVERIFY(window.selectPage(TFOptionCustom::Monetary));
        // Typed again, since the cancelled value was not stored.
        percent->setText("11.5");
        QVERIFY(window.selectPage(TFOptionCustom::Knowledge)); // the default answer is OK
        QCOMPARE(OptionValues::real(m_fixture->options(), "remSuperPercent"), 11.5);
        QCOMPARE(AdministrationServices::optionsInForce().real("remSuperPercent"), 11.5);
    }

    // The numbering is held as the last number used, while the page shows the next one. The test
    // leaves the page unchanged, then with a number that existing cases rule out, then with the
    // number the button offers.
    void caseNumberingIsStoredOnlyWhenChanged()
    {
        // An existing case far above the stored last number HZ000123. It makes a low start
        // impossible and decides what the button offers.
        m_fixture->addRow("Hazard", {{"Code", 6002}, {"CaseCode", "HZ000999"}});
        OptionValues::setText(m_fixture->options(), "AutoEditPrefixHazard", "HZ");
        TFOption window(environment());
        QVERIFY(window.selectPage(TFOptionCustom::Hazard));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage11");
        auto *start = page->findChild<QLineEdit *>("edtStartingAt");
        // The stored last number is HZ000123, so the page offers 123 + 1 = 124.
        QCOMPARE(start->text(), QString("124"));
        QVERIFY(window.selectPage(TFOptionCustom::Area));
        QCOMPARE(m_writes, 0);
        QVERIFY(!m_fixture->options().valueExists("OptionsCustom", "AutoNumberHazard"));

        QVERIFY(window.selectPage(TFOptionCustom::Hazard));
        start->setText("5");
        // A start at 5 lies below the existing case 999, so the leave is refused, the message
        // names that case, and the stored number stays at HZ000123.
        QVERIFY(!window.selectPage(TFOptionCustom::Area));
        QVERIFY2(m_fixture->ui.dialogs.value(0).text.contains("HZ000999"), qPrintable(m_fixture->ui.dialogs.value(0).text));
        QCOMPARE(m_fixture->stored("TableCode", 821, "ParameterString2").toString(), QString("HZ000123"));

        page->findChild<QPushButton *>("btnNextNbr")->click();
        // The highest existing case is 999, which makes the next number 1000. Storing it turns it
        // back into the last number used, HZ000999.
        QCOMPARE(start->text(), QString("1000"));
        page->findChild<QCheckBox *>("chkAutoNumber")->setChecked(true);
        QVERIFY(window.selectPage(TFOptionCustom::Area));
        QCOMPARE(m_fixture->stored("TableCode", 821, "ParameterString2").toString(), QString("HZ000999"));
        QVERIFY(OptionValues::boolean(m_fixture->options(), "AutoNumberHazard"));
        // Counts both the unchanged and the refused leave as no write, so one is left for the
        // accepted change.
        QCOMPARE(m_writes, 1);
    }

    // The level names go to three places: one text in the store, the names in AppState, and the
    // field aliases in the dictionary. A level left blank must not wipe its old alias.
    void structureWritesTenLevelsAndTheirAliases()
    {
        m_fixture->createTables("DBCommon");
        for (int n = 1; n <= 3; ++n)
            m_fixture->addRow("rbField", {{"TableName", "location.DAT"},
                                           {"FieldName", QString("LevelDescription%1").arg(n)},
                                           {"UserAlias", QString("Old %1").arg(n)}});
        // Declared before the window, which is given its address, and so destroyed after it.
        TCommonTables common(TCommonTables::Security{});
        QVERIFY(common.create());
        AdministrationServices::optionsInForce().StructureActive = true;
        OptionsEnvironment withDictionary = environment();
        withDictionary.common = &common;
        TFOption window(withDictionary);
        QVERIFY(window.selectPage(TFOptionCustom::Structure));
        QWidget *page = window.pageArea()->findChild<QWidget *>("pnlOptionPage16");
        page->findChild<QLineEdit *>("edtLevel1")->setText(" Region ");
        page->findChild<QLineEdit *>("edtLevel2")->setText("Site");
        QVERIFY(window.selectPage(TFOptionCustom::Position));
        const QString list = OptionValues::text(m_fixture->options(), "LocationList");
        // The ten levels share one text separated by semicolons, so the eight blank ones keep
        // their places. The spaces around "Region" are trimmed.
        QCOMPARE(list, QString("Region;Site;;;;;;;;"));
        QCOMPARE(AppState::instance().locationLevelNames[0], QString("Region"));
        QCOMPARE(common.GetUserAliasField("location.DAT", "LevelDescription1"), QString("Region"));
        // Level 3 was left blank on the page, so its alias remains the one set up above.
        QCOMPARE(common.GetUserAliasField("location.DAT", "LevelDescription3"), QString("Old 3"));
        QCOMPARE(m_writes, 1);
        common.dataSet("TcomCheckKey").close();
    }

    // Every page and the matrix editor, for a person to look at (PS_SCREENSHOT_DIR).
    void everyPageShows()
    {
        TFOption window(environment());
        window.show();
        QVERIFY(TestSupport::grabToPng(window, "options-application"));
        const QList<QPair<int, const char *>> pages{
            {2, "web"},         {3, "general"},  {5, "screens-general"}, {7, "biographical"},
            {8, "knowledge"},   {10, "monetary"}, {11, "hazard"},        {12, "incident"},
            {15, "area"},       {16, "structure"}, {17, "position"},     {19, "formatting"}};
        // Opens the pages by number one after another. Each step also leaves the page before it,
        // so its checks have to pass with the values it was filled with.
        for (const auto &[number, name] : pages) {
            QVERIFY2(window.selectPage(number), name);
            QVERIFY(TestSupport::grabToPng(window, QStringLiteral("options-") + QLatin1String(name)));
        }
        QVERIFY(window.selectPage(TFOptionCustom::Biographical));
        QWidget *bio = window.pageArea()->findChild<QWidget *>("pnlOptionPage7");
        // The second tab of the page is not on the picture taken in the loop, so it gets one of
        // its own.
        bio->findChild<QTabWidget *>()->setCurrentIndex(1);
        QVERIFY(TestSupport::grabToPng(window, "options-biographical-leave"));
        TMatrix matrix;
        // The prefix is set before the load, which is handed nothing but the matrix and the
        // options.
        matrix.Prefix = "hzd";
        RiskMatrix::LoadRiskMatrix(matrix, m_fixture->options());
        TFHazardMatrixSetup editor;
        editor.Execute(matrix);
        editor.show();
        QVERIFY(TestSupport::grabToPng(editor, "options-risk-matrix"));
        editor.reject();
        window.reject();
    }

private:
    // Gathers what a window needs from the current fixture. The pointers and the write function
    // refer to that fixture, so an environment must not be kept beyond the test that made it.
    OptionsEnvironment environment()
    {
        OptionsEnvironment result;
        result.registration = &m_fixture->table("Registration");
        result.codes = &m_fixture->table("TableCode");
        result.custom = m_fixture->database("DBCustom");
        result.productCode = "HR";
        result.payrollTimer = &m_timer;
        // A copy of the pointer for the lambda, which can then outlive the local result.
        Engine::DataSet *registration = result.registration;
        // Stands for the program's own write and counts its calls. The primary row has to be
        // located before the memo is written back, since that goes to the current row. A failed
        // QVERIFY returns from the lambda only: the test is marked as failed and the write is
        // skipped.
        result.writeOptions = [this, registration] {
            ++m_writes;
            QVERIFY(OptionsStore::locatePrimaryRow(*registration, "HR"));
            MemoIniStore(OptionsStore::OptionsIni(), *registration, "IniSettings").writeBack();
        };
        result.completeFrom(*m_fixture->database("DBCommon"));
        return result;
    }
    // Reads the memo through a new cursor, so that the answer comes from the table and not from a
    // record already held by the environment.
    QString storedOptions() { return m_fixture->newCursor("Registration")->fieldByName("IniSettings")->asString(); }

    QTemporaryDir m_keys;
    std::unique_ptr<HrFixture> m_fixture;
    QTimer m_timer;
    // Calls of writeOptions since init(). The tests use it to tell pages that write on leaving
    // from those that wait for the window to close.
    int m_writes = 0;
};

QTEST_MAIN(TestOptionsWindow)
#include "tst_optionswindow.moc"
