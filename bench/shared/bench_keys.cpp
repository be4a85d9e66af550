// Draws per second of the key generator: one program drawing alone, and four programs drawing
// from the same counter at once, on SQLite and (with PS_BENCH_PG) PostgreSQL; beside them the
// same read-advance-write of the counter row in plain Qt SQL in one transaction.
//
// The four programs are this executable started again with "--draw <count> <folder>" (or
// "--raw-draw" for the plain Qt SQL draw): each
// opens its own session, says "ready", waits for "go" on its input, draws, and prints the time
// its draws took.

#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include "TestBackend.h"
#include "TestDatabase.h"
#include "engine/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iostream>

namespace {

const QString sessionName = QStringLiteral("sesDBCommon");
const QString databaseName = QStringLiteral("DBCommon");
const QString checkedTable = QStringLiteral("Drawn");
constexpr int counterCode = 301;
constexpr int drawsPerProgram = 200;
constexpr int programCount = 4;

Engine::TableDef checkedTableDef()
{
    Engine::ColumnDef code;
    code.name = QStringLiteral("Code");
    code.type = Engine::FieldType::Integer;
    Engine::TableDef def;
    def.database = databaseName;
    def.name = checkedTable;
    def.columns = {code};
    def.indexes = {{QString(), {QStringLiteral("Code")}, Engine::IndexOption::Primary}};
    return def;
}

void openTable(TtvnDBISAMTable &table, Engine::Database *db, const QString &name)
{
    table.setDatabase(db);
    table.setTableName(name);
    table.open();
}

qint64 drawKey(TtvnDBISAMTable &check, TtvnDBISAMTable &counters, const QString &table = checkedTable)
{
    return CommonDataShare::GetUniqueKey(check, counters, counterCode, table, databaseName, sessionName,
                                         CommonDataShare::NextKey, 1, false);
}

// Chooses the back end for the test database fixture and the programs started from here.
void selectBackend(bool postgres)
{
    qputenv("PS_TEST_BACKEND", postgres ? "postgres" : "sqlite");
    if (postgres)
        qputenv("PS_TEST_PG", qgetenv("PS_BENCH_PG"));
}

struct Fixture
{
    TestDatabase data{sessionName};
    Engine::Database *db;
    TtvnDBISAMTable counters;
    TtvnDBISAMTable check;

    Fixture()
    {
        db = data.addDatabase(databaseName);
        db->ensureTable(*Catalogue::findTable(QStringLiteral("TableCode")));
        db->ensureTable(checkedTableDef());
        openTable(counters, db, QStringLiteral("TableCode"));
        counters.append();
        counters.fieldByName(QStringLiteral("Code"))->setAsInteger(counterCode);
        counters.fieldByName(QStringLiteral("ParameterNumber1"))->setAsInteger(0);
        counters.post();
    }

    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (data.isPostgres()) {
            const Engine::ServerSettings &server = data.serverSettings();
            environment.insert(QStringLiteral("PS_TEST_PG"), QStringLiteral("host=%1 port=%2 user=%3 password=%4 dbname=%5")
                                                                 .arg(server.host)
                                                                 .arg(server.port)
                                                                 .arg(server.user, server.password, server.database));
        }
        return environment;
    }
};

// The server's figures say whether it syncs: the test server runs with fsync=off.
QString syncLabel(const Fixture &fixture)
{
    if (!fixture.data.isPostgres())
        return {};
    QSqlQuery query(fixture.db->connection());
    query.exec(QStringLiteral("SHOW fsync"));
    return QStringLiteral("fsync=") + (query.next() ? query.value(0).toString() : QStringLiteral("?"));
}

void BM_GetUniqueKey(benchmark::State &state, bool postgres)
{
    selectBackend(postgres);
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(drawKey(fixture.check, fixture.counters));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(syncLabel(fixture).toStdString());
}

