// Screenshots on a real X server of the windows a user works a list with, over the employee list
// of a few rows: the list popup and the footer menu, the filter editor, the index editor, the
// column chooser, the picture editor and the kind selector's drop-down.

#include "MainWithEveryKind.h"
#include "RecordWindowFixture.h"
#include "TestBackend.h"
#include "WidgetShot.h"

#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/OptionsStore.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/record/window/SubFormHost.h"
#include "screens/utilities/FieldChoices.h"
#include "screens/utilities/TFGraphicManipulate.h"
#include "screens/utilities/TFGridColumnChoose.h"
#include "screens/utilities/TFIndexing.h"
#include "screens/utilities/TPictureComboBox.h"
#include "screens/utilities/TfrmFilter.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridSettings.h"

#include <QAbstractItemView>
#include <QAction>
#include <QImage>
#include <QLinearGradient>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTest>

namespace {

// Shows the window (a menu already popped up stays as it is), grabs it to "<name>.png" and
// checks that something was painted.
bool shotIsPainted(QWidget &window, const QString &name)
{
    // Only a hidden window goes through showAndGrab; the short-circuit leaves a popup menu, which
    // its own code has already placed, untouched.
    if (!window.isVisible() && !TestSupport::showAndGrab(window, name))
        return false;
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    // The pause keeps the event loop running, so that paints still queued after the expose are
    // done before the picture is taken.
    QTest::qWait(100);
    if (!TestSupport::grabToPng(window, name))
        return false;
    const QImage shot = window.grab().toImage();
    // The size limits refuse a collapsed window and the colour limit a blank one: a window filled
    // with one flat colour gives a count of 1, and at least five are needed.
    return shot.width() > 20 && shot.height() > 20 && TestSupport::distinctColours(shot, 2) > 4;
}

QString labelOf(Engine::DataSet &table, const char *field)
{
    // The expected text comes from the same caption function the editors' choices are named with,
    // so the tests hold no captions of their own. The field must exist, as the result is
    // dereferenced at once.
    return FieldChoices::caption(table, *table.fieldByName(QLatin1String(field)));
}

bool lists(const QListWidget *list, const QString &text)
{
    // A null list counts as not listing the text, so the result of a findChild can be passed in
    // unchecked. The match is on the whole text, not a part of it.
    return list && !list->findItems(text, Qt::MatchExactly).isEmpty();
}

// A photograph with something in it: a gradient and a frame.
QImage photograph()
{
    QImage image(320, 240, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(40, 90, 200));
    gradient.setColorAt(1, QColor(230, 180, 60));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::black, 6));
    painter.drawEllipse(QPoint(160, 120), 70, 90);
    // Painting has to end before the image is changed and returned; the painter would otherwise
    // still be active on it.
    painter.end();
    Toolkit::setPictureDpi(image, 96, 96);
    return image;
}

} // namespace

