// The table declarations and the code lists, checked as data (no database).

#include "engine/Errors.h"
#include "engine/SchemaDdl.h"
#include "engine/MemTable.h"
#include "shared/catalogue/CalculatedFields.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/CodeLists.h"
#include "shared/catalogue/FieldTags.h"
#include "shared/catalogue/Protection.h"

#include <QFile>
#include <algorithm>
#include <QSet>
#include <QTest>

using Engine::FieldType;

namespace {

// Names come back in declaration order, so comparing the result with == checks the order of the
// columns as well as their presence. Both positionalTablesKeepTheirColumnOrder and
// descriptionRowsFollowTheTableColumns depend on that.
QStringList columnNames(const Engine::TableDef &table)
{
    QStringList names;
    for (const Engine::ColumnDef &column : table.columns)
        names.append(column.name);
    return names;
}

} // namespace

// Qt Test calls each private slot as a test of its own. A slot ending in _data isn't a test: it
// fills the rows for the slot of the same name, which then runs once per row and reads the values
// with QFETCH under the column names given there. The tests keep no members, so they can run alone
// or in any order. A new check must be declared here as a private slot or it will not run.
class TestCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void namesUsedByRulesAndScreensExist();
    void tablesAreFoundAsTheSystemWritesThem_data();
    void tablesAreFoundAsTheSystemWritesThem();
    void tableNamesAreUnique();
    void declarationsAreSound();
    void registeredWithTheEngine();
    void everyTableHasAHomeDatabase();
    void columnNamesAreUniqueInEachTable();
    void everyTableHasOnePrimaryIndexFirst();
    void indexFieldsAreColumns();
    void indexNamesAreUniqueInEachTable();
    void positionalTablesKeepTheirColumnOrder_data();
    void positionalTablesKeepTheirColumnOrder();
    void keysAndCodesAreIntegers();
    void textColumnsHaveASize();
    void columnsHoldWhatTheSystemWrites_data();
    void columnsHoldWhatTheSystemWrites();
    void uniquenessRulesHaveUniqueIndexes_data();
    void uniquenessRulesHaveUniqueIndexes();
    void namedIndexes_data();
    void namedIndexes();
    void caseInsensitiveIndexes_data();
    void caseInsensitiveIndexes();

    void codeListsAreConsistent();
    void codeListCursorsAreConsistent();
    void listColumnsMatchTheirStorage();
    void previousCopiesAreAsWideAsTheirSource();
    void descriptionRowsFollowTheTableColumns();
    void captionsBelongToFlaggedColumns();
    void listsAreFoundByNumberAndName();
    void cursorOrderAndDatabase_data();
    void cursorOrderAndDatabase();

    void protectedLetters_data();
    void protectedLetters();
    void deletingANodeKeepsRowsWithoutD();
    void fieldTags_data();
    void fieldTags();
    void fieldListsLeaveOutTagsFromTwo();

    void calculatedFieldsBelongToDeclaredTables();
    void calculatedFieldsJoinADatasetOnce();
};

// The names file holds one "Table.Column" per line. Its path comes from the CATALOGUE_NAMES_FILE
// macro, which must expand to a string literal because QStringLiteral wraps it. Blank lines and
// lines starting with # are skipped. Unknown names are gathered instead of failing at once, so one
// run lists them all.
void TestCatalogue::namesUsedByRulesAndScreensExist()
{
    QFile file(QStringLiteral(CATALOGUE_NAMES_FILE));
    QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(file.fileName()));
    int checked = 0;
    QStringList missing;
    while (!file.atEnd()) {
        const QString name = QString::fromUtf8(file.readLine()).trimmed();
        if (name.isEmpty() || name.startsWith(u'#'))
            continue;
        ++checked;
        if (!Catalogue::findColumn(name))
            missing.append(name);
    }
    // A file with nothing but blank or # lines would leave the missing list empty and pass, so at
    // least one name must have been looked up.
    QVERIFY(checked > 0);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ')));
}

// Each row pairs a spelling with the declared name it must lead to. Quotes of either kind, the
// .DAT ending and the letter case are all ignored, so "'Leave.DAT'" finds Leave and "rbfield"
// finds rbField.
void TestCatalogue::tablesAreFoundAsTheSystemWritesThem_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("table");
    QTest::newRow("plain") << "Staff" << "Staff";
    QTest::newRow("upper with ending") << "STAFF.DAT" << "Staff";
    QTest::newRow("quoted") << "'Leave.DAT'" << "Leave";
    QTest::newRow("double quoted") << "\"TableCode.DAT\"" << "TableCode";
    QTest::newRow("lower") << "rbfield" << "rbField";
}

void TestCatalogue::tablesAreFoundAsTheSystemWritesThem()
{
    QFETCH(QString, written);
    QFETCH(QString, table);
    const Engine::TableDef *found = Catalogue::findTable(written);
    QVERIFY(found);
    QCOMPARE(found->name, table);
    // An unknown name must give null and not some near match, because callers use the pointer
    // itself to tell whether a table is declared.
    QVERIFY(!Catalogue::findTable(QStringLiteral("NoSuchTable")));
}

