/*
 * Checks the report designer's model, the layout library, the data dictionary and the data view
 * check. The table definitions are registered once, before init looks them up to build a new
 * database for each test; cleanup drops that database again, so no rows pass between tests. The
 * editing tests make changes through ReportDesign, then compare geometry or properties and step
 * through the undo stack, whose step count is part of what they promise. The library test saves
 * one design and reads it back into a second.
 */
#include "TestBackend.h"
#include "TableRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "reportengine/designer/DataDictionary.h"
#include "reportengine/designer/DataViewCheck.h"
#include "reportengine/designer/DesignerDialogs.h"
#include "reportengine/designer/ReportDesign.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>
#include <QUndoStack>

using namespace ReportEngine;

// Lets the test data table carry AlignMode values through QVariant; addColumn and QFETCH in the
// align test need it.
Q_DECLARE_METATYPE(ReportEngine::AlignMode)

// The designer's model without a window: placing, moving, sizing, aligning and editing
// components through the undo stack, and keeping layouts in the library.
class ReportDesignTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void placeMoveAndResizeUndo();
    void keyMovesAreOneStep();
    void align_data();
    void align();
    void propertiesFollowTheKinds();
    void refusedValueChangesNothing();
    void deleteAndGroupsUndo();
    void saveRoundTripThroughTheLibrary();
    void dictionaryHidesIgnoredFieldsAndTurnsJoins();
    void failingDataViewIsNamed();

private:
    Component *placeTwo(ReportDesign &design);

    std::unique_ptr<TestDatabase> m_data;
    // Belongs to the test database in m_data, so it is valid only between init and cleanup.
    Engine::Database *m_database = nullptr;
};

void ReportDesignTest::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // Has to come before init, which looks up the library tables in the schema catalogue and uses
    // the result at once.
    Catalogue::registerTables();
}

void ReportDesignTest::init()
{
    m_data = std::make_unique<TestDatabase>();
    m_database = m_data->addDatabase(QStringLiteral("DBCommon"));
    // rbItem takes the saved layouts; the other three feed the data dictionary.
    for (const char *table : {"rbItem", "rbTable", "rbField", "rbJoin"})
        m_database->ensureTable(*Engine::SchemaCatalogue::instance().find(QString::fromLatin1(table)));
}

void ReportDesignTest::cleanup()
{
    // Cleared first so that it never points at a database that is gone.
    m_database = nullptr;
    m_data.reset();
}

void ReportDesignTest::placeMoveAndResizeUndo()
{
    ReportDesign design;
    const BandRef detail{BandKind::Detail, {}};
    // Each coordinate goes to the nearest multiple of 2.5: 12.3 becomes 12.5, and 3.9 becomes 5.0
    // because 1.56 steps round to 2.
    Component *placed = design.place(ComponentKind::DBText, detail, QPointF(12.3, 3.9));
    QVERIFY(placed);
    QCOMPARE(placed->name, QStringLiteral("DBText1"));
    // Snapped to the 2.5 mm grid, at the kind's size, and selected.
    QCOMPARE(placed->rect, QRectF(12.5, 5.0, 30, 5));
    QCOMPARE(design.selection(), QStringList{QStringLiteral("DBText1")});
    QCOMPARE(design.place(ComponentKind::DBText, detail, QPointF(0, 0))->name, QStringLiteral("DBText2"));
    // Placing DBText2 selected it, so the first component is selected again before the moves.
    // Selecting adds no undo step.
    design.select({QStringLiteral("DBText1")});

    design.moveSelection(QPointF(5, 2.5));
    // Takes the component's name and the full rectangle, so unlike the moves it doesn't work
    // through the selection.
    design.setGeometry(QStringLiteral("DBText1"), QRectF(17.5, 7.5, 40, 6));
    // Never left of or above the band.
    design.moveSelection(QPointF(-100, -100));
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(0, 0, 40, 6));

    // Five steps are on the stack: two placements, a move, a resize and the move that was held at
    // the band's corner. They come off newest first, so the first undo brings back 17.5, 7.5 with
    // the new size and the second brings back the old size.
    QUndoStack *undo = design.undoStack();
    undo->undo();
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(17.5, 7.5, 40, 6));
    undo->undo();
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(17.5, 7.5, 30, 5));
    // Takes back the first move; the next undo removes DBText2.
    undo->undo();
    undo->undo();
    QVERIFY(!design.component(QStringLiteral("DBText2")));
    undo->undo();
    QVERIFY(!design.component(QStringLiteral("DBText1")));
    QVERIFY(design.selection().isEmpty());
    undo->redo();
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(12.5, 5.0, 30, 5));
}