// The same draw without the check against the table (as for web-login numbers).
void BM_GetUniqueKeyUnchecked(benchmark::State &state, bool postgres)
{
    selectBackend(postgres);
    Fixture fixture;
    for (auto _ : state)
        benchmark::DoNotOptimize(drawKey(fixture.check, fixture.counters, QString()));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(syncLabel(fixture).toStdString());
}

// The counter's read-advance-write in plain Qt SQL, one transaction a draw: on SQLite the
// transaction takes the write lock first (as the engine's transactions do), on the server the
// row lock (FOR UPDATE), so that programs drawing at once never read the same value.
class RawDraw
{
public:
    explicit RawDraw(Engine::Database *db)
        : m_connection(db->connection())
        , m_sqlite(db->backend() == Engine::Backend::SQLite)
        , m_read(m_connection)
        , m_write(m_connection)
    {
        const QString table = QStringLiteral("\"%1\".\"TableCode\"").arg(db->schemaName());
        m_read.prepare(QStringLiteral("SELECT \"ParameterNumber1\" FROM %1 WHERE \"Code\" = ?").arg(table)
                       + (m_sqlite ? QString() : QStringLiteral(" FOR UPDATE")));
        m_write.prepare(QStringLiteral("UPDATE %1 SET \"ParameterNumber1\" = ? WHERE \"Code\" = ?").arg(table));
    }

