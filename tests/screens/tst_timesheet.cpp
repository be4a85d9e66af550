// The area timesheet year and its window over the fixture's area tree Plant (30) / Workshop (31) /
// Paint Shop (32): the periods and their captions, a year loaded from the stored rows, edits
// rolled up and down the tree, saves that make every missing period once and write nothing when a
// post fails, and the window's levels, bands and year change. With PS_SCREENSHOT_DIR set the
// window with its bands is written there as timesheet_bands.png.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CustomTables.h"
#include "data/posting/PostingRules.h"
#include "data/posting/RuleContext.h"
#include "data/posting/TimesheetYear.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "screens/record/FormSources.h"
#include "screens/record/timesheet/TFTimesheet.h"
#include "screens/record/window/SubFormHost.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/MemIniFile.h"

#include <QDir>
#include <QSet>
#include <QHeaderView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using Posting::TimesheetYear;
namespace Periods = Posting::TimesheetPeriods;

// Tests the year model and the window that shows it. TimesheetYear reads stored periods into a
// memory table with one row per area and columns named after the month; setCell changes the
// current memory row and carries the difference to related areas, and save writes the rows back.
// The model tests store periods, load a year, locate an area, edit and save, in that order, and
// compare memory with the stored table. The window is driven through its methods, with scripted
// answers to its questions.
class TestTimesheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void periodsAndCaptions_data();
    void periodsAndCaptions();
    void loadPlacesEachRowOnItsPeriod();
    void editsRollUpAndDown();
    void firstSaveMakesEveryPeriodOnce();
    void failingPostWritesNothing();
    void newKeysPassTheCodesInUse();
    void windowLevelsBandsAndYears();

private:
    // Looked up by name at each call instead of being held, since each test builds its modules
    // anew.
    Engine::DataSet &work() { return *RecordForms::formDataSet(QStringLiteral("FAreaTimesheetWork")); }
    Engine::DataSet &areas() { return *RecordForms::formDataSet(QStringLiteral("FAreaLookup")); }
    int storedRows();
    void addPeriod(qint64 code, qint64 area, const QDate &start, double duration, double headCount = 0);

    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<Posting::RuleContext> m_context;
};

void TestTimesheet::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    // New timesheet codes are drawn from 9100 upwards, clear of the 9001 to 9004 that the tests
    // store themselves.
    m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", 837}, {"ParameterNumber1", 9100}});
    QVERIFY(m_fixture->createModules());
    RecordWindow::install();
    ShareState::instance().UnitTypes = {{HrFixture::UnitWeeks, QStringLiteral("Weeks"), 40},
                                        {HrFixture::UnitDays, QStringLiteral("Days"), 8},
                                        {HrFixture::UnitHours, QStringLiteral("Hours"), 1}};
    // With this preference the first save test expects UnitHours in the DurationType of a new row.
    OptionValues::setInteger(m_fixture->options(), QStringLiteral("areaTimePrefUnit"), 3);
    m_context = std::make_unique<Posting::RuleContext>(PostingRules::context(m_fixture->custom()));
    work().open();
    areas().open();
}

void TestTimesheet::cleanup()
{
    m_context.reset();
    // Process-wide state is emptied here, so that the next test starts from what its own init puts
    // in.
    MainWindowServices::recordRoutines() = {};
    ShareState::instance().UnitTypes.clear();
    m_fixture.reset();
}

int TestTimesheet::storedRows()
{
    // Rows also come in past this data set, through the fixture, so it is refreshed before
    // counting. The count covers every year, not the loaded one alone.
    work().refresh();
    return work().recordCount();
}

// Stores a row one month long, whatever period length the test loads with: a start of 1 May 2024
// gives an end of 31 May. The head count may be left out and is then 0.
void TestTimesheet::addPeriod(qint64 code, qint64 area, const QDate &start, double duration, double headCount)
{
    m_fixture->addRow(QStringLiteral("AreaTimesheet"), {{"Code", code}, {"AreaCode", area}, {"PeriodStart", start},
                                                        {"PeriodEnd", start.addMonths(1).addDays(-1)},
                                                        {"Duration", duration}, {"HeadCount", headCount}});
}

void TestTimesheet::periodsAndCaptions_data()
{
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("month");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("caption");
    QTest::newRow("monthly") << 1 << 7 << 7 << "July ";
    // Counted in pairs from January, April is the second month of the pair that starts in March.
    QTest::newRow("two months, even") << 2 << 4 << 3 << "March/April ";
    QTest::newRow("May quarterly") << 3 << 5 << 4 << "April/May/June ";
    QTest::newRow("half year") << 6 << 12 << 7 << "July to December ";
    QTest::newRow("year") << 12 << 9 << 1 << "Full Year";
    // No period starts: the month stays where it is and keeps its own column.
    QTest::newRow("five months") << 5 << 5 << 5 << "May ";
}

