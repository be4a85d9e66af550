// The declarations built into real databases on the back end of the run: new databases, older
// tables brought up to date, every type stored and read back, the uniqueness rules, and the
// seed rows written by position.

#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/CodeLists.h"

#include <QDate>
#include <QDateTime>
#include <QTest>

using namespace Engine;

namespace {

const QStringList Databases = {"DBSecurity", "DBCommon", "DBCustom"};

// The three home databases, each in its own folder on SQLite.
struct Databases3
{
    // Holds the session and every database opened through it. Each test makes its own Databases3,
    // and the uniqueness test makes one for each pass, so no test relies on rows or tables that
    // another left behind.
    TestDatabase data;
    // Asks the session first and adds a database only when it has none by that name, so repeated
    // calls in one test reach the same data. A second add would lose sight of tables built
    // earlier.
    Database *byName(const QString &name)
    {
        if (Database *db = data.session().database(name))
            return db;
        return data.addDatabase(name, name.toLower());
    }
    // The home database comes from the catalogue, not from the test. The table must be declared
    // there, as the result of findTable is used without a check.
    Database *of(const QString &table) { return byName(Catalogue::findTable(table)->database); }
    // Builds just the named table and returns its database, ready for writing. Other tables in the
    // same database need their own call.
    Database *ensure(const QString &table)
    {
        Database *db = of(table);
        db->ensureTable(*Catalogue::findTable(table));
        return db;
    }
};

// The quotes matter because some catalogue tables, such as Table and User, have names that are
// reserved words in SQL.
QString qualified(Database *db, const QString &table) { return quoteName(db->schemaName(), table); }

// Writes through plain SQL, below the field layer that append uses. Column names go into the
// statement and values are bound to the marks, so both lists must have the same length and order:
// Code and Surname with 301 and Wells give two names and two marks. Columns left out are filled by
// the database.
void insert(Database *db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    QStringList names, marks;
    for (const QString &column : columns) {
        names.append(quoteName(column));
        marks.append(QStringLiteral("?"));
    }
    runSql(db->connection(),
           QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(qualified(db, table), names.join(u','), marks.join(u',')),
           values);
}

// Names no columns, so there must be one value for every column of the table, in stored order. An
// invalid QVariant holds the place of a null. Moving a column in the declaration shifts each value
// after it.
void insertByPosition(Database *db, const QString &table, const QVariantList &values)
{
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks.append(QStringLiteral("?"));
    runSql(db->connection(),
           QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(qualified(db, table), marks.join(u',')), values);
}

// Reads one column of the row with the given key through SQL, so a check made with it does not
// depend on the table cursor.
QVariant valueOf(Database *db, const QString &table, const QString &column, const QString &keyColumn,
                 const QVariant &key)
{
    return selectValue(db->connection(),
                       QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                           .arg(quoteName(column), qualified(db, table), quoteName(keyColumn)),
                       {key});
}

// Keeps the order of the columns, so comparing two of these lists checks their order as well as
// their presence.
QStringList names(const QList<ColumnDef> &columns)
{
    QStringList result;
    for (const ColumnDef &column : columns)
        result.append(column.name);
    return result;
}

// Appends one row through a table cursor, as the data modules do.
void append(Database *db, const QString &table, const QStringList &columns, const QVariantList &values)
{
    Table cursor;
    cursor.setDatabase(db);
    cursor.setTableName(table);
    cursor.open();
    cursor.append();
    for (qsizetype i = 0; i < columns.size(); ++i)
        cursor.fieldByName(columns.at(i))->setValue(values.at(i));
    // A refused row is still pending in the cursor, so it is dropped before the cursor goes away.
    // The bare throw passes on the original exception with its type, which lets the uniqueness
    // test recognise DuplicateKey.
    try {
        cursor.post();
    } catch (...) {
        cursor.cancel();
        throw;
    }
}

// The value of a column as a fresh table cursor reads it.
QVariant readBack(Database *db, const QString &table, const QString &keyColumn, const QVariant &key,
                  const QString &column)
{
    Table cursor;
    cursor.setDatabase(db);
    cursor.setTableName(table);
    cursor.open();
    // A missing row gives an invalid QVariant, which counts as null and so fails the first check
    // in verifyStored.
    if (!cursor.locate(keyColumn, key))
        return {};
    return cursor.fieldValue(column);
}

// Compares a stored value with the one written, by the written value's type.
void verifyStored(const QVariant &stored, const QVariant &value, const QString &column)
{
    // Must come before the comparisons: a null converts to 0, false or an empty text, and could
    // pass for a real value. The macros here return from this helper only, so a caller that goes
    // on afterwards has to ask whether the test has failed.
    QVERIFY2(!stored.isNull(), qPrintable(column));
    // The written type decides, because a back end may hand a value back as another type, for
    // instance a date as text on SQLite. Both sides are converted to the written type before they
    // are compared.
    switch (value.typeId()) {
    case QMetaType::Double:
        // The tolerance is relative, about one part in 10^12. For 1234567.8912 that is roughly
        // 0.000001, so losing the fourth decimal still fails. The comparison does not suit a
        // written value of zero.
        QVERIFY2(qFuzzyCompare(stored.toDouble(), value.toDouble()), qPrintable(stored.toString()));
        break;
    case QMetaType::QDate:
        QCOMPARE(stored.toDate(), value.toDate());
        break;
    case QMetaType::QTime:
        QCOMPARE(stored.toTime(), value.toTime());
        break;
    case QMetaType::QDateTime:
        // Compared as text with milliseconds, so a store that drops the fraction shows up as
        // 41.000 against 41.899.
        QCOMPARE(stored.toDateTime().toString(Qt::ISODateWithMs), value.toDateTime().toString(Qt::ISODateWithMs));
        break;
    case QMetaType::Bool:
        QCOMPARE(stored.toBool(), value.toBool());
        break;
    case QMetaType::LongLong:
        QCOMPARE(stored.toLongLong(), value.toLongLong());
        break;
    case QMetaType::Int:
        QCOMPARE(stored.toInt(), value.toInt());
        break;
    case QMetaType::QByteArray:
        QCOMPARE(stored.toByteArray(), value.toByteArray());
        break;
    default:
        // Duration is written as text but is a decimal in the table, and back ends may differ in
        // trailing zeros: 123456789.25 and 123456789.2500 must count as equal. Other texts have to
        // match exactly.
        if (column == QLatin1String("Duration"))
            QCOMPARE(stored.toString().toDouble(), value.toString().toDouble());
        else
            QCOMPARE(stored.toString(), value.toString());
    }
}

// Cuts a catalogue declaration down to its first columns and first index, to play the part of an
// older table. The fields of that index must lie within the columns kept, or the table could not
// be built.
TableDef firstColumnsOf(const QString &table, int count)
{
    // A copy, so the shortening leaves the catalogue's own declaration whole for the later
    // ensureTable.
    TableDef older = *Catalogue::findTable(table);
    older.columns = older.columns.mid(0, count);
    older.indexes = {older.indexes.first()};
    return older;
}

} // namespace