// Names are compared in upper case because findTable ignores case: two tables that differ only in
// case could not both be found by name.
void TestCatalogue::tableNamesAreUnique()
{
    QSet<QString> seen;
    for (const Engine::TableDef &table : Catalogue::tables()) {
        QVERIFY2(!seen.contains(table.name.toUpper()), qPrintable(table.name));
        seen.insert(table.name.toUpper());
    }
    // A lower bound and not an exact count: new tables may be added freely, but a list that falls
    // below 64 fails.
    QVERIFY(Catalogue::tables().size() >= 64);
}

// validate reports an unsound declaration by throwing an EngineError. QFAIL records its message
// and leaves the test, so only the first bad table is shown in a run.
void TestCatalogue::declarationsAreSound()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        try {
            Engine::SchemaDdl::validate(table);
        } catch (const Engine::EngineError &error) {
            QFAIL(qPrintable(error.message()));
        }
    }
}

void TestCatalogue::registeredWithTheEngine()
{
    Engine::SchemaCatalogue catalogue;
    Catalogue::registerTables(catalogue);
    // The second call is deliberate. Registering the same tables again must neither throw nor add
    // them twice, which the size comparison below would show.
    Catalogue::registerTables(catalogue);
    QCOMPARE(catalogue.tables().size(), Catalogue::tables().size());
    const Engine::TableDef *leave = catalogue.find(QStringLiteral("'LEAVE.DAT'"));
    QVERIFY(leave);
    QCOMPARE(leave->database, QStringLiteral("DBCustom"));
    // An exact count, so declaring another table for DBSecurity means changing this number too.
    QCOMPARE(catalogue.tablesOf(QStringLiteral("DBSecurity")).size(), 2);
}

// Checks the home of every table against the five known databases, then a few tables by name. The
// closing sum tests tablesOf as well: as every table names one of the five, the parts add up to
// the whole only if none is dropped or returned under two databases.
void TestCatalogue::everyTableHasAHomeDatabase()
{
    const QStringList databases = {"DBSecurity", "DBCommon", "DBCustom", "DBPayLink", "DBEmail"};
    for (const Engine::TableDef &table : Catalogue::tables())
        QVERIFY2(databases.contains(table.database), qPrintable(table.name));
    QCOMPARE(Catalogue::findTable("User")->database, QStringLiteral("DBSecurity"));
    QCOMPARE(Catalogue::findTable("TableCode")->database, QStringLiteral("DBCommon"));
    QCOMPARE(Catalogue::findTable("WebLogin")->database, QStringLiteral("DBCustom"));
    QCOMPARE(Catalogue::findTable("Staff")->database, QStringLiteral("DBCustom"));
    QCOMPARE(Catalogue::findTable("EmailHistory")->database, QStringLiteral("DBEmail"));
    int total = 0;
    for (const QString &database : databases)
        total += Catalogue::tablesOf(database).size();
    QCOMPARE(total, Catalogue::tables().size());
}

// The key is the upper-case name, so "Code" and "CODE" in one table count as a clash. The set
// starts afresh for each table, since many tables share names such as Code.
void TestCatalogue::columnNamesAreUniqueInEachTable()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        QSet<QString> seen;
        for (const Engine::ColumnDef &column : table.columns) {
            const QString key = column.name.toUpper();
            QVERIFY2(!seen.contains(key), qPrintable(table.name + u'.' + column.name));
            seen.insert(key);
        }
    }
}

void TestCatalogue::everyTableHasOnePrimaryIndexFirst()
{
    // The payroll link's keyless tables, as older installations made them, and the report
    // dictionary's joins, which have no key of their own.
    const QStringList keyless = {"PLDelphiDatasets", "PLGlobal", "PLImportSetting", "PayrollUpdate", "rbJoin"};
    for (const Engine::TableDef &table : Catalogue::tables()) {
        // The comparison works in both directions: a table outside the list that loses its primary
        // index fails, and so does a listed table that gains one. The list must change together
        // with the declarations.
        QCOMPARE(table.primaryIndex() == nullptr, keyless.contains(table.name));
        if (!table.primaryIndex())
            continue;
        QVERIFY2(table.indexes.first().options.testFlag(Engine::IndexOption::Primary), qPrintable(table.name));
        // The primary index carries no name. caseInsensitiveIndexes relies on this when it looks
        // up a primary index with an empty text.
        QVERIFY2(table.indexes.first().name.isEmpty(), qPrintable(table.name));
        // Starts at 1 because the first index was just checked to be the primary one; no later
        // index may carry the flag as well.
        for (qsizetype i = 1; i < table.indexes.size(); ++i)
            QVERIFY2(!table.indexes.at(i).options.testFlag(Engine::IndexOption::Primary), qPrintable(table.name));
    }
}

// An index needs at least one field, and each field must be spelled exactly as the column is
// declared, because contains compares with case here, unlike the lookups by table name.
void TestCatalogue::indexFieldsAreColumns()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        const QStringList names = columnNames(table);
        for (const Engine::IndexDef &index : table.indexes) {
            QVERIFY(!index.fields.isEmpty());
            for (const QString &field : index.fields)
                QVERIFY2(names.contains(field), qPrintable(table.name + u'.' + index.name + u' ' + field));
        }
    }
}

