/*
 * Exercises the data grid and its helpers through their public calls: painting and paging, cursor
 * tracking, editing, sorting, searching, colours, selection, totals, printing, captions, saved
 * layouts and grouping. A typical test takes a numbered staff table from Fixtures, wraps it in a
 * DataSource, hands that to a DataGrid and then acts on one side, the dataset or the view, and
 * checks the other. Rows in the view and model count from 0 while recNo() counts from 1, so many
 * expected numbers differ by one. Captions also depend on a table name resolver and an alias
 * switch set through free functions; tests that change them set them back at the end.
 */
#include "Fixtures.h"

#include "shared/MemIniFile.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/FieldCaption.h"
#include "toolkit/GridColours.h"
#include "toolkit/GridFooter.h"
#include "toolkit/GridLayout.h"
#include "toolkit/GridSettings.h"
#include "toolkit/IniSettingsStore.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Toolkit;

// QtTest runs the private slots as tests, and a slot ending in _data feeds its rows to the test of
// the same name. Locals are declared dataset first, then source, then grid, because they are
// destroyed in reverse: the grid goes while the source and dataset it was given still exist. Keep
// that order in new tests.
class TestDataGrid : public QObject
{
    Q_OBJECT

    static QList<GridColumn> columnsOf(const QStringList &fields)
    {
        // Just the field name is set, so kind, width, caption and summary stay at GridColumn's
        // defaults. A test that needs a check column or a total changes the returned list before
        // passing it to setColumns().
        QList<GridColumn> columns;
        for (const QString &field : fields) {
            GridColumn column;
            column.fieldName = field;
            columns << column;
        }
        return columns;
    }

private slots:
    // Guards the paging: the two read counters are added together, so moving reads from one path
    // to the other cannot hide a rise. The limits are far below the 20000 rows, so a grid that
    // walked the whole table would fail at once.
    void largeTableReadsOnlyWhatIsShown()
    {
        auto staff = Fixtures::staff(20000);
        int scrolls = 0;
        // Hooked up before the grid exists, so scroll events raised while the dataset is being
        // attached are counted as well.
        staff->afterScroll = [&](Engine::DataSet &) { ++scrolls; };
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(600, 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QCOMPARE(grid.model()->rowCount(), 20000);
        QCOMPARE(grid.view()->model()->index(0, 1).data().toString(), QString("Name 1"));
        const int firstScreen = staff->fetches + staff->positionedFetches;
        QVERIFY2(firstScreen < 300, qPrintable(QString::number(firstScreen)));

        grid.view()->scrollToBottom();
        QCoreApplication::processEvents();
        // repaint() paints at once instead of queueing an update, so the reads that painting the
        // last rows needs are in the counters when they are looked at.
        grid.view()->viewport()->repaint();
        QCOMPARE(grid.model()->index(19999, 1).data().toString(), QString("Name 20000"));
        // The counters are never reset, so this figure includes the first screen: 600 is the
        // allowance for both ends of the table together.
        const int toTheEnd = staff->fetches + staff->positionedFetches;
        QVERIFY2(toTheEnd < 600, qPrintable(QString::number(toTheEnd)));
        // Reading rows behind the cursor's back neither moved it nor ran the scroll events.
        QCOMPARE(staff->recNo(), 1);
        // recNo() alone would miss a cursor that went to the end and came back to record 1; the
        // event count shows that detour too.
        QCOMPARE(scrolls, 0);
    }

    // Between disableControls() and enableControls() the cursor belongs to the code that moves it.
    // The grid must then paint without reading pages or moving the cursor, and catch up once
    // controls are enabled again.
    void noReadsWhileARuleWalksTheCursor()
    {
        auto staff = Fixtures::staff(500);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.resize(400, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // Taken after the window is exposed, so the reads for the first screen are already part of
        // the baseline.
        const int reads = grid.model()->fetcher().pageReads();
        staff->disableControls();
        staff->setRecNo(200);
        // Scrolling brings up rows far from the first screen, which gives the repaint a reason to
        // read; without it an unchanged count would prove little.
        grid.view()->scrollToBottom();
        grid.view()->viewport()->repaint();
        QCOMPARE(grid.model()->fetcher().pageReads(), reads);
        QCOMPARE(staff->recNo(), 200);
        staff->enableControls();
        grid.view()->viewport()->repaint();
        QVERIFY(grid.model()->fetcher().pageReads() > reads);
        // Record 200 is row 199: the move made while controls were disabled reaches the view after
        // enableControls(), with no further scroll of the dataset.
        QCOMPARE(grid.view()->currentIndex().row(), 199);
    }

    // Checks both directions of the link. Selecting row 4 in the view moves the dataset to record
    // 5, and last() on the dataset moves the view to row 49 of 50.
    void currentRecordFollowsTheViewAndBack()
    {
        auto staff = Fixtures::staff(50);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.show();
        grid.view()->setCurrentIndex(grid.model()->index(4, 1));
        QCOMPARE(staff->recNo(), 5);
        staff->last();
        QCOMPARE(grid.view()->currentIndex().row(), 49);
    }

    // Follows one table through an edit, an append and a delete. The value must show before post()
    // as well as after it, and the appended row counts from append() on: 3 rows become 4, stay 4
    // after post(), and drop to 3 when the new record, still the current one, is deleted.
    void editedValuesShowAndNewRowsCount()
    {
        auto staff = Fixtures::staff(3);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Code", "Name"}));
        grid.show();
        staff->edit();
        staff->fieldByName("Name")->setValue("Changed");
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Changed"));
        staff->post();
        QCOMPARE(grid.model()->index(0, 1).data().toString(), QString("Changed"));
        staff->append();
        QCOMPARE(grid.model()->rowCount(), 4);
        staff->fieldByName("Code")->setValue(4);
        staff->post();
        QCOMPARE(grid.model()->rowCount(), 4);
        staff->deleteRecord();
        QCOMPARE(grid.model()->rowCount(), 3);
    }

    // While one record is in edit or insert state, the model must still read the others, and the
    // footer must total the pending value in place of the stored one.
    void otherRowsAndTheFooterStayWhileARowIsEdited()
    {
        auto staff = Fixtures::staff(4);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        QList<GridColumn> columns = columnsOf({"Name", "Amount"});
        columns[1].summary = SummaryKind::Sum;
        grid.setColumns(columns);
        grid.setFooterVisible(true);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const auto shown = [&](int row, int column) { return grid.model()->index(row, column).data().toString(); };

        // Record 2 is row 1 and its stored Amount is 3. With 100 pending, the sum goes from 15 to
        // 112, so a footer reading just stored values would be noticed.
        staff->setRecNo(2);
        staff->edit();
        staff->fieldByName("Amount")->setValue(100.0);
        grid.view()->viewport()->repaint();
        QCOMPARE(shown(0, 0), QString("Name 1"));
        QCOMPARE(shown(1, 1), QString("100.00")); // the edited row shows its pending value
        QCOMPARE(shown(3, 0), QString("Name 4"));
        // Asked for directly, so the check does not hang on when the footer refreshes itself.
        grid.footer()->recalculate();
        QCOMPARE(grid.footer()->summaryText(1), QString("112.00")); // 1.5 + 100 + 4.5 + 6
        // Drops the pending 100 and leaves edit state, so the append that follows starts from an
        // unchanged table of four rows.
        staff->cancel();

        staff->append();
        staff->fieldByName("Name")->setValue("New");
        grid.view()->viewport()->repaint();
        QCOMPARE(grid.model()->rowCount(), 5);
        QCOMPARE(shown(0, 0), QString("Name 1"));
        QCOMPARE(shown(4, 0), QString("New"));
        staff->cancel();
    }

    // Drives sorting with real mouse clicks on the header and checks three results: the dataset's
    // indexFieldNames, the order of the rows in the model, and the marks in the header.
    void headerClicksOrderTheDataSet()
    {
        auto staff = Fixtures::staff(6); // every third row (3, 6) is inactive
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Code", "Name", "Active"}));
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView *header = grid.view()->horizontalHeader();
        // Aims at the middle of the section, in viewport coordinates, since a press near a
        // section's edge would start a column resize instead of a click.
        const auto click = [&](int column, Qt::KeyboardModifiers modifiers = {}) {
            const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, modifiers, at);
        };
        // Reads the Code column from the top row down, so the order is judged by what the grid
        // shows and not just by the index string.
        const auto codes = [&] {
            QStringList list;
            for (int row = 0; row < grid.model()->rowCount(); ++row)
                list << grid.model()->index(row, 0).data().toString();
            return list.join(QLatin1Char(' '));
        };

        click(0);
        QCOMPARE(staff->indexFieldNames(), QString("Code"));
        click(0); // again: the other way round
        QCOMPARE(staff->indexFieldNames(), QString("Code DESC"));
        QCOMPARE(codes(), QString("6 5 4 3 2 1"));
        QVERIFY(header->isSortIndicatorShown());
        QCOMPARE(header->sortIndicatorSection(), 0);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);

        // Active sorts false before true, so the inactive records 3 and 6 come first. Within each
        // group Code runs downwards, which gives 6 3 and then 5 4 2 1.
        click(2); // a plain click starts a new order
        click(0, Qt::ShiftModifier); // Shift adds a column
        click(0, Qt::ShiftModifier); // and turns it round
        QCOMPARE(staff->indexFieldNames(), QString("Active;Code DESC"));
        QCOMPARE(codes(), QString("6 3 5 4 2 1"));
        // QHeaderView can show its sort indicator on one section, and that one goes to the first
        // sort field, Active. Further sort columns get their mark from the model as a decoration;
        // Name takes no part in the order and has none.
        QCOMPARE(header->sortIndicatorSection(), 2);
        QVERIFY(!grid.model()->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull()); // the second column's mark
        QVERIFY(grid.model()->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());

        grid.setAutoSort(false);
        click(1);
        QCOMPARE(staff->indexFieldNames(), QString("Active;Code DESC"));
    }