// Qt Test runs the private slots in the order declared, and calls a slot once for each row that
// its _data partner supplies.
class TestCatalogueDatabase : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the other slots. If it fails or skips, Qt Test runs none of them.
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void newDatabasesHoldEveryTable();
    void olderTableGetsWhatItLacks();
    void everyTypeRoundTrips_data();
    void everyTypeRoundTrips();
    void uniquenessRulesRefuseDuplicates_data();
    void uniquenessRulesRefuseDuplicates();
    void autoIncrementTakesFixedCodes();
    void seedRowsLandByPosition();
    void longestTextsAreKept_data();
    void longestTextsAreKept();
};

// Builds all the tables before checking the first, so the checks also cover what building later
// tables did to earlier ones.
void TestCatalogueDatabase::newDatabasesHoldEveryTable()
{
    Databases3 dbs;
    for (const TableDef &table : Catalogue::tables())
        dbs.of(table.name)->ensureTable(table);
    for (const TableDef &table : Catalogue::tables()) {
        Database *db = dbs.of(table.name);
        QVERIFY2(db->tableExists(table.name), qPrintable(table.name));
        const QList<ColumnDef> stored = db->storedColumns(table.name);
        // Comes before the loop because it also proves that both lists have the same length, which
        // lets the loop pair columns by index.
        QCOMPARE(names(stored), names(table.columns));
        for (qsizetype i = 0; i < stored.size(); ++i) {
            QVERIFY2(stored.at(i).type == table.columns.at(i).type,
                     qPrintable(table.name + u'.' + stored.at(i).name));
            QCOMPARE(stored.at(i).size, table.columns.at(i).size);
        }
        const QList<IndexDef> indexes = db->storedIndexes(table.name);
        for (const IndexDef &declared : table.indexes) {
            // An index declared without a name cannot be looked up by name in what the database
            // reports.
            if (declared.name.isEmpty())
                continue;
            bool found = false;
            // Case is ignored so that a back end which changes the case of index names still
            // matches.
            for (const IndexDef &index : indexes)
                found = found || index.name.compare(declared.name, Qt::CaseInsensitive) == 0;
            QVERIFY2(found, qPrintable(table.name + u'.' + declared.name));
        }
    }
    // A second pass over a current database changes nothing and fails nothing.
    for (const TableDef &table : Catalogue::tables())
        dbs.of(table.name)->ensureTable(table);
    // For the other tables the second pass only has to finish without an exception. Staff is also
    // compared again, to show that no column was added twice or moved.
    QCOMPARE(names(dbs.of("Staff")->storedColumns("Staff")), names(Catalogue::findTable("Staff")->columns));
}