// The unnamed primary index takes the empty name, so a second index left without a name in the
// same table fails here as a duplicate.
void TestCatalogue::indexNamesAreUniqueInEachTable()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        QSet<QString> seen;
        for (const Engine::IndexDef &index : table.indexes) {
            QVERIFY2(!seen.contains(index.name.toUpper()), qPrintable(table.name + u'.' + index.name));
            seen.insert(index.name.toUpper());
        }
    }
}

// These tables are pinned column by column, because values are matched to them by position:
// descriptionRow, for one, returns a bare list whose n-th value belongs to the n-th column of
// Table. Adding, moving or renaming a column here changes where such values land.
void TestCatalogue::positionalTablesKeepTheirColumnOrder_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    const QStringList stamp = {"LinkingKey", "CreatedBy", "CreatedByEmployee", "CreatedWhen"};
    // The parameter columns are taken from the catalogue and not typed out, so this test checks
    // that the tables contain that run in that order, not what the run itself holds.
    const QStringList parameters = Catalogue::parameterColumns();
    QTest::newRow("TableCode") << "TableCode"
                               << (QStringList{"Code", "DescriptionShort", "DescriptionLong", "ParentCode",
                                               "Protected", "Dummy"}
                                   + parameters + stamp);
    // Three columns, then the 14 parameter columns, put KeyField at index 17. The four stamp
    // columns follow it, so a row may stop after KeyField without shifting anything.
    QTest::newRow("Table") << "Table"
                           << (QStringList{"Table", "Description", "ParameterFlag"} + parameters
                               + QStringList{"KeyField"} + stamp);
    QTest::newRow("ImportDefinition")
        << "ImportDefinition"
        << (QStringList{"Code", "Description", "FixedFlag", "Separator", "QuoteLetter", "FieldList",
                        "DirectoryFileLoc"}
            + stamp);
}

void TestCatalogue::positionalTablesKeepTheirColumnOrder()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QCOMPARE(columnNames(*Catalogue::findTable(table)), columns);
}

// Two rules on types: no primary key field is a Float, though it may be a text, and a numeric
// column whose name ends in "Code" is an Integer or an AutoInc.
void TestCatalogue::keysAndCodesAreIntegers()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        // A table without a primary index gives an empty list, so the inner loop is skipped
        // instead of reading through a null pointer.
        for (const QString &field : table.primaryIndex() ? table.primaryIndex()->fields : QStringList()) {
            const Engine::ColumnDef *key = Catalogue::findColumn(table.name + u'.' + field);
            QVERIFY(key);
            QVERIFY2(key->type != FieldType::Float, qPrintable(table.name + u'.' + field));
        }
        for (const Engine::ColumnDef &def : table.columns) {
            // Every numeric code column is a 64-bit integer; texts that end in "Code" stay text.
            if (def.name.endsWith(QLatin1String("Code")) && Engine::isNumericType(def.type))
                QVERIFY2(def.type == FieldType::Integer || def.type == FieldType::AutoInc,
                         qPrintable(table.name + u'.' + def.name));
        }
    }
}

// The size means something for String columns only. They need one above zero, and every other type
// must leave it at 0, so a size put on a number or a date by mistake fails here.
void TestCatalogue::textColumnsHaveASize()
{
    for (const Engine::TableDef &table : Catalogue::tables()) {
        for (const Engine::ColumnDef &def : table.columns) {
            if (def.type == FieldType::String)
                QVERIFY2(def.size > 0, qPrintable(table.name + u'.' + def.name));
            else
                QVERIFY2(def.size == 0, qPrintable(table.name + u'.' + def.name));
        }
    }
}

void TestCatalogue::columnsHoldWhatTheSystemWrites_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("size");
    // Copies of longer texts and list texts of up to 80 characters.
    QTest::newRow("export name") << "LeaveExport.FullName" << 100;
    QTest::newRow("export leave type") << "LeaveExport.LeaveType" << 80;
    QTest::newRow("unpayrolled by") << "Leave.UnPayrolledBy" << 20;
    QTest::newRow("contact title") << "Contact.Title" << 80;
    // Staff.Title stores the short text of a list entry and Contact.Title the long one, hence 20
    // here against 80 above. listColumnsMatchTheirStorage checks the same difference through the
    // storage kinds.
    QTest::newRow("staff title, short text") << "Staff.Title" << 20;
    QTest::newRow("contact category") << "Contact.Category" << 80;
    QTest::newRow("company category") << "Company.Category" << 80;
    QTest::newRow("incident category") << "Incident.Category9" << 80;
    QTest::newRow("spouse name") << "Staff.SpouseName" << 100;
    QTest::newRow("job position") << "Contact.JobPosition" << 50;
    QTest::newRow("tree parents") << "Location.Parents" << 460;
    QTest::newRow("name with parents") << "Committee.NameWithParents" << 600;
    QTest::newRow("phone text") << "Phone.PhoneMemo" << 75;
    QTest::newRow("list header name") << "TableCode.DescriptionShort" << 20;
    QTest::newRow("list parameter text") << "TableCode.ParameterString1" << 80;
    QTest::newRow("user password hash") << "User.Password" << 128;
    // Sizes that must stay as given.
    QTest::newRow("email") << "Staff.EmailAddress2" << 100;
    QTest::newRow("position") << "Staff.PositionPrevious" << 200;
    QTest::newRow("class") << "Staff.Class" << 80;
    QTest::newRow("list text") << "TableCode.DescriptionLong" << 80;
}

