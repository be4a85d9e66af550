// The filter language checked both ways on the same rows: evaluated in memory, and rendered to SQL
// and run with plain Qt SQL against a real table on the suite's back end.

#include "TestBackend.h"
#include "engine/ColumnValues.h"
#include "engine/Errors.h"
#include "engine/Excerpt.h"
#include "engine/FilterExpression.h"
#include "engine/SqliteStrict.h"
#include "engine/TextRules.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Engine;

namespace {

// One column of the test table: its name, the field type the parser is told, and the type it is
// declared with on each back end. resolve(), quoteColumn() and createFixture() all read the same
// list, so the parser, the SQL and the table can't drift apart.
struct Column
{
    const char *name;
    FieldType type;
    const char *sqliteType;
    const char *postgresType;
};

// The column types the engine declares for these field types; rows are written in the forms
// the engine stores them.
const Column columns[] = {
    {"Id", FieldType::Integer, "INTEGER", "bigint"},
    {"ContactCode", FieldType::Integer, "INTEGER", "bigint"},
    {"PositionStaffCode", FieldType::Integer, "INTEGER", "bigint"},
    {"Active", FieldType::Boolean, "BOOLEAN", "boolean"},
    {"Type", FieldType::String, "VARCHAR(20)", "varchar(20)"},
    {"Name", FieldType::String, "VARCHAR(40)", "varchar(40)"},
    {"Start", FieldType::Date, "DATE", "date"},
    {"Finish", FieldType::Date, "DATE", "date"},
    {"Created", FieldType::DateTime, "TIMESTAMP", "timestamp"},
    {"Salary", FieldType::Currency, "CURRENCY", "numeric(19,4)"},
    {"Shift", FieldType::Time, "TIME", "time"},
    {"Photo", FieldType::Graphic, "GRAPHIC", "bytea"},
};

// An invalid QVariant, the same value a row's missing trailing columns get, so a null written out
// and a column left off mean the same.
const QVariant null;

QDate day(int y, int m, int d)
{
    return QDate(y, m, d);
}

// Seconds are zero, so at(2024, 3, 5, 0) is exactly midnight. The tests that compare a timestamp
// with a date depend on that.
QDateTime at(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Id, ContactCode, PositionStaffCode, Active, Type, Name, Start, Finish, Created, Salary, Shift
const QList<QVariantList> fixtureRows = {
    {1, 17, 3, true, "U", "Smith", day(2024, 1, 1), null, at(2024, 3, 5, 10), 1000.5, QTime(8, 30)},
    {2, 17, 0, false, "G", "smithers", day(2024, 3, 5), day(2024, 3, 5), at(2024, 3, 5, 0), 2000.0, QTime(9, 0)},
    {3, 18, null, true, "HROther", "Jones", day(2024, 3, 6), null, null, null, null},
    {4, 17, 4, true, "HRStaff", "O'Brien", null, day(2023, 12, 31), at(2023, 1, 1, 8), 500.0, QTime(17, 45)},
    {5, 19, 2, null, null, "Sm_th", day(2023, 6, 15), day(2024, 12, 31), at(2024, 2, 29, 23, 59), 0.0},
    {6, 17, null, true, "u", "smith", day(2025, 1, 1), null, at(2025, 1, 1, 12), 1500.0},
    {7, 20, 1, false, "HRStaff", "Star*Gazer", day(2024, 3, 31), day(2024, 3, 31), at(2024, 3, 31, 18), 2500.25},
    // Names beyond ASCII: accents, a letter whose capital is two letters, a character beyond
    // U+FFFF (two UTF-16 units), a final sigma.
    {8, null, null, null, null, "élodie"},
    {9, null, null, null, null, "ÉLODIE"},
    {10, null, null, null, null, "Straße"},
    {11, null, null, null, null, "😀y"},
    {12, null, null, null, null, "ΟΔΥΣΣΕΑΣ"},
};

// The parser's view of the table. Case is ignored, so contactcode and NAME resolve too, and
// Unknown for any other name is what leads to the "unknown field" error in
// malformedFilters_data().
FieldType resolve(const QString &name)
{
    for (const Column &column : columns) {
        if (name.compare(QLatin1String(column.name), Qt::CaseInsensitive) == 0)
            return column.type;
    }
    return FieldType::Unknown;
}

// The number returned is a place in columns, in a row of fixtureRows and in the INSERT's
// placeholders alike. The INSERT names no columns, so these three orders must stay the same. An
// unknown name gives -1.
int columnIndex(const QString &name)
{
    for (int i = 0; i < int(std::size(columns)); ++i) {
        if (name.compare(QLatin1String(columns[i].name), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Writes the table's own spelling whatever the filter used: contactcode becomes "ContactCode".
// PostgreSQL compares quoted names by case, so the filter's spelling would not be found there. The
// name must be one that resolve() accepts, because its index is used directly.
QString quoteColumn(const QString &name)
{
    return QLatin1Char('"') + QLatin1String(columns[columnIndex(name)].name) + QLatin1Char('"');
}

// A braced list can't stand to the right of <<, so this gives the expected Ids of a data row a
// type that matches its QList<int> column.
QList<int> ids(std::initializer_list<int> list)
{
    return QList<int>(list);
}

const char *const tableName = "FilterRows";

} // namespace

// Qt Test runs initTestCase() first and cleanupTestCase() last, and calls each other slot once for
// each row of its _data slot, if it has one. Most tests parse a filter and then run it two ways,
// through an evaluate call over rows held in memory and through toSql() on the shared connection,
// and compare the Ids found. The helpers are outside the slots section, so they aren't run as
// tests.
class TestFilter : public QObject
{
    Q_OBJECT

private:
    // Holds the SQLite file and deletes it when the test object goes, after cleanupTestCase() has
    // closed the connection. Some systems can't delete a file that is still open.
    QTemporaryDir m_dir;
    // Only the name is kept, and db() looks the connection up each time. A QSqlDatabase held as a
    // member would still be in use when cleanupTestCase() removes the connection.
    QString m_connection = QStringLiteral("filter-test");
    // Stays empty on SQLite, and table() and runOnIndexedNames() take that to mean names without a
    // schema.
    QString m_schema;
    Backend m_backend = Backend::SQLite;

    QSqlDatabase db() const { return QSqlDatabase::database(m_connection); }
    // Gives "FilterRows" on SQLite and, for process 1234, "filter_test_1234"."FilterRows" on the
    // server. Both parts are quoted because PostgreSQL turns unquoted names into lower case.
    QString table() const
    {
        const QString quoted = QLatin1Char('"') + QLatin1String(tableName) + QLatin1Char('"');
        return m_schema.isEmpty() ? quoted : QLatin1Char('"') + m_schema + QLatin1String("\".") + quoted;
    }

    // A name's place in this list is its Id in runOnIndexedNames(), and
    // caseSensitiveLikeAsInMemory_data() lists its expected names in this order, so a name added
    // here may have to be added there too. Letters such as ſ, ı, ß and ǰ have capitals that are,
    // or begin with, plain ASCII letters, and { is the character right after z, where a prefix's
    // range ends.
    static const QStringList &indexedNames()
    {
        static const QStringList names = {"Jones", "jONES", "Jonés", "JONÉS", "Jo", "Joñ", "Marlow", "MARLOW", "Marlowe",
                                          "maR", "mar-x", "Maß", "MASS", "Maz", "MAZUR", "ma{", "Mb", "ǰones", "Smith",
                                          "ſmith", "ıvan", "Ivan", "Jos", "JOSS", "smith", "SMITH", "Smz", "SmZ", "Sm{",
                                          "Smé", "SMé", "Sm", "O'Brien", "Sn", "S"};
        return names;
    }

    // The outcome of one filter on the table of names. Both Id lists rise, so they can be compared
    // directly.
    struct IndexedRun
    {
        QList<int> inMemory;
        QList<int> inSql;
        // Tells toSql() whether the server's text order is that of the code points. It stays true
        // on SQLite and is looked up on PostgreSQL.
        bool codePointOrder = true;
        bool usesIndex = false;
        // The plan and the condition are kept only to explain a failed index check.
        QString plan;
        QString where;
    };

    // The filter on a table of indexedNames() and filler rows with a caseless index on the name:
    // the rows in memory and by SQL (by Id, the names' places), and whether the plan reads the
    // index.
    IndexedRun runOnIndexedNames(const QString &filter, bool caseInsensitive)
    {
        IndexedRun result;
        const QStringList &names = indexedNames();
        // Both statements below need the table's name, but SQLite has no schema to put in front of
        // it.
        const QString sieve = m_schema.isEmpty() ? QStringLiteral("\"SieveRows\"")
                                                 : QStringLiteral("\"%1\".\"SieveRows\"").arg(m_schema);
        exec(QStringLiteral("CREATE TABLE %1 (\"Id\" INTEGER, \"Name\" VARCHAR(40))").arg(sieve));
        // The two forms of a caseless index. NOCASE folds only the ASCII letters, so a lookup in
        // it can miss rows that the evaluator, which folds all letters, takes. Those cases are
        // marked as not indexed in caselessFiltersUseTheIndex_data().
        exec(m_backend == Backend::SQLite
                 ? QStringLiteral("CREATE INDEX \"SieveName\" ON \"SieveRows\" (\"Name\" COLLATE NOCASE)")
                 : QStringLiteral("CREATE INDEX \"SieveName\" ON %1 (lower(\"Name\"))").arg(sieve));
        QSqlQuery insert(db());
        // One transaction for the 400 inserts, because SQLite would otherwise commit each row to
        // disk by itself.
        db().transaction();
        insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(sieve));
        const auto expression = FilterExpression::parse(filter, resolve, caseInsensitive);
        // The 35 names get Ids 0 to 34 and the filler rows 35 to 399, "Filler 35" and so on. The
        // same loop asks the evaluator about each name, so both sides see the same texts in the
        // same order.
        for (int i = 0; i < 400; ++i) {
            const QString name = i < names.size() ? names.at(i) : QStringLiteral("Filler %1").arg(i);
            insert.addBindValue(i);
            insert.addBindValue(name);
            if (!insert.exec())
                qFatal("%s", qPrintable(insert.lastError().text()));
            // The reader gives the row's name whatever field is asked for, so filters passed to
            // this method may use Name only.
            if (expression->evaluate([&](const QString &) { return QVariant(name); }))
                result.inMemory << i;
        }
        db().commit();
        // The Name column declares no collation and takes the database's, so that is the one
        // looked up. The names in the list below order text by code point.
        if (m_backend == Backend::PostgreSQL) {
            QSqlQuery collation(db());
            if (!collation.exec(QStringLiteral("SELECT datcollate FROM pg_database WHERE datname = current_database()"))
                || !collation.next())
                qFatal("%s", qPrintable(collation.lastError().text()));
            result.codePointOrder = QStringList{"C", "POSIX", "C.UTF-8", "C.utf8"}.contains(collation.value(0).toString());
            // With 400 rows the planner could find reading the whole table cheaper than the index.
            // Making that look expensive lets the plan show whether the condition can use the
            // index at all.
            QSqlQuery(db()).exec(QStringLiteral("SET enable_seqscan = off"));
        }
        const FilterExpression::Sql sql = expression->toSql(m_backend, quoteColumn, result.codePointOrder);
        result.where = sql.where;
        // Runs the query with an empty prefix, or its plan with an EXPLAIN prefix, and returns one
        // column of the result as text. Sharing the code makes sure that the plan belongs to the
        // very condition that found the rows.
        const auto run = [&](const QString &prefix) {
            QSqlQuery query(db());
            QString where = sql.where;
            QVariantList parameters = sql.parameters;
            // The server prepares no EXPLAIN: its values go in as literals (the test's own texts).
            if (m_backend == Backend::PostgreSQL && !prefix.isEmpty()) {
                // Each pass replaces the first ? left in the condition, so the parameters go in by
                // order, and a value that itself held a ? would take the next one's place. Quotes
                // are doubled: O'B goes in as 'O''B'.
                for (const QVariant &parameter : std::as_const(parameters))
                    where.replace(where.indexOf(QLatin1Char('?')), 1,
                                  QLatin1Char('\'') + parameter.toString().replace(QLatin1Char('\''), QLatin1String("''"))
                                      + QLatin1Char('\''));
                // With the list empty, the code below runs the text directly and neither prepares
                // nor binds.
                parameters.clear();
            }
            // Rows come out by Id, the order in which the loop above filled inMemory, so the two
            // lists can be compared as they are.
            const QString text = prefix + QStringLiteral("SELECT \"Id\" FROM %1 WHERE %2 ORDER BY \"Id\"").arg(sieve, where);
            // Without parameters exec() has already run the query here. With them this only
            // prepares it, and the run follows once the values are bound.
            bool done = parameters.isEmpty() ? query.exec(text) : query.prepare(text);
            for (const QVariant &parameter : std::as_const(parameters))
                query.addBindValue(parameter);
            if (done && !parameters.isEmpty())
                done = query.exec();
            if (!done)
                qFatal("%s", qPrintable(query.lastError().text()));
            QStringList lines;
            // SQLite's EXPLAIN QUERY PLAN puts its description in the fourth column, after three
            // numbers. The server's EXPLAIN has a single text column, and the plain query has only
            // the Id.
            while (query.next())
                lines << query.value(m_backend == Backend::SQLite && !prefix.isEmpty() ? 3 : 0).toString();
            return lines;
        };
        for (const QString &id : run(QString()))
            result.inSql << id.toInt();
        result.plan = run(m_backend == Backend::SQLite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN "))
                          .join(QLatin1Char('\n'));
        // The index's name is not part of the table's name, SieveRows, so finding it in the plan
        // means that the index is read.
        result.usesIndex = result.plan.contains(QLatin1String("SieveName"));
        // The setting belongs to the session, and the later tests use the same connection.
        if (m_backend == Backend::PostgreSQL)
            QSqlQuery(db()).exec(QStringLiteral("RESET enable_seqscan"));
        // Each data row calls this method again and creates the table anew. The index goes with
        // the table.
        exec(QStringLiteral("DROP TABLE %1").arg(sieve));
        return result;
    }

    // QVERIFY2 records a failure and returns from this method, not from the caller, so a caller
    // goes on after a failed statement.
    void exec(const QString &sql)
    {
        QSqlQuery query(db());
        QVERIFY2(query.exec(sql), qPrintable(query.lastError().text() + QLatin1String(": ") + sql));
    }


    // A server's text columns usually sort by a language's rules, not by code point; the fixture's
    // do too when the server has ICU, so that the filter's own order is what is tested.
    QString postgresTextCollation()
    {
        // Returns a clause with a leading space, ready to follow the column's type, or an empty
        // text when the collation isn't there or the query fails. Under such an order élodie comes
        // before Smith, so "Name < 'Smith'" gives rows 3, 4 and 5 only if the filter's SQL asks
        // for code point order itself.
        QSqlQuery query(db());
        if (query.exec(QStringLiteral("SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu'")) && query.next())
            return QStringLiteral(" COLLATE \"und-x-icu\"");
        return QString();
    }

    // Only text columns get the collation, because PostgreSQL refuses one on types such as bigint.
    // Name becomes varchar(40) COLLATE "und-x-icu" where the server has it.
    QString columnType(const Column &column)
    {
        if (m_backend == Backend::SQLite)
            return QLatin1String(column.sqliteType);
        if (column.type == FieldType::String)
            return QLatin1String(column.postgresType) + postgresTextCollation();
        return QLatin1String(column.postgresType);
    }

    void createFixture()
    {
        QStringList definitions;
        QStringList placeholders;
        // Definitions and placeholders are built in one pass, so there is one ? for each column,
        // in the table's order.
        for (const Column &column : columns) {
            definitions << QStringLiteral("\"%1\" %2").arg(QLatin1String(column.name), columnType(column));
            placeholders << QStringLiteral("?");
        }
        exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table(), definitions.join(QStringLiteral(", "))));
        QSqlQuery insert(db());
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table(), placeholders.join(u','))));
        for (const QVariantList &row : fixtureRows) {
            for (int i = 0; i < int(std::size(columns)); ++i) {
                // Rows may stop early and the rest is null: row 8 has six values, so Start and
                // everything after it is null. No row reaches Photo, which is there for the error
                // of a picture field.
                const QVariant value = i < row.size() ? row[i] : QVariant();
                // Binds the value in the form the engine stores on this back end. The filter's SQL
                // is written for that form, so a date or amount bound in another form could
                // compare differently.
                insert.addBindValue(ColumnValues::toColumn(columns[i].type, value, m_backend));
            }
            QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
        }
    }

