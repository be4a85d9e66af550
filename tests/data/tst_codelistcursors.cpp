// The code-list lookup cursors on a real TableCode table: the list's entries only, in the list's
// order, with the list number as Tag, through either database name.

#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/CodeListCursors.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace Engine;

// Checks that Data::makeCodeListCursor() turns a cursor name into a Table set up for one code
// list. init() writes entries of several lists into one TableCode table, and the data-driven test
// then asks the session for a cursor, inspects its settings, opens it and walks it from first to
// last. The rows are written with SQL on the common connection, so the cursor under test reads
// data that no other Table object has prepared.
class TestCodeListCursors : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }
    void init();
    void cleanup();

    void cursorReadsItsListInOrder_data();
    void cursorReadsItsListInOrder();
    void unknownCursorIsRefused();

private:
    void addEntry(int code, int list, const QString &text);

    std::unique_ptr<TestDatabase> m_data;
    // Owned by m_data and valid between init() and cleanup(); init() sets it anew for the next
    // run.
    Database *m_common = nullptr;
};

void TestCodeListCursors::init()
{
    m_data = std::make_unique<TestDatabase>();
    // Both names on one folder, as installed: the product database reads the same code table.
    m_common = m_data->addDatabase(QStringLiteral("DBCommon"));
    m_data->addDatabase(QStringLiteral("DBCustom"));
    m_common->ensureTable(*Catalogue::findTable(QStringLiteral("TableCode")));

    // This entry's own code, 30, is the list number that the titles below carry as ParentCode. It
    // sits in list 25 itself, so the titles cursor must not return it.
    addEntry(30, 25, QStringLiteral("Titles"));
    addEntry(2003, 30, QStringLiteral("Mrs"));
    addEntry(2001, 30, QStringLiteral("Dr"));
    addEntry(2002, 30, QStringLiteral("Mr"));
    addEntry(2004, 35, QStringLiteral("Female"));
    // Added in the order 3303, 3301, 3302, so that reading in insertion order would not give the
    // expected result.
    addEntry(3303, 333, QStringLiteral("Injection"));
    addEntry(3301, 333, QStringLiteral("Oral"));
    addEntry(3302, 333, QStringLiteral("Topical"));
}

void TestCodeListCursors::cleanup()
{
    m_data.reset();
}

void TestCodeListCursors::addEntry(int code, int list, const QString &text)
{
    // Table and field names are quoted into the statement, while the values are bound to the
    // placeholders. The short description takes at most the first ten characters of the text.
    runSql(m_common->connection(),
           QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
               .arg(quoteName(m_common->schemaName(), QStringLiteral("TableCode")), quoteName("Code"),
                    quoteName("ParentCode"), quoteName("DescriptionShort"), quoteName("DescriptionLong"),
                    quoteName("Protected")),
           {code, list, text.left(10), text, QStringLiteral("DMN")});
}

void TestCodeListCursors::cursorReadsItsListInOrder_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("titles by text") << "QcomTitle" << 30 << QStringList{"Dr", "Mr", "Mrs"};
    // Code order gives Oral (3301), Topical (3302), Injection (3303). Text order would put
    // Injection first, so this row tells the two sort orders apart.
    QTest::newRow("dosage methods by code, through the product database")
        << "QDosageMethod" << 333 << QStringList{"Oral", "Topical", "Injection"};
    // An empty list is no error: the cursor still gets its Tag and filter, opens, and is at its
    // end at once.
    QTest::newRow("a list without entries") << "QcomMarital" << 40 << QStringList{};
}

void TestCodeListCursors::cursorReadsItsListInOrder()
{
    QFETCH(QString, cursor);
    QFETCH(int, tag);
    QFETCH(QStringList, texts);
    std::unique_ptr<Table> table = Data::makeCodeListCursor(m_data->session(), cursor);
    // Name, Tag and filter are checked before open(), so the factory itself must have set them.
    QCOMPARE(table->name(), cursor);
    QCOMPARE(table->tag(), tag);
    QVERIFY(table->isFiltered());
    QCOMPARE(table->filter(), QStringLiteral("ParentCode = %1").arg(tag));
    table->open();
    QStringList read;
    for (table->first(); !table->eof(); table->next()) {
        // Checks the list number on the records themselves, so a filter that is set but not
        // applied would be noticed.
        QCOMPARE(table->fieldValue(QStringLiteral("ParentCode")).toInt(), tag);
        read.append(table->fieldValue(QStringLiteral("DescriptionLong")).toString());
    }
    QCOMPARE(read, texts);
}

void TestCodeListCursors::unknownCursorIsRefused()
{
    // An unknown name throws; callers do not get a null table to test for.
    QVERIFY_THROWS_EXCEPTION(NotFound, Data::makeCodeListCursor(m_data->session(), QStringLiteral("QNoSuchList")));
}

QTEST_GUILESS_MAIN(TestCodeListCursors)
#include "tst_codelistcursors.moc"