void TestTimesheet::periodsAndCaptions()
{
    QFETCH(int, months);
    QFETCH(int, month);
    QFETCH(int, start);
    QFETCH(QString, caption);
    QCOMPARE(Periods::periodStartOf(months, month), start);
    QCOMPARE(Periods::caption(months, start), caption);
    // Five does not divide twelve; it is the one length here for which the month does not start a
    // period.
    QCOMPARE(Periods::startsPeriod(months, start), months != 5);
    // A full year leaves no part to choose. For the shorter periods entry 0 is All, so entry 1 is
    // the period that starts in January, without the blank its caption ends in.
    if (months == 12)
        QVERIFY(Periods::rangeChoices(months).isEmpty());
    else if (months != 5)
        QCOMPARE(Periods::rangeChoices(months).value(1), Periods::caption(months, 1).trimmed());
    QCOMPARE(Periods::rangeChoices(3), (QStringList{"All", "January/February/March", "April/May/June",
                                                    "July/August/September", "October/November/December"}));
}

void TestTimesheet::loadPlacesEachRowOnItsPeriod()
{
    addPeriod(9001, HrFixture::Workshop, QDate(2024, 5, 1), 5, 2);
    addPeriod(9002, HrFixture::Workshop, QDate(2024, 6, 1), 7, 3); // later in the same quarter
    addPeriod(9003, HrFixture::Workshop, QDate(2023, 5, 1), 11);   // another year
    addPeriod(9004, 999, QDate(2024, 1, 1), 13);                   // no such area
    TimesheetYear year(*m_context, work(), areas(), 3);
    year.loadYear(2024);
    Engine::MemTable &memory = year.memory();
    // One row for each of the three areas, whether or not it has stored periods; area 999 is not
    // in the tree and adds none.
    QCOMPARE(memory.recordCount(), 3);
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::Workshop));
    // May and June both belong to the quarter of column 4. Their values are not added up to 12:
    // the later row replaces the earlier one, with its code and head count.
    QCOMPARE(memory.fieldByName(QStringLiteral("Month4"))->asFloat(), 7.0);
    QCOMPARE(memory.fieldByName(QStringLiteral("Month4Code"))->asInteger(), qint64(9002));
    QCOMPARE(memory.fieldByName(QStringLiteral("Month4HeadCount"))->asFloat(), 3.0);
    // A code of -1 marks a column without a stored row; May starts no quarter, so its row went to
    // column 4.
    QCOMPARE(memory.fieldByName(QStringLiteral("Month5Code"))->asInteger(), qint64(-1));
    QCOMPARE(memory.fieldByName(QStringLiteral("Level"))->asInteger(), qint64(2));
    QCOMPARE(year.deepestLevel(), 3);
    // Row 9003 was not loaded, yet 2023 counts, because the question is about the stored rows.
    QVERIFY(year.hasRowsIn(2023));
    QVERIFY(!year.hasRowsIn(2022));
    QVERIFY(!year.changed());
}

void TestTimesheet::editsRollUpAndDown()
{
    addPeriod(9001, HrFixture::Plant, QDate(2024, 1, 1), 50);
    addPeriod(9002, HrFixture::Workshop, QDate(2024, 1, 1), 20);
    TimesheetYear year(*m_context, work(), areas(), 1);
    year.loadYear(2024);
    Engine::MemTable &memory = year.memory();
    // Moves the current row of the memory table, which is also the row setCell writes to; hence
    // the new locate before each edit. An area not found gives -1, which none of the expected
    // values equals.
    const auto january = [&](qint64 area) {
        if (!memory.locate(QStringLiteral("AreaCode"), area))
            return -1.0;
        return memory.fieldByName(QStringLiteral("Month1"))->asFloat();
    };
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::PaintShop));
    // Paint Shop goes from 0 to 8, and that rise of 8 is added above it: Workshop 20 + 8 = 28,
    // Plant 50 + 8 = 58.
    year.setCell(QStringLiteral("Month1"), 8);
    QVERIFY(year.changed());
    QCOMPARE(january(HrFixture::PaintShop), 8.0);
    QCOMPARE(january(HrFixture::Workshop), 28.0);
    QCOMPARE(january(HrFixture::Plant), 58.0);
    // Typed into the parent: the grandparent and the first child take it too.
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::Workshop));
    // The difference is what travels, not the value: 36 - 28 = 8, so Plant becomes 58 + 8 = 66 and
    // Paint Shop 8 + 8 = 16.
    year.setCell(QStringLiteral("Month1"), 36);
    QCOMPARE(january(HrFixture::Plant), 66.0);
    QCOMPARE(january(HrFixture::PaintShop), 16.0);
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::Workshop));
    QVERIFY(memory.fieldByName(QStringLiteral("ChangedFlag"))->asBoolean());
    QCOMPARE(storedRows(), 2); // nothing reaches the table before a save
}