    // Evaluates with a reader that is given field names. Ids come out in the fixture's order,
    // which rises, as matchInSql()'s do.
    QList<int> matchInMemory(const FilterExpression &filter) const
    {
        QList<int> result;
        for (const QVariantList &row : fixtureRows) {
            const auto reader = [&row](const QString &name) {
                const int i = columnIndex(name);
                // A column past the end of a short row reads as null, as createFixture() stores
                // it.
                return i >= 0 && i < row.size() ? row[i] : QVariant();
            };
            if (filter.evaluate(reader))
                result << row[0].toInt();
        }
        return result;
    }

    // The same rows through evaluateIndexed(), whose reader gets a field's place in fieldNames()
    // instead of its name. The places are turned into columns once, before the rows, so the reader
    // does no name lookup.
    QList<int> matchInMemoryByNumber(const FilterExpression &filter) const
    {
        QList<int> columnsOfFields;
        for (const QString &name : filter.fieldNames())
            columnsOfFields << columnIndex(name);
        QList<int> result;
        for (const QVariantList &row : fixtureRows) {
            // The strictest reader the contract allows: each read replaces the one before.
            QVariant scratch;
            // Returns a reference to the one scratch value, so the evaluator has to be done with a
            // field before it reads the next. On "Start = Finish" a kept reference to Start would
            // show Finish as well, and row 5, with two different dates, would match.
            const auto reader = [&](int field) -> const QVariant & {
                const int column = columnsOfFields[field];
                scratch = column < row.size() ? row[column] : QVariant();
                return scratch;
            };
            if (filter.evaluateIndexed(reader))
                result << row[0].toInt();
        }
        return result;
    }