// The size must match exactly, so widening a column fails just as narrowing it does. A wanted
// change has to be made in the rows above as well.
void TestCatalogue::columnsHoldWhatTheSystemWrites()
{
    QFETCH(QString, column);
    QFETCH(int, size);
    const Engine::ColumnDef *def = Catalogue::findColumn(column);
    QVERIFY(def);
    QCOMPARE(def->type, FieldType::String);
    QCOMPARE(def->size, size);
}

// Each row is a set of columns that may not repeat within a table, such as one address of each
// Type for a Code. The index that enforces it may have any name.
void TestCatalogue::uniquenessRulesHaveUniqueIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("address set") << "Address" << QStringList{"Code", "Type"};
    QTest::newRow("phone set") << "Phone" << QStringList{"Code", "Type"};
    // These six tables number their rows within an owner, so they share the same pair of columns;
    // the table name doubles as the row's title.
    for (const char *table : {"Children", "Citizenship", "Passport", "Visa", "Medical", "Inoculation"})
        QTest::newRow(table) << table << QStringList{"Code", "Number"};
    QTest::newRow("termination journal") << "StaffTerminated" << QStringList{"StaffCode", "Type", "RecCode"};
    QTest::newRow("web login name") << "WebLogin" << QStringList{"UserName"};
    QTest::newRow("dictionary alias") << "rbField" << QStringList{"TableName", "FieldAlias"};
    QTest::newRow("code") << "TableCode" << QStringList{"Code"};
    QTest::newRow("export run row") << "LeaveExport" << QStringList{"StaffCode", "LeaveCode", "Code"};
}

void TestCatalogue::uniquenessRulesHaveUniqueIndexes()
{
    QFETCH(QString, table);
    QFETCH(QStringList, fields);
    const Engine::TableDef *def = Catalogue::findTable(table);
    QVERIFY(def);
    bool found = false;
    for (const Engine::IndexDef &index : def->indexes) {
        // Masking with both flags gives a non-zero value when either is set, so a primary index
        // counts as unique without the Unique flag. The fields are compared as an ordered list: an
        // index on Type, Code would not satisfy a row asking for Code, Type.
        const bool unique = index.options & (Engine::IndexOption::Unique | Engine::IndexOption::Primary);
        found = found || (unique && index.fields == fields);
    }
    QVERIFY(found);
}

void TestCatalogue::namedIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("fields");
    QTest::newRow("employment by employee and start")
        << "Employment" << "idxEmployStaffFromDate" << QStringList{"StaffCode", "FromDate"};
    QTest::newRow("list order") << "TableCode" << "idx_TableCodeLongDesc" << QStringList{"DescriptionLong"};
    QTest::newRow("skills") << "Skill" << "idxStaffCodeCode" << QStringList{"StaffCode", "Code"};
    QTest::newRow("timesheets") << "AreaTimesheet" << "idxPeriodStartCode"
                                << QStringList{"PeriodStart", "AreaCode"};
    QTest::newRow("incumbents") << "PositionStaff" << "idxPosCodeContactCode"
                                << QStringList{"PositionCode", "ContactCode"};
}

// Here the index name itself matters, and it is compared with case. If no index has that name, the
// found list stays empty and the comparison fails, showing the fields that were expected.
void TestCatalogue::namedIndexes()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    QFETCH(QStringList, fields);
    const Engine::TableDef *def = Catalogue::findTable(table);
    QVERIFY(def);
    QStringList found;
    for (const Engine::IndexDef &candidate : def->indexes) {
        if (candidate.name == index)
            found = candidate.fields;
    }
    QCOMPARE(found, fields);
}

void TestCatalogue::caseInsensitiveIndexes_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("index");
    QTest::newRow("location names") << "Location" << "idxLocation_Name";
    QTest::newRow("location levels") << "Location" << "idxLocation_Level_Name";
    QTest::newRow("position tree") << "Position" << "idxParent_Code";
    QTest::newRow("area names") << "Area" << "idxName";
    QTest::newRow("committee levels") << "Committee" << "idxLevel_Name";
    QTest::newRow("report items") << "rbItem" << "ixFolderIdItemTypeName";
    // An empty index name stands for the primary index, which is declared without a name.
    QTest::newRow("user codes") << "User" << "";
    QTest::newRow("dictionary fields") << "rbField" << "";
}

void TestCatalogue::caseInsensitiveIndexes()
{
    QFETCH(QString, table);
    QFETCH(QString, index);
    const Engine::TableDef *def = Catalogue::findTable(table);
    QVERIFY(def);
    const Engine::IndexDef *found = nullptr;
    // The pointer refers to an element of the declared table's own index list, which the loop does
    // not copy, so it stays good after the loop ends.
    for (const Engine::IndexDef &candidate : def->indexes) {
        if (candidate.name == index)
            found = &candidate;
    }
    QVERIFY(found);
    QVERIFY(found->options.testFlag(Engine::IndexOption::CaseInsensitive));
}