void TestTimesheet::firstSaveMakesEveryPeriodOnce()
{
    // With periods of six months July starts the second half, so this row belongs to Month7 and
    // Month1 has no stored row yet.
    addPeriod(9001, HrFixture::Workshop, QDate(2024, 7, 1), 4);
    TimesheetYear year(*m_context, work(), areas(), 6);
    year.loadYear(2024);
    Engine::MemTable &memory = year.memory();
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::PaintShop));
    year.setCell(QStringLiteral("Month1"), 3);
    year.save();
    QVERIFY(!year.changed());
    // Three areas by two half years, one of which was stored.
    QCOMPARE(storedRows(), 6);
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::PaintShop));
    // The save puts the new code into the memory row, so a later save can update that stored row
    // rather than add another.
    const qint64 made = memory.fieldByName(QStringLiteral("Month1Code"))->asInteger();
    QVERIFY(made >= 9100);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), made, QStringLiteral("Duration")).toDouble(), 3.0);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), made, QStringLiteral("PeriodEnd")).toDate(),
             QDate(2024, 6, 30));
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), made, QStringLiteral("DurationType")).toLongLong(),
             HrFixture::UnitHours);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), made, QStringLiteral("AreaCode")).toLongLong(),
             HrFixture::PaintShop);
    // A second save without loading again writes the same rows.
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::PaintShop));
    year.setCell(QStringLiteral("Month1"), 5);
    year.save();
    QCOMPARE(storedRows(), 6);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), made, QStringLiteral("Duration")).toDouble(), 5.0);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), 9001, QStringLiteral("Duration")).toDouble(), 4.0);
}

void TestTimesheet::failingPostWritesNothing()
{
    addPeriod(9001, HrFixture::Workshop, QDate(2024, 1, 1), 4);
    // Twelve months give one period for an area, so a complete save leaves three rows.
    TimesheetYear year(*m_context, work(), areas(), 12);
    year.loadYear(2024);
    Engine::MemTable &memory = year.memory();
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::Workshop));
    year.setCell(QStringLiteral("Month1"), 6);
    int posts = 0;
    const auto before = work().beforePost;
    work().beforePost = [&posts](Engine::DataSet &) {
        // The second post fails and not the first, so one row has already been posted when the
        // error comes and has to be undone.
        if (++posts == 2)
            throw Engine::EngineError(QStringLiteral("disk full"));
    };
    QVERIFY_THROWS_EXCEPTION(Engine::EngineError, year.save());
    work().beforePost = before;
    QCOMPARE(storedRows(), 1);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), 9001, QStringLiteral("Duration")).toDouble(), 4.0);
    // The edits wait for the next save, which writes them all.
    QVERIFY(year.changed());
    QVERIFY(memory.locate(QStringLiteral("AreaCode"), HrFixture::Plant));
    // A code handed out in the failed save must not remain here, or the next save would take the
    // row for a stored one.
    QCOMPARE(memory.fieldByName(QStringLiteral("Month1Code"))->asInteger(), qint64(-1));
    year.save();
    QCOMPARE(storedRows(), 3);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), 9001, QStringLiteral("Duration")).toDouble(), 6.0);
}

// The block of keys a first save draws passes over a code another year's row holds.
void TestTimesheet::newKeysPassTheCodesInUse()
{
    // Six new rows counted from 9100 would run to 9105, so code 9102 lies in the middle of the
    // block.
    addPeriod(9102, HrFixture::Workshop, QDate(2023, 1, 1), 1);
    TimesheetYear year(*m_context, work(), areas(), 6);
    year.loadYear(2024);
    QVERIFY(year.memory().locate(QStringLiteral("AreaCode"), HrFixture::Plant));
    year.setCell(QStringLiteral("Month1"), 2);
    year.save();
    QCOMPARE(storedRows(), 7);
    QSet<qint64> codes;
    for (work().first(); !work().eof(); work().next())
        codes.insert(work().fieldByName(QStringLiteral("Code"))->asInteger());
    // A code used twice would leave the set smaller than the seven rows: six for 2024 and one for
    // 2023.
    QCOMPARE(codes.size(), 7);
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), 9102, QStringLiteral("PeriodStart")).toDate(),
             QDate(2023, 1, 1));
    QCOMPARE(m_fixture->stored(QStringLiteral("AreaTimesheet"), 9102, QStringLiteral("Duration")).toDouble(), 1.0);
}

