// What the wizards' grids and boxes need of the toolkit: a check column that may refuse a
// toggle, read-only and shaded columns, a button column's click, the row-edited signal, bands
// over column groups, a check box asked before it toggles, and a message box holding a panel.

#include "foundation/TFDialog.h"
#include "engine/MemTable.h"
#include "toolkit/BandHeader.h"
#include "toolkit/DBCheckBox.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSetModel.h"
#include "toolkit/DataSource.h"
#include "toolkit/GridColours.h"

#include <QHeaderView>
#include <QLabel>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

// Checks grids, a bound check box and a message box against real toolkit widgets, by clicking,
// pressing keys or writing through the model. The tests share one in-memory table and one data
// source: init() rebuilds both before each test and cleanup() drops the source after it. Widgets
// live on the stack of their test, so they are gone before the source they were bound to. A
// typical test reads the outcome from both sides, the widget or its signals and the table's field.
class TestWizardGrids : public QObject
{
    Q_OBJECT

    Engine::MemTable items;
    // Holds the address of items, so it is declared after it and destroyed first.
    std::unique_ptr<Toolkit::DataSource> source;

private slots:
    void init()
    {
        // The table outlives each test, so the fields of the previous one are still there. On the
        // first run the count is already 0 and the loop does nothing.
        items.close();
        while (items.fieldCount() > 0)
            items.removeField(items.field(0)->fieldName());
        items.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        items.addField(QStringLiteral("Chg"), Engine::FieldType::Boolean);
        items.addField(QStringLiteral("Name"), Engine::FieldType::String, 40);
        items.addField(QStringLiteral("Percent"), Engine::FieldType::Float);
        items.addField(QStringLiteral("Amount"), Engine::FieldType::Float);
        items.open();
        // Row n holds Code n + 1: row 1 is Code 2 and row 2 is Code 3. Percent and Amount get no
        // value, since the tests use only their columns.
        for (int code : {1, 2, 3}) {
            items.append();
            items.fieldByName(QStringLiteral("Code"))->setAsInteger(code);
            items.fieldByName(QStringLiteral("Chg"))->setAsBoolean(false);
            items.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Item %1").arg(code));
            items.post();
        }
        source = std::make_unique<Toolkit::DataSource>(&items);
    }
    void cleanup() { source.reset(); }

    void checkColumnMayRefuse()
    {
        Toolkit::DataGrid grid;
        grid.setDataSource(source.get());
        grid.setColumns({{QStringLiteral("Chg"), QStringLiteral("Chg?"), Toolkit::ColumnKind::Check},
                         {QStringLiteral("Name"), QString()}});
        grid.setEditable(true);
        QList<std::pair<int, bool>> asked;
        // Refuses row 1 alone and notes each question, so the test can tell a refused toggle from
        // one that was never asked about.
        grid.setCheckToggleRule([&asked](int row, const QString &field, bool value) {
            asked.append({row, value});
            return field == QLatin1String("Chg") && row != 1;
        });
        QSignalSpy edited(&grid, &Toolkit::DataGrid::rowEdited);
        QAbstractItemModel *model = grid.view()->model();
        // A refusal shows as setData() returning false, and the cell must still read unchecked
        // afterwards.
        QVERIFY(!model->setData(model->index(1, 0), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        QVERIFY(model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole));
        // Posted before the move to Code 3, which is the row 2 just ticked, so that the check
        // reads the stored record.
        items.post();
        QVERIFY(items.locate(QStringLiteral("Code"), 3));
        QVERIFY(items.fieldByName(QStringLiteral("Chg"))->asBoolean());
        // The refused toggle was asked about too, and the rule is given the value wanted, true,
        // not the one the cell has. Only the accepted toggle sends rowEdited, so the count is 1.
        QCOMPARE(asked, (QList<std::pair<int, bool>>{{1, true}, {2, true}}));
        QCOMPARE(edited.size(), 1);
        QCOMPARE(edited.first().at(1).toString(), QStringLiteral("Chg"));
    }

    void readOnlyShadedAndButtonColumns()
    {
        Toolkit::DataGrid grid;
        grid.setDataSource(source.get());
        // The grid as a whole is editable, so the differing flags of Name and Percent come from
        // readOnly alone.
        Toolkit::GridColumn name{QStringLiteral("Name"), QString()};
        name.readOnly = true;
        name.disabledColour = true;
        Toolkit::GridColumn percent{QStringLiteral("Percent"), QString()};
        Toolkit::GridColumn pick{QStringLiteral("Amount"), QStringLiteral("..."), Toolkit::ColumnKind::Button};
        grid.setColumns({name, percent, pick});
        grid.setEditable(true);
        grid.resize(400, 200);
        grid.show();
        // The clicks below aim at cell rectangles, which need a view that is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QAbstractItemModel *model = grid.view()->model();
        QVERIFY(!(model->flags(model->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
        QCOMPARE(model->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 Toolkit::GridColours::instance().disabled());
        QSignalSpy clicked(&grid, &Toolkit::DataGrid::cellClicked);
        QSignalSpy buttons(&grid, &Toolkit::DataGrid::buttonClicked);
        QTableView *view = grid.view();
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(1, 0)).center());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(model->index(2, 2)).center());
        // Both clicks send cellClicked, the one on the button column included. Only that one also
        // sends buttonClicked, whose first argument is its row, 2.
        QCOMPARE(clicked.size(), 2);
        QCOMPARE(clicked.first().at(1).toString(), QStringLiteral("Name"));
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first().at(0).toInt(), 2);
    }