// List numbers and names must both be unique, because codeList finds a list by either one. Names
// are compared in upper case since the lookup by name ignores case.
void TestCatalogue::codeListsAreConsistent()
{
    QSet<int> numbers;
    QSet<QString> names;
    for (const Catalogue::CodeList &list : Catalogue::codeLists()) {
        QVERIFY2(!numbers.contains(list.number), qPrintable(QString::number(list.number)));
        numbers.insert(list.number);
        const QString name = QString::fromLatin1(list.name);
        QVERIFY(!name.isEmpty());
        QVERIFY2(!names.contains(name.toUpper()), list.name);
        names.insert(name.toUpper());
        // The list name is the header row's short text.
        QVERIFY2(name.size() <= Catalogue::findColumn("TableCode.DescriptionShort")->size, list.name);
        const QString flag = QString::fromLatin1(list.parameterFlag);
        // One letter per parameter column, so a flag that is too short or too long would pair
        // letters with the wrong columns in descriptionRow's result.
        QCOMPARE(flag.size(), Catalogue::ParameterCount);
        // Nothing may be left once every Y and N is taken out. "NNYX", for example, would leave
        // "X" and fail.
        QVERIFY2(QString(flag).remove(u'Y').remove(u'N').isEmpty(), list.parameterFlag);
        const QString key = QString::fromLatin1(list.keyField);
        QVERIFY(key.isEmpty() || key == QLatin1String("Code") || key == QLatin1String("Type"));
        // An equality of two conditions checks both ways: lists 45 and 46 must have Type as key
        // field, and no other list may.
        QCOMPARE(key == QLatin1String("Type"), list.number == 45 || list.number == 46);
    }
}

// Cursor names are unique without regard to case, begin with Q or F, point to a declared list and
// open in one of two databases. Several cursors may share a list, as for 352 and 35, and a list
// may have none, as for 330.
void TestCatalogue::codeListCursorsAreConsistent()
{
    QSet<QString> names;
    for (const Catalogue::CodeListCursor &cursor : Catalogue::codeListCursors()) {
        const QString name = QString::fromLatin1(cursor.name);
        QVERIFY2(!names.contains(name.toUpper()), cursor.name);
        names.insert(name.toUpper());
        QVERIFY2(name.startsWith(u'Q') || name.startsWith(u'F'), cursor.name);
        QVERIFY2(Catalogue::codeList(cursor.list), cursor.name);
        const QString database = QString::fromLatin1(cursor.database);
        QVERIFY(database == QLatin1String("DBCommon") || database == QLatin1String("DBCustom"));
    }
    QCOMPARE(Catalogue::cursorsOfList(352).size(), 2);
    QCOMPARE(Catalogue::cursorsOfList(35).size(), 2);
    QVERIFY(Catalogue::cursorsOfList(330).isEmpty());
}

void TestCatalogue::listColumnsMatchTheirStorage()
{
    // The width of the short text is read from the declaration instead of being repeated, so the
    // checks below follow it if TableCode changes.
    const int shortText = Catalogue::findColumn("TableCode.DescriptionShort")->size;
    for (const Catalogue::CodeListColumn &entry : Catalogue::codeListColumns()) {
        const Engine::ColumnDef *def = Catalogue::findColumn(QString::fromLatin1(entry.column));
        QVERIFY2(def, entry.column);
        QVERIFY2(Catalogue::codeList(entry.list), entry.column);
        // A list column holds either the entry's code, and is an Integer, or a copy of one of its
        // texts, and must be wide enough for that text. There is no default branch, so a compiler
        // that warns about unhandled enum values will point here when a storage kind is added.
        switch (entry.storage) {
        case Catalogue::Storage::ByCode:
            QVERIFY2(def->type == FieldType::Integer, entry.column);
            break;
        case Catalogue::Storage::ByLongText:
            QVERIFY2(def->type == FieldType::String && def->size >= 80, entry.column);
            break;
        case Catalogue::Storage::ByShortText:
            QVERIFY2(def->type == FieldType::String && def->size >= shortText, entry.column);
            break;
        }
    }
    // The lower-case spelling is intended: listColumn must ignore case.
    QCOMPARE(Catalogue::listColumn("staff.title")->storage, Catalogue::Storage::ByShortText);
    QCOMPARE(Catalogue::listColumn("Contact.Title")->storage, Catalogue::Storage::ByLongText);
    QCOMPARE(Catalogue::listColumn("Leave.LeaveCode")->list, 365);
    QVERIFY(!Catalogue::listColumn("Staff.FullName"));
    // The category short codes copy an entry's short text.
    for (const char *table : {"Hazard", "Incident"}) {
        for (const Engine::ColumnDef &column : Catalogue::findTable(QString::fromLatin1(table))->columns) {
            // Picks names such as "Category9Short", whatever stands between the two parts, so
            // further categories are covered without a list here.
            if (column.name.startsWith(QLatin1String("Category")) && column.name.endsWith(QLatin1String("Short")))
                QVERIFY2(column.size >= shortText, qPrintable(column.name));
        }
    }
    // Columns that take their entries from two lists are declared for both.
    const QList<std::pair<const char *, int>> shared{{"Address.Type", 45}, {"Address.Type", 50}, {"Phone.Type", 46},
                                                     {"Phone.Type", 51}, {"Medical.Type", 345}, {"Medical.Type", 347}};
    for (const auto &[column, list] : shared) {
        // One column may appear under several lists, so the search goes from the list to its
        // columns and not through listColumn, which returns a single entry. The names are compared
        // as text with qstrcmp, since equal literals need not share an address.
        const QList<const Catalogue::CodeListColumn *> entries = Catalogue::columnsOfList(list);
        QVERIFY2(std::any_of(entries.begin(), entries.end(),
                             [column = column](const Catalogue::CodeListColumn *entry) { return qstrcmp(entry->column, column) == 0; }),
                 column);
    }
}