void ReportDesignTest::keyMovesAreOneStep()
{
    ReportDesign design;
    design.place(ComponentKind::Label, {BandKind::Title, {}}, QPointF(10, 0));
    const int steps = design.undoStack()->count();
    // The flag marks a key press. Moves in a row that carry it merge into one step, while the
    // resize that follows starts a step of its own, hence two steps for four calls.
    for (int i = 0; i < 3; ++i)
        design.moveSelection(QPointF(2.5, 0), true);
    design.resizeSelection(QSizeF(0, 2.5), true);
    QCOMPARE(design.undoStack()->count(), steps + 2);
    // Three moves of 2.5 take the left edge from 10 to 17.5, and the resize takes the height from
    // 5 to 7.5.
    QCOMPARE(design.component(QStringLiteral("Label1"))->rect, QRectF(17.5, 0, 25, 7.5));
    design.undoStack()->undo();
    // The second undo takes back all three moves at once.
    design.undoStack()->undo();
    QCOMPARE(design.component(QStringLiteral("Label1"))->rect.topLeft(), QPointF(10, 0));
}

// Puts Label1 and DBText1 in the detail band and selects both, the label first because align takes
// the first one selected as its anchor. Given a full rectangle, place keeps it as it is: tops of 2
// and 8 are off the 2.5 grid and stay there. Returns DBText1, the one that align changes.
Component *ReportDesignTest::placeTwo(ReportDesign &design)
{
    const BandRef detail{BandKind::Detail, {}};
    design.place(ComponentKind::Label, detail, QRectF(10, 2, 20, 5));
    Component *second = design.place(ComponentKind::DBText, detail, QRectF(40, 8, 30, 4));
    design.select({QStringLiteral("Label1"), QStringLiteral("DBText1")});
    return second;
}

void ReportDesignTest::align_data()
{
    QTest::addColumn<AlignMode>("mode");
    QTest::addColumn<QRectF>("expected");
    // The anchor (the first selected) is 10,2 20x5; the other 40,8 30x4.
    QTest::newRow("lefts") << AlignMode::Lefts << QRectF(10, 8, 30, 4);
    // The anchor's right edge is 10 + 20 = 30, so a width of 30 starts at 0.
    QTest::newRow("rights") << AlignMode::Rights << QRectF(0, 8, 30, 4);
    QTest::newRow("tops") << AlignMode::Tops << QRectF(40, 2, 30, 4);
    // The anchor ends at 2 + 5 = 7, so a height of 4 starts at 3.
    QTest::newRow("bottoms") << AlignMode::Bottoms << QRectF(40, 3, 30, 4);
    // The anchor's centre is at 20; half of 30 to its left is 5.
    QTest::newRow("horizontal centres") << AlignMode::HorizontalCentres << QRectF(5, 8, 30, 4);
    // The anchor's centre is at 4.5; half of 4 above it is 2.5.
    QTest::newRow("vertical centres") << AlignMode::VerticalCentres << QRectF(40, 2.5, 30, 4);
    // The two size modes change one dimension and leave the position alone.
    QTest::newRow("same width") << AlignMode::SameWidth << QRectF(40, 8, 20, 4);
    QTest::newRow("same height") << AlignMode::SameHeight << QRectF(40, 8, 30, 5);
}

