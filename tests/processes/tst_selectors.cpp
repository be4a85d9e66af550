// The selection lists: employees laid out three a row from the staff table, ticks taken from a
// record window's list, the bulk tick routines, the memory table Emp, the item selector's
// loaders, and what a tick does to the wizard it serves.

#include "HrFixture.h"
#include "WizardTestTypes.h"

#include "engine/Query.h"
#include "processes/selectors/TFEmployeeSelector.h"
#include "processes/selectors/TFSelector.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Must stay within the codes 1004 to 1007 that addEmployees hands out, or no employee would be
// marked as terminated.
constexpr qint64 Terminated = 1006;

// Four more employees, one terminated: seven with the fixture's three.
void addEmployees(HrFixture &fixture)
{
    const char *names[] = {"Adams, Kim", "Lee, Sam", "Ortiz, Ana", "Zhou, Li"};
    // Codes run from 1004 to 1007. At i = 2 the code is 1006, equal to Terminated, so "Ortiz, Ana"
    // is the one with the flag set.
    for (int i = 0; i < 4; ++i)
        fixture.addRow(QStringLiteral("Staff"), {{"Code", 1004 + i},
                                                 {"ContactCode", 3100 + i},
                                                 {"FullName", names[i]},
                                                 {"TerminateFlag", 1004 + i == Terminated}});
}

// Rows count from 1. The call leaves the list standing on the row it read, and some checks rely on
// that. In a partly filled row the cells past the last employee are null, so callers there use
// just the leading codes.
QList<qint64> codesInRow(Engine::MemTable &list, int row)
{
    list.setRecNo(row);
    QList<qint64> codes;
    for (int column = 1; column <= 3; ++column)
        codes << list.fieldByName(QStringLiteral("StaffCode%1").arg(column))->asInteger();
    return codes;
}

// Works on its own copy, leaving the caller's list as it was. Used where the set of codes matters
// and their order does not.
QList<qint64> sorted(QList<qint64> codes)
{
    std::sort(codes.begin(), codes.end());
    return codes;
}

} // namespace

class TestSelectors : public QObject
{
    Q_OBJECT

    std::unique_ptr<HrFixture> fixture;
    // Working query lent to the selector for loading the staff and for filling Emp. It belongs to
    // the test, and cleanup releases it before the fixture whose database it uses.
    std::unique_ptr<Engine::Query> work;

private slots:
    void init()
    {
        fixture = std::make_unique<HrFixture>();
        addEmployees(*fixture);
        work = std::make_unique<Engine::Query>();
        work->setDatabase(fixture->database(QStringLiteral("DBCustom")));
    }
    void cleanup()
    {
        work.reset();
        fixture.reset();
    }

    void sevenEmployeesInThreeRows()
    {
        TFEmployeeSelector selector;
        QWidget page;
        // An empty mode and no grid load the staff without taking any selection from a record
        // window.
        selector.RetrieveSelectedStaff(QString(), nullptr, &page, *work);
        Engine::MemTable &list = selector.memStaffSelector();
        // Seven employees at three a row fill rows of 3, 3 and 1.
        QCOMPARE(list.recordCount(), 3);
        QCOMPARE(selector.gridEmployeeList()->parentWidget(), &page);
        // The borrowed query has to come back closed and with its SQL cleared, and the busy state
        // has to be back at depth 0, so that the caller finds both as they were.
        QVERIFY(work->sql().isEmpty());
        QVERIFY(!work->isActive());
        QCOMPARE(fixture->ui.busyDepth, 0);
        // In full-name order, three a row.
        Engine::Query names;
        // The expected order comes from running the selector's own StaffSql on a separate query,
        // so the test checks the layout against that statement and not against a hand-written list
        // of names.
        names.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        names.setSql(TFEmployeeSelector::StaffSql);
        names.open();
        QList<qint64> ordered;
        for (const QVariantList &row : names.columnValues({names.fieldByName(QStringLiteral("code"))}))
            ordered << row.at(0).toLongLong();
        QCOMPARE(codesInRow(list, 1), ordered.mid(0, 3));
        QCOMPARE(codesInRow(list, 2), ordered.mid(3, 3));
        QCOMPARE(codesInRow(list, 3).first(), ordered.at(6));
        // Reads the third row, where the codesInRow call just above left the list.
        QVERIFY(list.fieldByName(QStringLiteral("StaffCode2"))->isNull());

        selector.GridSelect(true);
        QCOMPARE(sorted(selector.list().tickedCodes()), sorted(ordered));
        // Ticking everything must skip the two empty cells of the last row; otherwise there would
        // be ticks with no employee behind them.
        list.setRecNo(3);
        QVERIFY(!list.fieldByName(QStringLiteral("selFlag2"))->asBoolean());
        QVERIFY(!list.fieldByName(QStringLiteral("selFlag3"))->asBoolean());
        QStringList built;
        selector.BuildEmpList(built);
        QCOMPARE(built.size(), 7);
        // The built list holds codes as text and starts with the first employee in name order.
        QCOMPARE(built.first(), QString::number(ordered.first()));
    }

