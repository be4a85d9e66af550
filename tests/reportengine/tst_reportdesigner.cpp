/*
 * Drives the report designer window with synthetic clicks, keys and actions, then checks the
 * design held in memory, the template read back from the database and the errors reported. init()
 * builds a new test database with one stored template before each test, and cleanup() tears the
 * windows down before that database goes. A typical test calls openDesigner(), acts on the canvas,
 * panel or data page, and compares positions in millimetres after converting them to pixels with
 * the canvas scale. Error messages are collected in m_errors, so a test can assert that there were
 * none or read their wording.
 */
#include "TestBackend.h"
#include "TableRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPreviewer.h"
#include "reportengine/TemplateStore.h"
#include "reportengine/designer/DataViewsPage.h"
#include "reportengine/designer/DesignCanvas.h"
#include "reportengine/designer/DesignerDialogs.h"
#include "reportengine/designer/PropertyPanel.h"
#include "reportengine/designer/ReportDesign.h"
#include "reportengine/designer/ReportDesigner.h"
#include "shared/catalogue/Catalogue.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QUndoStack>

using namespace ReportEngine;

// The designer window offscreen: selecting, moving by keys and mouse, placing from the palette,
// the property panel, the data page over the dictionary, preview and saving into the library.
class ReportDesignerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openSelectMoveByKeysAndSave();
    void paletteMouseAndPanel();
    void rubberBandAndBands();
    void pageSetupAndCriteriaDialogs();
    void dataPageOverTheDictionary();
    void failingViewIsNamedAndTheLayoutStillSaves();
    void groupBreaksThePreview();
    void closeAsksAboutChanges();

private:
    // Thin wrapper that keeps the current test database out of the callers' argument lists.
    void insert(const QString &table, const QVariantMap &values);
    ReportDesigner *openDesigner(const QString &name = QStringLiteral("Labels"));
    // Reads from the database and not from the open window, so it shows only what a save has
    // written.
    QRectF storedRect(const QString &name, const QString &component);

    // Owns the test database. m_database is a plain pointer obtained from it and is valid only
    // between init() and cleanup().
    std::unique_ptr<TestDatabase> m_data;
    Engine::Database *m_database = nullptr;
    // A QPointer turns null by itself when the window is destroyed elsewhere, so cleanup() cannot
    // delete it twice.
    QPointer<ReportDesigner> m_designer;
    QStringList m_errors;
};

void ReportDesignerTest::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // init() dereferences what the schema catalogue finds for each table name, so the tables are
    // registered here, before the first init().
    Catalogue::registerTables();
    // Installed once for the whole run, which is why init() has to empty the list before each
    // test.
    ReportDesigner::setErrorShower([this](const QString &message) { m_errors.append(message); });
}

void ReportDesignerTest::init()
{
    m_errors.clear();
    m_data = std::make_unique<TestDatabase>();
    m_database = m_data->addDatabase(QStringLiteral("DBCommon"));
    // The tests insert their own rows into rbTable, rbField and rbJoin for the data page and into
    // rbFolder for the preview, so these tables must exist before a test body starts.
    for (const char *table : {"rbItem", "rbTable", "rbField", "rbJoin", "rbFolder"})
        m_database->ensureTable(*Engine::SchemaCatalogue::instance().find(QString::fromLatin1(table)));
    // The starting layout for the tests that open a designer: one label at 10, 2.5 mm, 40 by 5 mm,
    // in the title band. The expected positions further down are worked out from these numbers, so
    // changing them changes those results too.
    Report report;
    Component *label = report.title.add(ComponentKind::Label, QStringLiteral("Caption"));
    label->rect = QRectF(10, 2.5, 40, 5);
    label->text = QStringLiteral("Staff");
    // The template is saved, opened and read back under the same name and number. openDesigner()
    // and storedRect() must keep using the same pair.
    TemplateStore(m_database).save(report, QStringLiteral("Labels"), 10001);
}

void ReportDesignerTest::cleanup()
{
    // The question set by closeAsksAboutChanges() captures that test's local variables by
    // reference. It must be dropped here because those locals are gone once the test returns.
    ReportDesigner::setCloseQuestion({});
    if (m_designer) {
        // Marks the design as unchanged before the window goes, so a test may end with unsaved
        // edits.
        m_designer->design().undoStack()->setClean();
        // The designer was built on m_database, so it is deleted while that database still exists.
        delete m_designer;
    }
    // topLevelWidgets() returns its own list, so deleting a widget inside the loop does not
    // disturb the iteration. Previewers left open by a test are removed here, also ahead of the
    // database.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<ReportPreviewer *>(w))
            delete w;
    }
    m_database = nullptr;
    m_data.reset();
}