    // Runs the rendered condition with its values bound in the order toSql() lists them. SQL
    // errors end the run with qFatal, as QVERIFY can't be used in a method that returns a value.
    // An EngineError is not caught here but left to the caller, and nestingLimit() relies on that.
    QList<int> matchInSql(const FilterExpression &filter)
    {
        const FilterExpression::Sql sql = filter.toSql(m_backend, quoteColumn);
        QSqlQuery query(db());
        const QString text = QStringLiteral("SELECT \"Id\" FROM %1 WHERE %2 ORDER BY \"Id\"").arg(table(), sql.where);
        // The SQL in the message is cut to 300 characters, because longOrList() makes a condition
        // of thousands of terms.
        if (!query.prepare(text))
            qFatal("prepare failed: %s: %s", qPrintable(query.lastError().text()), qPrintable(text.left(300)));
        for (const QVariant &parameter : sql.parameters)
            query.addBindValue(parameter);
        if (!query.exec())
            qFatal("exec failed: %s: %s", qPrintable(query.lastError().text()), qPrintable(text.left(300)));
        QList<int> result;
        while (query.next())
            result << query.value(0).toInt();
        return result;
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        m_backend = TestBackend::backend();
        QSqlDatabase database;
        if (m_backend == Backend::SQLite) {
            QVERIFY(m_dir.isValid());
            database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
            database.setDatabaseName(m_dir.filePath(QStringLiteral("filter.db")));
        } else {
            database = TestBackend::addServerConnection(TestBackend::serverSettings(), m_connection);
        }
        QVERIFY2(database.open(), qPrintable(database.lastError().text()));
        if (m_backend == Backend::PostgreSQL) {
            // The process number keeps runs that share a server out of each other's tables. The
            // schema has to exist before createFixture(), since table() puts it in front of the
            // name.
            m_schema = QStringLiteral("filter_test_%1").arg(QCoreApplication::applicationPid());
            exec(QStringLiteral("CREATE SCHEMA \"%1\"").arg(m_schema));
        }
        // SQLite keeps added functions with the connection, not in the database file, so they must
        // be installed on this one, after it is opened and before a filter runs on it.
        TextRules::installSqliteFunctions(database);
        refuseQuotedStrings(database);
        createFixture();
    }

    void cleanupTestCase()
    {
        // There is no connection if initTestCase() ended before it added one, for example when the
        // temporary directory could not be made.
        if (!QSqlDatabase::contains(m_connection))
            return;
        // The table goes first, since DROP SCHEMA without CASCADE refuses a schema that still
        // holds something. On SQLite the file is deleted with its directory.
        if (!m_schema.isEmpty()) {
            exec(QStringLiteral("DROP TABLE %1").arg(table()));
            exec(QStringLiteral("DROP SCHEMA \"%1\"").arg(m_schema));
        }
        // The handle used for closing is a temporary and is gone by the next line.
        // removeDatabase() expects that no handle to the connection is left.
        QSqlDatabase::database(m_connection).close();
        QSqlDatabase::removeDatabase(m_connection);
    }