void TestTimesheet::windowLevelsBandsAndYears()
{
    addPeriod(9001, HrFixture::Workshop, QDate(2024, 5, 1), 5);
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("areaShowWorkedTime"), true);
    OptionValues::setBoolean(m_fixture->options(), QStringLiteral("areaShowHeadCount"), true);
    TFTimesheet window;
    // Opens on Workshop with quarterly columns. It returns without waiting for the user, so the
    // test can go on to read the tree.
    window.Execute(work(), areas(), HrFixture::Workshop, 3, QStringLiteral("Area"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Area Timesheets"));
    QVERIFY(window.bandsShown());
    QTreeWidget *tree = window.tree();
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Workshop"));
    QCOMPARE(window.bandCaption(4), QStringLiteral("April/May/June "));
    QCOMPARE(tree->headerItem()->text(TFTimesheet::workedColumn(4)), QStringLiteral("Worked"));
    QCOMPARE(tree->headerItem()->text(TFTimesheet::headColumn(4)), QStringLiteral("Head"));
    QCOMPARE(tree->currentItem()->text(TFTimesheet::workedColumn(4)), QStringLiteral("5"));
    // May starts no quarter, so its column stays hidden and its value stands in the April one.
    QVERIFY(tree->isColumnHidden(TFTimesheet::workedColumn(5)));
    QVERIFY(!tree->isColumnHidden(TFTimesheet::headColumn(4)));
    // Hiding the worked columns and then the head counts brings the worked columns back.
    auto *showWorked = window.findChild<QToolButton *>(QStringLiteral("btnShowWorked"));
    auto *showHead = window.findChild<QToolButton *>(QStringLiteral("btnShowHead"));
    showWorked->setChecked(false);
    QVERIFY(tree->isColumnHidden(TFTimesheet::workedColumn(4)));
    showHead->setChecked(false);
    QVERIFY(showWorked->isChecked());
    QVERIFY(!tree->isColumnHidden(TFTimesheet::workedColumn(4)));
    QVERIFY(tree->isColumnHidden(TFTimesheet::headColumn(4)));
    showHead->setChecked(true);
    window.ShowPeriodRange(QStringLiteral("July/August/September"));
    QVERIFY(tree->isColumnHidden(TFTimesheet::workedColumn(4)));
    QVERIFY(!tree->isColumnHidden(TFTimesheet::workedColumn(7)));
    window.ShowPeriodRange(QStringLiteral("All"));

    QCOMPARE(window.TimesheetLevel(), 3);
    // Deeper areas are taken out of the tree, not just folded up, which is why the child count is
    // 0.
    window.ShowLevel(1);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 0);
    window.ShowLevel(3);
    QCOMPARE(tree->topLevelItem(0)->child(0)->childCount(), 1);

    // Workshop had 5 from the stored May row, so the 2 makes it 7; Plant had nothing and becomes
    // 2.
    window.EnterCell(HrFixture::PaintShop, QStringLiteral("Month4"), 2);
    // Fetched after ShowLevel has filled the tree again; an item kept from before could be gone.
    QTreeWidgetItem *plant = tree->topLevelItem(0);
    QCOMPARE(plant->text(TFTimesheet::workedColumn(4)), QStringLiteral("2"));
    QCOMPARE(plant->child(0)->text(TFTimesheet::workedColumn(4)), QStringLiteral("7"));
    QCOMPARE(plant->child(0)->child(0)->text(TFTimesheet::workedColumn(4)), QStringLiteral("2"));

    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        window.resize(1100, 360);
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(window.grab().save(folder + QStringLiteral("/timesheet_bands.png")));
    }

    // Moving to a year without rows asks first; No stays on the year, with the edits.
    m_fixture->ui.answers = {{DialogResult::Yes, QString()}, {DialogResult::No, QString()}};
    // The first question gets Yes and the second, on the empty year 2025, gets No. False means
    // that the year was not changed, and the edits are still held unsaved.
    QVERIFY(!window.ChangeYear(1));
    QCOMPARE(m_fixture->ui.dialogs.size(), 2);
    QVERIFY(m_fixture->ui.dialogs.at(1).text.startsWith(QLatin1String("There are no prior entries for timesheet year 2025")));
    QCOMPARE(window.year()->year(), 2024);
    QVERIFY(window.year()->changed());
    // Cancel with changes asks; No keeps the window; Yes closes without saving.
    m_fixture->ui.answers = {{DialogResult::No, QString()}, {DialogResult::Yes, QString()}};
    // The earlier answers are used up; each reject below takes one of the new ones.
    window.show();
    window.reject();
    QVERIFY(window.isVisible());
    window.reject();
    QVERIFY(!window.isVisible());
    // This is the row stored at the start: neither the attempted year change nor closing wrote
    // anything.
    QCOMPARE(storedRows(), 1);
    QCOMPARE(m_fixture->ui.dialogs.last().caption, QStringLiteral("Question?"));
}

QTEST_MAIN(TestTimesheet)
#include "tst_timesheet.moc"