void ReportDesignerTest::insert(const QString &table, const QVariantMap &values)
{
    insertRow(m_database, table, values);
}

ReportDesigner *ReportDesignerTest::openDesigner(const QString &name)
{
    // m_designer holds one window at a time. A second call in the same test would lose track of
    // the first, and cleanup() would not delete it.
    m_designer = new ReportDesigner(m_database, QStringLiteral("FieldAlias"));
    // An empty name skips the loading and leaves the designer with the layout it starts with.
    if (!name.isEmpty())
        m_designer->openItem(name, 10001);
    m_designer->show();
    return m_designer;
}

QRectF ReportDesignerTest::storedRect(const QString &name, const QString &component)
{
    Report stored;
    TemplateStore(m_database).load(stored, name, 10001);
    const Component *c = stored.findComponent(component);
    // A missing component gives an empty rectangle, so the caller's comparison fails with readable
    // values instead of dereferencing null.
    return c ? c->rect : QRectF();
}

void ReportDesignerTest::openSelectMoveByKeysAndSave()
{
    ReportDesigner *designer = openDesigner();
    DesignCanvas *canvas = designer->canvas();
    QVERIFY(designer->windowTitle().contains(QStringLiteral("Labels")));
    // componentArea() answers in canvas pixels, so its centre can be used directly as the click
    // position.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->componentArea(QStringLiteral("Caption")).center().toPoint());
    QCOMPARE(designer->design().selection(), QStringList{QStringLiteral("Caption")});

    // A plain arrow key moves by one grid step of 2.5 mm, Control with an arrow moves by 0.1 mm,
    // and Shift with an arrow resizes. Two steps right take x from 10 to 15, the fine step down
    // takes y from 2.5 to 2.6, and Shift with Left takes the width from 40 to 37.5.
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Right);
    QTest::keyClick(canvas, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(canvas, Qt::Key_Left, Qt::ShiftModifier);
    // This pointer is read again after the undo steps, so the test relies on moves and resizes
    // changing the component in place and not replacing it.
    const Component *caption = designer->design().component(QStringLiteral("Caption"));
    QCOMPARE(caption->rect.topLeft(), QPointF(15, 2.6));
    QCOMPARE(caption->rect.width(), 37.5);
    QVERIFY(designer->windowTitle().endsWith(QStringLiteral("*")));

    designer->action(QStringLiteral("actUndo"))->trigger(); // the key resize
    designer->action(QStringLiteral("actUndo"))->trigger(); // the key moves, one step
    QCOMPARE(caption->rect, QRectF(10, 2.5, 40, 5));
    // One redo brings back the merged moves but not the resize. That is why the stored rectangle
    // below has the moved corner 15, 2.6 and still the full width of 40.
    designer->action(QStringLiteral("actRedo"))->trigger();
    designer->action(QStringLiteral("actSave"))->trigger();
    QVERIFY(m_errors.isEmpty());
    // The asterisk in the title follows the unsaved state, so a successful save has to remove it.
    QVERIFY(!designer->windowTitle().endsWith(QStringLiteral("*")));
    QCOMPARE(storedRect(QStringLiteral("Labels"), QStringLiteral("Caption")), QRectF(15, 2.6, 40, 5));
}

