// Creating TCommonTables over 20,000 contacts with 40,000 address and 40,000 phone rows, beside
// plain first-page queries of the same tables: creation opens every cursor on its first page, so
// the two should stay within a small factor of each other.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/modules/CommonTables.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

constexpr int Contacts = 20000;

struct Data
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *common = nullptr;

    Data()
    {
        common = data.addDatabase(QStringLiteral("DBCommon"));
        for (const Engine::TableDef *table : Catalogue::tablesOf(QStringLiteral("DBCommon")))
            common->ensureTable(*table);
        common->startTransaction();
        QSqlQuery insert(common->connection());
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
    LocationSettings location;
    location.CommonDir = made.data.folder();
    for (auto _ : state) {
        TCommonTables module(location, {});
        if (!module.create())
            state.SkipWithError("creation failed");
    }
}
BENCHMARK(BM_CreateCommonTables)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first page of each table creation opens, read with plain Qt SQL.
void BM_RawFirstPages(benchmark::State &state)
{
    Data &made = data();
    const QStringList tables = {"Address", "Address", "Phone", "Phone", "Company", "Company", "Contact", "Contact",
                                "Contact", "Contact", "Country", "Table", "TableCode", "Attachment", "Report",
                                "ReportFields", "rbTable", "rbField", "rbFolder", "rbItem"};
    for (auto _ : state) {
        for (const QString &table : tables) {
            QSqlQuery page(made.common->connection());
            page.exec(QStringLiteral("SELECT * FROM \"%1\" LIMIT 100").arg(table));
            while (page.next())
                benchmark::DoNotOptimize(page.value(0));
        }
    }
}
BENCHMARK(BM_RawFirstPages)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