    void bandsOverColumnGroups()
    {
        Toolkit::DataGrid grid;
        grid.setDataSource(source.get());
        Toolkit::GridColumn percent{QStringLiteral("Percent"), QStringLiteral("%")};
        percent.width = 40;
        Toolkit::GridColumn amount{QStringLiteral("Amount"), QStringLiteral("$")};
        amount.width = 70;
        Toolkit::GridColumn chg{QStringLiteral("Chg"), QStringLiteral("Chg?"), Toolkit::ColumnKind::Check};
        chg.width = 30;
        grid.setColumns({chg, percent, amount});
        // Bands name their fields rather than column positions. With widths of 30, 40 and 70, the
        // second band covers 40 + 70 = 110.
        grid.setBands({{QStringLiteral("Component"), {QStringLiteral("Chg")}},
                       {QStringLiteral("Base Chg"), {QStringLiteral("Percent"), QStringLiteral("Amount")}}});
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        auto *bands = grid.findChild<Toolkit::BandHeader *>();
        QVERIFY(bands && bands->isVisible());
        QCOMPARE(bands->bands().size(), 2);
        QCOMPARE(bands->bandRect(1).width(), 110);
        // QRect::right() is left + width - 1, so adding 1 gives the first pixel after the band:
        // the two bands touch without gap or overlap.
        QCOMPARE(bands->bandRect(0).right() + 1, bands->bandRect(1).left());
        // Section 1 is Percent. Going from 40 to 60 makes its band 60 + 70 = 130, without another
        // setBands().
        grid.view()->horizontalHeader()->resizeSection(1, 60);
        QCOMPARE(bands->bandRect(1).width(), 130);
        // Section 0 is the only column of the first band, so hiding it leaves that band nothing to
        // cover.
        grid.view()->horizontalHeader()->hideSection(0);
        QVERIFY(bands->bandRect(0).isEmpty());
        // An empty list hides the band header but keeps the widget, which is why the pointer found
        // earlier can still be asked.
        grid.setBands({});
        QVERIFY(!bands->isVisible());
    }

    void checkBoxAskedBeforeToggling()
    {
        // init() ends on the last record added, so the table is moved to Code 1, whose Chg is
        // false.
        QVERIFY(items.locate(QStringLiteral("Code"), 1));
        Toolkit::DBCheckBox box;
        box.setDataSource(source.get());
        box.setDataField(QStringLiteral("Chg"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QList<bool> asked;
        // The hook captures this by reference, so assigning a new answer changes what the
        // installed hook returns.
        Toolkit::DBCheckBox::Toggle answer = Toolkit::DBCheckBox::Toggle::Refuse;
        box.setBeforeToggle([&](bool value) {
            asked << value;
            return answer;
        });
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(!box.isChecked());
        QVERIFY(!items.fieldByName(QStringLiteral("Chg"))->asBoolean());
        answer = Toolkit::DBCheckBox::Toggle::Write;
        box.setFocus();
        // The space key goes through the same hook as the mouse, as the second entry in asked
        // shows.
        QTest::keyClick(&box, Qt::Key_Space);
        QVERIFY(box.isChecked());
        QVERIFY(items.fieldByName(QStringLiteral("Chg"))->asBoolean());
        // The hook writes what it wants itself: the box shows the field.
        answer = Toolkit::DBCheckBox::Toggle::Handled;
        // Replaces the first hook, so this click adds nothing to asked. Chg is not written and
        // stays true, hence the box is still checked after the click.
        box.setBeforeToggle([&](bool) {
            items.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("handled"));
            return answer;
        });
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(box.isChecked());
        QCOMPARE(items.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("handled"));
        // Both entries are true because the refused click left the box unchecked, so the key press
        // asked for the same value again.
        QCOMPARE(asked, (QList<bool>{true, true}));
    }

    void messageBoxHoldsACallersPanel()
    {
        TFDialog box;
        // Made without a parent. setCallerPanel() puts it under the box, which then deletes it as
        // Qt does with any child.
        auto *panel = new QLabel(QStringLiteral("Options"));
        box.setCallerPanel(panel);
        box.AssignStrings(QStringLiteral("First"), QStringLiteral("Second"), QString());
        QCOMPARE(box.callerPanel(), panel);
        QCOMPARE(panel->parentWidget(), &box);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QLabel *first = nullptr;
        QLabel *second = nullptr;
        // The panel is a QLabel as well and is found here too, so the labels are told apart by
        // their text.
        for (QLabel *label : box.findChildren<QLabel *>()) {
            if (label->text() == QLatin1String("First"))
                first = label;
            if (label->text() == QLatin1String("Second"))
                second = label;
        }
        QVERIFY(first && second);
        // The panel must lie between the two texts. The heights are compared only after the box is
        // exposed, once its layout has placed them.
        QVERIFY(first->y() < panel->y());
        QVERIFY(panel->y() < second->y());
    }
};

QTEST_MAIN(TestWizardGrids)
#include "tst_wizardgrids.moc"