void TestCatalogueDatabase::olderTableGetsWhatItLacks()
{
    Databases3 dbs;
    Database *db = dbs.of("Staff");
    db->ensureTable(firstColumnsOf("Staff", 10));
    // Written before the upgrade, so that the later checks can show the row survived it.
    insert(db, "Staff", {"Code", "Surname"}, {301, "Wells"});
    // Confirms that the table really starts out short. Otherwise the checks after the upgrade
    // would prove nothing.
    QCOMPARE(db->storedColumns("Staff").size(), 10);

    db->ensureTable(*Catalogue::findTable("Staff"));
    // The order counts too: the added columns must follow the ten old ones as declared, since seed
    // rows are written by position.
    QCOMPARE(names(db->storedColumns("Staff")), names(Catalogue::findTable("Staff")->columns));
    QCOMPARE(valueOf(db, "Staff", "Surname", "Code", 301).toString(), QStringLiteral("Wells"));
    // A column added to a table with rows must read as null in them, not as an empty text or a
    // zero.
    QVERIFY(valueOf(db, "Staff", "RemAward", "Code", 301).isNull());
    bool hasIndex = false;
    for (const IndexDef &index : db->storedIndexes("Staff"))
        hasIndex = hasIndex || index.name == QLatin1String("idx_2");
    QVERIFY(hasIndex);
}

