/*
 * Checks how the stored "Forms" and "Tabs" options, or the built-in catalogue when nothing is
 * stored, become the kinds and tabs that the program reads. A load fills two memory tables and the
 * shared TovrinCommon arrays, and the tests compare both sides. Its result is expected to be true
 * when tabs had to be added and false when the stored ones were already complete. Because the
 * arrays are shared, a test has to load its own catalogue before it reads them. The last test
 * skips the load and feeds the form rows directly to see where a bad row stops them.
 */
#include "screens/catalogue/FormCatalogue.h"

#include "ScriptedUiServices.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "shared/MemIniFile.h"

#include <QTest>

namespace {

// Both tables need their fields defined before a load can fill them, so the constructor does this
// and a test can call load at once.
struct Catalogue
{
    Engine::MemTable memForm;
    Engine::MemTable memTab;
    Catalogue()
    {
        FormCatalogue::defineFormTable(memForm);
        FormCatalogue::defineTabTable(memTab);
    }
    bool load(const MemIniFile &options) { return FormCatalogue::load(memForm, memTab, options); }
};

QStringList tabNames(int kind)
{
    // Collects the slots from 1 up and then strips empty names from the end only. A gap between
    // two tabs stays in the list as an empty string, which lets a test see that a slot was left
    // free.
    QStringList names;
    for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab)
        names << TovrinCommon::tabOf(kind, tab).Name;
    while (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    return names;
}

QStringList tabCaptions(int kind)
{
    // Stops at the first slot without a name, so unlike tabNames it would not show tabs that
    // follow a gap. A tab with a name but no caption still adds an empty string.
    QStringList captions;
    for (int tab = 1; tab <= TovrinCommon::NumberOfTabs && !TovrinCommon::tabOf(kind, tab).Name.isEmpty(); ++tab)
        captions << TovrinCommon::tabOf(kind, tab).Caption;
    return captions;
}

// The stored "Tabs" section of a catalogue that already holds every later tab.
MemIniFile currentTabs()
{
    MemIniFile ini;
    // The parts of a row are kind, tab number, name, caption and visibility.
    // "7;6;Compensation;;False" is tab 6 of kind 7, without a caption of its own and hidden.
    const QStringList rows = {
        "2;9;Payroll;;", "7;1;Details;;", "7;2;Occurrence;;", "7;3;Victims;;", "7;4;Actions;;",
        "7;5;RTW;;", "7;6;Compensation;;False", "10;3;Timesheet;;", "12;4;Successors;;",
    };
    for (int i = 0; i < rows.size(); ++i)
        ini.writeString(QStringLiteral("Tabs"), QStringLiteral("Tab%1").arg(i), rows.at(i));
    return ini;
}

} // namespace

class TestFormCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void builtInCatalogue()
    {
        ScriptedUiServices ui;
        Catalogue catalogue;
        QVERIFY(catalogue.load(MemIniFile()));
        QCOMPARE(ui.dialogs.size(), 0);

        // Thirteen kinds, rewritten from the arrays.
        QCOMPARE(catalogue.memForm.recordCount(), 13);
        QCOMPARE(TovrinCommon::FormInfo[0].Code, QStringLiteral("TovrinHR"));
        QCOMPARE(TovrinCommon::FormInfo[0].Name, QStringLiteral("Tovrin Dunsvale"));
        QCOMPARE(TovrinCommon::FormInfo[1].Code, QStringLiteral("Payroll"));
        QVERIFY(!TovrinCommon::FormInfo[1].Visible);
        QCOMPARE(TovrinCommon::FormInfo[2].Name, QStringLiteral("Staff - Biographical"));
        QCOMPARE(TovrinCommon::FormInfo[9].SelectorType, 2);
        QCOMPARE(TovrinCommon::FormInfo[12].Code, QStringLiteral("CompPos"));
        // The kinds fill the slots 0 to 12, so slot 13 is the first one that has to be empty.
        QVERIFY(TovrinCommon::FormInfo[13].Code.isEmpty());
        QCOMPARE(TovrinCommon::FormInfo[12].SelectorPosition, -1);

        // Forty-five built-in tabs and the four the later versions add where the slot is free.
        QCOMPARE(catalogue.memTab.recordCount(), 45 + 4);
        QCOMPARE(tabNames(2).size(), 9);
        QCOMPARE(tabNames(2).last(), QStringLiteral("Payroll"));
        QCOMPARE(tabNames(7), (QStringList{"Details", "Occurrence", "Victims", "Actions", "RTW", "Compensation"}));
        QCOMPARE(tabCaptions(12), (QStringList{"Positions", "Educ/Train", "Skills", "Successors"}));
        QCOMPARE(tabNames(10), (QStringList{"Details", "Guidelines", "Timesheets"}));
        // The list counts from 0 and the tabs from 1, so index 5 is tab 6.
        QCOMPARE(tabCaptions(1).at(5), QStringLiteral("All/Deds"));

        // The rewritten table holds the moved tabs.
        QVERIFY(catalogue.memTab.locate(QStringLiteral("FormNumber;Number"), QVariantList{7, 5}));
        QCOMPARE(catalogue.memTab.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("RTW"));
        QCOMPARE(catalogue.memTab.fieldByName(QStringLiteral("Type"))->asString(), QStringLiteral("TTabSheet"));
    }

    void storedTabsAddNothing()
    {
        Catalogue catalogue;
        QVERIFY(!catalogue.load(currentTabs()));
        QCOMPARE(catalogue.memTab.recordCount(), 9); // not rewritten
        QCOMPARE(tabNames(7).size(), 6);
        // The "False" at the end of the stored row has to reach the array.
        QVERIFY(!TovrinCommon::tabOf(7, 6).Visible);
        // Kind 3 has no stored row, and the built-in tabs are not mixed in once tabs are stored.
        QVERIFY(tabNames(3).isEmpty());
    }

    void occurrenceTakesTheFirstTabsVisibility()
    {
        MemIniFile ini;
        ini.writeString("Tabs", "a", "7;1;Details;;False");
        ini.writeString("Tabs", "b", "7;2;Victims;Injured;");
        Catalogue catalogue;
        QVERIFY(catalogue.load(ini));
        // Victims is stored as tab 2, but Occurrence takes that slot and moves it to 3. Nothing
        // fills slot 4, and RTW is added at 5, so the list keeps an empty name between them.
        QCOMPARE(tabNames(7), (QStringList{"Details", "Occurrence", "Victims", "", "RTW"}));
        // Occurrence is not in the stored rows; its hidden state comes from Details, which is
        // stored with "False".
        QVERIFY(!TovrinCommon::tabOf(7, 2).Visible);
        QCOMPARE(TovrinCommon::tabOf(7, 3).Caption, QStringLiteral("Injured"));
    }

    void storedForms_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("selectorType");
        QTest::addColumn<bool>("visible");
        // The parts are code, description, custom, selector type, name and visibility, so this row
        // is named "People" and not "Staff".
        QTest::newRow("all parts") << "StaffBiog;Staff;True;2;People;False" << "People" << true << 2 << false;
        QTest::newRow("empty name takes the description") << "StaffBiog;Staff;;1;;" << "Staff" << false << 1 << true;
        QTest::newRow("short list is visible") << "StaffBiog;Staff;true;1" << "Staff" << false << 1 << true;
        // An empty or absent sixth part means visible, as in the two rows above, but a text such
        // as "yes" hides the kind.
        QTest::newRow("other visibility text") << "StaffBiog;Staff;;1;Them;yes" << "Them" << false << 1 << false;
    }

    // The second key describes kind 1, whatever the keys are called.
    void storedForms()
    {
        QFETCH(QString, value);
        MemIniFile ini;
        // This entry takes kind 0, so that the row under test becomes the second and lands in
        // FormInfo[1].
        ini.writeString("Forms", "Zero", "TovrinHR;Title;;1;;");
        ini.writeString("Forms", "Anything", value);
        Catalogue catalogue;
        catalogue.load(ini);
        const TSubFormInfo &info = TovrinCommon::FormInfo[1];
        QCOMPARE(info.Code, QStringLiteral("StaffBiog"));
        QTEST(info.Name, "name");
        QTEST(info.Custom, "custom");
        QTEST(info.SelectorType, "selectorType");
        QTEST(info.Visible, "visible");
    }

    void badSelectorTypeKeepsTheRowsBefore()
    {
        ScriptedUiServices ui;
        MemIniFile ini;
        ini.writeString("Forms", "0", "TovrinHR;Title;;1;;");
        ini.writeString("Forms", "1", "Payroll;Payroll;;x;;");
        ini.writeString("Forms", "2", "StaffBiog;Staff;;1;;");
        Engine::MemTable memForm;
        FormCatalogue::defineFormTable(memForm);
        // The load is bypassed here, so the test opens the table itself before rows can be added.
        memForm.open();
        Custom::FormRecordsAdd(memForm, ini);
        // Row 0 was added before the "x" of row 1 failed as a number. Row 2 is well formed but
        // comes after the failure, so it is not added and the count stays at 1.
        QCOMPARE(memForm.recordCount(), 1);
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains(QStringLiteral("(PRG) Custom.FormRecordsAdd")));
    }
};

// No test here creates a widget, so the program runs without a GUI application.
QTEST_GUILESS_MAIN(TestFormCatalogue)
#include "tst_formcatalogue.moc"