void ReportDesignTest::align()
{
    QFETCH(AlignMode, mode);
    QFETCH(QRectF, expected);
    ReportDesign design;
    Component *second = placeTwo(design);
    design.align(mode);
    QCOMPARE(second->rect, expected);
    // The anchor itself stays put, and a single undo takes the whole alignment back.
    QCOMPARE(design.component(QStringLiteral("Label1"))->rect, QRectF(10, 2, 20, 5));
    design.undoStack()->undo();
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(40, 8, 30, 4));
}

void ReportDesignTest::propertiesFollowTheKinds()
{
    ReportDesign design;
    placeTwo(design);
    design.place(ComponentKind::Line, {BandKind::Detail, {}}, QPointF(0, 9));
    design.select({QStringLiteral("Label1"), QStringLiteral("DBText1"), QStringLiteral("Line1")});
    const int steps = design.undoStack()->count();
    // With several components selected, a property goes to those whose kind has it and the rest
    // are passed over. The call is one undo step however many components it reaches.
    design.setProperty(QStringLiteral("bold"), true);
    design.setProperty(QStringLiteral("alignment"), QStringLiteral("Centre"));
    design.setProperty(QStringLiteral("visible"), false);
    design.select({QStringLiteral("DBText1")});
    design.setProperty(QStringLiteral("pipeline"), QStringLiteral("Staff"));
    design.setProperty(QStringLiteral("field"), QStringLiteral("Surname"));
    design.setProperty(QStringLiteral("displayFormat"), QStringLiteral("#,##0.00"));
    design.setProperty(QStringLiteral("wordWrap"), true);
    design.setProperty(QStringLiteral("fontColour"), QStringLiteral("#ffff0000"));
    // The same value again is no step.
    design.setProperty(QStringLiteral("field"), QStringLiteral("Surname"));
    // Three changes to the three components and five to DBText1 alone make eight steps.
    QCOMPARE(design.undoStack()->count(), steps + 8);

    const Component *label = design.component(QStringLiteral("Label1"));
    const Component *text = design.component(QStringLiteral("DBText1"));
    const Component *line = design.component(QStringLiteral("Line1"));
    QVERIFY(label->font.bold && text->font.bold);
    QCOMPARE(text->alignment, TextAlignment::Centre);
    QVERIFY(!line->font.bold); // a line has no font
    QVERIFY(!label->visible && !text->visible && !line->visible);
    QCOMPARE(text->field, QStringLiteral("Surname"));
    QCOMPARE(text->displayFormat, QStringLiteral("#,##0.00"));
    QVERIFY(text->wordWrap);
    // The colour text is alpha, red, green, blue, so #ffff0000 is opaque red.
    QCOMPARE(text->font.color, QColor(Qt::red));

    // Takes back all eight changes. The checks below read through the pointers fetched earlier, so
    // undoing a property has to change the components in place and not build new ones.
    for (int i = 0; i < 8; ++i)
        design.undoStack()->undo();
    QVERIFY(!label->font.bold && text->field.isEmpty() && line->visible);
    QCOMPARE(text->alignment, TextAlignment::Left);
}

void ReportDesignTest::refusedValueChangesNothing()
{
    ReportDesign design;
    placeTwo(design);
    const int steps = design.undoStack()->count();
    // The value is refused before anything is recorded: the step count stays the same and the
    // label keeps its alignment.
    QVERIFY_THROWS_EXCEPTION(ReportError, design.setProperty(QStringLiteral("alignment"), QStringLiteral("Diagonal")));
    QCOMPARE(design.undoStack()->count(), steps);
    QCOMPARE(design.component(QStringLiteral("Label1"))->alignment, TextAlignment::Left);
}