void TestCatalogueDatabase::everyTypeRoundTrips_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("text") << "TableCode" << "DescriptionLong" << QVariant(QString(80, u'x'));
    QTest::newRow("text, accents") << "Contact" << "Surname" << QVariant(QStringLiteral("Þórðarson-Nuñez"));
    // This is 2^53 + 1, the first whole number a double cannot hold. Passing through a double
    // anywhere would turn it into 9007199254740992.
    QTest::newRow("64-bit integer") << "TableCode" << "ParameterNumber1" << QVariant(qint64(9007199254740993));
    QTest::newRow("float") << "TableCode" << "ParameterNumber2" << QVariant(7.6);
    QTest::newRow("currency") << "TableCode" << "ParameterDollar1" << QVariant(1234567.8912);
    // The length is given because the bytes contain a zero, at which a plain C string would end
    // after four bytes.
    QTest::newRow("picture") << "TableCode" << "ParameterGraphic" << QVariant(QByteArray("\x89PNG\0\x01\xff", 7));
    QTest::newRow("date") << "TableCode" << "ParameterDate1" << QVariant(QDate(2024, 2, 29));
    QTest::newRow("boolean") << "TableCode" << "ParameterLogic1" << QVariant(true);
    QTest::newRow("timestamp") << "TableCode" << "CreatedWhen"
                               << QVariant(QDateTime(QDate(2024, 3, 5), QTime(17, 17, 41, 899)));
    QTest::newRow("time") << "Leave" << "StartTime" << QVariant(QTime(8, 30, 15));
    // 30 characters repeated 200 times make 6000, with backslashes, braces and line breaks that
    // must come back unchanged.
    const QString longRichText = QStringLiteral("{\\rtf1 line one\\par line two}\n").repeated(200);
    QTest::newRow("memo") << "Leave" << "Notes" << QVariant(longRichText);
    QTest::newRow("small integer") << "Location" << "Level" << QVariant(10);
    QTest::newRow("fixed decimal") << "LeaveExport" << "Duration" << QVariant(QStringLiteral("123456789.25"));
    // 70000 bytes is more than 65535, so a column or buffer with a 16-bit length would cut it
    // short.
    QTest::newRow("blob") << "rbItem" << "Template" << QVariant(QByteArray(70000, '\x07'));
}

void TestCatalogueDatabase::everyTypeRoundTrips()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    Databases3 dbs;
    Database *db = dbs.ensure(table);
    // The first field of the first index serves as the key, so the column under test must be a
    // different one. All other columns stay unset and must allow that.
    const QString key = Catalogue::findTable(table)->indexes.first().fields.first();
    insert(db, table, {key, column}, {42, value});
    verifyStored(valueOf(db, table, column, key, 42), value, column);
    // A failed check in verifyStored returns only from that helper, so without this the test would
    // go on to the cursor part.
    if (QTest::currentTestFailed())
        return;

    // The same through the field layer of a table cursor.
    append(db, table, {key, column}, {43, value});
    // Key 43 keeps this row apart from row 42, and readBack opens a new cursor, so the value comes
    // from the database and not from the buffer of the one that wrote it.
    verifyStored(readBack(db, table, key, 43, column), value, column);
}

// Each row gives two records for one table and says whether the second must be refused. The
// accepted pairs differ in a single key column and guard against a rule that is too strict.
void TestCatalogueDatabase::uniquenessRulesRefuseDuplicates_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QVariantList>("first");
    QTest::addColumn<QVariantList>("second");
    QTest::addColumn<bool>("refused");
    QTest::newRow("address type twice in a set")
        << "Address" << QStringList{"Code", "Type"} << QVariantList{5, 101} << QVariantList{5, 101} << true;
    QTest::newRow("two types in a set")
        << "Address" << QStringList{"Code", "Type"} << QVariantList{5, 101} << QVariantList{5, 100} << false;
    QTest::newRow("phone type twice in a set")
        << "Phone" << QStringList{"Code", "Type"} << QVariantList{6, 106} << QVariantList{6, 106} << true;
    QTest::newRow("child number twice")
        << "Children" << QStringList{"Code", "Number"} << QVariantList{7, 1} << QVariantList{7, 1} << true;
    QTest::newRow("same number, other employee")
        << "Children" << QStringList{"Code", "Number"} << QVariantList{7, 1} << QVariantList{8, 1} << false;
    QTest::newRow("inoculation number twice")
        << "Inoculation" << QStringList{"Code", "Number", "StaffCode"} << QVariantList{7, 2, 7}
        << QVariantList{7, 2, 7} << true;
    QTest::newRow("closed row journalled twice")
        << "StaffTerminated" << QStringList{"StaffCode", "Type", "RecCode"} << QVariantList{3, "E", 10}
        << QVariantList{3, "E", 10} << true;
    QTest::newRow("other kind of closed row")
        << "StaffTerminated" << QStringList{"StaffCode", "Type", "RecCode"} << QVariantList{3, "E", 10}
        << QVariantList{3, "P", 10} << false;
    // The staff codes differ, so only the user name can cause the refusal.
    QTest::newRow("web login name taken")
        << "WebLogin" << QStringList{"StaffCode", "UserName"} << QVariantList{1, "ann"} << QVariantList{2, "ann"}
        << true;
    // Both parts of the key differ in case alone, so the rule has to ignore case even on a back
    // end that normally tells it apart.
    QTest::newRow("dictionary field in another case")
        << "rbField" << QStringList{"TableName", "FieldName"} << QVariantList{"Staff.DAT", "Code"}
        << QVariantList{"STAFF.DAT", "CODE"} << true;
    QTest::newRow("user code in another case")
        << "User" << QStringList{"Code"} << QVariantList{"ANN"} << QVariantList{"ann"} << true;
    QTest::newRow("code-list code") << "TableCode" << QStringList{"Code"} << QVariantList{12} << QVariantList{12}
                                    << true;
}

