/*
 * Declares tables as TableDef values, lets Database::ensureTable create or extend them, and
 * compares what storedColumns, storedIndexes and Table then report with what was declared. Two
 * builder functions supply the declarations, and tests alter their own copy to bring in a missing
 * index, an extra column or a single fault. Later tests change a table behind the reader's back,
 * through a second Session, raw SQL or a rollback, and check that descriptions read earlier are
 * not served again. For that, a table has to be read once before it is changed, or there would be
 * nothing stale to catch.
 */
#include "TestBackend.h"
#include "EngineErrors.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/SchemaCache.h"
#include "engine/Session.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"

#include <QTest>

using namespace Engine;

// Lets a TableDef travel in a QVariant, which addColumn and QFETCH need for the rows of
// faultyDeclarationWritesNothing.
Q_DECLARE_METATYPE(Engine::TableDef)

namespace {
// One column of every type the system declares.
TableDef everyType()
{
    TableDef table;
    table.database = QStringLiteral("DBCustom");
    table.name = QStringLiteral("Everything");
    // Only the String, Bytes and VarBytes columns are given a size (40, 16 and 32). The order
    // counts: the lines below reach columns by position, and the read-back test compares position
    // by position.
    table.columns = {Engine::columnDef(QStringLiteral("Key"), FieldType::AutoInc),
                     Engine::columnDef(QStringLiteral("Name"), FieldType::String, 40),
                     Engine::columnDef(QStringLiteral("Small"), FieldType::SmallInt),
                     Engine::columnDef(QStringLiteral("Whole"), FieldType::Integer),
                     Engine::columnDef(QStringLiteral("Count"), FieldType::Word),
                     Engine::columnDef(QStringLiteral("Active"), FieldType::Boolean),
                     Engine::columnDef(QStringLiteral("Ratio"), FieldType::Float),
                     Engine::columnDef(QStringLiteral("Salary"), FieldType::Currency),
                     Engine::columnDef(QStringLiteral("Exact"), FieldType::BCD),
                     Engine::columnDef(QStringLiteral("Start"), FieldType::Date),
                     Engine::columnDef(QStringLiteral("At"), FieldType::Time),
                     Engine::columnDef(QStringLiteral("Stamp"), FieldType::DateTime),
                     Engine::columnDef(QStringLiteral("Raw"), FieldType::Bytes, 16),
                     Engine::columnDef(QStringLiteral("VarRaw"), FieldType::VarBytes, 32),
                     Engine::columnDef(QStringLiteral("Data"), FieldType::Blob),
                     Engine::columnDef(QStringLiteral("Notes"), FieldType::Memo),
                     Engine::columnDef(QStringLiteral("Photo"), FieldType::Graphic)};
    // Position 8, counted from 0, is "Exact", the BCD column. A column inserted before it would
    // move the precision to another type.
    table.columns[8].precision = 2;
    table.columns[1].required = true;
    // The primary index has an empty name and is recognised by its option. The others each add one
    // option, and idxStartName lists its fields in another order than the columns, so a read-back
    // that sorted them by column would be noticed.
    table.indexes = {{QString(), {QStringLiteral("Key")}, IndexOption::Primary},
                     {QStringLiteral("idxName"), {QStringLiteral("Name")}, IndexOption::CaseInsensitive},
                     {QStringLiteral("idxStartName"), {QStringLiteral("Start"), QStringLiteral("Name")}, IndexOption::Descending},
                     {QStringLiteral("idxWhole"), {QStringLiteral("Whole")}, IndexOption::Unique}};
    return table;
}

// A small table whose positions the tests rely on: column 1 is Surname and index 1, also the last,
// is idxSurname. The result is returned by value, so a test can change its copy without touching
// another's.
TableDef staffTable()
{
    TableDef table;
    table.database = QStringLiteral("DBCustom");
    table.name = QStringLiteral("Staff");
    table.columns = {Engine::columnDef(QStringLiteral("Code"), FieldType::Float), Engine::columnDef(QStringLiteral("Surname"), FieldType::String, 30)};
    table.columns[0].required = true;
    table.indexes = {{QString(), {QStringLiteral("Code")}, IndexOption::Primary | IndexOption::Unique},
                     {QStringLiteral("idxSurname"), {QStringLiteral("Surname")}, IndexOption::CaseInsensitive}};
    return table;
}

// Finds an index by its logical name, or the primary one when the name is empty. The result points
// into the list passed in; null means no match.
const IndexDef *findIndex(const QList<IndexDef> &indexes, const QString &name)
{
    for (const IndexDef &index : indexes) {
        // The primary index is matched by its option and not by its name, so it is found whatever
        // name it was read back with. Other names must match exactly, case included.
        if (name.isEmpty() ? index.options.testFlag(IndexOption::Primary) : index.name == name)
            return &index;
    }
    return nullptr;
}

} // namespace