    void selectionFromTheRecordWindowsList()
    {
        auto staff = fixture->newCursor(QStringLiteral("Staff"));
        Toolkit::DataSource source(staff.get());
        Toolkit::DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(400, 300);
        TFEmployeeSelector selector;
        QWidget page;

        // Nothing highlighted: "M" takes the current row, as "S" does.
        staff->locate(QStringLiteral("Code"), HrFixture::StaffBrown);
        selector.RetrieveSelectedStaff(QStringLiteral("M"), &grid, &page, *work);
        QCOMPARE(selector.list().tickedCodes(), QList<qint64>{HrFixture::StaffBrown});
        selector.RetrieveSelectedStaff(QStringLiteral("S"), &grid, &page, *work);
        QCOMPARE(selector.list().tickedCodes(), QList<qint64>{HrFixture::StaffBrown});
        // Brown was ticked by the call before, so an empty result shows that "A" ticks nobody and
        // that a new retrieval drops the earlier ticks. The same holds for "M" without a grid.
        selector.RetrieveSelectedStaff(QStringLiteral("A"), &grid, &page, *work);
        QVERIFY(selector.list().tickedCodes().isEmpty());
        selector.RetrieveSelectedStaff(QStringLiteral("M"), nullptr, &page, *work);
        QVERIFY(selector.list().tickedCodes().isEmpty());

        // Three highlighted: exactly those, in the order they were picked.
        QItemSelectionModel *selection = grid.view()->selectionModel();
        QList<qint64> picked;
        // Deliberately not in row order, so that a result following the grid's rows could not pass
        // for one following the picks.
        for (int row : {4, 1, 5}) {
            // The first pick replaces the current row's selection, as a plain click does.
            const auto how = picked.isEmpty() ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select;
            // The Rows flag extends the pick over the whole row, so three picks count as three
            // selected records.
            selection->setCurrentIndex(grid.model()->index(row, 0), how | QItemSelectionModel::Rows);
            picked << grid.model()->fieldValue(row, grid.model()->columnOfField(QStringLiteral("Code"))).toLongLong();
        }
        QCOMPARE(grid.selectedCount(), 3);
        // gridKeys must keep the order of picking, hence the direct comparison. The selector's
        // ticks are compared sorted, since its list is laid out by name.
        QCOMPARE(gridKeys(&grid, true, false), picked);
        selector.RetrieveSelectedStaff(QStringLiteral("M"), &grid, &page, *work);
        QCOMPARE(sorted(selector.list().tickedCodes()), sorted(picked));
    }

    void bulkTicks()
    {
        TFEmployeeSelector selector;
        QWidget page;
        selector.RetrieveSelectedStaff(QString(), nullptr, &page, *work);
        // "All Non-terminated" after "All": the terminated stay ticked.
        selector.GridSelect(true);
        selector.SelectActive();
        QCOMPARE(selector.list().tickedCodes().size(), 7);
        selector.GridSelect(false);
        QVERIFY(selector.list().tickedCodes().isEmpty());
        // Starting from no ticks, the same routine gives 7 - 1 = 6. Together with the result
        // above, this shows that SelectActive adds ticks and removes none.
        selector.SelectActive();
        QCOMPARE(selector.list().tickedCodes().size(), 6);
        QVERIFY(!selector.list().tickedCodes().contains(Terminated));
        // One by one; a code not in the list changes nothing.
        selector.FindEmployeeByCode(Terminated, true);
        selector.FindEmployeeByCode(HrFixture::StaffSmith, false);
        selector.FindEmployeeByCode(99999, true);
        QList<qint64> ticked = selector.list().tickedCodes();
        // Six active, plus the terminated one, less Smith, is six again; the count alone would
        // hide the change, so both codes are checked as well.
        QCOMPARE(ticked.size(), 6);
        QVERIFY(ticked.contains(Terminated));
        QVERIFY(!ticked.contains(HrFixture::StaffSmith));
    }