    // Each row gives a filter, whether case is ignored, and the Ids it must find in rising order.
    // The Ids are worked out from fixtureRows, so a change to a fixture row can touch many rows
    // here.
    void sameRowsInMemoryAndSql_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<int>>("expected");

        // The rules' own filters.
        QTest::newRow("active position-staff rows")
            << "((ContactCode = 17) and (Active = True))" << false << ids({1, 4, 6});
        QTest::newRow("users only") << "Type = 'U'" << false << ids({1});
        QTest::newRow("users only, case-insensitive") << "Type = 'U'" << true << ids({1, 6});
        QTest::newRow("double-quoted text") << "type = \"HROther\"" << false << ids({3});
        // Of the rows with contact 17, row 1 has no end and row 2 starts and ends on the day
        // itself, so both are in. Row 4 ended in 2023 and row 6 starts in 2025.
        QTest::newRow("position at a date")
            << "((Start <= '2024-03-05') OR (Start = null)) and ((Finish >= '2024-03-05') OR (Finish = null)) "
               "and (ContactCode = 17)"
            << false << ids({1, 2});
        // Row 2 covers the day but is inactive, while rows 3, 4 and 6 are active though they start
        // later or have ended. Row 7 starts later and is inactive, so flag and dates agree.
        QTest::newRow("active flag disagrees with dates")
            << "((((Start <= '2024-03-05') and ((Finish >= '2024-03-05') or (Finish = NULL))) and Active = False) "
               "or (((Start > '2024-03-05') or ((Finish < '2024-03-05') and (Finish <> NULL))) and Active = True))"
            << false << ids({2, 3, 4, 6});
        // The same test narrowed by the staff code: of rows 2, 3, 4 and 6 only row 4 has a code
        // above zero. Row 2 has 0, and rows 3 and 6 have null.
        QTest::newRow("employment tied to a position")
            << "(((PositionStaffCode <> NULL) and (PositionStaffCode > 0)) and ((((Start <= '2024-03-05') and "
               "((Finish >= '2024-03-05') or (Finish = NULL))) and Active = False) or (((Start > '2024-03-05') or "
               "((Finish < '2024-03-05') and (Finish <> NULL))) and Active = True)))"
            << false << ids({4});
        // AND binds tighter than OR: an employee not hired yet is selected whatever the flag.
        QTest::newRow("terminations, second half unbracketed")
            << "(((Start <= '2024-03-05') and ((Finish >= '2024-03-05') or (Finish = NULL)) and Active = True) or "
               "((Start > '2024-03-05') or ((Finish < '2024-03-05') and (Finish <> NULL)) and Active = False))"
            << false << ids({1, 3, 6, 7});
        // The number is compared as text, and each type that isn't null differs from "5". Rows 5
        // and 8 to 12 have no type and stay out.
        QTest::newRow("number against a text field") << "Type <> 5" << false << ids({1, 2, 3, 4, 6, 7});
        QTest::newRow("period filter") << "(Start >= '2024-03-01') and (Start <= '2024-03-31')" << false
                                       << ids({2, 3, 7});
        QTest::newRow("period filter, open end") << "(Start >= '2024-03-06')" << false << ids({3, 6, 7});
        QTest::newRow("current assignments") << "(ContactCode = 17) and (Finish = null)" << false << ids({1, 6});
        QTest::newRow("company contacts but staff") << "(ContactCode = 17) and (Type <> 'HRStaff')" << false
                                                    << ids({1, 2, 6});
        QTest::newRow("linked entries") << "(ContactCode = 17) or (ContactCode = 18)" << false
                                        << ids({1, 2, 3, 4, 6});
        QTest::newRow("tab filter chain") << "ContactCode = 17 and Type = 'U'" << false << ids({1});
        QTest::newRow("list filter") << "(Active = True)" << false << ids({1, 3, 4, 6});
        QTest::newRow("terminated = false") << "Active = False" << false << ids({2, 7});
        QTest::newRow("empty child list, text") << "Name = \"xxxxx\"" << false << ids({});
        QTest::newRow("empty child list, integer") << "ContactCode = -9999" << false << ids({});
        // A number may stand against a date and here finds nothing, while a text that is no date
        // is refused when parsed, as malformedFilters_data() shows for 'soon'.
        QTest::newRow("empty child list, date") << "Start = -9999" << false << ids({});
        QTest::newRow("quoted product") << "Type = 'HRStaff'" << false << ids({4, 7});

        // The filter editor's forms.
        QTest::newRow("begins with") << "Name  LIKE 'Sm%'" << false << ids({1, 5});
        QTest::newRow("begins with, case-insensitive") << "Name LIKE 'Sm%'" << true << ids({1, 2, 5, 6});
        QTest::newRow("ends with") << "Name LIKE '%th'" << false << ids({1, 5, 6});
        QTest::newRow("contains") << "Name LIKE '%it%'" << false << ids({1, 2, 6});
        // Row 5's name really is Sm_th, so the underscore in the pattern matches both an i and an
        // underscore.
        QTest::newRow("one character") << "Name LIKE 'Sm_th'" << false << ids({1, 5});
        QTest::newRow("star is not a wildcard") << "Name LIKE 'Star*%'" << false << ids({7});
        QTest::newRow("not like") << "Name NOT LIKE 'Sm%'" << false << ids({2, 3, 4, 6, 7, 8, 9, 10, 11, 12});
        QTest::newRow("day equals") << "  extract(day from Start) = 5" << false << ids({2});
        QTest::newRow("month greater") << "extract(month from Start) > 3" << false << ids({5});
        QTest::newRow("year equals on a timestamp") << "EXTRACT(YEAR FROM Created) = 2024" << false
                                                    << ids({1, 2, 5, 7});
        // Dates with slashes are read day first, as 1 to 31 March, and give the same rows as the
        // period filter above. Read month first, 31/03/2024 would be no date.
        QTest::newRow("two comparisons")
            << "(Start >= '01/03/2024') AND (Start <= '31/03/2024')" << false << ids({2, 3, 7});
        QTest::newRow("day-first date") << "Start = '05/03/2024'" << false << ids({2});

