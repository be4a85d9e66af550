// The wizard shell's rules without widgets: which wizards the choice list offers, moving between
// pages under the page-entry rule, visited marks, Exit, the Process handler, the refusal of a
// wizard the user may not run, and what closing gives back.

#include "HrFixture.h"
#include "WizardTestTypes.h"

#include "platform/AppState.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <QTest>

namespace {

const QString Prompt = WizardNavigator::PromptLine;
using Refusals = QMap<int, QString>;

// Starts from a rights string with everything off and switches on just the given positions, so an
// empty list means a user with no rights.
QString rightsWith(const QList<int> &positions)
{
    QString rights = Rights::all(false);
    for (int position : positions)
        Rights::set(rights, position, true);
    return rights;
}

// Gives the right to a screen together with the right to one of its tabs. A tab's wizards need
// both, as the row with the screen's right alone shows.
QList<int> screenTab(int screen, int tab)
{
    return {Rights::changeScreen(screen), Rights::changeTab(screen, tab)};
}

} // namespace

// Drives the navigator by its public calls and reads its state back: Execute() opens a wizard,
// Next(), Previous(), JumpToPage() and chooseLine() move about, and ProcessChoice(), Exit() and
// CloseWizard() finish. HrFixture stands in for the user interface, recording dialogs and progress
// panels and handing out queued answers. RegisteredTestTypes registers test wizard types by number
// and page count, optionally with a rights string, and gives access to the ones made. Each test
// creates both before its navigator, so they are still there when the navigator is destroyed.
class TestWizardNavigator : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the rights, the payroll option and the exact lines expected, in order.
    void choices_data()
    {
        QTest::addColumn<QList<int>>("rights");
        QTest::addColumn<bool>("payroll");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("no rights: the prompt line only") << QList<int>{} << true << QStringList{Prompt};
        // One pair of rights opens two lines here. The next row changes only the payroll option,
        // which adds a third line between them.
        QTest::newRow("leave rights, payroll option off")
            << screenTab(2, 8) << false
            << QStringList{Prompt, "Update Leave Approval/Taken", "Move Medical History Items to Leave History"};
        QTest::newRow("leave rights, payroll option on")
            << screenTab(2, 8) << true
            << QStringList{Prompt, "Update Leave Approval/Taken", "Leave To Payroll Process",
                           "Move Medical History Items to Leave History"};
        QTest::newRow("the screen's right without its tab's")
            << QList<int>{Rights::changeScreen(2)} << true << QStringList{Prompt};
        // Of the two rights this wizard asks for, only one is given, so its line stays out.
        QTest::newRow("installation needs both rights")
            << QList<int>{Rights::ToolGeneralCodes} << false << QStringList{Prompt};
        QTest::newRow("installation with general codes and field definitions")
            << QList<int>{Rights::ToolGeneralCodes, Rights::ToolFieldDefinitions} << false
            << QStringList{Prompt, "At Installation"};
        QTest::newRow("positions' skills right: skills from position")
            << screenTab(12, 3) << false << QStringList{Prompt, "Update Employee Skills From Position"};
        QTest::newRow("knowledge education right")
            << screenTab(3, 1) << false
            << QStringList{Prompt, "Education Bulk Change", "Update Education Approval",
                           "Update Employee Educ/Train From Position"};
        QTest::newRow("remuneration right") << screenTab(5, 1) << false
                                            << QStringList{Prompt, "Remuneration Bulk Change"};
    }
    void choices()
    {
        QFETCH(QList<int>, rights);
        QFETCH(bool, payroll);
        QFETCH(QStringList, lines);
        HrFixture fixture;
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), payroll);
        // All nine types are registered, so only the rights and the payroll option can keep a line
        // out. Both are set before Execute(), which builds the list.
        RegisteredTestTypes types({{1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}},
                                  rightsWith(rights));
        WizardNavigator wizard;
        // Type 0 opens no wizard, which leaves the choice on the prompt line.
        wizard.Execute(0, QString(), true, QString());
        QCOMPARE(wizard.choiceLines(), lines);
        QCOMPARE(wizard.choiceIndex(), 0);
        // Each line's type is kept by its position; a type finds its line.
        for (int line = 1; line < lines.size(); ++line) {
            const int type = wizard.globals().WizardChoiceTypes[size_t(line)];
            QCOMPARE(QLatin1String(WizardCatalogue::entry(type)->choiceLine), lines.at(line));
            QCOMPARE(wizard.ChoiceIndexOfType(type), line);
        }
        // The slot after the last line must be 0. With three lines, slots 1 and 2 hold types and
        // slot 3 holds none.
        QCOMPARE(wizard.globals().WizardChoiceTypes[size_t(lines.size())], quint8(0));
    }

    // A type is offered only once registered: later issues add theirs.
    void unregisteredTypesAreNotOffered()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{7, 2}});
        WizardNavigator wizard;
        wizard.Execute(7, QStringLiteral("M"), false, QString());
        QCOMPARE(wizard.choiceLines(), (QStringList{Prompt, "Remuneration Bulk Change"}));
        QCOMPARE(wizard.choiceIndex(), 1);
        QCOMPARE(wizard.title(), QStringLiteral("Remuneration Bulk Change"));
        QVERIFY(wizard.showWizard());
    }

    // In steps, N is Next and P is Previous. A refusal is keyed by the number the type is asked
    // with, which for these moves is the target page less one: entering page 2 asks with 1,
    // whether from page 1 or from page 3. The value is the message to show, and an empty one
    // refuses without a dialog.
    void navigation_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<Refusals>("refusals");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("messages");
        using R = Refusals;
        QTest::newRow("first page") << 2 << "" << "" << R{} << 1 << false << true << 0;
        QTest::newRow("next") << 2 << "" << "N" << R{} << 2 << true << true << 0;
        QTest::newRow("last page") << 2 << "" << "NNNN" << R{} << 5 << true << false << 0;
        // The fifth N on a five-page wizard changes nothing and shows no message.
        QTest::newRow("no next past the last") << 2 << "" << "NNNNN" << R{} << 5 << true << false << 0;
        QTest::newRow("next refused with a message") << 2 << "" << "N" << R{{1, "Choose one"}} << 1 << false << true
                                                     << 1;
        QTest::newRow("next refused silently") << 2 << "" << "N" << R{{1, ""}} << 1 << false << true << 0;
        // A refusal stands ready for page 1, yet type 2 goes back to it without being asked. Type
        // 5 with data A is asked in the same place, as a later row shows.
        QTest::newRow("previous from page 2 asks nothing") << 2 << "" << "NP" << R{{0, "Never"}} << 1 << false
                                                           << true << 0;
        QTest::newRow("previous from page 3 allowed") << 2 << "" << "NNP" << R{} << 2 << true << true << 0;
        QTest::newRow("previous from page 3 refused") << 2 << "" << "NNP" << R{{1, "Pick"}} << 3 << true << true
                                                      << 1;
        QTest::newRow("type 5 asks from page 2") << 5 << "A" << "NP" << R{{0, "Pick"}} << 2 << true << true << 1;
        QTest::newRow("type 5 back to page 1 when allowed") << 5 << "A" << "NP" << R{} << 1 << false << true << 0;
        // Previous jumps from page 4 straight to page 1. The refusals for pages 2 and 3 would have
        // stopped a step back through them.
        QTest::newRow("Q always back to page 1") << 8 << "Q" << "NNNP" << R{{1, "x"}, {2, "x"}} << 1 << false << true
                                                 << 0;
    }
    void navigation()
    {
        QFETCH(int, type);
        QFETCH(QString, data);
        QFETCH(QString, steps);
        QFETCH(Refusals, refusals);
        QFETCH(int, page);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        QFETCH(int, messages);
        HrFixture fixture;
        RegisteredTestTypes types({{type, 5}});
        // Fills two members of the test type: the page numbers it refuses and the message
        // belonging to each.
        const auto refuse = [&](TestWizardType &made) {
            for (auto it = refusals.cbegin(); it != refusals.cend(); ++it) {
                made.refused << it.key();
                made.refusals.insert(it.key(), it.value());
            }
        };
        // The rule refuses only the last step: the steps before it get there.
        WizardNavigator wizard;
        wizard.Execute(type, data, false, QString());
        // Counts from here so that a dialog shown by Execute() would not be taken for one of the
        // steps'.
        const int shownBefore = int(fixture.ui.dialogs.size());
        for (int i = 0; i < steps.size(); ++i) {
            // In NNP with a refusal for 1, the first N enters page 2 as well and would be stopped
            // if the rule were already in force. With no steps the loop never runs and no refusal
            // is set.
            if (i == steps.size() - 1)
                refuse(*types.made(type));
            if (steps.at(i) == QLatin1Char('N'))
                wizard.Next();
            else
                wizard.Previous();
        }
        // activeIndex() counts from 0, while the page numbers in the rows count from 1.
        QCOMPARE(wizard.activeIndex() + 1, page);
        QCOMPARE(wizard.previousVisible(), previous);
        QCOMPARE(wizard.nextVisible(), next);
        QCOMPARE(int(fixture.ui.dialogs.size()) - shownBefore, messages);
        // Every step prepares the page it ends on, a refused one the page it stayed on.
        QCOMPARE(types.made(type)->prepared.last(), page);
        if (messages)
            QCOMPARE(fixture.ui.dialogs.last().kind, DialogKind::Error);
    }

    void visitedMarks()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 5}, {5, 5}});
        // Lists the visited marks from page 1 on as 0 or 1, so a whole state can be compared at
        // once.
        const auto marks = [](const WizardNavigator &wizard) {
            QList<int> all;
            for (int page = 1; page <= wizard.pageCount(); ++page)
                all << wizard.visited(page);
            return all;
        };
        WizardNavigator resetting;
        resetting.Execute(2, QString(), false, QString());
        QCOMPARE(marks(resetting), (QList<int>{1, 0, 0, 0, 0}));
        resetting.Next();
        resetting.Next();
        QCOMPARE(marks(resetting), (QList<int>{1, 1, 1, 0, 0}));
        // Marks are dropped for the pages after the one prepared, while page 2 keeps its own.
        resetting.Previous(); // page 2 prepared: page 3 must be built again
        QCOMPARE(marks(resetting), (QList<int>{1, 1, 0, 0, 0}));
        resetting.Previous();
        resetting.Next(); // entering page 2 from page 1
        QCOMPARE(marks(resetting), (QList<int>{1, 1, 0, 0, 0}));
        // On page 2 there is no later mark left to drop, so an explicit reset changes nothing.
        resetting.ResetLaterWizardPages();
        QCOMPARE(marks(resetting), (QList<int>{1, 1, 0, 0, 0}));
        resetting.Previous();
        // From page 1 the same call does reach page 2's mark, leaving only page 1 visited.
        resetting.ResetLaterWizardPages();
        QCOMPARE(marks(resetting), (QList<int>{1, 0, 0, 0, 0}));

        // Takes the same steps as above, two forward and one back, but type 5 keeps the mark of
        // page 3 where type 2 dropped it.
        WizardNavigator keeping;
        keeping.Execute(5, QStringLiteral("A"), false, QString());
        keeping.Next();
        keeping.Next();
        keeping.Previous();
        QCOMPARE(marks(keeping), (QList<int>{1, 1, 1, 0, 0}));
    }

    void stepTexts()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 3}});
        // Installed before Execute(), since the texts of page 1 are already shown when that
        // returns. Texts are keyed by page number, and page 2 is left out on purpose to show what
        // happens without any.
        types.prepare = [](int, TestWizardType &made) {
            made.texts.insert(1, {QStringLiteral("Choose employees"), QStringLiteral("Tick the employees")});
            made.texts.insert(3, {QStringLiteral("Process"), QStringLiteral("Press Process")});
        };
        WizardNavigator wizard;
        wizard.Execute(2, QString(), true, QString());
        QCOMPARE(wizard.title(), QStringLiteral("Update Leave Approval/Taken"));
        QCOMPARE(wizard.pageTitle(), QStringLiteral("Step 1: Choose employees"));
        QCOMPARE(wizard.pageDescription(), QStringLiteral("Tick the employees"));
        wizard.Next(); // no texts: the bare step title, the description kept
        QCOMPARE(wizard.pageTitle(), QStringLiteral("Step 2: "));
        QCOMPARE(wizard.pageDescription(), QStringLiteral("Tick the employees"));
        wizard.Next();
        QCOMPARE(wizard.pageTitle(), QStringLiteral("Step 3: Process"));
    }

    void promptLineClearsTheWizard()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 2}, {4, 3}});
        WizardNavigator wizard;
        // Starts with data and moves off page 1, so that the checks at the end can show both were
        // left behind.
        wizard.Execute(2, QStringLiteral("M"), false, QString());
        wizard.Next();
        QVERIFY(wizard.currentType());
        wizard.chooseLine(0);
        QCOMPARE(wizard.type(), 0);
        QVERIFY(!wizard.currentType());
        QCOMPARE(wizard.title(), QStringLiteral("Wizards help you perform tasks"));
        QVERIFY(wizard.pageTitle().isEmpty());
        QVERIFY(!wizard.previousVisible());
        QVERIFY(!wizard.nextVisible());
        QVERIFY(wizard.Exit()); // Exit closes at once
        // Another wizard, then the first again: the pages of the last one chosen, from page 1.
        wizard.chooseLine(2);
        QCOMPARE(wizard.type(), 4);
        QCOMPARE(wizard.pageCount(), 3);
        wizard.chooseLine(1);
        QCOMPARE(wizard.type(), 2);
        QCOMPARE(wizard.pageCount(), 2);
        // Type 2 had been left on page 2, but choosing it again begins at page 1. The data given
        // to Execute() does not come back either.
        QCOMPARE(wizard.activeIndex(), 0);
        QVERIFY(wizard.globals().WizardData.isEmpty());
    }

    void exitAsksOnAnUnprocessedLastPage()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{1, 2}});
        WizardNavigator wizard;
        wizard.Execute(1, QString(), true, QString());
        // Page 1 of 2 is not the last page, so Exit closes without a question.
        QVERIFY(wizard.Exit());
        QVERIFY(fixture.ui.dialogs.isEmpty());
        wizard.Next();
        // The answer has to be queued before Exit() asks. No keeps the wizard open, so Exit()
        // returns false, and Yes lets it close.
        fixture.ui.answers << DialogAnswer{DialogResult::No, {}};
        QVERIFY(!wizard.Exit());
        QCOMPARE(fixture.ui.dialogs.last().text, WizardNavigator::ExitQuestion);
        fixture.ui.answers << DialogAnswer{DialogResult::Yes, {}};
        QVERIFY(wizard.Exit());
        // After a Process that hid Previous nothing is asked.
        wizard.setPreviousVisible(false);
        // No answer is queued this time. The number of dialogs must stay the same, which shows
        // that a hidden Previous is what stops the question.
        const int asked = int(fixture.ui.dialogs.size());
        QVERIFY(wizard.Exit());
        QCOMPARE(int(fixture.ui.dialogs.size()), asked);
    }

    void processButton()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 2}, {5, 2}});
        WizardNavigator wizard;
        wizard.Execute(2, QString(), false, QString());
        TestWizardType *type = types.made(2);
        // Page 1 of 2 is not where processing happens, so the call is ignored and the type's
        // handler does not run.
        wizard.ProcessChoice(); // not the Process page
        QCOMPARE(type->processRuns, 0);
        wizard.Next();
        type->answer = TestWizardType::ProcessAnswer::Declined;
        wizard.ProcessChoice();
        QCOMPARE(type->processRuns, 1);
        QVERIFY(wizard.processEnabled()); // No to the type's question: may run again
        // The handler's error passes through ProcessChoice() to the caller, and the button stays
        // enabled so that the user can try again.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, [&] {
            type->answer = TestWizardType::ProcessAnswer::Fails;
            wizard.ProcessChoice();
        }());
        QVERIFY(wizard.processEnabled());
        // Each entry pairs a text with whether the panel is shown. The last one being false proves
        // the panel was taken down although the run threw.
        QCOMPARE(fixture.ui.progressPanels.first(), qMakePair(QStringLiteral("Processing"), true));
        QCOMPARE(fixture.ui.progressPanels.last().second, false); // the gauge ended after the error
        type->answer = TestWizardType::ProcessAnswer::Wrote;
        wizard.ProcessChoice();
        QVERIFY(!wizard.processEnabled());
        wizard.ProcessChoice();
        // Declined, failed and wrote make three runs; the fourth call met a disabled button and
        // did not reach the handler.
        QCOMPARE(type->processRuns, 3); // a spent button runs nothing
        wizard.Previous();
        wizard.Next();
        QVERIFY(wizard.processEnabled()); // type 2 enables it on each page

        // The line is looked up by type, so the test does not depend on the order of the list.
        wizard.chooseLine(wizard.ChoiceIndexOfType(5));
        wizard.Next();
        wizard.ProcessChoice();
        QVERIFY(!wizard.processEnabled());
        wizard.Previous();
        wizard.Next();
        // Same moves as with type 2 above, with the opposite result: going back and forth does not
        // enable the button again.
        QVERIFY(!wizard.processEnabled()); // type 5's stays spent
    }

    void refusedAndUnknownTypes()
    {
        HrFixture fixture;
        // Type 7 is registered, but the rights cover only the leave tab, so it is the missing
        // right that refuses it.
        RegisteredTestTypes types({{2, 2}, {7, 2}}, rightsWith(screenTab(2, 8)));
        WizardNavigator wizard;
        wizard.Execute(7, QStringLiteral("M"), false, QString());
        QVERIFY(!wizard.showWizard());
        QCOMPARE(wizard.type(), 0);
        // The right is checked before the type is made, so a refused wizard never gets an object.
        QVERIFY(!types.made(7));
        QCOMPARE(fixture.ui.dialogs.size(), 1);
        QVERIFY(fixture.ui.dialogs.first().text.contains(QStringLiteral("\"Remuneration Bulk Change\"")));

        WizardNavigator unknown;
        // Number 12 is not registered. Unlike a refusal, this still lets the window open, with no
        // type and no message.
        unknown.Execute(12, QString(), false, QString());
        QCOMPARE(unknown.type(), 0);
        QVERIFY(unknown.showWizard());
        QCOMPARE(fixture.ui.dialogs.size(), 1); // silently
        // Without a type no page change is allowed, and Next and Previous must do nothing rather
        // than fail.
        QVERIFY(!unknown.AllowTabChange(0));
        unknown.Next();
        unknown.Previous();
        QCOMPARE(unknown.activeIndex(), 0);
    }

    void setUpGlobals()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{3, 5}, {5, 5}});
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), true);
        WizardNavigator wizard;
        // The second argument comes back from DataCode(), the third is kept in WizardFromMain and
        // the fourth in WizardAction.
        wizard.Execute(3, QStringLiteral("M"), false, QStringLiteral("Print"));
        // Both are moved off their starting values, so that the reset made by choosing another
        // wizard can be seen.
        wizard.globals().WizardProcessNumber = 4;
        wizard.globals().WizardFirstEntry = false;
        QCOMPARE(wizard.globals().WizardAction, QStringLiteral("Print"));
        QCOMPARE(wizard.DataCode(), QStringLiteral("M"));
        QVERIFY(!wizard.globals().WizardFromMain);
        wizard.chooseLine(wizard.ChoiceIndexOfType(5));
        QCOMPARE(wizard.globals().WizardProcessNumber, 0);
        QVERIFY(wizard.globals().WizardFirstEntry);
        QVERIFY(!wizard.globals().WizardFromMain); // the caller's flag is kept
        // The data belonged to the wizard that Execute() opened, so it does not carry over to the
        // one chosen from the list.
        QVERIFY(wizard.globals().WizardData.isEmpty());
    }

    // A record window reopens a processed batch: page 5, Previous hidden, the batches loaded.
    void jumpToTheBatches()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{3, 5}});
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("lveUsePayroll"), true);
        WizardNavigator wizard;
        wizard.Execute(3, QStringLiteral("M"), false, QStringLiteral("Export"));
        QVERIFY(wizard.JumpToPage(5));
        // A jump asks the type with the page number itself, 5, whereas Next and Previous ask with
        // the target page less one.
        QCOMPARE(types.made(3)->asked, QList<int>{5});
        QCOMPARE(wizard.activeIndex(), 4);
        QVERIFY(!wizard.previousVisible());
        QVERIFY(!wizard.nextVisible());
        // Loading the batches comes last in the type's log, after the page change was allowed.
        QCOMPARE(types.made(3)->log.last(), QStringLiteral("LoadProcessNumbers"));

        WizardNavigator refused;
        // Replaces the callback after the first navigator has finished its jump, so the refusal
        // applies to the type made for the second one.
        types.prepare = [](int, TestWizardType &made) { made.refused << 5; };
        refused.Execute(3, QStringLiteral("M"), false, QStringLiteral("Print"));
        // A refused jump returns false and leaves the wizard on page 1.
        QVERIFY(!refused.JumpToPage(5));
        QCOMPARE(refused.activeIndex(), 0);
    }

    // The last page of types 3 and 4 never shows Previous.
    void lastPageWithoutPrevious()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{4, 3}});
        WizardNavigator wizard;
        wizard.Execute(4, QString(), true, QString());
        wizard.Next();
        // Page 2 still shows Previous, so it is reaching the last page, 3, that hides it.
        QVERIFY(wizard.previousVisible());
        wizard.Next();
        QVERIFY(!wizard.previousVisible());
        // No answer is queued, because with Previous hidden Exit does not ask even on the last
        // page.
        QVERIFY(wizard.Exit());
    }

    void closingGivesTheKindBack()
    {
        HrFixture fixture;
        RegisteredTestTypes types({{2, 2}, {8, 2}});
        // Only type 8 changes the application's record kind while initialising; type 2 leaves it
        // alone.
        types.prepare = [](int type, TestWizardType &made) {
            if (type == 8)
                made.onInitialise = [](WizardNavigator &) { AppState::instance().currentRecordKind = 12; };
        };
        // Set before the navigator exists, as this is the value it has to save and later give
        // back.
        AppState::instance().currentRecordKind = 2;
        {
            WizardNavigator wizard;
            wizard.Execute(8, QStringLiteral("S"), false, QString());
            QCOMPARE(AppState::instance().currentRecordKind, 12);
            wizard.chooseLine(wizard.ChoiceIndexOfType(2));
            // The kind is 12 by now, but choosing a second wizard must not save it over the
            // original 2.
            QCOMPARE(wizard.savedKind(), 2);
            wizard.CloseWizard();
            // Type 8 is no longer the current one, yet its log must end with Close just as that of
            // type 2 does.
            QCOMPARE(types.made(8)->log.last(), QStringLiteral("Close"));
            QCOMPARE(types.made(2)->log.last(), QStringLiteral("Close"));
        }
        // Read after the block, when the navigator has been both closed and destroyed, so neither
        // step may leave the kind at 12.
        QCOMPARE(AppState::instance().currentRecordKind, 2);
    }
};

QTEST_MAIN(TestWizardNavigator)
#include "tst_wizardnavigator.moc"