void ReportDesignTest::deleteAndGroupsUndo()
{
    ReportDesign design;
    placeTwo(design);
    // Gives DBText1 a neighbour on each side, so the undo has to put it back at index 1; with
    // nothing after it, simply adding it at the end would pass too.
    design.place(ComponentKind::Shape, {BandKind::Detail, {}}, QPointF(0, 0));
    design.select({QStringLiteral("DBText1")});
    design.deleteSelection();
    QVERIFY(!design.component(QStringLiteral("DBText1")));
    QVERIFY(design.selection().isEmpty());
    design.undoStack()->undo();
    QCOMPARE(design.component(QStringLiteral("DBText1"))->rect, QRectF(40, 8, 30, 4));
    // The band keeps its painting order.
    QCOMPARE(design.report().detail.components().at(1)->name, QStringLiteral("DBText1"));

    // The function edits the report directly, and changeReport records the difference as one undo
    // step.
    design.changeReport(QStringLiteral("Groups"), [](Report &report) {
        GroupsDialog::apply(report, {{QStringLiteral("Branch"), QString(), QStringLiteral("Branch"), true}});
    });
    QVERIFY(design.report().group(QStringLiteral("Branch")));
    design.place(ComponentKind::DBText, {BandKind::GroupHeader, QStringLiteral("Branch")}, QPointF(0, 0));
    // DBText1 sits in the detail band, yet the new component is DBText2: names are numbered over
    // the whole report, not per band.
    QVERIFY(design.report().group(QStringLiteral("Branch"))->header.find(QStringLiteral("DBText2")));
    design.setBandHeight({BandKind::GroupHeader, QStringLiteral("Branch")}, 12.5);
    // Groups kept keep their bands; others go.
    design.changeReport(QStringLiteral("Groups"), [](Report &report) {
        GroupsDialog::apply(report, {{QStringLiteral("Branch"), QString(), QStringLiteral("BranchCode"), false},
                                     {QStringLiteral("Department"), QString(), QStringLiteral("Department"), false}});
    });
    // The group is looked up afresh after the change. It still has the height of 12.5 given
    // before, while its break field is the new one.
    const Group *branch = design.report().group(QStringLiteral("Branch"));
    QCOMPARE(branch->header.height, 12.5);
    QCOMPARE(branch->breakField, QStringLiteral("BranchCode"));
    QCOMPARE(design.report().groups().size(), size_t(2));
    // Nothing changed: no step.
    const int steps = design.undoStack()->count();
    design.changeReport(QStringLiteral("Nothing"), [](Report &) {});
    QCOMPARE(design.undoStack()->count(), steps);
    // The four steps are the first grouping, the placement, the band height and the second
    // grouping. Undoing them all removes the Branch group itself.
    for (int i = 0; i < 4; ++i)
        design.undoStack()->undo();
    QVERIFY(!design.report().group(QStringLiteral("Branch")));
}