// A staff column that keeps the value before a change ("PositionFamilyPrevious") holds whatever
// its source held.
void TestCatalogue::previousCopiesAreAsWideAsTheirSource()
{
    // The link between the two columns is their names alone: "PositionPrevious" without "Previous"
    // gives "Position". With the copy fixed at 200 characters, Position may be at most 200 wide.
    const Engine::TableDef &staff = *Catalogue::findTable("Staff");
    for (const Engine::ColumnDef &copy : staff.columns) {
        if (!copy.name.contains(QLatin1String("Previous")) || copy.type != FieldType::String)
            continue;
        const QString source = QString(copy.name).remove(QLatin1String("Previous"));
        const Engine::ColumnDef *original = Catalogue::findColumn(QStringLiteral("Staff.") + source);
        // A copy whose name leads to no column, or to one that isn't a text, is passed over, since
        // there is no width to compare.
        if (original && original->type == FieldType::String)
            QVERIFY2(copy.size >= original->size, qPrintable(copy.name));
    }
}

void TestCatalogue::descriptionRowsFollowTheTableColumns()
{
    const QStringList tableColumns = columnNames(*Catalogue::findTable("Table"));
    for (const Catalogue::CodeList &list : Catalogue::codeLists()) {
        const QVariantList row = Catalogue::descriptionRow(list);
        // 3 leading values, 14 parameter captions and the key field make 18, while Table has 22
        // columns. The four stamp columns at the end are left for whoever writes the row.
        QCOMPARE(row.size(), 3 + Catalogue::ParameterCount + 1);
        QVERIFY(row.size() <= tableColumns.size());
        QCOMPARE(row.at(0).toInt(), list.number);
        QCOMPARE(row.at(1).toString(), QString::fromLatin1(list.name));
        QCOMPARE(row.at(2).toString(), QString::fromLatin1(list.parameterFlag));
        // The 18th value lands in KeyField.
        QCOMPARE(tableColumns.at(17), QStringLiteral("KeyField"));
        QCOMPARE(row.at(17).toString(), QString::fromLatin1(list.keyField));
    }
    // "NNNNYNNNNNNNYN": the captions of ParameterNumber2 and ParameterLogic1.
    const QVariantList units = Catalogue::descriptionRow(*Catalogue::codeList(352));
    // Counting from 0, the flag has its Y at positions 4 and 12. The three leading columns shift
    // these to 7 and 15 in both the row and the table, so the caption must appear at the same
    // index as its column.
    QCOMPARE(tableColumns.at(3 + 4), QStringLiteral("ParameterNumber2"));
    QCOMPARE(units.at(3 + 4).toString(), QStringLiteral("Hours Per:"));
    QCOMPARE(tableColumns.at(3 + 12), QStringLiteral("ParameterLogic1"));
    QCOMPARE(units.at(3 + 12).toString(), QStringLiteral("Default:"));
}

void TestCatalogue::captionsBelongToFlaggedColumns()
{
    for (const Catalogue::CodeList &list : Catalogue::codeLists()) {
        const QVariantList row = Catalogue::descriptionRow(list);
        const QString flag = QString::fromLatin1(list.parameterFlag);
        // n counts from 1 as in the column numbering, so letter n is at index n - 1 and its
        // caption at n + 2: for n = 5, letter 4 and row value 7. Only an N is checked; a Y may go
        // without a caption.
        for (int n = 1; n <= Catalogue::ParameterCount; ++n) {
            // The n-th letter belongs to the (n+3)-th column.
            if (flag.at(n - 1) == u'N')
                QVERIFY2(row.at(n + 2).toString().isEmpty(), list.name);
        }
    }
    for (const Catalogue::ParameterCaption &caption : Catalogue::parameterCaptions())
        QVERIFY(Catalogue::parameterColumns().contains(QString::fromLatin1(caption.column)));
    // Index 4 is the second parameter column (n = 2). The caption must come through with its
    // leading caret.
    QCOMPARE(Catalogue::descriptionRow(*Catalogue::codeList(857)).at(4).toString(), QStringLiteral("^525"));
}

// A list can be found by number or, ignoring case, by name, and an unknown one gives null. The
// filter text shows how entries belong to a list: their ParentCode is the list's number.
void TestCatalogue::listsAreFoundByNumberAndName()
{
    QCOMPARE(QString::fromLatin1(Catalogue::codeList(365)->name), QStringLiteral("LeaveTypes"));
    QCOMPARE(Catalogue::codeList(QStringLiteral("leavetypes"))->number, 365);
    QVERIFY(!Catalogue::codeList(12345));
    QVERIFY(!Catalogue::codeList(QStringLiteral("NoSuchList")));
    QCOMPARE(Catalogue::codeListCursor(QStringLiteral("qcomtitle"))->list, 30);
    QCOMPARE(Catalogue::listFilter(30), QStringLiteral("ParentCode = 30"));
}