    // Sends keys to the view and follows the current record. The steps build on each other: the
    // search ends on record 25, the copy takes that record, and Enter moves on from it.
    void typingSearchesEnterMovesOnAndCopyTakesTheSelection()
    {
        auto staff = Fixtures::staff(30);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Code", "Name"}));
        grid.show();
        // Waits for an active window, not just an exposed one, because setFocus() gives real
        // keyboard focus only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&grid));
        grid.view()->setFocus();
        // The search runs in the current column, so column 1, Name, has to be current before
        // typing starts.
        grid.view()->setCurrentIndex(grid.model()->index(0, 1));
        // Lower case finds "Name 2", so case does not count, and the first match wins over "Name
        // 20". The next key extends the text to "name 25" instead of starting a new search, which
        // leads to record 25.
        QTest::keyClicks(grid.view(), "name 2");
        QCOMPARE(staff->fieldValue("Code").toInt(), 2);
        QTest::keyClicks(grid.view(), "5");
        QCOMPARE(staff->fieldValue("Code").toInt(), 25);

        // No range was selected by hand: the copy takes the current row's columns in order,
        // separated by a tab.
        QTest::keyClick(grid.view(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("25\tName 25"));

        // Record 25 is row 24, so Enter in its last column lands on row 25, column 0, which is
        // record 26.
        QTest::keyClick(grid.view(), Qt::Key_Return); // from the last column to the next row's first
        QCOMPARE(grid.view()->currentIndex().row(), 25);
        QCOMPARE(grid.view()->currentIndex().column(), 0);
        QCOMPARE(staff->fieldValue("Code").toInt(), 26);
    }

    // The grid is recognised as read-only by its palette: once Base has the same colour as Button,
    // the model returns no background brush. Row 1 is checked beforehand as well, to show that
    // there was a colour to lose.
    void readOnlyGridPaintsNoRowColours()
    {
        auto staff = Fixtures::staff(3);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        QVERIFY(grid.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QPalette palette = grid.palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        grid.setPalette(palette);
        QVERIFY(!grid.model()->index(1, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(!grid.model()->index(0, 0).data(Qt::BackgroundRole).isValid()); // the focused row too
    }

    // Record 3 is inactive, so its box starts unchecked. Checking it through the model must first
    // bring the dataset to that record, since a field value can be written only to the current
    // one; recNo() going from 1 to 3 shows this.
    void checkColumnsToggleBooleans()
    {
        auto staff = Fixtures::staff(3);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setEditable(true);
        QList<GridColumn> columns = columnsOf({"Name", "Active"});
        // The kind is set before setColumns() hands the list to the grid; changing this local list
        // afterwards is not something the test relies on.
        columns[1].kind = ColumnKind::Check;
        grid.setColumns(columns);
        const QModelIndex third = grid.model()->index(2, 1);
        QCOMPARE(third.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(grid.model()->flags(third) & Qt::ItemIsUserCheckable);
        QVERIFY(grid.model()->setData(third, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(staff->recNo(), 3);
        QVERIFY(staff->fieldValue("Active").toBool());
    }

    // The stripes start on a different colour in the two load modes: row 0 has gridRow1 when all
    // records are loaded and gridRow2 when they are fetched as shown.
    void alternateRowColours_data()
    {
        QTest::addColumn<bool>("loadAll");
        QTest::addColumn<bool>("firstRowIsRow1Colour");
        QTest::newRow("all records loaded") << true << true;
        QTest::newRow("records fetched as shown") << false << false;
    }
    void alternateRowColours()
    {
        QFETCH(bool, loadAll);
        QFETCH(bool, firstRowIsRow1Colour);
        auto staff = Fixtures::staff(4);
        staff->last(); // keep the focused-row colour off the rows looked at
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setLoadAllRecords(loadAll);
        const GridColours &colours = GridColours::instance();
        const QColor first = grid.model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        const QColor second = grid.model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        QCOMPARE(first, firstRowIsRow1Colour ? colours.gridRow1() : colours.gridRow2());
        QCOMPARE(second, firstRowIsRow1Colour ? colours.gridRow2() : colours.gridRow1());
        // last() made record 4 current, so row 3 has the selected-row colour in place of its
        // stripe, in both load modes.
        QCOMPARE(grid.model()->index(3, 0).data(Qt::BackgroundRole).value<QBrush>().color(), colours.gridRowSelected());
    }

    // Selected rows and their bookmarks come back in the order they were picked, not in table
    // order.
    void multiSelectKeepsTheOrderOfPicking()
    {
        auto staff = Fixtures::staff(10);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.show();
        QItemSelectionModel *selection = grid.view()->selectionModel();
        // Select without Clear adds to what is already selected, and Rows widens the pick from one
        // cell to the whole row.
        const auto pick = [&](int row) {
            selection->setCurrentIndex(grid.model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        };
        // Starts from nothing, so a row selected while the grid was being set up cannot stand
        // ahead of row 7 in the list.
        selection->clearSelection();
        pick(7);
        pick(2);
        pick(5);
        QCOMPARE(grid.selectedRows(), (QList<int>{7, 2, 5}));
        QCOMPARE(grid.selectedCount(), 3);
        const QList<Engine::Bookmark> marks = grid.selectedBookmarks();
        // The second pick was row 2, which is Code 3. Had the bookmarks been sorted by row, the
        // second would be row 5, Code 6.
        staff->gotoBookmark(marks.at(1));
        QCOMPARE(staff->fieldValue("Code").toInt(), 3);
    }

    // The grid is never shown and recalculate() is not called, so the totals must be ready as soon
    // as the footer is made visible. The count is a plain number, while the sum has the two
    // decimals of the Amount column.
    void summaryFooterSumsTheColumn()
    {
        auto staff = Fixtures::staff(4);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        QList<GridColumn> columns = columnsOf({"Code", "Amount"});
        columns[0].summary = SummaryKind::Count;
        columns[1].summary = SummaryKind::Sum;
        grid.setColumns(columns);
        grid.setFooterVisible(true);
        QCOMPARE(grid.footer()->summaryText(0), QString("4"));
        QCOMPARE(grid.footer()->summaryText(1), QString("15.00")); // 1.5 + 3 + 4.5 + 6
    }

    // The grid is 120 pixels high and holds 40 rows, so the picture can be taller than all the
    // rows together only if it includes those scrolled out of view. Rendering may resize the grid
    // on the way but has to restore its size.
    void wholeGridPaintsAndPrints()
    {
        auto staff = Fixtures::staff(40);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Code", "Name"}));
        grid.resize(300, 120);
        grid.show();
        const QImage picture = grid.renderAll();
        QVERIFY(picture.height() > 40 * grid.view()->verticalHeader()->defaultSectionSize());
        QCOMPARE(grid.size(), QSize(300, 120)); // put back
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("grid.pdf"));
        grid.print(printer);
        // A rough check that something was written; the layout of the page is not looked at. The
        // temporary directory and the PDF go when the test ends.
        QVERIFY(QFileInfo(dir.filePath("grid.pdf")).size() > 500);
    }

    // A grid on a page behind the one in front lays itself out only when it is shown: then its
    // header, scroll range and current row must be as if it had been laid out all along.
    void aGridFilledWhileHiddenIsLaidOutWhenShown_data()
    {
        QTest::addColumn<int>("current");
        // Row 1 is in view without scrolling; record 70 of 80 lies far below a grid 300 pixels
        // high, so showing it needs a correct scroll range as well.
        QTest::newRow("first row") << 1;
        QTest::newRow("far down") << 70;
    }
    // The twin gets the same size, columns, rows and current record but stays visible throughout,
    // so it supplies the expected header height, viewport and scroll range without fixed pixel
    // numbers that would vary with style and font.
    void aGridFilledWhileHiddenIsLaidOutWhenShown()
    {
        QFETCH(int, current);
        auto twinStaff = Fixtures::staff(80);
        auto staff = Fixtures::staff(80);
        DataSource twinSource(twinStaff.get()), source(staff.get());
        QWidget window;
        // Both grids are children of the window, which deletes them. The window is declared after
        // the datasets and sources, so it is destroyed before them.
        auto *twin = new DataGrid(&window);
        auto *grid = new DataGrid(&window);
        twin->setGeometry(0, 0, 340, 300);
        grid->setGeometry(350, 0, 340, 300);
        window.resize(700, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Hidden and shown again at the same size (a page switched away and back): no resize
        // lays it out.
        grid->hide();
        for (auto [each, set] : {std::pair{twin, twinStaff.get()}, std::pair{grid, staff.get()}}) {
            each->setDataSource(each == grid ? &source : &twinSource);
            each->setColumns(columnsOf({"Code", "Name"}));
            set->setRecNo(current);
        }
        QCoreApplication::processEvents(); // the views' own delayed layouts run while it is hidden
        grid->show();
        QCoreApplication::processEvents();
        QTableView *view = grid->view();
        QCOMPARE(view->horizontalHeader()->height(), twin->view()->horizontalHeader()->height());
        QCOMPARE(view->viewport()->geometry(), twin->view()->viewport()->geometry());
        QCOMPARE(view->verticalScrollBar()->maximum(), twin->view()->verticalScrollBar()->maximum());
        QCOMPARE(view->currentIndex().row(), current - 1);
        // The right current row is not enough: its cell must lie wholly inside the viewport, so
        // the grid has to have scrolled to it.
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    }

    // makeGridColumn() picks the editor kind and the summary from the field. No dictionary is
    // passed here, so these choices cannot depend on one.
    void columnsForFieldKinds()
    {
        auto staff = Fixtures::staff(1);
        const GridColumn active = makeGridColumn(*staff, nullptr, "Active");
        QCOMPARE(active.kind, ColumnKind::Check);
        const GridColumn start = makeGridColumn(*staff, nullptr, "Start");
        QCOMPARE(start.kind, ColumnKind::Date);
        QCOMPARE(start.minWidth, 10);
        QCOMPARE(makeGridColumn(*staff, nullptr, "Amount").summary, SummaryKind::Sum);
        QCOMPARE(makeGridColumn(*staff, nullptr, "Notes").kind, ColumnKind::Memo);
        QCOMPARE(makeGridColumn(*staff, nullptr, "Name").summary, SummaryKind::None);
    }

    // Each row gives table, field, the caption passed in, the expected return value and the
    // caption expected afterwards. A level description takes its alias only if it came without a
    // caption: "Region" stays, an empty caption becomes "Division".
    void userAliasFieldFound_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("alias");
        QTest::newRow("any case") << "STAFF" << "surname" << "" << true << "Family name";
        QTest::newRow("level name keeps its caption") << "Staff" << "LevelDescription1" << "Region" << false << "Region";
        QTest::newRow("level name without a caption") << "Staff" << "LevelDescription1" << "" << true << "Division";
        QTest::newRow("empty user alias") << "Staff" << "Title" << "" << false << "";
        QTest::newRow("not in the dictionary") << "Staff" << "Nothing" << "" << false << "";
    }
    void userAliasFieldFound()
    {
        QFETCH(QString, table);
        QFETCH(QString, field);
        QFETCH(QString, given);
        QFETCH(bool, found);
        QFETCH(QString, alias);
        // An entry holds table, field, user alias and standard name, in that order, then a last
        // text left empty here.
        auto dictionary = Fixtures::fieldDictionary({{"Staff", "Surname", "Family name", "Surname", ""},
                                                     {"Staff", "LevelDescription1", "Division", "", ""},
                                                     {"Staff", "Title", "", "", ""}});
        // The argument is both input and output, so it starts with the given caption; when the
        // call returns false, that caption must come back unchanged.
        QString result = given;
        QCOMPARE(Toolkit::userAliasFieldFound(dictionary.get(), table, field, result), found);
        QCOMPARE(result, alias);
    }

    // The rules, as the rows show them: a word starts at a capital after a small letter, and a run
    // of capitals stays together, with its last one starting the next word, so FBTAmount gives
    // "FBT Amount". Digits and $ are set apart, underscores become spaces, a leading @ is dropped,
    // the first letter is made a capital, and Nbr and Loc are written as "No." and "Location".
    void fieldNamesReadAsWords_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("words");
        const char *const rows[][2] = {
            {"FullName", "Full Name"},           {"ReportDate", "Report Date"},
            {"SerialNbr", "Serial No."},         {"LevelDescription", "Level Description"},
            {"@PeriodOfService", "Period Of Service"}, {"AmountTotalPlusFBT", "Amount Total Plus FBT"},
            {"FBTAmount", "FBT Amount"},         {"Contrib$", "Contrib $"},
            {"payTFN", "Pay TFN"},               {"Category2", "Category 2"},
            {"LocLevelDescription1", "Location Level Description 1"}, {"Name", "Name"},
            {"TIME_STAMP", "TIME STAMP"},
        };
        // The field name doubles as the label of the data row, so a failure names the field
        // concerned.
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString(row[0]) << QString(row[1]);
    }

    void fieldNamesReadAsWords()
    {
        QFETCH(QString, name);
        QFETCH(QString, words);
        QCOMPARE(nameInWords(name), words);
    }

    // A column's caption: the label the code gave the field, else the dictionary's standard
    // name, else the name in words; the grid shows the same without a caption of its own.
    void captionsInWords()
    {
        Engine::MemTable rows;
        rows.addField(QStringLiteral("StartDate"), Engine::FieldType::Date);
        rows.addField(QStringLiteral("SerialNbr"), Engine::FieldType::String, 20);
        rows.addField(QStringLiteral("CaseCode"), Engine::FieldType::String, 20)->setDisplayLabel("Case");
        rows.open();
        auto dictionary = Fixtures::fieldDictionary({{"Staff", "SerialNbr", "", "Serial Number", ""},
                                                     {"Staff", "CaseCode", "", "Case Number", ""}});
        // Dictionary entries are found by table and field, and a table built in memory has to be
        // given a table name for that; this resolver answers "Staff" for whatever dataset it is
        // asked about.
        setTableNameResolver([](const Engine::DataSet &) { return QStringLiteral("Staff"); });
        QCOMPARE(makeGridColumn(rows, dictionary.get(), "StartDate").caption, QString("Start Date"));
        QCOMPARE(makeGridColumn(rows, dictionary.get(), "SerialNbr").caption, QString("Serial Number"));
        QCOMPARE(makeGridColumn(rows, dictionary.get(), "CaseCode").caption, QString("Case"));
        // The resolver is not tied to this test's objects and would otherwise stay in force for
        // the tests that run after it.
        setTableNameResolver({});
        DataSource source(&rows);
        DataGrid grid;
        grid.setDataSource(&source);
        // The grid was given no dictionary, so the heading comes from the field name in words,
        // "Serial No.", and not from the "Serial Number" found above.
        GridColumn bare;
        bare.fieldName = QStringLiteral("SerialNbr");
        grid.setColumns({bare});
        QCOMPARE(grid.view()->model()->headerData(0, Qt::Horizontal).toString(), QString("Serial No."));
    }

    void columnsTakeTheUserAliasWhileAliasesAreOn()
    {
        auto staff = Fixtures::staff(1);
        auto dictionary = Fixtures::fieldDictionary({{"Staff", "Name", "Full name", "Name", ""}});
        setTableNameResolver([](const Engine::DataSet &) { return QStringLiteral("Staff"); });
        // Aliases off: the dictionary's standard name.
        QCOMPARE(makeGridColumn(*staff, dictionary.get(), "Name").caption, QString("Name"));
        // Changes the outcome for the same field and dictionary: the user alias "Full name" now
        // goes ahead of the standard name "Name".
        setFieldAliasesEnabled(true);
        QCOMPARE(makeGridColumn(*staff, dictionary.get(), "Name").caption, QString("Full name"));

        // A level description keeps the level name its field is labelled with.
        Engine::MemTable levels;
        levels.addField(QStringLiteral("LocLevelDescription1"), Engine::FieldType::String, 50)->setDisplayLabel("Region");
        levels.open();
        auto levelAliases = Fixtures::fieldDictionary({{"Staff", "LocLevelDescription1", "Level one", "", ""}});
        QCOMPARE(makeGridColumn(levels, levelAliases.get(), "LocLevelDescription1").caption, QString("Region"));
        // Both settings outlive the test, so they are put back: aliases off and no resolver.
        setFieldAliasesEnabled(false);
        setTableNameResolver({});
    }

    // The same grid is set up twice, so the second call also shows that options switched off the
    // first time can be switched on later. The group panel appears only when it is asked for and
    // all records are loaded.
    void gridSettingsSwitchOnOnlyWhatIsAsked()
    {
        auto staff = Fixtures::staff(3);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        GridOptions options;
        options.loadAllRecords = false;
        options.showGroupPanel = true;
        assignGridSettings(grid, *staff, nullptr, options, nullptr);
        QVERIFY(!grid.loadAllRecords());
        QVERIFY(!grid.isGroupPanelVisible()); // grouping needs every record
        QVERIFY(grid.autoSort() && grid.multiSort() && grid.autoSearch() && grid.autoCopy() && grid.enterThrough());
        options.loadAllRecords = true;
        assignGridSettings(grid, *staff, nullptr, options, nullptr);
        QVERIFY(grid.loadAllRecords());
        QVERIFY(grid.isGroupPanelVisible());
    }

    // Takes a layout through a full round: defaults, changes by the user, saving, and loading into
    // a second grid. The section is the object name and the tag joined by an underscore,
    // "SelectGrid2_2", so both must match for the layout to be found.
    void savedLayoutIsRestored()
    {
        auto staff = Fixtures::staff(5);
        DataSource source(staff.get());
        MemIniFile ini;
        int stored = 0;
        // The callback counts how often the settings are stored; loading and saving a layout of
        // several values must come to one store in all.
        IniSettingsStore settings(ini, [&] { ++stored; });
        {
            DataGrid grid;
            grid.setObjectName("SelectGrid2");
            grid.setTag(2);
            grid.setDataSource(&source);
            loadFromIniFileCustomGrid(grid, *staff, nullptr, "Code;Name;Amount", LayoutMode::General, settings);
            QCOMPARE(grid.columnCount(), 3);
            // Column 1 is still Name here. After the move below the order is Amount, Code, Name,
            // so the width of 222 is expected at index 2 later on.
            grid.view()->horizontalHeader()->resizeSection(1, 222);
            grid.view()->horizontalHeader()->moveSection(2, 0); // Amount first
            // Index 0 now means Amount, the first column as shown, not Code, which was first when
            // the columns were made; the restored layout has Max on Amount.
            grid.setColumnSummary(0, SummaryKind::Max);
            grid.setLoadAllRecords(false);
            saveToIniFileCustom(grid, settings);
        }
        QCOMPARE(stored, 1);
        QCOMPARE(ini.readString("SelectGrid2_2", "DisplayFields"), QString("Amount;Code;Name"));
        QCOMPARE(ini.readString("SelectGrid2_2", "LoadAllRecords"), QString("0"));

        // After a restart: a new grid of the same name and Tag.
        DataGrid again;
        again.setObjectName("SelectGrid2");
        again.setTag(2);
        again.setDataSource(&source);
        // The defaults name two fields, but the saved layout has three and takes precedence. The
        // second call, in LoadAll mode and with no defaults, must leave that layout standing.
        loadFromIniFileCustomGrid(again, *staff, nullptr, "Code;Name", LayoutMode::General, settings);
        loadFromIniFileCustomGrid(again, *staff, nullptr, QString(), LayoutMode::LoadAll, settings);
        const QList<GridColumn> columns = again.columns();
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.at(0).fieldName, QString("Amount"));
        QCOMPARE(columns.at(0).summary, SummaryKind::Max);
        QCOMPARE(columns.at(2).fieldName, QString("Name"));
        QCOMPARE(columns.at(2).width, 222);
        QVERIFY(!again.loadAllRecords());
        QVERIFY(again.rowSelect()); // "LoadAllRecords" false switches row selection on
    }

    // DisplayFields decides whether a section counts as a saved layout. Here it is absent, so the
    // Column1 entry with its width of 300 is ignored, the default fields are used and all records
    // are loaded.
    void sectionWithoutDisplayFieldsTakesTheDefaults()
    {
        auto staff = Fixtures::staff(1);
        DataSource source(staff.get());
        MemIniFile ini;
        ini.writeString("dxDBGrid1_13", "Column1", "Name,300,1,0"); // a layout without DisplayFields
        ini.writeString("dxDBGrid1_13", "ColumnCount", "1");
        IniSettingsStore settings(ini);
        DataGrid grid;
        grid.setObjectName("dxDBGrid1");
        grid.setTag(13);
        grid.setDataSource(&source);
        loadFromIniFileCustomGrid(grid, *staff, nullptr, "Code;Name;NoSuchField", LayoutMode::General, settings);
        const QList<GridColumn> columns = grid.columns();
        QCOMPARE(columns.size(), 2); // the unknown field is left out
        QCOMPARE(columns.at(0).fieldName, QString("Code"));
        QVERIFY(columns.at(1).width != 300); // no stored layout restored
        QVERIFY(grid.loadAllRecords());
    }

    // Grouping replaces the flat rows with a tree: one top item per value, labelled with field,
    // value and number of rows. Of six records, 3 and 6 are inactive, hence four under True and
    // two under False, with Name 3 first among the latter.
    void groupingListsRowsUnderTheirValues()
    {
        auto staff = Fixtures::staff(6);
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Name", "Active"}));
        grid.show();
        grid.model()->setTextColourRule([](int) { return QColor(Qt::red); });
        // Stretching is on before grouping starts and is switched off while the tree is showing,
        // so the tree has to follow the column widths as they change.
        grid.setAutoWidth(true); // stretched columns, then the grouped rows
        grid.setGroupPanelVisible(true);
        grid.setGroupFields({"Active"});
        QCOMPARE(grid.groupFields(), QStringList{"Active"});
        auto *groups = grid.findChild<QTreeWidget *>();
        QVERIFY(groups && groups->isVisible());
        QCOMPARE(groups->topLevelItemCount(), 2);
        QCOMPARE(groups->topLevelItem(0)->text(0), QString("Active : True (4)"));
        QCOMPARE(groups->topLevelItem(1)->child(0)->text(0), QString("Name 3"));
        // The row's text colour and, once the columns stop stretching, their widths go along.
        QCOMPARE(groups->topLevelItem(1)->child(0)->foreground(0).color(), QColor(Qt::red));
        grid.setAutoWidth(false);
        for (int c = 0; c < 2; ++c)
            QCOMPARE(groups->columnWidth(c), grid.view()->horizontalHeader()->sectionSize(c));
        // Guards against the widths agreeing merely because both are close to zero.
        QVERIFY(groups->columnWidth(0) > 50);
        grid.setLoadAllRecords(false); // grouping needs every record: switched off again
        QVERIFY(grid.groupFields().isEmpty());
    }

    // Groups appear in the order their values are first met, not sorted: record 1 is active, so
    // True leads, though False sorts first. Under True, Title 1 holds records 1 and 5 and Title 2
    // holds 2 and 4; under False each title has one record, 3 and 6.
    void groupingNestsLevelsInOrderOfAppearance()
    {
        auto staff = Fixtures::staff(6); // Active T T F T T F, Title 1 2 1 2 1 2
        DataSource source(staff.get());
        DataGrid grid;
        grid.setDataSource(&source);
        grid.setColumns(columnsOf({"Name", "Active", "Title"}));
        grid.show();
        grid.setGroupFields({"Active", "Title"});
        auto *groups = grid.findChild<QTreeWidget *>();
        QCOMPARE(groups->topLevelItemCount(), 2);
        QTreeWidgetItem *active = groups->topLevelItem(0), *inactive = groups->topLevelItem(1);
        QCOMPARE(active->text(0), QString("Active : True (4)"));
        QCOMPARE(inactive->text(0), QString("Active : False (2)"));
        QCOMPARE(active->childCount(), 2);
        QCOMPARE(active->child(0)->text(0), QString("Title : 1 (2)"));
        QCOMPARE(active->child(1)->text(0), QString("Title : 2 (2)"));
        QCOMPARE(inactive->child(1)->text(0), QString("Title : 2 (1)"));
        QCOMPARE(active->child(0)->child(1)->text(0), QString("Name 5"));
        QCOMPARE(inactive->child(1)->child(0)->text(0), QString("Name 6"));
        // Every level is open.
        for (QTreeWidgetItem *group : {active, inactive, active->child(1), inactive->child(0)})
            QVERIFY(group->isExpanded());
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