    void memoryTableEmp()
    {
        TFEmployeeSelector selector;
        QWidget page;
        selector.RetrieveSelectedStaff(QString(), nullptr, &page, *work);
        Engine::Query read;
        read.setDatabase(fixture->database(QStringLiteral("DBCustom")));
        // Reads Emp through a join with Staff, so an employee counts only if the code in Emp
        // matches a real record. The values are copied out before the query is closed, leaving no
        // result open when Emp is filled again.
        const auto joined = [&read] {
            read.setSql(QStringLiteral("select s.Code from Staff s join memory Emp e on s.Code = e.Code order by s.Code"));
            read.open();
            QList<qint64> codes;
            for (const QVariantList &row : read.columnValues({read.fieldByName(QStringLiteral("Code"))}))
                codes << row.at(0).toLongLong();
            read.close();
            return codes;
        };
        // No tick: an empty table, made anew.
        selector.FillMemoryEmp(*work);
        QVERIFY(joined().isEmpty());
        selector.FindEmployeeByCode(HrFixture::StaffNguyen, true);
        selector.FindEmployeeByCode(HrFixture::StaffSmith, true);
        selector.FillMemoryEmp(*work);
        // Nguyen was ticked first but Smith is expected first, because the join sorts by code.
        QCOMPARE(joined(), (QList<qint64>{HrFixture::StaffSmith, HrFixture::StaffNguyen}));
        selector.GridSelect(true);
        selector.FillMemoryEmp(*work);
        QCOMPARE(joined().size(), 7);
        // Emp held seven rows from the last fill. An empty result now proves that filling replaces
        // the contents and does not add to them.
        selector.GridSelect(false);
        selector.FillMemoryEmp(*work);
        QVERIFY(joined().isEmpty());
    }

    // A tick the user changes resets the wizard's later pages and a tick column shows Next; the
    // bulk routines and a name column do neither.
    void ticksAndTheWizard()
    {
        // A type that keeps later pages' marks, so that page 3 stays visited from page 2.
        RegisteredTestTypes types({{6, 4}});
        WizardNavigator wizard;
        // Two steps forward and one back leave the wizard on page 2 (index 1) with page 3 already
        // visited. That mark is what the ticks below should or should not reset.
        wizard.Execute(6, QString(), false, QString());
        wizard.Next();
        wizard.Next();
        wizard.Previous();
        QCOMPARE(wizard.activeIndex(), 1);
        QCOMPARE(wizard.visited(3), 1);

        TFEmployeeSelector &selector = wizard.employeeSelector();
        // Checked after the selector has been asked for, since that first request uses up the
        // first-entry flag. Later requests return the same object.
        QVERIFY(!wizard.globals().WizardFirstEntry);
        QCOMPARE(&wizard.employeeSelector(), &selector); // kept until the next set-up
        QWidget page;
        page.resize(600, 300);
        selector.RetrieveSelectedStaff(QString(), nullptr, &page, *work);
        page.show();
        // The clicks are aimed with visualRect, which needs a grid that has been laid out, so the
        // page must be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Leaves the first cell ticked, so the click further down has to clear it.
        selector.GridSelect(true);
        selector.SelectActive();
        QCOMPARE(wizard.visited(3), 1); // the bulk routines reset nothing

        QTableView *view = selector.gridEmployeeList()->view();
        // Next is hidden by hand, so that its return can be put down to the click on the tick.
        wizard.setNextVisible(false);
        // Column 1 holds the name and column 0 the tick. A click on the name must leave both Next
        // and the visited mark alone.
        const QRect name = view->visualRect(view->model()->index(0, 1));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, name.center());
        QVERIFY(!wizard.nextVisible());
        QCOMPARE(wizard.visited(3), 1);
        // The user's tick, on the check of the first column.
        const QRect check = view->visualRect(view->model()->index(0, 0));
        // Aims 8 pixels in from the left edge, on the check box itself, as the middle of the cell
        // may miss it.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(check.left() + 8, check.center().y()));
        QVERIFY(wizard.nextVisible());
        // The click cleared a tick, and that counts as a change by the user just as setting one
        // would: Next is back and page 3 is no longer visited.
        QVERIFY(!selector.memStaffSelector().fieldByName(QStringLiteral("selFlag1"))->asBoolean());
        QCOMPARE(wizard.visited(3), 0);