void ReportDesignTest::saveRoundTripThroughTheLibrary()
{
    ReportDesign design;
    // 10001 is the folder number; the save, the lookup in rbItem and the later loads all have to
    // use the same one.
    design.setNew(10001);
    design.changeReport(QStringLiteral("Data Views"), [](Report &report) {
        report.dataViews = {{QStringLiteral("Staff"), QStringLiteral("Staff"), QString(), QStringLiteral("SELECT * FROM Staff")}};
        report.masterPipeline = QStringLiteral("Staff");
    });
    Component *text = design.place(ComponentKind::DBText, {BandKind::Detail, {}}, QPointF(20, 2.5));
    design.setProperty(QStringLiteral("pipeline"), QStringLiteral("Staff"));
    design.setProperty(QStringLiteral("field"), QStringLiteral("Surname"));
    QVERIFY(design.isModified());
    design.saveAs(m_database, QStringLiteral("Staff Names"), 10001);
    QVERIFY(!design.isModified());
    // Saving leaves the components in place, so the pointer from place still works.
    QCOMPARE(text->field, QStringLiteral("Surname"));

    Engine::Table items;
    items.setDatabase(m_database);
    items.setTableName(QStringLiteral("rbItem"));
    items.open();
    QVERIFY(items.locate(QStringLiteral("FolderId;Name"), QVariantList{10001, QStringLiteral("Staff Names")}));
    // Size holds the length of the saved template, so it has to be written together with it.
    QCOMPARE(items.fieldByName(QStringLiteral("Size"))->asInteger(), qint64(TemplateFormat::save(design.report()).size()));
    QVERIFY(items.fieldByName(QStringLiteral("Modified"))->asDateTime().isValid());

    ReportDesign reopened;
    // The item is found whatever the case of its name, and itemName then gives the name as it was
    // asked for, not as it was stored.
    reopened.load(m_database, QStringLiteral("staff names"), 10001);
    // Comparing the two saved forms covers whatever the template format stores, not just the
    // fields checked below.
    QCOMPARE(TemplateFormat::save(reopened.report()), TemplateFormat::save(design.report()));
    const Component *again = reopened.component(QStringLiteral("DBText1"));
    QCOMPARE(again->rect, QRectF(20, 2.5, 30, 5));
    QCOMPARE(again->pipeline, QStringLiteral("Staff"));
    QCOMPARE(reopened.itemName(), QStringLiteral("staff names"));
    // Loading starts a new history, so the user can't undo back past the opened layout.
    QVERIFY(!reopened.undoStack()->canUndo());

    // Save writes over the same item.
    reopened.moveSelection({});
    reopened.select({QStringLiteral("DBText1")});
    reopened.moveSelection(QPointF(2.5, 0));
    reopened.save(m_database);
    Engine::Table after;
    after.setDatabase(m_database);
    after.setTableName(QStringLiteral("rbItem"));
    after.open();
    // Still one record after the second save: it was updated, not added again.
    QCOMPARE(after.recordCount(), 1);
    QVERIFY_THROWS_EXCEPTION(ReportError, reopened.load(m_database, QStringLiteral("Missing"), 10001));
    // A failed load leaves the open layout alone, here with its left edge at 20 + 2.5 = 22.5.
    QCOMPARE(reopened.component(QStringLiteral("DBText1"))->rect.left(), 22.5);
}