void ReportDesignerTest::paletteMouseAndPanel()
{
    ReportDesigner *designer = openDesigner();
    DesignCanvas *canvas = designer->canvas();
    const double scale = canvas->pixelsPerMm();

    // Choosing a palette entry arms the canvas, and the next click places that kind of component
    // in the band under the pointer.
    designer->action(QStringLiteral("palDBText"))->trigger();
    const QRectF detail = canvas->bandArea({BandKind::Detail, {}});
    // The click is deliberately off the grid: 20.2 and 2.4 mm snap to the nearest multiples of
    // 2.5, which gives 20 and 2.5.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (detail.topLeft() + QPointF(20.2 * scale, 2.4 * scale)).toPoint());
    const Component *placed = designer->design().component(QStringLiteral("DBText1"));
    QVERIFY(placed);
    QVERIFY(designer->design().report().detail.find(QStringLiteral("DBText1")));
    QCOMPARE(placed->rect.topLeft(), QPointF(20, 2.5));
    // Placing uses up the palette choice, so the following clicks select and drag again and do not
    // add more components.
    QVERIFY(!designer->action(QStringLiteral("palDBText"))->isChecked());

    // Dragging moves by whole grid steps; the handle sizes.
    const QPoint from = canvas->componentArea(QStringLiteral("DBText1")).center().toPoint();
    // The drag is 5.1 mm, cut to whole pixels, and snaps to two grid steps of 2.5 mm. The left
    // edge goes from 20 to 25, and y stays because the pointer does not move vertically.
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, from + QPoint(int(5.1 * scale), 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, from + QPoint(int(5.1 * scale), 0));
    QCOMPARE(placed->rect.topLeft(), QPointF(25, 2.5));
    // The area is asked for again because the component has moved. The bottom right corner is
    // where the size handle is grabbed; pulling it 10 mm to the right ends at a width of 40 and
    // leaves the height at 5.
    const QPoint corner = canvas->componentArea(QStringLiteral("DBText1")).bottomRight().toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, corner);
    QTest::mouseMove(canvas, corner + QPoint(int(10 * scale), 0));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, corner + QPoint(int(10 * scale), 0));
    QCOMPARE(placed->rect.size(), QSizeF(40, 5));

    // Shift adds to the selection; the panel then shows what both kinds have.
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->componentArea(QStringLiteral("Caption")).center().toPoint());
    QCOMPARE(designer->design().selection().size(), 2);
    PropertyPanel *panel = designer->properties();
    // editor() gives null for a property the selected components do not share. A label and a
    // DBText both have bold, but only the DBText has field.
    QVERIFY(panel->editor(QStringLiteral("bold")));
    QVERIFY(!panel->editor(QStringLiteral("field")));
    designer->design().select({QStringLiteral("DBText1")});
    auto *field = qobject_cast<QWidget *>(panel->editor(QStringLiteral("field")));
    QVERIFY(field);
    // The field editor is a composite widget, so the line edit has to be looked up inside it.
    auto *edit = field->findChild<QLineEdit *>();
    edit->setText(QStringLiteral("Surname"));
    // setText() does not emit editingFinished, which normally follows Return or a loss of focus.
    // The test emits it by hand so that the panel writes the value into the design.
    Q_EMIT edit->editingFinished();
    QCOMPARE(placed->field, QStringLiteral("Surname"));
    QCoreApplication::processEvents(); // the panel rebuilds after the edit
    QVERIFY(panel->editor(QStringLiteral("field")));
}