// Tests that need a database create their own TestDatabase, so they share no tables and can run in
// any order or alone.
class TableSchemaTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this once before the tests and runs none of them if it fails or skips.
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void everyTypeReadsBackAsDeclared()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        const TableDef declared = everyType();
        db->ensureTable(declared);
        // Declared as "Everything" but asked for in upper case with a file extension, so the
        // lookup has to resolve both before it finds the table.
        const QList<ColumnDef> stored = db->storedColumns(QStringLiteral("EVERYTHING.DAT"));
        // Compared before the loop because a failed QCOMPARE leaves the test, which keeps
        // declared.columns.at(i) within range.
        QCOMPARE(stored.size(), declared.columns.size());
        for (int i = 0; i < stored.size(); ++i) {
            const ColumnDef &want = declared.columns.at(i);
            const ColumnDef &got = stored.at(i);
            QCOMPARE(got.name, want.name);
            // QVERIFY2 is used so that a failure names the column and both types.
            QVERIFY2(got.type == want.type, qPrintable(QStringLiteral("%1: %2 read back as %3").arg(want.name, fieldTypeName(want.type), fieldTypeName(got.type))));
            QCOMPARE(got.size, want.size);
            QCOMPARE(got.precision, want.precision);
        }
        // The loop does not compare the required flag. It is checked here for Name, the one column
        // that everyType marks as required.
        QVERIFY(stored.at(1).required);
    }

    void indexesReadBackAsDeclared()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        const TableDef declared = everyType();
        db->ensureTable(declared);
        const QList<IndexDef> stored = db->storedIndexes(QStringLiteral("Everything"));
        // Equal counts, together with finding each declared index below, mean that none is missing
        // and none was added.
        QCOMPARE(stored.size(), declared.indexes.size());
        // Beyond being present, the primary index has to come first in the list.
        QVERIFY(stored.first().options.testFlag(IndexOption::Primary));
        for (const IndexDef &want : declared.indexes) {
            const IndexDef *got = findIndex(stored, want.name);
            QVERIFY2(got, qPrintable(want.name));
            QCOMPARE(got->fields, want.fields);
            // A primary index is unique whether it says so or not.
            const IndexOptions wanted = want.options.testFlag(IndexOption::Primary) ? want.options | IndexOption::Unique : want.options;
            // Each flag is compared both ways, so an option that was never declared fails as well.
            // For idxWhole, Unique must be set while CaseInsensitive and Descending must be clear.
            for (IndexOption option : {IndexOption::Unique, IndexOption::CaseInsensitive, IndexOption::Descending})
                QCOMPARE(got->options.testFlag(option), wanted.testFlag(option));
        }
    }

    // The system reuses index names across tables; physical names carry the table's.
    void indexNamesRepeatAcrossTables()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        TableDef first = staffTable();
        TableDef second = staffTable();
        // Only the table name differs, so both tables declare an index called idxSurname. The
        // second ensureTable would fail if that name were used unchanged in a schema where index
        // names must be unique.
        second.name = QStringLiteral("Applicant");
        db->ensureTable(first);
        db->ensureTable(second);
        QVERIFY(findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxSurname")));
        QVERIFY(findIndex(db->storedIndexes(QStringLiteral("Applicant")), QStringLiteral("idxSurname")));
    }

    void caseInsensitiveUniqueIndexRefusesOtherCase()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        TableDef table = staffTable();
        // Index 1 is idxSurname, which is case-insensitive already; together the two options make
        // "Smith" and "SMITH" the same key.
        table.indexes[1].options |= IndexOption::Unique;
        db->ensureTable(table);
        // Without a column list the values follow the column order: Code, then Surname.
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(quoteName(db->schemaName(), QStringLiteral("Staff")));
        runSql(db->connection(), insert, {1.0, QStringLiteral("Smith")});
        // The codes 1 and 2 differ, so the primary key accepts the second row and the refusal can
        // only come from the surname index.
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, runSql(db->connection(), insert, {2.0, QStringLiteral("SMITH")}));
    }

    void olderTableGainsWhatItLacksAndKeepsItsRows()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        TableDef older = staffTable();
        // Removes idxSurname, so the older table lacks an index as well as the two columns added
        // below.
        older.indexes.removeLast();
        db->ensureTable(older);
        // The row has to exist before the table is extended, since the test is about what happens
        // to it.
        runSql(db->connection(), QStringLiteral("INSERT INTO %1 VALUES (1, 'Jones')").arg(quoteName(db->schemaName(), QStringLiteral("Staff"))));

        TableDef newer = staffTable();
        ColumnDef active = Engine::columnDef(QStringLiteral("Active"), FieldType::Boolean);
        // The default must also reach rows that are already stored: Jones was inserted before the
        // column existed and is expected to read True.
        active.defaultValue = QStringLiteral("True");
        newer.columns << active << Engine::columnDef(QStringLiteral("Notes"), FieldType::Memo);
        db->ensureTable(newer);
        db->ensureTable(newer); // a second time changes nothing

        const QList<ColumnDef> stored = db->storedColumns(QStringLiteral("Staff"));
        // The two old columns plus Active and Notes. New columns go to the end, which puts Active
        // at position 2.
        QCOMPARE(stored.size(), 4);
        QCOMPARE(stored.at(2).name, QStringLiteral("Active"));
        QVERIFY(findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxSurname")));
        const QVariant flag = selectValue(db->connection(), QStringLiteral("SELECT \"Active\" FROM %1").arg(quoteName(db->schemaName(), QStringLiteral("Staff"))));
        // One check covers two things: had the row been lost or the new column left null, toBool
        // would give false.
        QVERIFY(flag.toBool());
    }

    void indexesAreDroppedAndMadeAtRunTime()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        // Both names are given in another case than declared, and the index still has to be found
        // and dropped.
        db->dropIndex(QStringLiteral("staff"), QStringLiteral("IDXSURNAME"));
        QVERIFY(!findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxSurname")));
        // The empty options ask for an index that is neither unique, descending nor
        // case-insensitive. The fields are listed in key order, Surname before Code.
        db->createIndex(QStringLiteral("Staff"), {QStringLiteral("idxSurnameCode"), {QStringLiteral("surname"), QStringLiteral("Code")}, {}});
        const IndexDef *made = findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxSurnameCode"));
        QVERIFY(made);
        QCOMPARE(made->fields, QStringList({QStringLiteral("Surname"), QStringLiteral("Code")}));
        // An unknown index, an unknown field and an unknown table all have to raise the same
        // exception type, NotFound.
        QVERIFY_THROWS_EXCEPTION(NotFound, db->dropIndex(QStringLiteral("Staff"), QStringLiteral("idxNone")));
        QVERIFY_THROWS_EXCEPTION(NotFound, db->createIndex(QStringLiteral("Staff"), {QStringLiteral("idxBad"), {QStringLiteral("Nothing")}, {}}));
        QVERIFY_THROWS_EXCEPTION(NotFound, db->storedColumns(QStringLiteral("NoSuchTable")));
    }

    void uniqueIndexOnRepeatedKeysIsRefused()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        // Code is a parameter while the surname is fixed, so the two rows satisfy the primary key
        // but share the surname "Lee".
        const QString insert = QStringLiteral("INSERT INTO %1 VALUES (?, 'Lee')").arg(quoteName(db->schemaName(), QStringLiteral("Staff")));
        runSql(db->connection(), insert, {1.0});
        runSql(db->connection(), insert, {2.0});
        const QString message = errorOf([&] {
            db->createIndex(QStringLiteral("Staff"), {QStringLiteral("idxOnly"), {QStringLiteral("Surname")}, IndexOption::Unique});
        });
        // The message has to name both the index and the table, so that a user can tell which
        // declaration the data contradicts.
        QVERIFY2(message.contains(QLatin1String("idxOnly")) && message.contains(QLatin1String("Staff")), qPrintable(message));
        // A refused index must not be left behind or listed as if it had been made.
        QVERIFY(!findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxOnly")));
    }

    void faultyDeclarationWritesNothing_data()
    {
        QTest::addColumn<TableDef>("table");
        QTest::addColumn<QString>("expected");
        // The table is set back to a sound staffTable before each fault, so every row has exactly
        // one thing wrong. The second value is the text that the message must contain.
        TableDef table = staffTable();
        table.indexes.append({QStringLiteral("idxGone"), {QStringLiteral("Missing")}, {}});
        QTest::newRow("index on unknown field") << table << "Missing";
        table = staffTable();
        // "surname" differs from the existing "Surname" only in case, which counts as the same
        // column. The message is searched with case, so it has to quote the second spelling.
        table.columns.append(Engine::columnDef(QStringLiteral("surname"), FieldType::String, 10));
        QTest::newRow("column twice") << table << "surname";
        table = staffTable();
        table.columns[1].size = 0;
        QTest::newRow("string without size") << table << "Surname";
        table = staffTable();
        // The text runs on past its closing quote, so it is not a single literal. It has to be
        // refused by naming the column it belongs to.
        table.columns[1].defaultValue = QStringLiteral("'x'); DROP TABLE \"Staff\"; --");
        QTest::newRow("default that is no literal") << table << "Surname";
        table = staffTable();
        table.columns[1].name = QStringLiteral("Sur\"name");
        QTest::newRow("quote in a name") << table << "Sur\"name";
        table = staffTable();
        table.columns[1].type = FieldType::Unknown;
        QTest::newRow("unknown type") << table << "Surname";
    }

    void faultyDeclarationWritesNothing()
    {
        QFETCH(TableDef, table);
        QFETCH(QString, expected);
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        const QString message = errorOf([&] { db->ensureTable(table); });
        QVERIFY2(message.contains(expected) && message.contains(QLatin1String("Staff")), qPrintable(message));
        // The fault must be found before anything is created. With the index on an unknown field,
        // the columns alone would make a valid table, yet no table may remain.
        QVERIFY(!db->tableExists(QStringLiteral("Staff")));
    }

    void soundDatabasePassesTheIntegrityCheck()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(everyType());
        // An empty list means that nothing was found to report. Using everyType puts all the
        // column types and index options declared above before the check.
        QCOMPARE(db->checkIntegrity(), QStringList());
    }

    // What was read of a table is not kept past a change made by another program (its own
    // connection to the same data) or undone by a rollback.
    void changedTableIsReadAfresh()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        Table staff;
        staff.setDatabase(db);
        staff.setTableName(QStringLiteral("Staff"));
        staff.open();
        // Opening the table makes this connection read its columns, and the index lookup below
        // reads its indexes, so both have been described before the other session changes them.
        QCOMPARE(staff.fieldCount(), 2);
        staff.close();
        QVERIFY(!findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxCode")));

        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        // On PostgreSQL no folder is passed; otherwise the second session is pointed at the same
        // data folder. Either way both work on one set of data over separate connections.
        Database *otherDb = other->addDatabase(QStringLiteral("DBCustom"), data.isPostgres() ? QString() : data.folder());
        TableDef newer = staffTable();
        newer.columns << Engine::columnDef(QStringLiteral("Notes"), FieldType::Memo);
        newer.indexes.append({QStringLiteral("idxCode"), {QStringLiteral("Code")}, {}});
        otherDb->ensureTable(newer);

        // The same Table object is opened again, so neither it nor its database may hold on to the
        // two fields seen before.
        staff.open();
        QCOMPARE(staff.fieldCount(), 3);
        QVERIFY(staff.findField(QStringLiteral("notes")));
        staff.close();
        QVERIFY(findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxCode")));

        // The reverse case: a table is described while its creation is uncommitted. The rollback
        // takes the table away, and the description read inside the transaction has to go with it.
        db->startTransaction();
        TableDef extra = staffTable();
        extra.name = QStringLiteral("Extra");
        db->ensureTable(extra);
        QCOMPARE(db->storedColumns(QStringLiteral("Extra")).size(), 2);
        db->rollback();
        QVERIFY(!db->tableExists(QStringLiteral("Extra")));
        QVERIFY_THROWS_EXCEPTION(NotFound, db->storedColumns(QStringLiteral("Extra")));
    }

    // Another program changes a table this connection has described: the next look sees the change.
    void otherProgramsChangeIsSeen_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("columns");
        // Logical names in order, "" for the primary; a table renamed by hand keeps its indexes' names.
        QTest::addColumn<QStringList>("indexes");
        // The statements are raw SQL, so the change bypasses ensureTable and createIndex
        // altogether.
        QTest::newRow("column added") << QStringList{QStringLiteral("ALTER TABLE \"Staff\" ADD COLUMN \"Notes\" varchar(10)")}
                                      << QStringLiteral("Staff")
                                      << QStringList{QStringLiteral("Code"), QStringLiteral("Surname"), QStringLiteral("Notes")}
                                      << QStringList{QString(), QStringLiteral("idxSurname")};
        // A physical index name is the table name, two underscores and the logical name:
        // idxSurname on Staff is stored as Staff__idxSurname.
        QTest::newRow("index dropped") << QStringList{QStringLiteral("DROP INDEX \"Staff__idxSurname\"")}
                                       << QStringLiteral("Staff")
                                       << QStringList{QStringLiteral("Code"), QStringLiteral("Surname")} << QStringList{QString()};
        // The index goes first because SQLite refuses to drop a column that an index still uses.
        QTest::newRow("column dropped")
            << QStringList{QStringLiteral("DROP INDEX \"Staff__idxSurname\""), QStringLiteral("ALTER TABLE \"Staff\" DROP COLUMN \"Surname\"")}
            << QStringLiteral("Staff") << QStringList{QStringLiteral("Code")} << QStringList{QString()};
        // After the renaming the prefix "Staff__" no longer matches the table "Crew", so the names
        // come back whole, the primary's included.
        QTest::newRow("table renamed") << QStringList{QStringLiteral("ALTER TABLE \"Staff\" RENAME TO \"Crew\"")}
                                       << QStringLiteral("Crew")
                                       << QStringList{QStringLiteral("Code"), QStringLiteral("Surname")}
                                       << QStringList{QStringLiteral("Staff__PK"), QStringLiteral("Staff__idxSurname")};
        // The table keeps its name but has other columns and no primary key, so the expected
        // indexes contain no empty name. Noticing only that "Staff" still exists would not be
        // enough.
        QTest::newRow("table made again")
            << QStringList{QStringLiteral("DROP TABLE \"Staff\""),
                           QStringLiteral("CREATE TABLE \"Staff\" (\"Code\" integer NOT NULL, \"Title\" varchar(20))"),
                           QStringLiteral("CREATE UNIQUE INDEX \"Staff__idxTitle\" ON \"Staff\" (\"Title\")")}
            << QStringLiteral("Staff") << QStringList{QStringLiteral("Code"), QStringLiteral("Title")}
            << QStringList{QStringLiteral("idxTitle")};
    }

    void otherProgramsChangeIsSeen()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, table);
        QFETCH(QStringList, columns);
        QFETCH(QStringList, indexes);
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        Table staff;
        staff.setDatabase(db);
        staff.setTableName(QStringLiteral("Staff"));
        // Opened and closed only so that this connection has described the table before it
        // changes.
        staff.open();
        staff.close();
        QCOMPARE(db->storedIndexes(QStringLiteral("Staff")).size(), 2);
        // Asked in advance so that a remembered "no" for Crew would show up in the row that
        // renames the table.
        QVERIFY(!db->tableExists(QStringLiteral("Crew")));

        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        Database *otherDb = other->addDatabase(QStringLiteral("DBCustom"), data.isPostgres() ? QString() : data.folder());
        QVERIFY(otherDb->tableExists(QStringLiteral("Staff"))); // connects
        for (const QString &statement : std::as_const(statements))
            runSql(otherDb->connection(), statement);

        // True for every row but the renamed one, where Staff must be gone.
        QCOMPARE(db->tableExists(QStringLiteral("Staff")), table == QLatin1String("Staff"));
        Table changed;
        changed.setDatabase(db);
        changed.setTableName(table);
        changed.open();
        QCOMPARE(changed.fieldNames(), columns);
        changed.close();
        QStringList names;
        for (const IndexDef &index : db->storedIndexes(table))
            names << index.name;
        // Sorted because the order of the indexes is not under test. The expected lists have to be
        // written in the same order: the empty name first, and "Staff__PK" before
        // "Staff__idxSurname", as capitals sort before small letters.
        names.sort();
        QCOMPARE(names, indexes);
    }

    // Statements this connection runs itself inside a transaction, outside the schema routines,
    // are seen too, however often they change the same table before the transaction ends.
    void ownStatementsInATransactionAreSeen()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        QCOMPARE(db->storedColumns(QStringLiteral("Staff")).size(), 2);
        db->startTransaction();
        runSql(db->connection(), QStringLiteral("ALTER TABLE \"Staff\" ADD COLUMN \"First\" integer"));
        QCOMPARE(db->storedColumns(QStringLiteral("Staff")).size(), 3);
        // Dropping one column and adding another brings the count back to 3, the same as at the
        // previous look. Only the name of the last column shows that the table was read again.
        runSql(db->connection(), QStringLiteral("ALTER TABLE \"Staff\" DROP COLUMN \"First\""));
        runSql(db->connection(), QStringLiteral("ALTER TABLE \"Staff\" ADD COLUMN \"Second\" integer"));
        const QList<ColumnDef> columns = db->storedColumns(QStringLiteral("Staff"));
        QCOMPARE(columns.size(), 3);
        QCOMPARE(columns.last().name, QStringLiteral("Second"));
        db->rollback();
        // The rollback undoes all three statements, so the description has to return to the two
        // declared columns.
        QCOMPARE(db->storedColumns(QStringLiteral("Staff")).size(), 2);
    }

    // Work that opens many cursors at once holds the catalogue: within the hold this connection's
    // own changes are seen at once, another program's once the hold ends.
    void heldCatalogueSeesOwnChangesAtOnceAndOthersAfter()
    {
        TestDatabase data;
        Database *db = data.addDatabase(QStringLiteral("DBCustom"));
        db->ensureTable(staffTable());
        std::unique_ptr<Session> other = data.newSession(QStringLiteral("sesOther"));
        Database *otherDb = other->addDatabase(QStringLiteral("DBCustom"), data.isPostgres() ? QString() : data.folder());
        QVERIFY(otherDb->tableExists(QStringLiteral("Staff"))); // connects
        {
            // The hold lasts until the end of this block. The inner braces decide when another
            // program's change must become visible.
            const SchemaCache::Hold held;
            // Describes Staff within the hold, so that the index made below has an existing
            // description to replace.
            QCOMPARE(db->storedColumns(QStringLiteral("Staff")).size(), 2);
            TableDef extra = staffTable();
            extra.name = QStringLiteral("Extra");
            db->ensureTable(extra);
            QCOMPARE(db->storedColumns(QStringLiteral("Extra")).size(), 2);
            db->createIndex(QStringLiteral("Staff"), {QStringLiteral("idxCode"), {QStringLiteral("Code")}, {}});
            QVERIFY(findIndex(db->storedIndexes(QStringLiteral("Staff")), QStringLiteral("idxCode")));
            // Runs on the other connection while the hold is in force. Nothing is asserted about
            // it until the block has ended.
            runSql(otherDb->connection(), QStringLiteral("ALTER TABLE \"Staff\" ADD COLUMN \"Notes\" varchar(10)"));
        }
        QCOMPARE(db->storedColumns(QStringLiteral("Staff")).size(), 3);
        Table staff;
        staff.setDatabase(db);
        staff.setTableName(QStringLiteral("Staff"));
        staff.open();
        QVERIFY(staff.findField(QStringLiteral("Notes")));
    }

    void catalogueFindsDeclarationsInAnyCase()
    {
        SchemaCatalogue catalogue;
        catalogue.add(staffTable());
        // Quotes, upper case and the extension all have to be ignored to reach the declaration
        // named "Staff".
        QVERIFY(catalogue.find(QStringLiteral("'STAFF.DAT'")));
        QCOMPARE(catalogue.tablesOf(QStringLiteral("dbcustom")).size(), 1);
        // Only the quotes and the extension are removed; the base name keeps its case.
        QCOMPARE(tableBaseName(QStringLiteral("\"Leave.DAT\"")), QStringLiteral("Leave"));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TableSchemaTest)
#include "tst_tableschema.moc"
