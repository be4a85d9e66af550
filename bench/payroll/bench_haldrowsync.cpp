// The timer's pass over 20,000 failed Haldrow updates that fail again, on an in-process Haldrow,
// beside the raw work: the queue read once, one call and one error update for each entry. And
// 20,000 staff rows of a company without a Haldrow link posted with the tracking hooks beside
// without them.

#include "HrFixture.h"
#include "ScriptedUiServices.h"

#include "payroll/haldrow/HaldrowGateway.h"
#include "payroll/haldrow/HaldrowLink.h"
#include "payroll/link/PaylinkTables.h"
#include "payroll/link/Payrolls.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "platform/Clock.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlError>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// Measures two costs of the Haldrow link: retrying a queue in which each update is refused, and
// posting staff rows with the tracking hooks attached. Data fills Staff and PayrollUpdate once and
// gives the payroll a gateway that refuses and counts its calls. The retry benchmarks share that
// queue, so it has to keep its length from pass to pass. The posting benchmarks use cursors of
// their own and delete their rows after each pass.
constexpr int Entries = 20000;

// Answers every update with 0, so that each pass finds the same queue.
class RefusingGateway : public HaldrowGateway
{
public:
    bool connected() const override { return true; }
    // Raised by call() and set to 0 before each pass; the retry benchmark reads it to see that the
    // whole queue was worked through.
    int calls = 0;

protected:
    QList<Row> call(const QString &, const QList<Argument> &arguments) override
    {
        ++calls;
        benchmark::DoNotOptimize(arguments.size());
        return {Row{{QStringLiteral("ID"), 0}}};
    }
};

struct Data
{
    // Declared first and so destroyed last, after the module and the cursor that were made from
    // it.
    HrFixture fixture;
    ScriptedUiServices ui;
    std::unique_ptr<TPaylinkTables> module;
    std::unique_ptr<TtvnDBISAMTable> staff;
    // Not owned: the payroll's Gateway holds the object, and this pointer only reaches its counter
    // and methods.
    RefusingGateway *gateway = nullptr;

    Data()
    {
        fixture.createTables(QStringLiteral("DBPayLink"));
        module = std::make_unique<TPaylinkTables>(fixture.locationSettings());
        TPayroll &payroll = module->Payrolls().Add(HrFixture::RegistrationCode);
        // Template and active state are set by hand, so the payroll counts as linked without a
        // connection being made.
        payroll.TemplateId = TPayroll::HaldrowTemplateId;
        payroll.Active = payroll.ActiveRequested = true;
        auto refusing = std::make_unique<RefusingGateway>();
        // Taken before the move, which leaves refusing empty.
        gateway = refusing.get();
        payroll.Gateway = std::move(refusing);

        fill(QStringLiteral("DBCustom"), QStringLiteral("Staff"),
             "(\"Code\", \"Surname\", \"CompanyRegCode\", \"LinkingKey\") VALUES (?, ?, 'AC01', ?)",
             [](QSqlQuery &insert, int i) {
                 insert.addBindValue(100000 + i);
                 insert.addBindValue(QStringLiteral("Surname%1").arg(i));
                 insert.addBindValue(QString::number(i));
             });
        // The staff codes 100001 to 120000 are those of the rows above, so each queue entry has
        // its employee.
        fill(QStringLiteral("DBPayLink"), QStringLiteral("PayrollUpdate"),
             "(\"StaffCode\", \"Flag\", \"Created\", \"ErrorMsg\") VALUES (?, 2, ?, 'earlier')",
             [](QSqlQuery &insert, int i) {
                 insert.addBindValue(100000 + i);
                 insert.addBindValue(HrFixture::now());
             });
        // Opened after the fill, so the cursor starts with all 20,000 rows there.
        staff = fixture.newCursor(QStringLiteral("Staff"));
        staff->open();
    }

    void fill(const QString &databaseName, const QString &table, const char *columnsAndValues,
              const std::function<void(QSqlQuery &, int)> &bind)
    {
        // bind is called with 1 to Entries and must add one value for each question mark, in
        // order. The inserts share one transaction, and a failed one ends the process before the
        // commit.
        fixture.table(table);
        Engine::Database *database = fixture.database(databaseName);
        QSqlDatabase connection = database->connection();
        connection.transaction();
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO %1 %2").arg(quoted(table, *database), QLatin1String(columnsAndValues)));
        for (int i = 1; i <= Entries; ++i) {
            bind(insert, i);
            if (!insert.exec())
                qFatal("insert failed: %s", qPrintable(insert.lastError().text()));
        }
        connection.commit();
    }