void ReportDesignerTest::rubberBandAndBands()
{
    ReportDesigner *designer = openDesigner();
    ReportDesign &design = designer->design();
    DesignCanvas *canvas = designer->canvas();
    const double scale = canvas->pixelsPerMm();
    // The text is placed at the left edge of the detail band, 30 mm wide, so that the rubber band
    // below crosses it.
    design.place(ComponentKind::DBText, {BandKind::Detail, {}}, QRectF(0, 0, 30, 5));
    // Placing leaves the new component selected, so the selection is emptied to make the count
    // below depend on the rubber band alone.
    design.select({});

    // A rubber band over the title's label and the detail's text takes both.
    const QRectF title = canvas->bandArea({BandKind::Title, {}});
    const QRectF detail = canvas->bandArea({BandKind::Detail, {}});
    // The press has to land on empty band, otherwise it would start a drag. At 150 mm it is well
    // clear of the label, which ends at 50 mm.
    const QPoint from = (title.topLeft() + QPointF(150 * scale, 1 * scale)).toPoint();
    // The band ends at 5 mm across and 2 mm down in the detail, so it covers only part of the
    // text, which spans 0 to 30 and 0 to 5. Touching a component is therefore enough to select it.
    const QPoint to = (detail.topLeft() + QPointF(5 * scale, 2 * scale)).toPoint();
    QTest::mousePress(canvas, Qt::LeftButton, {}, from);
    QTest::mouseMove(canvas, to);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, to);
    QCOMPARE(design.selection().size(), 2);

    // The label dragged into the detail band goes there.
    design.select({QStringLiteral("Caption")});
    // The 3 pixels keep the press inside the label and off its corner. The same 3 pixels are added
    // to the drop point, so they cancel out and the label's own corner lands at 40, 5 in the
    // detail band.
    const QPoint grab = canvas->componentArea(QStringLiteral("Caption")).topLeft().toPoint() + QPoint(3, 3);
    const QPoint drop = (detail.topLeft() + QPointF(40 * scale, 5 * scale)).toPoint() + QPoint(3, 3);
    QTest::mousePress(canvas, Qt::LeftButton, {}, grab);
    QTest::mouseMove(canvas, drop);
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, drop);
    QVERIFY(design.report().detail.find(QStringLiteral("Caption")));
    QVERIFY(!design.report().title.find(QStringLiteral("Caption")));
    // The component is looked up by name again because it now belongs to another band.
    QCOMPARE(design.component(QStringLiteral("Caption"))->rect.topLeft(), QPointF(40, 5));
    // A single undo returns the label to the title, so the change of band and the change of
    // position form one step.
    design.undoStack()->undo();
    QVERIFY(design.report().title.find(QStringLiteral("Caption")));

    // The band's bottom edge sizes the band by the grid.
    const double height = design.report().detail.height;
    // At 100 mm across, the edge is free of components, so the press takes hold of the band's
    // border. The drag of about 10.1 mm snaps to 10.
    const QPoint edge(int(100 * scale), int(canvas->bandArea({BandKind::Detail, {}}).bottom()));
    QTest::mousePress(canvas, Qt::LeftButton, {}, edge);
    QTest::mouseMove(canvas, edge + QPoint(0, int(10.1 * scale)));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, edge + QPoint(0, int(10.1 * scale)));
    QCOMPARE(design.report().detail.height, height + 10);

    // With nothing selected the panel edits the band last clicked.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, (canvas->bandArea({BandKind::Detail, {}}).topLeft() + QPointF(150 * scale, 1 * scale)).toPoint());
    QVERIFY(design.selection().isEmpty());
    QCOMPARE(design.currentBand(), (BandRef{BandKind::Detail, {}}));
    auto *grows = qobject_cast<QCheckBox *>(designer->properties()->editor(QStringLiteral("bandDynamicHeight")));
    QVERIFY(grows);
    QVERIFY(grows->isChecked()); // the detail band grows unless told not to
    // Toggling the box writes to the design at once as an undoable step, with no separate apply.
    grows->setChecked(false);
    QVERIFY(!design.report().detail.dynamicHeight);
    design.undoStack()->undo();
    QVERIFY(design.report().detail.dynamicHeight);
}

void ReportDesignerTest::pageSetupAndCriteriaDialogs()
{
    // The dialogs are neither shown nor executed. Their controls are found by object name and set
    // directly, and the result is then read back, so these object names must stay as they are.
    PageSetupDialog page(PageSetup{});
    page.findChild<QComboBox *>(QStringLiteral("cboPaper"))->setCurrentText(QStringLiteral("Letter"));
    page.findChild<QComboBox *>(QStringLiteral("cboOrientation"))->setCurrentIndex(1);
    const PageSetup chosen = page.page();
    QCOMPARE(chosen.paperName, QStringLiteral("Letter"));
    QCOMPARE(chosen.orientation, Orientation::Landscape);
    // pageSize() already takes the orientation into account: landscape makes the width the longer
    // side.
    QVERIFY(chosen.pageSize().width() > chosen.pageSize().height());

    SearchCriterion surname;
    surname.pipeline = QStringLiteral("Data");
    surname.field = QStringLiteral("Surname");
    surname.op = SearchOperator::Like;
    surname.value = QStringLiteral("S%");
    surname.mandatory = true;
    // The second argument lists the field names on offer. The criterion goes through the row's
    // widgets and back, so the checks below cover both filling the rows and reading them.
    CriteriaDialog criteria({surname}, {QStringLiteral("Surname")});
    criteria.addRow({}); // a row without a field is left out
    const QList<SearchCriterion> kept = criteria.criteria();
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().op, SearchOperator::Like);
    QCOMPARE(kept.first().value, QStringLiteral("S%"));
    QVERIFY(kept.first().mandatory && !kept.first().showAllValues);
}

