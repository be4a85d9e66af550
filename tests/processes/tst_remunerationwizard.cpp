// The remuneration wizard's five steps driven through the wizard shell's rules: the options and
// their warning, the employee and component gates, the result rows rebuilt on entry, "No entries
// to process", and the update writing the entries and spending the Process button.

#include "HrFixture.h"
#include "RemunerationTestData.h"

#include "data/staffpay/Remuneration.h"
#include "engine/Query.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/Clock.h"
#include "processes/remuneration/RemunerationWizard.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/wizard/WizardCatalogue.h"
#include "processes/wizard/WizardNavigator.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataGrid.h"

#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTest>

using namespace RemunerationBulk;

namespace {

using namespace RemunerationTestData;
// Key under which init registers the wizard in the catalogue, Execute asks for it and cleanup
// clears it; the three must agree.
constexpr int RemunerationType = 7;

} // namespace

class TestRemunerationWizard : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // The wizard's sources hold raw pointers to these cursors, so they have to outlive the wizard;
    // cleanup resets the wizard first for that reason.
    std::unique_ptr<TtvnDBISAMTable> components, calc, staffWork;
    std::unique_ptr<Engine::Query> work;
    std::unique_ptr<WizardNavigator> wizard;
    // Rights and super percent live in shared instances outside the fixture. Their former values
    // are kept here so that cleanup can put them back for whatever runs next.
    QString keptRights;
    double keptSuper = 9;

    // Gives null when the current type is another class. init verifies the result once, and the
    // tests then use it without checking.
    RemunerationWizard *type() const { return dynamic_cast<RemunerationWizard *>(wizard->currentType()); }
    int shown() const { return int(fixture->ui.dialogs.size()); }
    QString lastShown() const { return fixture->ui.dialogs.isEmpty() ? QString() : fixture->ui.dialogs.last().text; }
    // A failed QVERIFY returns from this helper alone: the test is marked as failed, but the
    // calling slot carries on. The work form must already exist, so call this after the components
    // step has been entered.
    void setPercent(qint64 component, double value)
    {
        Engine::MemTable &items = type()->workForm()->memRemItemPick();
        QVERIFY(items.locate(QStringLiteral("ComponentID"), component));
        items.edit();
        items.fieldByName(QStringLiteral("BasePercent"))->setAsFloat(value);
        items.post();
    }
    QList<double> amounts(qint64 indicator)
    {
        return RemunerationTestData::amounts(*fixture, HrFixture::StaffBrown, indicator);
    }
    // Steps 1 to 3 with Brown ticked and both components raised by 10%.
    void toComponents()
    {
        // Expects a wizard still on step 1, and stops on index 2 without leaving the components
        // step. The percentages come last because the rows they change belong to the work form,
        // which is there once that step is entered.
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        setPercent(ComponentA, 10);
        setPercent(ComponentB, 10);
    }

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        keptRights = AdministrationServices::values().UserRights;
        AdministrationServices::values().UserRights = Rights::all(true);
        keptSuper = StaffPay::PaySettings::instance().superPercent;
        StaffPay::PaySettings::instance().superPercent = 9;
        addComponents(*fixture, false);
        // Brown's two entries, 1000 and 500, add up to the 1500 stored as RemAmount below. A 10%
        // rise should therefore give 1100 and 550, and 1650 in all.
        addEntry(*fixture, EntryA, HrFixture::StaffBrown, ComponentA, 1000, IndicatorCurrent);
        addEntry(*fixture, EntryB, HrFixture::StaffBrown, ComponentB, 500, IndicatorCurrent);
        components = fixture->listCursor(ComponentList);
        calc = fixture->newCursor(QStringLiteral("Remuneration"));
        staffWork = fixture->newCursor(QStringLiteral("Staff"));
        // The edit below changes the record the cursor stands on, so the locate has to succeed
        // first.
        QVERIFY(staffWork->locate(QStringLiteral("Code"), HrFixture::StaffBrown));
        staffWork->edit();
        staffWork->fieldByName(QStringLiteral("RemAmount"))->setAsFloat(1500);
        staffWork->post();
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
        // The outer function makes a wizard type whenever the catalogue is asked for one; the
        // inner one gathers the sources when the wizard calls for them. Both capture this test
        // object, which is why cleanup replaces the registration with an empty one.
        WizardCatalogue::registerType(RemunerationType, [this] {
            return std::make_unique<RemunerationWizard>([this] {
                const CommonDataShare::KeyCursors keys = fixture->keyCursors();
                RemunerationSources sources;
                sources.components = components.get();
                sources.staffWork = staffWork.get();
                sources.calc = calc.get();
                sources.database = fixture->database(QStringLiteral("DBCustom"));
                sources.remuneration = &fixture->table(QStringLiteral("Remuneration"));
                sources.checkKey = &keys.checkKey;
                sources.counters = &keys.tableCode;
                return sources;
            });
        });
        wizard = std::make_unique<WizardNavigator>(work.get());
        wizard->Execute(RemunerationType, QString(), false, QString());
        QVERIFY(type());
    }
    void cleanup()
    {
        // Taken down from user to used: the wizard before its query and cursors, and the fixture
        // that supplied them last. Qt Test also calls this after a failed test, so the shared
        // rights and super percent are restored then too.
        wizard.reset();
        WizardCatalogue::registerType(RemunerationType, {});
        AdministrationServices::values().UserRights = keptRights;
        StaffPay::PaySettings::instance().superPercent = keptSuper;
        work.reset();
        calc.reset();
        staffWork.reset();
        components.reset();
        fixture.reset();
    }

    void theOptions()
    {
        QCOMPARE(wizard->pageTitle(), QStringLiteral("Step 1: Bulk Change Options"));
        QVERIFY(type()->rbModelling()->isChecked());
        QVERIFY(type()->rbRemoveNo()->isChecked());
        // isHidden reads the label's own flag, whereas isVisible would also depend on its parents
        // being on screen.
        QVERIFY(type()->lblModellingWarning()->isHidden());
        // By default the old entries end today and the new ones start tomorrow, leaving neither a
        // gap nor an overlap.
        QCOMPARE(type()->dtRemExpiry()->date(), Clock::today());
        QCOMPARE(type()->dtRemEffective()->date(), Clock::today().addDays(1));
        type()->rbRemoveYes()->click();
        QVERIFY(!type()->lblModellingWarning()->isHidden());
        QCOMPARE(type()->lblModellingWarning()->text(), QStringLiteral("All Previous Modelling Entries will be Deleted."));
        // The warning needs both choices, modelling and removal. Going live hides it although
        // removal stays at Yes, as the options read below confirm.
        type()->rbLive()->click();
        QVERIFY(type()->lblModellingWarning()->isHidden());
        const Options options = type()->options();
        QVERIFY(options.live);
        QVERIFY(options.removePrevious);
        QCOMPARE(options.expiry, Clock::today());
    }

    void theGates()
    {
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QVERIFY(type()->rbStaffNone()->isChecked()); // from the main window's menu: none ticked
        // Counted beforehand so that the refused Next can be shown to raise exactly one message.
        const int before = shown();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 1);
        QCOMPARE(shown(), before + 1);
        QCOMPARE(lastShown(), RemunerationWizard::NoEmployeeText);
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        Engine::MemTable &items = type()->workForm()->memRemItemPick();
        QCOMPARE(items.recordCount(), 2);
        QCOMPARE(tickedComponents(items), (QList<qint64>{ComponentA, ComponentB}));
        // Both components start ticked, so the second gate can be tested only after they have been
        // cleared.
        type()->rbItemsNone()->click();
        QVERIFY(tickedComponents(items).isEmpty());
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        QCOMPARE(lastShown(), RemunerationWizard::NoItemText);
        type()->rbItemsAll()->click();
        QCOMPARE(tickedComponents(items).size(), 2);
        Toolkit::DataGrid *grid = type()->workForm()->gridRemItemPick();
        // Pages are numbered from 1 and activeIndex from 0, so page(3) is the step shown at index
        // 2.
        QCOMPARE(grid->parentWidget(), type()->page(3));
    }

    void liveChangeWritten()
    {
        // The options belong to step 1 and are set before toComponents moves on from it. The
        // effective date is brought forward from its default of tomorrow to today.
        type()->rbLive()->click();
        type()->rbRemoveYes()->click();
        type()->dtRemEffective()->setDate(Clock::today());
        toComponents();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        QVERIFY(wizard->nextVisible());
        Engine::MemTable &processed = type()->workForm()->memRemProcessed();
        QCOMPARE(processed.recordCount(), 4);
        // Each entry into step 4 builds the rows again: back and forward gives four, not eight.
        wizard->Previous();
        wizard->Next();
        QCOMPARE(processed.recordCount(), 4);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 4);
        QVERIFY(wizard->processEnabled());
        wizard->ProcessChoice();
        // With Process disabled and Previous hidden, the same update can be neither repeated nor
        // reached again by going back.
        QVERIFY(!wizard->processEnabled());
        QVERIFY(!wizard->previousVisible());
        // 500 and 1000 raised by 10%; the old amounts must no longer appear among the current
        // entries. The staff record checked next holds their sum, 550 + 1100 = 1650.
        QCOMPARE(amounts(IndicatorCurrent), (QList<double>{550, 1100}));
        QCOMPARE(fixture->stored(QStringLiteral("Staff"), HrFixture::StaffBrown, QStringLiteral("RemAmount")).toDouble(),
                 1650.0);
    }

    void nothingToProcess()
    {
        wizard->Next();
        // init gives entries to Brown alone, so Smith passes the employee gate and the components
        // stay ticked, yet no row can be built. The message comes on entering step 4, and the
        // hidden Next keeps the update step out of reach.
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffSmith, true);
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 2);
        const int before = shown();
        wizard->Next();
        QCOMPARE(wizard->activeIndex(), 3);
        QCOMPARE(shown(), before + 1);
        QVERIFY(lastShown().contains(NoEntriesText));
        QVERIFY(!wizard->nextVisible());
        QCOMPARE(type()->workForm()->memRemProcessed().recordCount(), 0);
    }

    void aNewRunStartsAfresh()
    {
        toComponents();
        TFprocRemuneration *first = type()->workForm();
        QVERIFY(first);
        // Running Execute again on the same navigator must drop the first run's work form. The
        // null check follows at once, before the components step makes a new one.
        wizard->Execute(RemunerationType, QString(), false, QString());
        QVERIFY(!type()->workForm());
        wizard->Next();
        wizard->employeeSelector().FindEmployeeByCode(HrFixture::StaffBrown, true);
        wizard->Next();
        // Two rows, not four: nothing from the first run's component list is carried over.
        QCOMPARE(type()->workForm()->memRemItemPick().recordCount(), 2);
    }
};

// Supplies a main with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestRemunerationWizard)
#include "tst_remunerationwizard.moc"