void TestCatalogue::cursorOrderAndDatabase_data()
{
    QTest::addColumn<QString>("cursor");
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("codeOrder");
    QTest::addColumn<QString>("database");
    QTest::newRow("titles") << "QcomTitle" << 30 << false << "DBCommon";
    QTest::newRow("dosage methods") << "QDosageMethod" << 333 << true << "DBCustom";
    QTest::newRow("frequencies") << "QFrequencyType" << 334 << true << "DBCustom";
    QTest::newRow("dosage types") << "QDosageType" << 335 << true << "DBCustom";
    QTest::newRow("medications") << "FMedication" << 331 << true << "DBCustom";
    // Reads the same list as FMedication above but not in code order, so the order belongs to the
    // cursor and not to the list.
    QTest::newRow("medication types") << "QMedicationType" << 331 << false << "DBCustom";
    QTest::newRow("second duration cursor") << "QCourseDur1" << 352 << false << "DBCustom";
    QTest::newRow("compensation status") << "QIncCompensationStatus" << 904 << false << "DBCustom";
    QTest::newRow("incident categories") << "QIncCat9" << 895 << false << "DBCommon";
}

void TestCatalogue::cursorOrderAndDatabase()
{
    QFETCH(QString, cursor);
    QFETCH(int, list);
    QFETCH(bool, codeOrder);
    QFETCH(QString, database);
    const Catalogue::CodeListCursor *found = Catalogue::codeListCursor(cursor);
    QVERIFY(found);
    QCOMPARE(found->list, list);
    // Reduced to a yes or no, so this tells code order from any other order but doesn't say which
    // other one a cursor uses.
    QCOMPARE(found->order == Catalogue::ListOrder::ByCode, codeOrder);
    QCOMPARE(QString::fromLatin1(found->database), database);
}

// Each letter gives one right: A to add below a row, D to delete it, M to edit the short text and
// N to edit the long text. A header with "AN" can therefore take new entries and have its long
// text changed, but can't be deleted. No letters means no rights, and case counts.
void TestCatalogue::protectedLetters_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("remove");
    QTest::addColumn<bool>("editShort");
    QTest::addColumn<bool>("editLong");
    QTest::newRow("user entry") << Catalogue::Protection::UserEntry << false << true << true << true;
    QTest::newRow("seeded header") << Catalogue::Protection::SeededHeader << true << false << false << true;
    QTest::newRow("policy group") << Catalogue::Protection::PolicyGroup << false << false << false << true;
    QTest::newRow("counter row") << QString() << false << false << false << false;
    QTest::newRow("all") << "ADMN" << true << true << true << true;
    QTest::newRow("other letters mean nothing") << "XYZ" << false << false << false << false;
    QTest::newRow("lower case is another letter") << "adm" << false << false << false << false;
}

void TestCatalogue::protectedLetters()
{
    QFETCH(QString, letters);
    QFETCH(bool, add);
    QFETCH(bool, remove);
    QFETCH(bool, editShort);
    QFETCH(bool, editLong);
    QCOMPARE(Catalogue::Protection::mayAddBelow(letters), add);
    QCOMPARE(Catalogue::Protection::mayDelete(letters), remove);
    QCOMPARE(Catalogue::Protection::mayEditShort(letters), editShort);
    QCOMPARE(Catalogue::Protection::mayEditLong(letters), editLong);
}

void TestCatalogue::deletingANodeKeepsRowsWithoutD()
{
    using Catalogue::Protection::TreeRow;
    // Group 320 (no "D") holds list 365 (seeded header "AN") with two user entries and a
    // seeded entry without "D"; list 366 sits beside it.
    const QList<TreeRow> rows = {
        {320, 3, "N"},   {365, 320, "AN"}, {5001, 365, "DMN"}, {5002, 365, "DMN"},
        {5003, 365, "N"}, {366, 320, "AN"}, {5101, 366, "DMN"}, {7777, 7777, "DMN"},
    };
    using Catalogue::Protection::rowsToDelete;
    // The header 365 has no D and stays, and so does 5003; only the two user entries go. The
    // result is compared in order.
    QCOMPARE(rowsToDelete(rows, 365), (QList<qint64>{5001, 5002}));
    // Neither 320 nor the headers 365 and 366 may be deleted, yet the entries below them are still
    // reached. A kept row must not stop the walk down the tree, or this would return nothing.
    QCOMPARE(rowsToDelete(rows, 320), (QList<qint64>{5001, 5002, 5101}));
    QCOMPARE(rowsToDelete(rows, 5001), (QList<qint64>{5001}));
    // The start row gets no exception: without D, asking to delete it directly returns an empty
    // list.
    QCOMPARE(rowsToDelete(rows, 5003), QList<qint64>{});
    // A row that names itself as parent does not loop.
    QCOMPARE(rowsToDelete(rows, 7777), (QList<qint64>{7777}));
}