void ReportDesignerTest::dataPageOverTheDictionary()
{
    // The dictionary rows are inserted before the designer opens, so that its tree can be filled
    // from them.
    insert(QStringLiteral("rbTable"), {{"TableName", "Staff.DAT"}, {"TableAlias", "Employees"}});
    insert(QStringLiteral("rbTable"), {{"TableName", "Branch.DAT"}, {"TableAlias", "Branches"}});
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Surname"}, {"FieldAlias", "Last Name"},
                                       {"IgnoreFlag", false}, {"Selectable", "T"}, {"Sortable", "T"}});
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Notes"}, {"FieldAlias", "Notes"},
                                       {"IgnoreFlag", false}, {"Selectable", "F"}, {"Sortable", "F"}});
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Secret"}, {"FieldAlias", "Secret"},
                                       {"IgnoreFlag", true}});
    // The join is described by both tables, the join type, the paired field names and the
    // operator. insertJoin() turns this row into INNER JOIN Branch ON Staff.Branch = Branch.Code.
    insert(QStringLiteral("rbJoin"), {{"TableName1", "Staff.DAT"}, {"TableName2", "Branch.DAT"}, {"JoinType", "INNER"},
                                      {"FieldNames1", "Branch"}, {"FieldNames2", "Code"}, {"Operators", "="}});
    ReportDesigner *designer = openDesigner();
    DataViewsPage *page = designer->dataPage();
    QTreeWidget *tree = page->dictionaryTree();
    QCOMPARE(tree->topLevelItemCount(), 2);
    // The tree is not in insertion order: Branches comes first although Staff.DAT was inserted
    // first, so Employees is at index 1.
    QTreeWidgetItem *staff = tree->topLevelItem(1);
    QCOMPARE(staff->text(0), QStringLiteral("Employees"));
    QCOMPARE(staff->childCount(), 2); // the ignored field is not offered
    QCOMPARE(staff->child(0)->text(0), QStringLiteral("Last Name"));

    page->findChild<QPushButton *>(QStringLiteral("btnNewView"))->click();
    QPlainTextEdit *sql = page->sqlEditor();
    sql->setPlainText(QStringLiteral("SELECT"));
    // setPlainText() leaves the cursor at the start, and the insert calls write at the cursor.
    // Without this move the pieces would land in front of SELECT.
    sql->moveCursor(QTextCursor::End);
    tree->setCurrentItem(staff->child(0));
    // Each insert call adds its own leading blank and uses the real table and field names, not the
    // aliases shown in the tree. The .DAT ending is dropped, so this one adds " Staff.Surname".
    page->insertField();
    sql->insertPlainText(QStringLiteral(" FROM"));
    tree->setCurrentItem(staff);
    page->insertTable();
    // With Staff already in the statement, the list offers the one join that starts from it.
    QCOMPARE(page->joinList()->count(), 1);
    page->insertJoin();
    tree->setCurrentItem(staff->child(0));
    page->insertOrderBy();
    // Notes is neither selectable nor sortable.
    tree->setCurrentItem(staff->child(1));
    QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("btnInsertField"))->isEnabled());
    QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("btnInsertOrderBy"))->isEnabled());
    // Called directly, past the disabled button, the method still has to refuse. The expected
    // statement below contains no Notes.
    page->insertField();
    QCOMPARE(sql->toPlainText(),
             QStringLiteral("SELECT Staff.Surname FROM Staff INNER JOIN Branch ON Staff.Branch = Branch.Code ORDER BY Staff.Surname"));

    page->apply();
    // A reference that is read again after later edits and undo steps, so the design has to change
    // its report in place.
    const Report &report = designer->design().report();
    QCOMPARE(report.dataViews.size(), 1);
    QCOMPARE(report.dataViews.first().pipeline, QStringLiteral("Data"));
    QCOMPARE(report.dataViews.first().sql, sql->toPlainText());
    // Edits not applied yet survive an edit elsewhere; an undo shows the layout's views again.
    sql->setPlainText(QStringLiteral("SELECT * FROM Branch"));
    designer->design().place(ComponentKind::Label, {BandKind::Title, {}}, QPointF(0, 0));
    QCOMPARE(sql->toPlainText(), QStringLiteral("SELECT * FROM Branch"));
    page->apply();
    designer->design().undoStack()->undo();
    QCOMPARE(sql->toPlainText(), report.dataViews.first().sql);
    QVERIFY(sql->toPlainText().startsWith(QStringLiteral("SELECT Staff.Surname")));
    // Three steps were stacked: the first apply, the label and the second apply. The last one is
    // already undone, so these two take back the label and then the first apply, which leaves no
    // view at all.
    designer->design().undoStack()->undo();
    designer->design().undoStack()->undo();
    QVERIFY(designer->design().report().dataViews.isEmpty());
    QCOMPARE(page->viewList()->count(), 0);
}