void ReportDesignTest::dictionaryHidesIgnoredFieldsAndTurnsJoins()
{
    const auto insert = [this](const QString &table, const QVariantMap &values) { insertRow(m_database, table, values); };
    insert(QStringLiteral("rbTable"), {{"TableName", "Staff.DAT"}, {"TableAlias", "Employees"}, {"KeyFieldName", "Code"}});
    insert(QStringLiteral("rbTable"), {{"TableName", "Branch.DAT"}, {"TableAlias", "Branches"}, {"KeyFieldName", "Code"}});
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Surname"}, {"FieldAlias", "Last Name"},
                                       {"UserAlias", "Family Name"}, {"IgnoreFlag", false}, {"Selectable", "T"},
                                       {"Searchable", "T"}, {"Sortable", "F"}});
    // Set to be ignored, so of the three fields stored for Staff only two come back.
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Password"}, {"FieldAlias", "Password"},
                                       {"IgnoreFlag", true}});
    insert(QStringLiteral("rbField"), {{"TableName", "Staff.DAT"}, {"FieldName", "Notes"}, {"FieldAlias", "Notes"},
                                       {"IgnoreFlag", false}, {"Selectable", "F"}});
    insert(QStringLiteral("rbJoin"), {{"TableName1", "Staff.DAT"}, {"TableName2", "Branch.DAT"}, {"JoinType", "Inner"},
                                      {"FieldNames1", "Branch"}, {"FieldNames2", "Code"}, {"Operators", "="}});
    // A join on several columns keeps them as comma lists matched by position: Region with Code,
    // Country with Country, and an operator for each pair.
    insert(QStringLiteral("rbJoin"), {{"TableName1", "Branch.DAT"}, {"TableName2", "Region.DAT"}, {"JoinType", "Left Outer"},
                                      {"FieldNames1", "Region,Country"}, {"FieldNames2", "Code,Country"}, {"Operators", "=,="}});

    // The second argument names the column that field names are taken from: UserAlias here,
    // FieldAlias for the other dictionary below.
    DataDictionary user(m_database, QStringLiteral("UserAlias"));
    user.load();
    QCOMPARE(user.tables().size(), 2);
    QCOMPARE(user.tables().first().alias, QStringLiteral("Branches")); // by alias
    // The table name is matched without regard to case; the row says Staff.DAT.
    const QList<DictionaryField> fields = user.fields(QStringLiteral("STAFF.DAT"));
    QCOMPARE(fields.size(), 2);
    QCOMPARE(fields.at(0).alias, QStringLiteral("Family Name"));
    QVERIFY(fields.at(0).selectable && fields.at(0).searchable && !fields.at(0).sortable);
    QCOMPARE(fields.at(1).alias, QStringLiteral("Notes")); // no user alias: the field's name
    QVERIFY(!fields.at(1).selectable);

    DataDictionary system(m_database, QStringLiteral("FieldAlias"));
    system.load();
    QCOMPARE(system.fields(QStringLiteral("Staff.DAT")).first().alias, QStringLiteral("Last Name"));

    // The .DAT ending is part of the stored table name but is dropped in the SQL.
    QCOMPARE(system.joins(QStringLiteral("Staff.DAT")).first().sql(), QStringLiteral("INNER JOIN Branch ON Staff.Branch = Branch.Code"));
    // An inner join is offered from the other side too; an outer one only as stored.
    const QList<DictionaryJoin> branch = system.joins(QStringLiteral("Branch.DAT"));
    // One is the stored join to Region, the other is the Staff join turned round, with both tables
    // and both columns swapped.
    QCOMPARE(branch.size(), 2);
    QCOMPARE(branch.at(0).sql(), QStringLiteral("INNER JOIN Staff ON Branch.Code = Staff.Branch"));
    QCOMPARE(branch.at(1).sql(), QStringLiteral("LEFT OUTER JOIN Region ON Branch.Region = Region.Code AND Branch.Country = Region.Country"));
    // Turning a left outer join round would change which rows it keeps, so Region gets nothing.
    QVERIFY(system.joins(QStringLiteral("Region.DAT")).isEmpty());
}

void ReportDesignTest::failingDataViewIsNamed()
{
    const DataViewCheck good = DataViewCheck::run({QStringLiteral("Items"), QStringLiteral("Items"), QString(),
                                                   QStringLiteral("SELECT ItemId, Name FROM rbItem")}, m_database);
    QVERIFY2(good.ok(), qPrintable(good.error));
    // rbItem is empty at this point, so the fields come from the structure of the result and not
    // from a row. They are compared in upper case so that the case the database reports doesn't
    // matter.
    QCOMPARE(good.fields.join(QLatin1Char(',')).toUpper(), QStringLiteral("ITEMID,NAME"));
    // run reports a query that fails in its result and doesn't throw. The message starts with the
    // view's name, which tells the user which one of several is wrong; the rest is left unchecked.
    const DataViewCheck bad = DataViewCheck::run({QStringLiteral("Staff View"), QStringLiteral("Staff"), QString(),
                                                  QStringLiteral("SELECT Nothing FROM NoSuchTable")}, m_database);
    QVERIFY(!bad.ok());
    QVERIFY2(bad.error.startsWith(QStringLiteral("Data view \"Staff View\": ")), qPrintable(bad.error));
    QVERIFY(bad.fields.isEmpty());
}

QTEST_GUILESS_MAIN(ReportDesignTest)
#include "tst_reportdesign.moc"