    // The key drawn, or -1 with the error in errorText.
    qint64 draw()
    {
        QSqlQuery begin(m_connection);
        if (!begin.exec(m_sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")))
            return fail(begin);
        m_read.addBindValue(counterCode);
        if (!m_read.exec() || !m_read.next())
            return fail(m_read);
        const qint64 key = m_read.value(0).toLongLong() + 1;
        m_read.finish();
        m_write.addBindValue(key);
        m_write.addBindValue(counterCode);
        if (!m_write.exec())
            return fail(m_write);
        QSqlQuery commit(m_connection);
        if (!commit.exec(QStringLiteral("COMMIT")))
            return fail(commit);
        return key;
    }
    QString errorText;

private:
    qint64 fail(const QSqlQuery &query)
    {
        errorText = query.lastError().text();
        QSqlQuery(m_connection).exec(QStringLiteral("ROLLBACK"));
        return -1;
    }

    QSqlDatabase m_connection;
    bool m_sqlite;
    QSqlQuery m_read;
    QSqlQuery m_write;
};

void BM_RawCounterDraw(benchmark::State &state, bool postgres)
{
    selectBackend(postgres);
    Fixture fixture;
    RawDraw raw(fixture.db);
    for (auto _ : state) {
        if (raw.draw() < 0) {
            state.SkipWithError(qPrintable(raw.errorText));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(syncLabel(fixture).toStdString());
}

// Four programs drawing at once, each through the key generator or (raw) the plain Qt SQL draw.
void fourPrograms(benchmark::State &state, bool postgres, bool raw)
{
    selectBackend(postgres);
    Fixture fixture;
    qint64 duplicates = 0, missing = 0;
    for (auto _ : state) {
        QList<QProcess *> programs;
        for (int i = 0; i < programCount; ++i) {
            auto *program = new QProcess;
            program->setProcessEnvironment(fixture.programEnvironment());
            program->start(QCoreApplication::applicationFilePath(),
                           {raw ? QStringLiteral("--raw-draw") : QStringLiteral("--draw"), QString::number(drawsPerProgram),
                            fixture.data.folder()});
            programs << program;
        }
        for (QProcess *program : programs)
            while (!program->canReadLine() && program->waitForReadyRead(30000)) {
            }
        // Each "go" is sent before any program is waited for: QProcess writes only from an event
        // loop or a wait on that process, so a buffered "go" would start the programs one by one.
        for (QProcess *program : programs) {
            program->write("go\n");
            program->waitForBytesWritten(30000);
        }
        double slowest = 0;
        QSet<qint64> keys;
        qint64 drawn = 0;
        for (QProcess *program : programs) {
            program->waitForFinished(300000);
            const QList<QByteArray> lines = program->readAllStandardOutput().split('\n');
            slowest = qMax(slowest, lines.value(1).toDouble());
            for (const QByteArray &key : lines.value(2).split(' ')) {
                if (!key.isEmpty()) {
                    keys.insert(key.toLongLong());
                    ++drawn;
                }
            }
            delete program;
        }
        state.SetIterationTime(slowest);
        duplicates += drawn - keys.size();
        missing += programCount * drawsPerProgram - drawn;
    }
    state.SetItemsProcessed(state.iterations() * programCount * drawsPerProgram);
    // A key drawn twice is the fault this guards against; a program that failed draws none.
    state.counters["duplicates"] = double(duplicates);
    state.counters["not_drawn"] = double(missing);
    state.SetLabel(syncLabel(fixture).toStdString());
}

void BM_GetUniqueKeyFourPrograms(benchmark::State &state, bool postgres)
{
    fourPrograms(state, postgres, false);
}

void BM_RawCounterDrawFourPrograms(benchmark::State &state, bool postgres)
{
    fourPrograms(state, postgres, true);
}

// One of the four programs.
int drawAsProgram(int count, const QString &folder, bool raw)
{
    try {
        Engine::Session session(sessionName);
        const bool postgres = TestBackend::isPostgres();
        if (postgres) {
            session.setMode(Engine::Session::Mode::Remote);
            session.setServerSettings(TestBackend::serverSettings());
        }
        Engine::Database *db = session.addDatabase(databaseName, postgres ? QString() : folder);
        db->open();
        TtvnDBISAMTable counters;
        openTable(counters, db, QStringLiteral("TableCode"));
        TtvnDBISAMTable check;
        std::cout << "ready" << std::endl;
        std::string go;
        std::getline(std::cin, go);
        QElapsedTimer timer;
        timer.start();
        RawDraw rawDraw(db);
        QList<qint64> keys;
        for (int i = 0; i < count; ++i) {
            const qint64 key = raw ? rawDraw.draw() : drawKey(check, counters);
            if (key < 0) {
                std::cerr << qPrintable(rawDraw.errorText) << std::endl;
                return 1;
            }
            keys << key;
        }
        std::cout << double(timer.nsecsElapsed()) / 1e9 << std::endl;
        for (const qint64 key : std::as_const(keys))
            std::cout << key << ' ';
        std::cout << std::endl;
    } catch (const std::exception &error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}

using Body = void (*)(benchmark::State &, bool);

void registerBenchmarks()
{
    std::vector<std::pair<const char *, bool>> backends = {{"SQLite", false}};
    if (!qgetenv("PS_BENCH_PG").isEmpty())
        backends.push_back({"PostgreSQL", true});
    for (const auto &[name, postgres] : backends) {
        const std::string suffix = std::string("/") + name;
        benchmark::RegisterBenchmark(("BM_GetUniqueKey" + suffix).c_str(), BM_GetUniqueKey, postgres)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_GetUniqueKeyUnchecked" + suffix).c_str(), BM_GetUniqueKeyUnchecked, postgres)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("BM_RawCounterDraw" + suffix).c_str(), BM_RawCounterDraw, postgres)
            ->UseRealTime()
            ->Unit(benchmark::kMicrosecond);
        for (const auto &[name, body] : {std::pair<const char *, Body>{"BM_GetUniqueKeyFourPrograms", BM_GetUniqueKeyFourPrograms},
                                         {"BM_RawCounterDrawFourPrograms", BM_RawCounterDrawFourPrograms}})
            benchmark::RegisterBenchmark((name + suffix).c_str(), body, postgres)
                ->UseManualTime()
                ->Iterations(3)
                ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && (QByteArray(argv[1]) == "--draw" || QByteArray(argv[1]) == "--raw-draw"))
        return drawAsProgram(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]), QByteArray(argv[1]) == "--raw-draw");
    registerBenchmarks();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