void ReportDesignerTest::failingViewIsNamedAndTheLayoutStillSaves()
{
    ReportDesigner *designer = openDesigner();
    // changeReport() runs the function on the layout and records the result as one undo step under
    // the given name. Nothing runs the SQL at this point, so the missing table shows up only in
    // the preview.
    designer->design().changeReport(QStringLiteral("Data Views"), [](Report &report) {
        report.dataViews = {{QStringLiteral("Broken"), QStringLiteral("Data"), QString(), QStringLiteral("SELECT * FROM NoSuchTable")}};
    });
    designer->action(QStringLiteral("actPreview"))->trigger();
    QCOMPARE(m_errors.size(), 1);
    // Only the prefix naming the view is compared, because the rest of the message comes from the
    // database.
    QVERIFY2(m_errors.first().startsWith(QStringLiteral("Data view \"Broken\": ")), qPrintable(m_errors.first()));
    QVERIFY(designer->save());
    Report stored;
    TemplateStore(m_database).load(stored, QStringLiteral("Labels"), 10001);
    QCOMPARE(stored.dataViews.first().name, QStringLiteral("Broken"));
}

void ReportDesignerTest::groupBreaksThePreview()
{
    // Two rows have ParentId 1 and one has ParentId 2, which later gives exactly two groups.
    for (const auto &[folder, name] : {std::pair{1, "A"}, std::pair{1, "B"}, std::pair{2, "C"}})
        insert(QStringLiteral("rbFolder"), {{"Name", QString::fromLatin1(name)}, {"ParentId", folder}, {"Type", "C"}});
    ReportDesigner *designer = openDesigner();
    ReportDesign &design = designer->design();
    // The query sorts by ParentId first, so rows of the same group follow each other and the value
    // changes only once, between B and C.
    design.changeReport(QStringLiteral("Data Views"), [](Report &report) {
        report.dataViews = {{QStringLiteral("Folders"), QStringLiteral("Data"), QString(),
                             QStringLiteral("SELECT Name, ParentId FROM rbFolder ORDER BY ParentId, Name")}};
    });
    design.place(ComponentKind::DBText, {BandKind::Detail, {}}, QPointF(0, 0));
    // setProperty() names no component. It acts on the selection, which place() has left on the
    // new text.
    design.setProperty(QStringLiteral("field"), QStringLiteral("Name"));

    const auto previewPages = [&] {
        designer->preview();
        // Stays at -1 when no previewer appeared, which matches none of the expected page counts.
        int pages = -1;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *previewer = qobject_cast<ReportPreviewer *>(w)) {
                pages = previewer->viewer()->pageCount();
                // Each previewer is deleted after reading, so the second call cannot pick up the
                // window of the first.
                delete previewer;
            }
        }
        return pages;
    };
    QCOMPARE(previewPages(), 1);
    design.changeReport(QStringLiteral("Groups"), [](Report &report) {
        // Grouping on ParentId splits the same three rows into A and B on one page and C on the
        // next, so the count goes from 1 to 2.
        GroupsDialog::apply(report, {{QStringLiteral("Parent"), QString(), QStringLiteral("ParentId"), true}});
    });
    QCOMPARE(previewPages(), 2);
    QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join(QLatin1Char('\n'))));
    // The preview ran on a copy: the layout binds no pipeline.
    QVERIFY(design.report().pipelineNames().isEmpty());
}

void ReportDesignerTest::closeAsksAboutChanges()
{
    ReportDesigner *designer = openDesigner();
    designer->design().select({QStringLiteral("Caption")});
    // Moves the label from 10 to 12.5 mm, which makes the design differ from the stored template
    // and causes the question.
    designer->design().moveSelection(QPointF(2.5, 0));
    QStringList asked;
    int answer = QMessageBox::Cancel;
    // The answer is captured by reference, so changing the variable below changes the reply
    // without installing another question.
    ReportDesigner::setCloseQuestion([&](const QString &question) {
        asked.append(question);
        return answer;
    });
    // Cancel has to keep the window open, and close() reports that by returning false.
    QVERIFY(!designer->close());
    QCOMPARE(asked, QStringList{QStringLiteral("Save changes to \"Labels\"?")});
    answer = QMessageBox::Save;
    QVERIFY(designer->close());
    // The position is read from the store and not from the window, which has just been closed.
    QCOMPARE(storedRect(QStringLiteral("Labels"), QStringLiteral("Caption")).left(), 12.5);
}

// The tests create real windows, so this main function has to set up a full application object.
QTEST_MAIN(ReportDesignerTest)
#include "tst_reportdesigner.moc"