        // The language itself.
        QTest::newRow("empty text") << "  " << false << ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        QTest::newRow("names in any case and bracketed") << "[contactcode] = 17 AND NAME = 'Smith'" << false
                                                         << ids({1});
        // NOT binds tightest, then AND, then OR: row 2 is the inactive one with contact 17, and
        // row 5 comes in through contact 19.
        QTest::newRow("keywords in any case") << "contactcode = 17 And Not (active = TRUE) oR ContactCode = 19"
                                              << false << ids({2, 5});
        QTest::newRow("bare Boolean field") << "Active" << false << ids({1, 3, 4, 6});
        // A comparison with null is false here, not unknown, so NOT makes it true and rows 5 and 8
        // to 12 match. Plain SQL would drop them, so the rendered condition has to settle nulls
        // before it negates.
        QTest::newRow("not of a null comparison is true") << "NOT (Active = True)" << false
                                                          << ids({2, 5, 7, 8, 9, 10, 11, 12});
        QTest::newRow("not of a date comparison") << "not (Finish > '2024-01-01')" << false
                                                  << ids({1, 3, 4, 6, 8, 9, 10, 11, 12});
        QTest::newRow("is null") << "Type IS NULL" << false << ids({5, 8, 9, 10, 11, 12});
        QTest::newRow("is not null") << "PositionStaffCode is not null and PositionStaffCode < 3" << false
                                     << ids({2, 5, 7});
        QTest::newRow("null on the left") << "NULL = Finish" << false << ids({1, 3, 6, 8, 9, 10, 11, 12});
        // <> is not the same as NOT with =. Rows 5 and 8 to 12 have a null Type and are left out
        // here, while NOT (Type = 'U') would take them.
        QTest::newRow("<> skips nulls") << "Type <> 'U'" << false << ids({2, 3, 4, 6, 7});
        // Row 5 is in because _ (0x5F) comes before i (0x69), and row 6 is out because s (0x73)
        // comes after S (0x53).
        QTest::newRow("text order is by code point") << "Name < 'Smith'" << false << ids({3, 4, 5});
        // Ignoring case compares capitals, which moves row 5: _ (0x5F) comes after I (0x49), so
        // Sm_th is now greater than smith and stays out.
        QTest::newRow("text order, case-insensitive") << "Name <= 'smith'" << true << ids({1, 3, 4, 6});
        QTest::newRow("doubled quote") << "Name = 'O''Brien'" << false << ids({4});
        QTest::newRow("upper") << "UPPER(Name) = 'SMITH'" << false << ids({1, 6});
        QTest::newRow("lower") << "lower(Type) = 'hrstaff'" << false << ids({4, 7});
        QTest::newRow("currency") << "Salary > 1000" << false << ids({1, 2, 6, 7});
        QTest::newRow("decimal") << "Salary = 1000.5" << false << ids({1});
        // The constant must keep its fraction. Rounded up to 19, it would lose row 5, whose code
        // is 19.
        QTest::newRow("decimal against an integer") << "ContactCode > 18.5" << false << ids({5, 7});
        // The quoted number is compared as a number. As texts, 500 would come after 2000 and row 4
        // would match too.
        QTest::newRow("number written as text") << "Salary >= '2000'" << false << ids({2, 7});
        QTest::newRow("zero is not null") << "Salary = 0" << false << ids({5});
        // A date stands for its midnight: row 2, created at 00:00 on 5 March, matches, and row 1,
        // created at 10:00 that day, does not.
        QTest::newRow("timestamp against a date") << "Created <= '2024-03-05'" << false << ids({2, 4, 5});
        QTest::newRow("timestamp with time") << "Created >= '2024-03-05 09:30'" << false << ids({1, 6, 7});
        QTest::newRow("time") << "Shift >= '09:00'" << false << ids({2, 4});
        QTest::newRow("time with seconds") << "Shift < '08:30:01'" << false << ids({1});
        QTest::newRow("field against field") << "Start = Finish" << false << ids({2, 7});
        // The date field counts as midnight as well. Row 7 was created on its start date, but at
        // 18:00, so only row 2 is equal.
        QTest::newRow("timestamp against a date field") << "Created = Start" << false << ids({2});
        // Compared as texts, "10" would be less than "9" and the first half would be true for
        // every row.
        QTest::newRow("constants compare as numbers") << "(10 < 9) or (2 > 1 and ContactCode = 18)" << false
                                                      << ids({3});
        // The doubled quote keeps the text open, so everything up to the last quote is one value
        // that no name equals.
        QTest::newRow("hostile text stays a value") << "Name = 'x'') OR (1 = 1) --'" << false << ids({});
        // %1 and %2 are the marks that QString::arg() replaces, so these values would change if
        // they ever passed through it on their way into the SQL.
        QTest::newRow("percent signs stay text") << "Name = '%1%2' or Name LIKE '%1%'" << false << ids({});
        // An empty text is a value and null is not, so rows without a type are left out here as
        // well.
        QTest::newRow("empty text literal") << "Type <> ''" << false << ids({1, 2, 3, 4, 6, 7});
        QTest::newRow("empty text literal, equal") << "Name = ''" << false << ids({});
        // The NUL is joined in as a QChar, because one inside a C string literal would end the
        // filter's text there.
        const QString nul(QChar(0));
        QTest::newRow("NUL in a pattern") << "Name LIKE 'Sm" + nul + "%'" << false << ids({});
        QTest::newRow("NUL in a negated pattern") << "Name NOT LIKE '%" + nul + "'" << false
                                                  << ids({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        // Tests on two fields are mixed, and one has its constant on the left, so tests on the
        // same field can be gathered only if none gets lost. Row 3 has contact 18 and comes in
        // through 'Jones' alone.
        QTest::newRow("runs of equal tests on one field")
            << "ContactCode = 19 or Name = 'Jones' or ContactCode = 20 or Name = 'Smith' or 17 = ContactCode"
            << false << ids({1, 2, 3, 4, 5, 6, 7});
        QTest::newRow("runs of equal tests, case-insensitive")
            << "Name = 'smith' or Name = 'JONES' or Type = 'hrother'" << true << ids({1, 3, 6});
        // Rows 8 to 12 have no contact code. They must stay in when the tests are gathered into
        // one, as they would with each test negated by itself.
        QTest::newRow("not of a run of equal tests") << "not (ContactCode = 17 or ContactCode = 18)" << false
                                                     << ids({5, 7, 8, 9, 10, 11, 12});

        // Case and characters beyond ASCII, the same on every path.
        QTest::newRow("accented capital, case-insensitive") << "Name = 'élodie'" << true << ids({8, 9});
        QTest::newRow("accented capital, case-sensitive") << "Name = 'élodie'" << false << ids({8});
        // SQLite's own upper() changes only ASCII letters and would leave é as it is, which would
        // lose row 8.
        QTest::newRow("upper of an accent") << "UPPER(Name) = 'ÉLODIE'" << false << ids({8, 9});
        QTest::newRow("lower of an accent") << "LOWER(Name) = 'élodie'" << false << ids({8, 9});
        // The capitals of Straße are STRASSE, so texts of different length can be equal. Comparing
        // small letters would not find the row, since ß stays ß there.
        QTest::newRow("sharp s is two capitals") << "Name = 'STRASSE'" << true << ids({10});
        // A capital Σ becomes ς at the end of a word and σ elsewhere, so small letters can't be
        // made one character at a time without looking at the neighbours.
        QTest::newRow("final sigma") << "LOWER(Name) = 'οδυσσεας'" << false << ids({12});
        QTest::newRow("like, accent ignoring case") << "Name LIKE 'ÉL%'" << true << ids({8, 9});
        // The emoji is two UTF-16 units but one character, so _ has to step over both.
        QTest::newRow("underscore is one character") << "Name LIKE '_y'" << false << ids({11});
        // The sign compared with is U+FB00 and the emoji U+1F600, so the emoji is greater. By
        // UTF-16 units it would be smaller, as its first unit is 0xD83D.
        QTest::newRow("order by code point beyond U+FFFF") << "Name > 'ﬀ'" << false << ids({11});

        // Caseless equalities and prefixes that the caseless index is asked first.
        QTest::newRow("caseless equality, no sieve for an S") << "Name = 'jONES'" << true << ids({3});
        QTest::newRow("caseless equality, index sieve") << "Type = 'hROTHER'" << true << ids({3});
        QTest::newRow("caseless equality, field second") << "'hrother' = Type" << true << ids({3});
        QTest::newRow("caseless prefix, index sieve") << "Type LIKE 'hr%'" << true << ids({3, 4, 7});
        QTest::newRow("caseless prefix and wildcard") << "Name LIKE 'jo_es'" << true << ids({3});
        // Negating must not lose the rows whose Type is null, 5 and 8 to 12, whatever extra test
        // is put in front for the index.
        QTest::newRow("not of a sieved equality") << "NOT (Type = 'hrother')" << true
                                                  << ids({1, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        QTest::newRow("sieved equality under OR") << "Type = 'hrother' OR Type = 'u'" << true << ids({1, 3, 6});
    }

    // Each way is compared with the expected Ids and not just with the others, so a mistake they
    // have in common still shows. The first check also makes sure that text() returns the filter
    // unchanged, spaces included.
    void sameRowsInMemoryAndSql()
    {
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<int>, expected);
        const auto expression = FilterExpression::parse(filter, resolve, caseInsensitive);
        QCOMPARE(expression->text(), filter);
        QCOMPARE(matchInMemory(*expression), expected);
        QCOMPARE(matchInMemoryByNumber(*expression), expected);
        QCOMPARE(matchInSql(*expression), expected);
    }

    // A caseless equality or prefix on a field with a caseless index (COLLATE NOCASE, lower()) is
    // answered from the index, with the rows the evaluator takes, characters beyond ASCII too.
    void caselessFiltersUseTheIndex_data()
    {
        // The second column says whether the plan must name the index. False is just as strict as
        // true: for those filters the index would miss rows.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("indexed");
        QTest::newRow("equality") << "Name = 'marlow'" << true;
        QTest::newRow("prefix") << "Name LIKE 'Mar%'" << true;
        QTest::newRow("prefix ending in z") << "Name LIKE 'maz%'" << true;
        // Only the part before the first wildcard can be looked up in the index; the ending still
        // has to be tested on each row found.
        QTest::newRow("prefix and more") << "Name LIKE 'jo%s'" << true;
        // Maß has the capitals MASS and so equals it, but the index keeps ß as it is, and a lookup
        // of MASS would miss that row.
        QTest::newRow("sharp s folds to SS") << "Name = 'MASS'" << false;
        // The capital of ſ is S, so ſmith begins with sm when case is ignored, yet it is nowhere
        // near s in the index.
        QTest::newRow("long s folds to S") << "Name LIKE 'sm%'" << false;
        QTest::newRow("dotless i folds to I") << "Name = 'ivan'" << false;
        // The capital of ǰ is a J followed by a combining caron, so ǰones matches j% but not jo%.
        // That is why the prefix jo above may use the index and j alone may not.
        QTest::newRow("j with caron begins with J") << "Name LIKE 'j%'" << false;
        QTest::newRow("accent") << "Name = 'jonés'" << false;
    }

    void caselessFiltersUseTheIndex()
    {
        QFETCH(QString, filter);
        QFETCH(bool, indexed);
        const IndexedRun result = runOnIndexedNames(filter, true);
        // The rows are checked before the plan, since reading the index is worth nothing if it
        // gives other rows.
        QCOMPARE(result.inSql, result.inMemory);
        // On a server that orders by a language's rules a prefix is LIKE's, which its index
        // answers only with pattern operators.
        if (m_backend == Backend::SQLite || result.codePointOrder || !filter.contains(QLatin1String("LIKE")))
            QVERIFY2(result.usesIndex == indexed, qPrintable(result.plan + QLatin1Char('\n') + result.where));
    }

    // A case-sensitive LIKE (GLOB on SQLite, its prefix tested first) takes exactly the rows the
    // evaluator takes: capitals, a last letter z or Z, characters beyond ASCII, negation.
    void caseSensitiveLikeAsInMemory_data()
    {
        // The expected names stand in the order of indexedNames(). The filler rows are left out,
        // because the test drops them before it compares.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("prefix") << "Name LIKE 'Sm%'" << QStringList{"Smith", "Smz", "SmZ", "Sm{", "Smé", "Sm"};
        QTest::newRow("capitals") << "Name LIKE 'SM%'" << QStringList{"SMITH", "SMé"};
        // Sm{ comes right after the names that begin with Smz, and SmZ differs only by case;
        // neither may slip in.
        QTest::newRow("prefix ending in z") << "Name LIKE 'Smz%'" << QStringList{"Smz"};
        QTest::newRow("prefix ending in Z") << "Name LIKE 'SmZ%'" << QStringList{"SmZ"};
        QTest::newRow("prefix before _") << "Name LIKE 'Sm_th'" << QStringList{"Smith"};
        // The last letter counts by case too: JOSS ends in a capital S and stays out.
        QTest::newRow("prefix, % and more") << "Name LIKE 'J%s'" << QStringList{"Jones", "Jonés", "Jos"};
        QTest::newRow("no wildcard") << "Name LIKE 'Smith'" << QStringList{"Smith"};
        QTest::newRow("apostrophe") << "Name LIKE 'O''B%'" << QStringList{"O'Brien"};
        QTest::newRow("beyond ASCII") << "Name LIKE 'Smé%'" << QStringList{"Smé"};
        QTest::newRow("GLOB's own characters") << "Name LIKE 'ma{%'" << QStringList{"ma{"};
        // With a wildcard first there is no prefix to test, and ſmith matches because only its
        // first letter differs.
        QTest::newRow("no prefix") << "Name LIKE '%mith'" << QStringList{"Smith", "ſmith", "smith"};
        QTest::newRow("negated") << "Name NOT LIKE 'S%'"
                                 << QStringList{"Jones", "jONES", "Jonés", "JONÉS", "Jo", "Joñ", "Marlow", "MARLOW", "Marlowe",
                                                "maR", "mar-x", "Maß", "MASS", "Maz", "MAZUR", "ma{", "Mb", "ǰones", "ſmith", "ıvan",
                                                "Ivan", "Jos", "JOSS", "smith", "O'Brien"};
    }

    void caseSensitiveLikeAsInMemory()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        const IndexedRun result = runOnIndexedNames(filter, false);
        QStringList matched;
        // "Name NOT LIKE 'S%'" takes every filler row as well. They are dropped here to keep the
        // expected lists short, but the comparison of SQL with memory below still covers them.
        for (int id : result.inMemory)
            if (id < indexedNames().size())
                matched << indexedNames().at(id);
        QCOMPARE(matched, expected);
        QCOMPARE(result.inSql, result.inMemory);
    }

    // SQLite's GLOB stops at a NUL of the text, the evaluator reads the text whole. (The server
    // stores no NUL in a text.)
    void nulInTheTextMatchesAsInMemory_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("caseInsensitive");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("ends with") << "Name LIKE '%cd'" << false << ids({1, 2});
        // Row 1 is Ab, a NUL and cd. Read only up to the NUL it would equal the pattern, so an
        // empty result shows that the whole text was used.
        QTest::newRow("the part before the NUL") << "Name LIKE 'Ab'" << false << ids({});
        // The underscore takes the NUL like any other character. Row 2, Abcd, has nothing between
        // Ab and cd for it.
        QTest::newRow("one character is the NUL") << "Name LIKE 'Ab_cd'" << false << ids({1});
        QTest::newRow("negated") << "Name NOT LIKE '%cd'" << false << ids({3});
        QTest::newRow("ignoring case") << "Name LIKE '%CD'" << true << ids({1, 2});
        QTest::newRow("prefix") << "Name LIKE 'Ab%'" << false << ids({1, 2, 3});
        // In row 1 the NUL stands where the pattern wants c, so only row 2 matches.
        QTest::newRow("prefix beyond the NUL") << "Name LIKE 'Abc%'" << false << ids({2});
        QTest::newRow("prefix, % and more") << "Name LIKE 'Ab%x'" << false << ids({3});
        QTest::newRow("prefix and the NUL") << "Name LIKE 'Ab_c%'" << false << ids({1});
        QTest::newRow("negated prefix") << "Name NOT LIKE 'Abc%'" << false << ids({1, 3});
        QTest::newRow("prefix ignoring case") << "Name LIKE 'aB%'" << true << ids({1, 2, 3});
    }