    // Gives the quoted name under which the database really stores the table, for SQL that goes
    // past the engine.
    static QString quoted(const QString &table, const Engine::Database &database)
    {
        return Engine::quoteName(database.schemaName(), database.storedTableName(table));
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_HaldrowQueueRetry(benchmark::State &state)
{
    Data &d = data();
    HaldrowLink link(*d.module);
    for (auto _ : state) {
        d.gateway->calls = 0;
        link.PayrollQueueRetry(*d.staff, Clock::now());
        // An entry that succeeded and left the queue would make the next pass shorter, and this
        // count would show it.
        if (d.gateway->calls != Entries)
            state.SkipWithError("not every entry was retried");
    }
}
BENCHMARK(BM_HaldrowQueueRetry)->Unit(benchmark::kMillisecond);

void BM_RawQueueRetry(benchmark::State &state)
{
    Data &d = data();
    Engine::Database &payLink = *d.fixture.database(QStringLiteral("DBPayLink"));
    const QString queue = Data::quoted(QStringLiteral("PayrollUpdate"), payLink);
    for (auto _ : state) {
        QSqlDatabase connection = payLink.connection();
        QSqlQuery read(connection);
        read.setForwardOnly(true);
        read.exec(QStringLiteral("SELECT \"Id\", \"StaffCode\", \"Flag\", \"ErrorMsg\" FROM %1").arg(queue));
        // The ids are collected before the first update, so the table is not written while it is
        // still being read.
        QList<qint64> ids;
        while (read.next())
            ids << read.value(0).toLongLong();
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET \"ErrorMsg\" = ? WHERE \"Id\" = ?").arg(queue));
        d.gateway->calls = 0;
        for (qint64 id : ids) {
            d.gateway->NewEmployee(Haldrow::Employee{});
            update.addBindValue(QStringLiteral("(I4) Update of employee entry in payroll failed"));
            update.addBindValue(id);
            update.exec();
        }
    }
}
BENCHMARK(BM_RawQueueRetry)->Unit(benchmark::kMillisecond);

// New staff rows of Bolt Contractors (no payroll link), each appended and posted, removed again
// outside the timing.
void postStaffRows(benchmark::State &state, bool hooked)
{
    // link is declared before the cursor and therefore outlives the hooks, which hold it by
    // reference.
    Data &d = data();
    HaldrowLink link(*d.module);
    // A cursor of its own, so the hooks are not left on the shared d.staff.
    auto staff = d.fixture.newCursor(QStringLiteral("Staff"));
    if (hooked) {
        staff->Audit = true;
        staff->AuditBeforePost = [&link](TtvnDBISAMTable &t) { link.PayrollTrackBeforePost(t); };
        staff->AuditAfterPost = [&link](TtvnDBISAMTable &t) { link.PayrollTrackAfterPost(t); };
    }
    staff->open();
    Engine::Database &custom = *d.fixture.database(QStringLiteral("DBCustom"));
    for (auto _ : state) {
        // Codes 500001 to 520000 lie above those of the filled rows, so the DELETE below, with its
        // bound of 500000, takes away just the rows posted here.
        for (int i = 1; i <= Entries; ++i) {
            staff->append();
            staff->fieldByName(QStringLiteral("Code"))->setValue(500000 + i);
            staff->fieldByName(QStringLiteral("Surname"))->setValue(QStringLiteral("Posted%1").arg(i));
            staff->fieldByName(QStringLiteral("CompanyRegCode"))->setValue(QStringLiteral("BC02"));
            staff->post();
        }
        // Without the delete the next pass would append the same codes again and meet a growing
        // table. It goes straight to the connection, past the cursor, hence the refresh.
        state.PauseTiming();
        QSqlQuery(custom.connection())
            .exec(QStringLiteral("DELETE FROM %1 WHERE \"Code\" > 500000").arg(Data::quoted(QStringLiteral("Staff"), custom)));
        staff->refresh();
        state.ResumeTiming();
    }
}

// The same loop as its partner below, so the difference between the two times is the cost of Audit
// and the two hooks.
void BM_PostStaffWithHooks(benchmark::State &state)
{
    postStaffRows(state, true);
}
BENCHMARK(BM_PostStaffWithHooks)->Unit(benchmark::kMillisecond);

void BM_PostStaffWithoutHooks(benchmark::State &state)
{
    postStaffRows(state, false);
}
BENCHMARK(BM_PostStaffWithoutHooks)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