void TestCatalogueDatabase::uniquenessRulesRefuseDuplicates()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QVariantList, first);
    QFETCH(QVariantList, second);
    QFETCH(bool, refused);
    // Runs once through SQL and once through the cursor. The new Databases3 for each pass matters:
    // with rows left from the first, even the first write of the second pass would be refused.
    for (const bool throughCursor : {false, true}) {
        Databases3 dbs;
        Database *db = dbs.ensure(table);
        // Picks one of two functions, which works only while append and insert have the same
        // signature.
        const auto write = throughCursor ? append : insert;
        write(db, table, columns, first);
        // Any other exception fails the test, so both ways of writing must report a duplicate as
        // DuplicateKey on every back end.
        if (refused)
            QVERIFY_THROWS_EXCEPTION(DuplicateKey, write(db, table, columns, second));
        else
            write(db, table, columns, second);
    }
}

void TestCatalogueDatabase::autoIncrementTakesFixedCodes()
{
    Databases3 dbs;
    Database *db = dbs.ensure("ImportDefinition");
    // Set-up writes its layouts with fixed codes; later rows are numbered after them.
    insert(db, "ImportDefinition", {"Code", "Description"}, {7, "HR3"});
    insert(db, "ImportDefinition", {"Description"}, {"Mine"});
    // The row is found by its description, as the database chose its code.
    const QVariant code = selectValue(db->connection(),
                                      QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                          .arg(quoteName("Code"), qualified(db, "ImportDefinition"),
                                               quoteName("Description")),
                                      {"Mine"});
    // The exact number is left open, since back ends may count on differently after a fixed code:
    // 1 and 8 would both pass, 0 and 7 would not.
    QVERIFY(code.toLongLong() > 0);
    QVERIFY(code.toLongLong() != 7);
}