    void nulInTheTextMatchesAsInMemory()
    {
        if (m_backend != Backend::SQLite)
            QSKIP("a server text holds no NUL");
        QFETCH(QString, filter);
        QFETCH(bool, caseInsensitive);
        QFETCH(QList<int>, expected);
        const QList<QVariantList> rows = {{1, QStringLiteral("Ab") + QChar(0) + QStringLiteral("cd")},
                                          {2, QStringLiteral("Abcd")},
                                          {3, QStringLiteral("Ab") + QChar(0) + QStringLiteral("x")}};
        QSqlQuery query(db());
        // The first data row creates and fills the table. For the later ones CREATE TABLE fails
        // because the table is there already, and the rows are not inserted twice.
        if (query.exec(QStringLiteral("CREATE TABLE \"NulRows\" (\"Id\" INTEGER, \"Name\" VARCHAR(40))"))) {
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO \"NulRows\" VALUES (?, ?)")));
            for (const QVariantList &row : rows) {
                query.addBindValue(row[0]);
                query.addBindValue(row[1]);
                QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            }
        }
        const auto expression = FilterExpression::parse(filter, resolve, caseInsensitive);
        QList<int> inMemory;
        for (const QVariantList &row : rows) {
            // Any name other than Id reads the text column, which is enough for filters that use
            // Name only.
            if (expression->evaluate([&row](const QString &name) { return name == QLatin1String("Id") ? row[0] : row[1]; }))
                inMemory << row[0].toInt();
        }
        QCOMPARE(inMemory, expected);
        const FilterExpression::Sql sql = expression->toSql(m_backend, quoteColumn);
        QVERIFY(query.prepare(QStringLiteral("SELECT \"Id\" FROM \"NulRows\" WHERE %1 ORDER BY \"Id\"").arg(sql.where)));
        for (const QVariant &parameter : sql.parameters)
            query.addBindValue(parameter);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        QList<int> inSql;
        while (query.next())
            inSql << query.value(0).toInt();
        QCOMPARE(inSql, expected);
    }

    // Every constant, text or number, has to leave the condition as a parameter, in the order the
    // filter names them. The doubled quote arrives as a single one, so the value is bound as it
    // was meant.
    void valuesNeverEnterTheSql()
    {
        const auto expression = FilterExpression::parse(
            QStringLiteral("(Name = 'Robert''); DROP TABLE x; --') or (ContactCode = 12345)"), resolve);
        const FilterExpression::Sql sql = expression->toSql(m_backend, quoteColumn);
        QVERIFY(!sql.where.contains(QLatin1String("Robert")));
        QVERIFY(!sql.where.contains(QLatin1String("12345")));
        QCOMPARE(sql.parameters.size(), 2);
        QCOMPARE(sql.parameters.at(0).toString(), QStringLiteral("Robert'); DROP TABLE x; --"));
    }

    // The rules build long OR lists from key lists; they must neither nest deeply nor fail in SQL.
    void longOrList()
    {
        // The codes 1000 to 3999 are in no fixture row and only the last term finds row 3, so the
        // whole list must be read to get the answer. SQLite by default limits an expression's
        // depth to 1000, which a plain chain of 3001 ORs would exceed.
        QStringList terms;
        for (int code = 1000; code < 4000; ++code)
            terms << QStringLiteral("(ContactCode = %1)").arg(code);
        terms << QStringLiteral("(ContactCode = 18)");
        const auto expression = FilterExpression::parse(terms.join(QStringLiteral(" or ")), resolve);
        QCOMPARE(matchInMemory(*expression), ids({3}));
        QCOMPARE(matchInSql(*expression), ids({3}));
    }

    // A name's place in this list is the number evaluateIndexed() hands to its reader, so
    // contactcode must not get an entry of its own. START keeps the filter's spelling and not the
    // column's, which is why matchInMemoryByNumber() looks it up without regard to case.
    void fieldNamesOncePerFieldInFirstSpelling()
    {
        const auto expression = FilterExpression::parse(
            QStringLiteral("((ContactCode = 17) and (contactcode > 1) and [Active]) or extract(year from START) = 1"),
            resolve);
        QCOMPARE(expression->fieldNames(), QStringList({"ContactCode", "Active", "START"}));
    }

    // Positions count from 1, and an error at the end points one past the last character:
    // "ContactCode = " has 14 characters and gives 15. The problem is only a part of the message.
    void malformedFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("problem");

        QTest::newRow("unknown field") << "Foo = 1" << 1 << "unknown field Foo";
        QTest::newRow("unknown field inside") << "((ContactCode = 17) and (Bogus = True))" << 26
                                              << "unknown field Bogus";
        QTest::newRow("missing close") << "(ContactCode = 17" << 18 << "expected ')'";
        QTest::newRow("missing value") << "ContactCode = " << 15 << "unexpected end";
        QTest::newRow("doubled operator") << "ContactCode == 17" << 14 << "unexpected '='";
        // The position is that of the opening quote, not the end of the filter where the missing
        // quote is noticed.
        QTest::newRow("unterminated text") << "Name = 'Smith" << 8 << "unterminated text";
        QTest::newRow("unterminated name") << "[Name = 'x'" << 1 << "unterminated name";
        QTest::newRow("not a date") << "(Start <= 'soon')" << 11 << "'soon' is not a date";
        // The form is right but the day does not exist, so checking the digits alone is not
        // enough.
        QTest::newRow("impossible date") << "Start = '2024-02-30'" << 9 << "is not a date";
        QTest::newRow("not a number") << "ContactCode = 'abc'" << 15 << "'abc' is not an integer";
        QTest::newRow("trailing words") << "ContactCode = 17 Active" << 18 << "unexpected 'Active'";
        QTest::newRow("ordered null") << "Finish > NULL" << 8 << "NULL can only be compared with = or <>";
        QTest::newRow("pattern not quoted") << "Name LIKE Type" << 11 << "LIKE needs a quoted pattern";
        QTest::newRow("like on a number") << "ContactCode LIKE '1%'" << 1 << "LIKE needs text";
        QTest::newRow("bad date part") << "extract(week from Start) = 1" << 9 << "expected YEAR, MONTH or DAY";
        QTest::newRow("extract of text") << "extract(year from Name) = 1" << 19 << "EXTRACT needs a date";
        QTest::newRow("value as condition") << "ContactCode = 17 and Name" << 22 << "expected a condition";
        QTest::newRow("stray character") << "Name ~ 'x'" << 6 << "unexpected character '~'";
        // The message must quote the emoji whole, though it is two UTF-16 units.
        QTest::newRow("stray character beyond U+FFFF") << "Name 😀 'x'" << 6 << "unexpected character '😀'";
        QTest::newRow("unknown function") << "Foo(Name) = 1" << 1 << "unknown function Foo";
        QTest::newRow("text against number") << "Name = ContactCode" << 6 << "cannot compare text with an integer";
        QTest::newRow("picture field") << "Photo = 'x'" << 1 << "cannot be filtered on";
        QTest::newRow("empty parentheses") << "()" << 2 << "expected a value";
        // The %1 in the filter must come through the building of the message unchanged;
        // malformedFilters() looks for the filter word for word.
        QTest::newRow("percent signs in the text") << "ContactCode LIKE '%1%'" << 1 << "LIKE needs text";
        // Twenty nines do not fit in a 64-bit integer, so this has to be refused without an
        // overflow.
        QTest::newRow("number far out of range for a date") << "Start <= 99999999999999999999" << 10
                                                             << "is not a date";
    }

    // Bad input never overflows the stack: nesting has a limit, and the message quotes a part of
    // the input only.
    void nestingLimit_data()
    {
        // Parentheses, NOT and function calls can each nest, so each gets a row far beyond the
        // limit and one that must be accepted.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("20,000 parentheses")
            << QString(20000, QLatin1Char('(')) + "Active" + QString(20000, QLatin1Char(')')) << false;
        QTest::newRow("100,000 NOTs") << QStringLiteral("NOT ").repeated(100000) + "Active" << false;
        QTest::newRow("5,000 UPPERs")
            << QStringLiteral("UPPER(").repeated(5000) + "Name" + QString(5000, QLatin1Char(')')) + " = 'X'" << false;
        QTest::newRow("100 parentheses") << QString(100, QLatin1Char('(')) + "Active" + QString(100, QLatin1Char(')'))
                                         << true;
        QTest::newRow("100 NOTs") << QStringLiteral("NOT ").repeated(100) + "Active" << true;
        QTest::newRow("NOT and AND, 12 deep")
            << QStringLiteral("NOT (Active AND ").repeated(12) + "Active" + QString(12, QLatin1Char(')')) << true;
        QTest::newRow("OR and AND, 12 deep")
            << QStringLiteral("(ContactCode = 17 OR (Active AND ").repeated(6) + "Active" + QString(12, QLatin1Char(')'))
            << true;
        QTest::newRow("UPPER, 12 deep")
            << QStringLiteral("UPPER(").repeated(12) + "Name" + QString(12, QLatin1Char(')')) + " = 'SMITH'" << true;
    }

    // The inner try covers only the two evaluations, so a filter refused by parse() goes to the
    // outer handler and one that is merely too deep for the back end to the inner. On PostgreSQL
    // an EngineError fails the test.
    void nestingLimit()
    {
        QFETCH(QString, filter);
        QFETCH(bool, accepted);
        try {
            const auto expression = FilterExpression::parse(filter, resolve);
            QVERIFY(accepted);
            try {
                QCOMPARE(matchInSql(*expression), matchInMemory(*expression));
            } catch (const EngineError &) {
                // Too deep for SQLite's parser: a dataset evaluates it in memory.
                QCOMPARE(m_backend, Backend::SQLite);
            }
        } catch (const FilterError &error) {
            QVERIFY2(!accepted, qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("nested deeper than")), qPrintable(error.message().left(500)));
            // The longest filter here has over 400,000 characters, so a message under 1000 can't
            // have quoted it whole.
            QVERIFY2(error.message().size() < 1000, qPrintable(error.message().left(500)));
        }
    }

    // A message's quote of a long input is cut between characters, never inside a pair.
    void excerptsKeepWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("position");
        const QString pair = QStringLiteral("😀");
        // The pair takes the places 299 and 300, counted from 0, so a cut after 300 units would
        // fall between its halves.
        QTest::newRow("pair at the end of the cut") << QString(299, QLatin1Char('x')) + pair + QString(100, QLatin1Char('y')) << -1;
        QTest::newRow("pair at the start of the cut")
            << QString(99, QLatin1Char('x')) + pair + QString(600, QLatin1Char('y')) << 250;
        // In a text of pairs alone each cut at an odd place splits one, so a cut has to move to an
        // even place.
        QTest::newRow("pairs only") << pair.repeated(400) << 301;
    }

    void excerptsKeepWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        const QString quoted = excerpt(text, position);
        // Makes sure that the text was cut at all; otherwise the loop below would prove nothing.
        QVERIFY(quoted.size() < text.size());
        for (qsizetype i = 0; i < quoted.size(); ++i) {
            // A high half must be followed at once by its low half, and the ++i inside the check
            // steps over it. A low half met on its own has therefore lost its partner.
            if (quoted[i].isHighSurrogate())
                QVERIFY2(i + 1 < quoted.size() && quoted[++i].isLowSurrogate(), "a pair was cut");
            else
                QVERIFY2(!quoted[i].isLowSurrogate(), "a pair was cut");
        }
    }

    // These filters are short enough to be quoted whole. The position is tested with endsWith,
    // because with contains a wanted position 1 would also be found in "at position 18".
    void malformedFilters()
    {
        QFETCH(QString, filter);
        QFETCH(int, position);
        QFETCH(QString, problem);
        try {
            FilterExpression::parse(filter, resolve);
            QFAIL("no error");
        } catch (const FilterError &error) {
            const QString message = error.message();
            QVERIFY2(message.contains(QLatin1Char('"') + filter + QLatin1Char('"')), qPrintable(message));
            QVERIFY2(message.contains(problem), qPrintable(message));
            QVERIFY2(message.endsWith(QStringLiteral(" at position %1").arg(position)), qPrintable(message));
        }
    }
};

// The tests need an application object but no window system, so this main creates a
// QCoreApplication. The class is defined in a .cpp file, which is why its moc output is included
// below.
QTEST_GUILESS_MAIN(TestFilter)
#include "tst_filter.moc"