// Each test runs on a fresh fixture and a fresh main window with kind 2 already open: init builds
// both and cleanup takes them down in reverse. The tests therefore start from employees() and
// staff() and share no state with each other.
class TestListsSmoke : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordWindowFixture> m_fixture;
    // Declared after the fixture whose options it is built from, so that member destruction, like
    // cleanup, removes it first.
    std::unique_ptr<MainWithEveryKind> m_opened;

    Toolkit::DataGrid *employees() { return m_opened->grid(2); }
    // Follows whatever table is current and does not check for null, so it may be called only once
    // open(2) has succeeded.
    Engine::DataSet &staff() { return *ScreenState::instance().CurrentMainTable; }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        RecordWindow::install();
    }

    void init()
    {
        m_fixture = std::make_unique<RecordWindowFixture>();
        QVERIFY(m_fixture->createModules());
        // Cleared here as well as in cleanup, so that user settings left by an earlier run cannot
        // change the columns or menus under test.
        OptionsStore::UserIni().clear();
        // A sort index, so that the popup offers Sorting.
        auto *staffTable = dynamic_cast<Engine::Table *>(m_fixture->custom().component(QStringLiteral("TStaff")));
        QVERIFY(staffTable);
        // Has to be made before the main window opens its list. listPopupMenu expects its two
        // fields, in this order, in the text of gridSort2.
        m_fixture->common().ModifyIndex(*staffTable, QStringLiteral("Surname;FirstName"), QStringLiteral("idxSort2"));
        m_opened = std::make_unique<MainWithEveryKind>(m_fixture->options());
        m_opened->main.resize(1100, 750);
        m_opened->main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_opened->main));
        QVERIFY(m_opened->open(2));
        QVERIFY(employees());
        // The popup's entries are checked over a grid with rows, so an empty employee table stops
        // the test here and not at some menu entry.
        QVERIFY(staff().recordCount() >= 3);
    }

    void cleanup()
    {
        // m_opened is null when init stopped early. The record window is closed first, while the
        // main window and the tables under it still exist.
        if (m_opened)
            QVERIFY(m_opened->main.recordWindows().Close());
        // The window was built over the fixture's options and shows its tables, so it goes well
        // before the fixture does.
        m_opened.reset();
        OptionsStore::UserIni().clear();
        TFMain::values() = {};
        for (const QString &name : WindowOpeners::installedForms())
            WindowOpeners::install(name, {});
        m_fixture.reset();
    }

    // Over a grid with rows every grid entry shows and can be chosen; the tree and chart ones do not show.
    void listPopupMenu()
    {
        TFMain &main = m_opened->main;
        Toolkit::DataGrid *grid = employees();
        main.popupListMenu(grid, grid->mapToGlobal(grid->rect().center()));
        QMenu *menu = main.menu(QStringLiteral("GridMenu"));
        QVERIFY(menu && menu->isVisible());
        QVERIFY(shotIsPainted(*menu, QStringLiteral("lists_popup")));
        for (const char *name : {"gridFiltering", "gridSorting", "gridShowGroup", "gridExportGrid", "gridShowSummary",
                                 "gridShowHeading", "gridSmartGrid", "gridColumns", "gridSaveSettings",
                                 "gridViewFullScreen"}) {
            // The null test turns a misspelt or missing entry into a failure that prints its name.
            QAction *entry = main.item(QLatin1String(name));
            QVERIFY2(entry && entry->isVisible() && entry->isEnabled(), name);
        }
        for (const char *name : {"gridCreateTopLevel", "gridGridView", "gridExpandAll", "gridContractAll",
                                 "gridShowHorizontally"})
            QVERIFY2(!main.item(QLatin1String(name))->isVisible(), name);
        QVERIFY(main.item(QStringLiteral("gridShowHeading"))->isChecked());
        // The index fields "Surname;FirstName" appear as their captions joined by a comma, without
        // a space.
        QCOMPARE(main.item(QStringLiteral("gridSort2"))->text(),
                 labelOf(staff(), "Surname") + QLatin1Char(',') + labelOf(staff(), "FirstName"));
        menu->close();
        QTRY_VERIFY(!menu->isVisible());
    }

    // A number column offers every summary; a text column only None and Count.
    void footerMenu()
    {
        TFMain &main = m_opened->main;
        Toolkit::DataGrid *grid = employees();
        // Fixes the column numbers used below: 0 is Surname, the text column, and 1 is BirthYear,
        // the number column.
        showColumns(*grid, {"Surname", "BirthYear"});
        const auto enabled = [&main](const char *name) { return main.item(QLatin1String(name))->isEnabled(); };
        main.showFooterMenu(*grid, 1, grid->mapToGlobal(grid->rect().bottomLeft()));
        QMenu *menu = main.menu(QStringLiteral("FooterMenu"));
        QVERIFY(menu && menu->isVisible());
        QVERIFY(shotIsPainted(*menu, QStringLiteral("lists_footer")));
        for (const char *name : {"footNone", "footSum", "footMin", "footMax", "footCount", "footAverage"})
            QVERIFY2(main.item(QLatin1String(name))->isVisible() && enabled(name), name);
        QVERIFY(main.item(QStringLiteral("footNone"))->isChecked());
        menu->close();
        QTRY_VERIFY(!menu->isVisible());

        // Sets the entries for column 0 directly, without popping the menu up, so only their
        // enabled state is checked from here on.
        main.SetPopupItems(*grid, 0);
        QVERIFY(!enabled("footSum") && !enabled("footAverage") && !enabled("footMin") && !enabled("footMax"));
        QVERIFY(enabled("footNone") && enabled("footCount"));
    }

    void filterEditor()
    {
        TfrmFilter editor;
        editor.setUp(QString(), staff());
        editor.addField(labelOf(staff(), "Surname"));
        editor.setOperator(0, 1, QStringLiteral("="));
        editor.setValue(0, 1, QStringLiteral("Smith"));
        QVERIFY(shotIsPainted(editor, QStringLiteral("lists_filter")));
        // Takes the first list widget found in the editor; should there be none, lists() answers
        // false and the check fails with the field's name.
        auto *fields = editor.findChild<QListWidget *>();
        for (const char *field : {"Surname", "FirstName"})
            QVERIFY2(lists(fields, labelOf(staff(), field)), field);
        // One added field makes one row; giving row 0 its operator and value must not add another.
        QCOMPARE(editor.rowCount(), 1);
        editor.reject();
    }

    void indexEditor()
    {
        TFIndexing editor;
        QVERIFY(editor.Execute(2 + 2));
        QVERIFY(shotIsPainted(editor, QStringLiteral("lists_index")));
        Engine::DataSet *work = &staff();
        QVERIFY(lists(editor.available(), labelOf(*work, "Surname")));
        // Nothing is chosen at the start, although init has already made an index on the table.
        QVERIFY(editor.selected()->count() == 0);
        editor.reject();
    }

    void columnChooser()
    {
        Toolkit::DataGrid *grid = employees();
        // Showing exactly two columns fixes what the chooser must list: these two as displayed, in
        // this order, and other fields such as BirthYear as not displayed.
        showColumns(*grid, {"Surname", "FirstName"});
        TFGridColumnChoose chooser;
        chooser.Execute(grid);
        QVERIFY(shotIsPainted(chooser, QStringLiteral("lists_columns")));
        QCOMPARE(chooser.displayed()->count(), 2);
        QCOMPARE(chooser.displayed()->item(0)->text(), labelOf(staff(), "Surname"));
        QVERIFY(lists(chooser.notDisplayed(), labelOf(staff(), "BirthYear")));
        // A field stands in one list or the other, never in both.
        QVERIFY(!lists(chooser.notDisplayed(), labelOf(staff(), "Surname")));
        chooser.reject();
    }

    void pictureEditor()
    {
        // A table in memory serves here, so the picture does not touch the employee rows.
        Engine::MemTable table;
        table.setName(QStringLiteral("TPictures"));
        table.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        table.addField(QStringLiteral("Photo"), Engine::FieldType::Graphic);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        table.post();
        Toolkit::DataSource source(&table);
        Toolkit::DBPictureView view;
        view.bind(&source, QStringLiteral("Photo"));
        m_opened->main.SetImageDefaults(view);
        // The picture goes into the row posted above and is posted in its turn before the editor
        // opens on the view.
        QVERIFY(view.setImage(photograph()));
        table.post();

        TFGraphicManipulate editor;
        editor.Execute(view);
        QVERIFY(shotIsPainted(editor, QStringLiteral("lists_picture")));
        // The text repeats the size photograph() draws, 320 by 240, so the editor has read the
        // real picture.
        QCOMPARE(editor.information().at(2), QStringLiteral("320 x 240 pixels"));
        editor.reject();
    }

    // The kind selector's drop-down: each kind with its picture.
    void kindSelector()
    {
        // The cast is needed to reach imageList(); it gives null if the selector is of another
        // class.
        auto *selector = qobject_cast<TPictureComboBox *>(m_opened->main.selector());
        QVERIFY(selector);
        QVERIFY(selector->count() > 2);
        QVERIFY(!selector->imageList().isEmpty());
        for (int n = 0; n < selector->count(); ++n)
            QVERIFY2(!selector->itemText(n).contains(QLatin1Char('|')), qPrintable(selector->itemText(n)));
        selector->showPopup();
        // The drop-down is a top-level window of its own around the list view, so it is reached
        // through the view and not through the selector.
        QWidget *dropDown = selector->view()->window();
        QVERIFY(dropDown->isVisible());
        QVERIFY(shotIsPainted(*dropDown, QStringLiteral("lists_selector")));
        selector->hidePopup();
        QVERIFY(shotIsPainted(m_opened->main, QStringLiteral("lists_main")));
    }
};

// Supplies main(). The .moc file is included below because the Q_OBJECT class is declared in this
// source file and not in a header.
QTEST_MAIN(TestListsSmoke)
#include "tst_lists_smoke.moc"
