// Creating TCommonTables over 20,000 contacts with 40,000 address and 40,000 phone rows, beside
// plain first-page queries of the same tables: creation opens every cursor on its first page, so
// the two should stay within a small factor of each other.

#include "BenchModules.h"
#include "BenchRows.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "data/modules/CommonTables.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/catalogue/CodeLists.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Fills contacts, addresses and phones once, then times four ways of reaching the first rows of
// the common tables. One builds and destroys the whole module; the others are plain queries that
// add, step by step, what the module has to do: bare pages, pages on a new connection, and pages
// with each cursor's filter and order. The benchmarks only read after the fill, so they can run in
// any order or alone.
constexpr int Contacts = 20000;

struct Data
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *common = nullptr;

    Data()
    {
        common = data.addDatabase(QStringLiteral("DBCommon"));
        // Every table of the database is created, not just the three filled below, because the
        // module and the raw pages open many others.
        for (const Engine::TableDef *table : Catalogue::tablesOf(QStringLiteral("DBCommon")))
            common->ensureTable(*table);
        common->startTransaction();
        QSqlQuery insert(common->connection());
        // The three inserts are prepared once and reused for all 100,000 rows; only the bound
        // values change, in the order of the placeholders.
        insert.prepare(QStringLiteral("INSERT INTO \"Contact\" (\"Code\", \"Surname\", \"FirstName\", \"AddressCode\", "
                                      "\"PhoneCode\") VALUES (?, ?, ?, ?, ?)"));
        QSqlQuery address(common->connection());
        address.prepare(QStringLiteral("INSERT INTO \"Address\" (\"Code\", \"Type\", \"Street2\") VALUES (?, ?, ?)"));
        QSqlQuery phone(common->connection());
        phone.prepare(QStringLiteral("INSERT INTO \"Phone\" (\"Code\", \"Type\", \"Number\") VALUES (?, ?, ?)"));
        for (int code = 1; code <= Contacts; ++code) {
            insert.addBindValue(code);
            insert.addBindValue(QStringLiteral("Surname%1").arg(code));
            insert.addBindValue(QStringLiteral("First%1").arg(code % 97));
            // The contact's code doubles as the code of its address set and its phone set, so
            // contact 12 owns address rows 12/100 and 12/101 and phone rows 12/105 and 12/106.
            insert.addBindValue(code);
            insert.addBindValue(code);
            insert.exec();
            for (int type : {100, 101}) {
                address.addBindValue(code);
                address.addBindValue(type);
                address.addBindValue(QStringLiteral("%1 High St").arg(code));
                address.exec();
            }
            for (int type : {105, 106}) {
                phone.addBindValue(code);
                phone.addBindValue(type);
                phone.addBindValue(QStringLiteral("9555 %1").arg(code));
                phone.exec();
            }
        }
        common->commit();
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_CreateCommonTables(benchmark::State &state)
{
    Data &made = data();
    // Worked out before the loop, so only the module itself is timed.
    const LocationSettings location = BenchSupport::locationSettings(made.data);
    for (auto _ : state) {
        // The module is local to the pass, so its destruction is timed along with its creation,
        // and the next pass starts with a new one.
        TCommonTables module(location, {});
        if (!module.create())
            state.SkipWithError("creation failed");
    }
}
BENCHMARK(BM_CreateCommonTables)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first page of each table creation opens, read with plain Qt SQL.
void readFirstPages(const QSqlDatabase &connection)
{
    // Repeated names are deliberate: a table stands here once for each unfiltered cursor on it,
    // which gives 20 pages, Contact alone taking four.
    static const QStringList tables = {"Address", "Address", "Phone", "Phone", "Company", "Company", "Contact",
                                       "Contact", "Contact", "Contact", "Country", "Table", "TableCode", "Attachment",
                                       "Report", "ReportFields", "rbTable", "rbField", "rbFolder", "rbItem"};
    for (const QString &table : tables) {
        QSqlQuery page(connection);
        // The quotes are needed, as one of the tables is called Table, a reserved word in SQL.
        page.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 100").arg(table));
        while (page.next())
            benchmark::DoNotOptimize(page.value(0));
    }
}

void BM_RawFirstPages(benchmark::State &state)
{
    Data &made = data();
    // Uses the connection that is already open, so no log-in is counted here.
    for (auto _ : state)
        readFirstPages(made.common->connection());
}
BENCHMARK(BM_RawFirstPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same pages read by a plain program that connects first, as the module does when it is
// made: on the server most of a creation is the log-in's password exchange.
void BM_RawConnectAndFirstPages(benchmark::State &state)
{
    Data &made = data();
    int serial = 0;
    for (auto _ : state) {
        // Qt keeps connections in a register by name; a new name for each pass, "bench-raw-1",
        // "bench-raw-2" and so on, avoids replacing one that is already there.
        const QString name = QStringLiteral("bench-raw-%1").arg(++serial);
        {
            // Lives in its own block because removeDatabase must run when no QSqlDatabase or query
            // still uses the connection; otherwise Qt warns that it is in use.
            QSqlDatabase connection;
            if (made.data.isPostgres()) {
                connection = TestBackend::addServerConnection(made.data.serverSettings(), name);
            } else {
                connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                // Opens the SQLite file in the fixture's own folder.
                connection.setDatabaseName(made.data.folder() + QStringLiteral("/tables.sqlite"));
            }
            if (!connection.open())
                state.SkipWithError(qPrintable(connection.lastError().text()));
            readFirstPages(connection);
            connection.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}
BENCHMARK(BM_RawConnectAndFirstPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first page of every cursor creation opens, each with its filter and order: the pages above
// plus the three filtered Country cursors and the module's code lists on TableCode.
struct CursorPage
{
    // An empty order or filter column leaves out that clause, so most pages can be written with
    // two values. The filter value is a QVariant because its type decides whether it is quoted.
    QString table;
    QStringList order;
    QString filterColumn = {};
    QVariant filterValue = {};
};

QList<CursorPage> cursorPages()
{
    QList<CursorPage> pages = {
        {"Address", {"Code"}},      {"Address", {"Code"}},         {"Phone", {"Code"}},
        {"Phone", {"Code"}},        {"Company", {"Name"}},         {"Company", {"Name"}},
        {"Contact", {"Code"}},      {"Contact", {"Code"}},         {"Contact", {"Code"}},
        {"Contact", {"Surname"}},   {"Country", {"Number"}},       {"Table", {}},
        {"TableCode", {"DescriptionLong"}}, {"Attachment", {}},    {"Report", {"Number"}},
        {"ReportFields", {"Number", "Order"}}, {"rbTable", {"TableName"}}, {"rbField", {}},
        {"rbFolder", {}},           {"rbItem", {}},
        {"Country", {"Name"}, "Type", "C"}, {"Country", {"Name"}, "Type", "S"}, {"Country", {"Name"}, "Type", "B"},
    };
    // The code lists come from the catalogue, so a list added there for this module joins the
    // benchmark by itself. A list numbered 12 and sorted by code would read TableCode where
    // ParentCode = 12, ordered by Code.
    for (const Catalogue::CodeListCursor &cursor : Catalogue::codeListCursors())
        if (qstrcmp(cursor.module, "TCommonTables") == 0)
            pages.append({"TableCode",
                          {cursor.order == Catalogue::ListOrder::ByDescriptionLong ? "DescriptionLong" : "Code"},
                          "ParentCode",
                          cursor.list});
    return pages;
}

// Only wraps the name; a double quote inside it is not doubled, so names passed in must not
// contain one.
QString quoted(const QString &name)
{
    return u'"' + name + u'"';
}

void BM_RawCursorPages(benchmark::State &state)
{
    Data &made = data();
    // Collected before the loop, so walking the catalogue is not timed, while putting each
    // statement together is.
    const QList<CursorPage> pages = cursorPages();
    for (auto _ : state) {
        for (const CursorPage &page : pages) {
            // The entry for Country with Type "C" becomes SELECT * FROM "Country" WHERE "Type" =
            // 'C' ORDER BY "Name" LIMIT 100. A value that is not a string goes in without quotes.
            QString sql = QStringLiteral("SELECT * FROM ") + quoted(page.table);
            // The filters are constants: written into the text, as the first-page queries are.
            if (!page.filterColumn.isEmpty())
                sql += QStringLiteral(" WHERE %1 = %2")
                           .arg(quoted(page.filterColumn), page.filterValue.typeId() == QMetaType::QString
                                                               ? u'\'' + page.filterValue.toString() + u'\''
                                                               : page.filterValue.toString());
            QStringList order;
            for (const QString &column : page.order)
                order << quoted(column);
            if (!order.isEmpty())
                sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
            QSqlQuery query(made.common->connection());
            if (!query.exec(sql + QStringLiteral(" LIMIT 100")))
                state.SkipWithError(qPrintable(sql));
            // Stepping through the rows makes the driver deliver the whole page, not just run the
            // statement.
            while (query.next())
                benchmark::DoNotOptimize(query.value(0));
        }
    }
    // Reports how many pages a pass read: the 23 written out above plus the module's code lists.
    state.counters["cursors"] = double(pages.size());
}
BENCHMARK(BM_RawCursorPages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
