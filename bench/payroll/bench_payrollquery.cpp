// The employee list of a payroll with 20,000 employees, read over ODBC (the SQLite driver) into
// a connection's employee query, beside the same rows read with a plain forward-only QSqlQuery.

#include "BenchRows.h"

#include "payroll/connections/OdbcConnectionText.h"
#include "payroll/connections/PayrollQuery.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Compares PayrollQuery with a bare QSqlQuery on the same open ODBC connection and the same
// statement. Data writes a SQLite file and the ODBC settings that name it into a temporary folder,
// then opens the connection both benchmarks fetch by name. The settings and the rows have to be in
// place before that connection opens.
constexpr int Employees = 20000;
// The raw benchmark reads columns 0 to 4 by number, so its loop bound has to follow this list.
const QString Statement = QStringLiteral("select PayrollKey, FirstName, Surname, StartDate, Rate from Employees");

struct Data
{
    QTemporaryDir folder;
    QString connectionName = QStringLiteral("bench-payroll");

    Data()
    {
        // The driver manager reads the benchmark's own files, never the machine's.
        qputenv("ODBCSYSINI", folder.path().toLocal8Bit());
        // ODBCSYSINI names the folder that holds odbcinst.ini, ODBCINI the file with the data
        // sources. Both must be set before the driver manager looks up BENCHPAY.
        qputenv("ODBCINI", folder.filePath(QStringLiteral("odbc.ini")).toLocal8Bit());
        const QString database = folder.filePath(QStringLiteral("payroll.db"));
        write(QStringLiteral("odbcinst.ini"), "[SQLite3]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        write(QStringLiteral("odbc.ini"), "[BENCHPAY]\nDriver=SQLite3\nDatabase=" + database.toUtf8() + "\n");
        fill(database);
        QSqlDatabase connection = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), connectionName);
        connection.setDatabaseName(OdbcConnectionText::qtDatabaseName(QStringLiteral("DSN=BENCHPAY")));
        if (!connection.open())
            qFatal("%s", qPrintable(connection.lastError().text()));
    }

    void write(const QString &name, const QByteArray &text)
    {
        // The file is flushed and closed when it goes out of scope, so the text is complete on
        // disk when write returns.
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }

    static void fill(const QString &path)
    {
        {
            // The inner block ends the life of db and query before removeDatabase, which Qt
            // requires of a connection that is to be removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-fill"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery query(db);
            query.exec(QStringLiteral("create table Employees (PayrollKey varchar(10), FirstName varchar(30), "
                                      "Surname varchar(30), StartDate date, Rate double)"));
            db.transaction();
            query.prepare(QStringLiteral("insert into Employees values (?, ?, ?, ?, ?)"));
            // Keys are padded to six digits, E000000 to E019999. Days stay within 1 to 28, so i =
            // 28 starts again at 2020-01-01. Rates run from 20 to 69.
            for (int i = 0; i < Employees; ++i) {
                query.addBindValue(QStringLiteral("E%1").arg(i, 6, 10, QLatin1Char('0')));
                query.addBindValue(QStringLiteral("First %1").arg(i));
                query.addBindValue(QStringLiteral("Surname %1").arg(i % 997));
                query.addBindValue(QStringLiteral("2020-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
                query.addBindValue(20.0 + i % 50);
                query.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-fill"));
    }

    // false keeps Qt from opening the connection here; the constructor has done so.
    QSqlDatabase connection() const { return QSqlDatabase::database(connectionName, false); }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_EmployeeQuery(benchmark::State &state)
{
    const QSqlDatabase connection = data().connection();
    // One query object serves all passes, so Close has to end each of them before Open reads the
    // rows again.
    PayrollQuery query;
    query.Sql = Statement;
    for (auto _ : state) {
        query.Open(connection);
        benchmark::DoNotOptimize(query.Rows().recordCount());
        query.Close();
    }
    // A fixed number for the report, not a count of the rows read.
    state.counters["rows"] = Employees;
}
BENCHMARK(BM_EmployeeQuery)->Unit(benchmark::kMillisecond);

void BM_RawOdbcQuery(benchmark::State &state)
{
    const QSqlDatabase connection = data().connection();
    for (auto _ : state) {
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        query.exec(Statement);
        int rows = 0;
        while (query.next()) {
            // Each value is fetched, so that the raw side also pays for converting all five
            // columns.
            for (int i = 0; i < 5; ++i)
                benchmark::DoNotOptimize(query.value(i));
            ++rows;
        }
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = Employees;
}
BENCHMARK(BM_RawOdbcQuery)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