// The rows come in pairs that look alike but differ in tag. Staff.Code gets 9 while
// Address.PostCode, a text, gets 0; Area.Level3 gets 9 while Location.Level gets 0. The name's
// ending alone is thus not enough to choose a tag.
void TestCatalogue::fieldTags_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("tag");
    QTest::newRow("key") << "Staff.Code" << 9;
    QTest::newRow("row number") << "Children.Key" << 9;
    QTest::newRow("link") << "Leave.StaffCode" << 9;
    QTest::newRow("slot type") << "Contact.SetAddress1" << 9;
    QTest::newRow("tree level code") << "Area.Level3" << 9;
    QTest::newRow("notes") << "Staff.Notes" << 1;
    QTest::newRow("memo") << "Staff.TerminateAudit" << 1;
    QTest::newRow("incumbent names") << "Position.IncumbentNamesCurrent" << 2;
    QTest::newRow("text ending in Code") << "Address.PostCode" << 0;
    QTest::newRow("phone number text") << "Phone.Number" << 0;
    QTest::newRow("name") << "Staff.FullName" << 0;
    QTest::newRow("security level") << "Staff.SecurityLevel" << 0;
    QTest::newRow("tree depth") << "Location.Level" << 0;
}

void TestCatalogue::fieldTags()
{
    QFETCH(QString, column);
    QFETCH(int, tag);
    const Engine::ColumnDef *def = Catalogue::findColumn(column);
    QVERIFY(def);
    // The part before the dot is the table, "Staff" for "Staff.Code". The column's name and type
    // are taken from the declaration, so the tag is worked out from what is really declared.
    QCOMPARE(Catalogue::FieldTags::defaultTag(column.section(u'.', 0, 0), def->name, def->type), tag);
}

void TestCatalogue::fieldListsLeaveOutTagsFromTwo()
{
    QVERIFY(Catalogue::FieldTags::inFieldLists(0));
    QVERIFY(Catalogue::FieldTags::inFieldLists(1));
    QVERIFY(!Catalogue::FieldTags::inFieldLists(2));
    QVERIFY(!Catalogue::FieldTags::inFieldLists(9));
    const Engine::TableDef *staff = Catalogue::findTable("Staff");
    // Both functions return references, so the loop can hold pointers to their lists and go
    // through them without copying.
    for (const QStringList *fields : {&Catalogue::FieldTags::staffRemunerationFields(),
                                      &Catalogue::FieldTags::staffPayrollFields()}) {
        for (const QString &field : *fields)
            QVERIFY2(Catalogue::findColumn("Staff." + field), qPrintable(field));
    }
    // An exact count, so adding or removing a payroll field must be matched here. The loop above
    // only proves that the listed names exist and would not notice one that was dropped.
    QCOMPARE(Catalogue::FieldTags::staffPayrollFields().size(), 15 + 18 + 2);
    QVERIFY(staff);
    // Only the first field is looked up, and first() needs a list that isn't empty.
    QVERIFY(Catalogue::findColumn("Leave." + Catalogue::FieldTags::leaveRemunerationFields().first()));
}


// A calculated field belongs to a declared table, starts with @ and must not share its name with a
// stored column. A text needs a size, as stored texts do. The seen set works on table and field
// together, so the same @ name may be used in different tables.
void TestCatalogue::calculatedFieldsBelongToDeclaredTables()
{
    QSet<QString> seen;
    for (const Catalogue::CalculatedField &field : Catalogue::calculatedFields()) {
        const QString name = QString::fromLatin1(field.table) + u'.' + QLatin1String(field.name);
        const Engine::TableDef *table = Catalogue::findTable(QLatin1String(field.table));
        QVERIFY2(table, qPrintable(name));
        QVERIFY2(QLatin1String(field.name).startsWith(u'@'), qPrintable(name));
        QVERIFY2(!table->column(QLatin1String(field.name)), qPrintable(name));
        QVERIFY2(field.type != FieldType::String || field.size > 0, qPrintable(name));
        QVERIFY2(!seen.contains(name.toUpper()), qPrintable(name));
        seen.insert(name.toUpper());
    }
    QCOMPARE(Catalogue::calculatedFieldsOf(QStringLiteral("'CONTACT.DAT'")).size(), 14);
}

// The dataset already has @State when the fields for Country are added. It must appear once and
// keep its place, with @Country joined at the end, so adding calculated fields to a dataset that
// declares some itself does no harm.
void TestCatalogue::calculatedFieldsJoinADatasetOnce()
{
    Engine::MemTable suburbs;
    suburbs.addField(QStringLiteral("Name"), FieldType::String, 30);
    suburbs.addField(QStringLiteral("@State"), FieldType::String, 30, Engine::FieldKind::Calculated);
    Catalogue::addCalculatedFields(suburbs, QStringLiteral("Country.DAT"));
    QCOMPARE(suburbs.fieldNames(), QStringList({"Name", "@State", "@Country"}));
    // Found by a lower-case name, so the field lookup ignores case. The label below drops the @,
    // which is part of the field's name but not of what a user reads.
    QVERIFY(suburbs.fieldByName(QStringLiteral("@country"))->isCalculated());
    QCOMPARE(suburbs.fieldByName(QStringLiteral("@Country"))->displayLabel(), QStringLiteral("Country"));
}

// Supplies main with a QCoreApplication, so no display is needed. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