        // A new set-up makes a new selector on its first entry.
        wizard.chooseLine(1);
        QVERIFY(wizard.globals().WizardFirstEntry);
    }

    void itemSelector()
    {
        fixture->createTables(QStringLiteral("DBCustom"));
        // The mandatory course, Forklift, gets the lower education code, 9101, while First Aid
        // comes first by name. Sorting by description and sorting by code thus give different
        // results.
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 9001}, {"ParentCode", 200}, {"DescriptionLong", "First Aid"}});
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 9002}, {"ParentCode", 200}, {"DescriptionLong", "Forklift"}});
        fixture->addRow(QStringLiteral("PositionEducation"),
                        {{"Code", 9101}, {"PositionCode", HrFixture::LineSupervisor}, {"CourseCode", 9002}, {"Mandatory", true}});
        fixture->addRow(QStringLiteral("PositionEducation"),
                        {{"Code", 9102}, {"PositionCode", HrFixture::LineSupervisor}, {"CourseCode", 9001}, {"Mandatory", false}});
        TFSelector selector(fixture->database(QStringLiteral("DBCustom")));
        selector.LoadPositionEducation(HrFixture::LineSupervisor);
        Engine::MemTable &list = selector.memSelector();
        // Both courses share one row: First Aid (9102) in the first cell and Forklift (9101) in
        // the second.
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("Description1"))->asString(), QStringLiteral("First Aid"));
        QCOMPARE(list.fieldByName(QStringLiteral("Code2"))->asInteger(), 9101);
        QVERIFY(selector.qrySelector().isActive());
        // Everything is ticked first to show that SelectMandatory also clears: 9102 loses its tick
        // and 9101 keeps it. SelectActive on the employee list, by contrast, leaves existing ticks
        // alone.
        selector.GridSelect(true);
        selector.SelectMandatory();
        QCOMPARE(selector.list().tickedCodes(), QList<qint64>{9101});

        selector.LoadPositionSkills(HrFixture::LineSupervisor); // no skills
        // The reference taken after the first load still serves here. A load that finds nothing
        // must empty the list, not leave the courses in it.
        QCOMPARE(list.recordCount(), 0);

        selector.LoadPositionStaff(HrFixture::LineSupervisor);
        QList<qint64> holdings;
        for (int column = 1; column <= 3; ++column)
            holdings << list.fieldByName(QStringLiteral("Code%1").arg(column))->asInteger();
        // The codes are those of holdings, not of employees. Two holdings fill two of the three
        // cells, so the third is left out of the comparison.
        QCOMPARE(sorted(holdings.mid(0, 2)), (QList<qint64>{HrFixture::HoldingBrown22, HrFixture::HoldingNguyen}));
        selector.SelectActive();
        QCOMPARE(sorted(selector.list().tickedCodes()), (QList<qint64>{HrFixture::HoldingBrown22, HrFixture::HoldingNguyen}));

        selector.LoadOtherPositions(HrFixture::LineSupervisor);
        QCOMPARE(list.recordCount(), 1);
        auto positions = fixture->newCursor(QStringLiteral("Position"));
        Toolkit::DataSource source(positions.get());
        Toolkit::DataGrid grid;
        grid.setDataSource(&source);
        selector.SelectFromGrid(nullptr);
        QVERIFY(selector.list().tickedCodes().isEmpty());
        // The current row may remain after the selection is cleared. Unlike "M" in the employee
        // selector, SelectFromGrid does not fall back on it, and the ticks set just before must
        // go.
        grid.view()->selectionModel()->clearSelection();
        selector.GridSelect(true);
        selector.SelectFromGrid(&grid); // nothing highlighted there: nothing ticked
        QVERIFY(selector.list().tickedCodes().isEmpty());
        QVERIFY(positions->locate(QStringLiteral("Code"), HrFixture::ManagingDirector));
        // recNo counts from 1 and the model's rows from 0, hence the minus one.
        grid.view()->selectionModel()->setCurrentIndex(grid.model()->index(positions->recNo() - 1, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        selector.SelectFromGrid(&grid);
        QCOMPARE(selector.list().tickedCodes(), QList<qint64>{HrFixture::ManagingDirector});
    }
};

QTEST_MAIN(TestSelectors)
#include "tst_selectors.moc"
