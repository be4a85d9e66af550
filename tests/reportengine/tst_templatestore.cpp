/*
 * Saves report templates to a real database table and reads them back, both through the store and
 * as plain rows. The table definitions are registered once, then each test gets a new database
 * with an empty library table, so no test sees another's rows. The last test goes further: it runs
 * a data view over the library table, lays out the report and compares the printed texts.
 */
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "reportengine/Report.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/DataView.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace ReportEngine;

// Templates kept in the report library table, by name and folder.
class TemplateStoreTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void saveAndLoadByNameAndFolder();
    void saveReplacesTheTemplate();
    void missingItem();
    void folderOfSkipsTheRecycleBin();
    void dataViewsRunThroughTheEngine();

private:
    std::unique_ptr<TestDatabase> m_data;
    // Borrowed from m_data, which owns the database, so it is valid only between init() and
    // cleanup().
    Engine::Database *m_database = nullptr;
};

// Registration has to come before init(), which looks up the library table's definition by name
// and dereferences the result.
void TemplateStoreTest::initTestCase()
{
    PS_REQUIRE_BACKEND();
    Catalogue::registerTables();
}

void TemplateStoreTest::init()
{
    m_data = std::make_unique<TestDatabase>();
    m_database = m_data->addDatabase(QStringLiteral("DBCommon"));
    m_database->ensureTable(*Engine::SchemaCatalogue::instance().find(TemplateStore::tableName()));
}

void TemplateStoreTest::cleanup()
{
    m_database = nullptr;
    m_data.reset();
}

// Name and folder together identify an item: the same name in folders 10002 and 10003 makes two
// rows. Names are matched without regard to case, and the same name in folder 1 is not found.
void TemplateStoreTest::saveAndLoadByNameAndFolder()
{
    Report report;
    report.name = QStringLiteral("Leave batch");
    report.detail.add(ComponentKind::Label, QStringLiteral("Caption"))->text = QStringLiteral("Batch");
    TemplateStore store(m_database);
    store.save(report, QStringLiteral("Leave batch"), 10002);
    store.save(report, QStringLiteral("Leave batch"), 10003);

    QVERIFY(store.exists(QStringLiteral("LEAVE BATCH"), 10002));
    QVERIFY(!store.exists(QStringLiteral("Leave batch"), 1));
    Report loaded;
    store.load(loaded, QStringLiteral("leave batch"), 10002);
    // Both reports are compared in their saved form, which covers everything the format writes
    // without comparing field by field.
    QCOMPARE(TemplateFormat::save(loaded), TemplateFormat::save(report));

    Engine::Table items;
    items.setDatabase(m_database);
    // The table can be opened with or without the .DAT ending; saveReplacesTheTemplate() uses the
    // bare name.
    items.setTableName(QStringLiteral("rbItem.DAT"));
    items.open();
    QCOMPARE(items.recordCount(), 2);
    QVERIFY(items.locate(QStringLiteral("FolderId;Name"), QVariantList{10002, QStringLiteral("Leave batch")}));
    QCOMPARE(items.fieldByName(QStringLiteral("ItemType"))->asInteger(), qint64(TemplateStore::reportItemType));
    QCOMPARE(items.fieldByName(QStringLiteral("Size"))->asInteger(), qint64(TemplateFormat::save(report).size()));
    QVERIFY(!items.fieldByName(QStringLiteral("Modified"))->isNull());
}

// "MERGE" and "Merge" in folder 5 are the same item, so the second save overwrites the first and
// one row remains.
void TemplateStoreTest::saveReplacesTheTemplate()
{
    Report report;
    TemplateStore store(m_database);
    store.save(report, QStringLiteral("Merge"), 5);
    report.documentName = QStringLiteral("Second");
    store.save(report, QStringLiteral("MERGE"), 5);
    Report loaded;
    store.load(loaded, QStringLiteral("Merge"), 5);
    QCOMPARE(loaded.documentName, QStringLiteral("Second"));
    Engine::Table items;
    items.setDatabase(m_database);
    items.setTableName(QStringLiteral("rbItem"));
    items.open();
    QCOMPARE(items.recordCount(), 1);
}

// A failed load must throw before it touches the report passed in, so the caller keeps what it
// had.
void TemplateStoreTest::missingItem()
{
    Report report;
    report.name = QStringLiteral("Untouched");
    try {
        TemplateStore(m_database).load(report, QStringLiteral("Nothing"), 7);
        QFAIL("a missing item loaded");
    } catch (const ReportError &error) {
        QCOMPARE(error.message(), QStringLiteral("The report \"Nothing\" is not in folder 7 of the report library"));
    }
    QCOMPARE(report.name, QStringLiteral("Untouched"));
}

void TemplateStoreTest::folderOfSkipsTheRecycleBin()
{
    Report report;
    TemplateStore store(m_database);
    // An item found only in folder -2 counts as not found, and the answer is -1. The second save
    // adds a row in 10002 and leaves this one, so the lookup must pass over it to return 10002.
    store.save(report, QStringLiteral("Payroll export"), -2);
    QCOMPARE(store.folderOf(QStringLiteral("Payroll export")), -1);
    store.save(report, QStringLiteral("Payroll export"), 10002);
    QCOMPARE(store.folderOf(QStringLiteral("payroll EXPORT")), 10002);
}

void TemplateStoreTest::dataViewsRunThroughTheEngine()
{
    Report blank;
    TemplateStore store(m_database);
    // Saved out of order, so the sorted result can only come from the query's ORDER BY.
    // "Elsewhere" sits in folder 1 and must be removed by the criterion, since the SQL itself does
    // not restrict the folder.
    for (const char *name : {"Charlie", "Alpha", "Bravo"})
        store.save(blank, QLatin1String(name), 10002);
    store.save(blank, QStringLiteral("Elsewhere"), 1);

    // A template whose data view reads the library itself, in the system's SQL, restricted by an
    // auto-search criterion.
    Report report;
    report.dataViews.append(DataView{"Items", "Data", QString(),
                                     "SELECT Name, FolderId FROM rbItem WHERE ItemType = 1 ORDER BY Name"});
    SearchCriterion criterion;
    // Ties the criterion to the data view through the pipeline name given above. The lookup
    // further down shows that this name ignores case.
    criterion.pipeline = QStringLiteral("Data");
    criterion.field = QStringLiteral("FolderId");
    criterion.value = QStringLiteral("10002");
    report.criteria.append(criterion);
    Component *name = report.detail.add(ComponentKind::DBText, QStringLiteral("ItemName"));
    name->field = QStringLiteral("Name");
    name->rect = QRectF(0, 0, 50, 5);

    DataViewRunner views;
    // The views must be open before the layout runs, because opening them is what gives the report
    // its pipeline. The detail band then prints once per row, and its one component gives one text
    // each. Closing the views takes the pipeline away again.
    views.open(report, m_database);
    QVERIFY(report.pipeline(QStringLiteral("data")));
    const RenderedReport pages = ReportLayout::run(report);
    QStringList names;
    for (const DrawCommand &command : pages.pages.at(0).commands)
        names << command.text;
    QCOMPARE(names, (QStringList{"Alpha", "Bravo", "Charlie"}));
    views.close();
    QVERIFY(!report.pipeline(QStringLiteral("Data")));
}

// No widgets are used, so a main() without a GUI application is enough.
QTEST_GUILESS_MAIN(TemplateStoreTest)
#include "tst_templatestore.moc"