void TestCatalogueDatabase::seedRowsLandByPosition()
{
    Databases3 dbs;
    Database *db = dbs.ensure("TableCode");
    // The returned database is not kept. The inserts below go through the one for TableCode, so
    // all three tables must have the same home.
    dbs.ensure("Table");
    dbs.ensure("ImportDefinition");

    // A list entry: 24 values in column order.
    insertByPosition(db, "TableCode",
                     {1059, "InForce", "In force", 423, "DMN", QVariant(), "S", "first", "second", 5, 2.5, 3.5,
                      10.25, 20.5, 30.75, QVariant(), QDate(2024, 1, 2), QDate(2024, 3, 4), true, false,
                      "LK", "ADMIN", "Admin User", QVariant()});
    // The columns read back are spread over the row, from the 4th value, 423, to the 23rd, Admin
    // User. A column added, dropped or moved between them would put a wrong value in at least one.
    QCOMPARE(valueOf(db, "TableCode", "ParentCode", "Code", 1059).toInt(), 423);
    QCOMPARE(valueOf(db, "TableCode", "Protected", "Code", 1059).toString(), QStringLiteral("DMN"));
    QCOMPARE(valueOf(db, "TableCode", "ParameterString2", "Code", 1059).toString(), QStringLiteral("second"));
    QCOMPARE(valueOf(db, "TableCode", "ParameterNumber1", "Code", 1059).toInt(), 5);
    QCOMPARE(valueOf(db, "TableCode", "ParameterDollar3", "Code", 1059).toDouble(), 30.75);
    QCOMPARE(valueOf(db, "TableCode", "ParameterDate2", "Code", 1059).toDate(), QDate(2024, 3, 4));
    QCOMPARE(valueOf(db, "TableCode", "ParameterLogic1", "Code", 1059).toBool(), true);
    QCOMPARE(valueOf(db, "TableCode", "CreatedByEmployee", "Code", 1059).toString(), QStringLiteral("Admin User"));

    // A list description: the 18th value is KeyField.
    QVariantList description = Catalogue::descriptionRow(*Catalogue::codeList(352));
    // descriptionRow supplies the row up to its last four columns. These four complete it, and
    // reading LinkingKey back below shows that LK landed where it should.
    description << "LK" << QVariant() << QVariant() << QVariant();
    insertByPosition(db, "Table", description);
    QCOMPARE(valueOf(db, "Table", "ParameterFlag", "Table", 352).toString(), QStringLiteral("NNNNYNNNNNNNYN"));
    // In this table the column holds a caption, while the column of the same name in TableCode
    // holds a number, so it is compared as text.
    QCOMPARE(valueOf(db, "Table", "ParameterNumber2", "Table", 352).toString(), QStringLiteral("Hours Per:"));
    QCOMPARE(valueOf(db, "Table", "ParameterLogic1", "Table", 352).toString(), QStringLiteral("Default:"));
    QCOMPARE(valueOf(db, "Table", "KeyField", "Table", 352).toString(), QStringLiteral("Code"));
    QCOMPARE(valueOf(db, "Table", "LinkingKey", "Table", 352).toString(), QStringLiteral("LK"));

    // An import layout with its fixed code.
    insertByPosition(db, "ImportDefinition",
                     {3, "CHRIS", false, ",", "\"", "Surname|0,FirstName|0", "Import/chris.csv", QVariant(),
                      QVariant(), QVariant(), QVariant()});
    QCOMPARE(valueOf(db, "ImportDefinition", "Description", "Code", 3).toString(), QStringLiteral("CHRIS"));
    // The quote character is bound as a value and not written into the statement, so it must come
    // back without any escaping.
    QCOMPARE(valueOf(db, "ImportDefinition", "QuoteLetter", "Code", 3).toString(), QStringLiteral("\""));
    QCOMPARE(valueOf(db, "ImportDefinition", "DirectoryFileLoc", "Code", 3).toString(),
             QStringLiteral("Import/chris.csv"));
}

// The lengths are not listed here. The test takes them from the catalogue, so it follows a change
// in a column's size.
void TestCatalogueDatabase::longestTextsAreKept_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::newRow("employee name in the export") << "LeaveExport" << "FullName";
    QTest::newRow("user who withdrew from payroll") << "Leave" << "UnPayrolledBy";
    QTest::newRow("title from its list") << "Contact" << "Title";
    QTest::newRow("category from its list") << "Contact" << "Category";
    QTest::newRow("e-mail") << "Staff" << "EmailAddress2";
    QTest::newRow("positions") << "Staff" << "PositionPrevious";
    QTest::newRow("class") << "Staff" << "Class";
}

void TestCatalogueDatabase::longestTextsAreKept()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    Databases3 dbs;
    Database *db = dbs.ensure(table);
    const int size = Catalogue::findColumn(table + u'.' + column)->size;
    // Fills the column exactly: a size of 10 gives nine accented letters and a Z. Each accented
    // letter takes two bytes in UTF-8, making 19 bytes, so a column measured in bytes would be too
    // short. The Z at the end shows whether the last character was kept.
    const QString text = QString(size - 1, u'é') + u'Z';
    const QString key = Catalogue::findTable(table)->indexes.first().fields.first();
    insert(db, table, {key, column}, {1, text});
    QCOMPARE(valueOf(db, table, column, key, 1).toString(), text);
}

// Runs on a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestCatalogueDatabase)
#include "tst_catalogue_database.moc"
