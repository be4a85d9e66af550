// The location description synchronisation over 20,000 employees and 2,000 positions, every
// phase one unit, beside raw UPDATEs of the same columns in one transaction; and an automatic
// payroll import of 20,000 comparison rows through a payroll link that inserts each row, beside
// the same INSERTs alone. SQLite.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "foundation/neighbours/PayrollServices.h"
#include "processes/processes/LocationSync.h"
#include "processes/processes/PayrollImport.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int Employees = 20000;
constexpr int Positions = 2000;
constexpr int Locations = 100;

// Builds a tree with ten children to a node: codes 1 to 10 are roots, 11 to 20 hang under 1, and
// 21 under 2. A parent's code is always lower than the child's, so there are no cycles. Position
// 2000 climbs through 199, 19 and 1, which makes four levels.
int parentOf(int code)
{
    return code <= 10 ? 0 : (code - 1) / 10;
}

// Every table the synchronisation takes is opened and filled once. The codes line up on purpose:
// employee n has contact n, address n, phone n, position entry n and employment n, so a join can
// be checked by eye.
struct Data
{
    TestDatabase data{QStringLiteral("sesDBCustom")};
    Engine::Database *db = data.addDatabase(QStringLiteral("DBCustom"));
    std::unique_ptr<Engine::Table> locations, positions, committees, areas, positionStaff, employment, staff, contacts,
        addresses, phones;

    Data()
    {
        locations = BenchSupport::openTable(db, "Location");
        BenchSupport::insertRows(*db, QStringLiteral("Location"), {"Code", "ParentCode", "Name", "Level"}, Locations,
                                 [](int row) { return QVariantList{row, parentOf(row), QStringLiteral("Site %1").arg(row), 0}; });
        positions = BenchSupport::openTable(db, "Position");
        BenchSupport::insertRows(*db, QStringLiteral("Position"), {"Code", "ParentCode", "Description", "LocationCode", "Level"},
                                 Positions, [](int row) {
                                     // Positions are spread evenly over the locations, 20 to each:
                                     // position 99 goes to location 100, and position 100 wraps
                                     // round to location 1.
                                     return QVariantList{row, parentOf(row), QStringLiteral("Position %1").arg(row),
                                                         1 + row % Locations, 0};
                                 });
        // The cursor is not kept, as nothing here reads Company through one; BM_AutoImport adds
        // and removes its row by SQL.
        BenchSupport::openTable(db, "Company");
        // Committee is opened but given no rows, so the synchronisation gets a cursor on an empty
        // table.
        committees = BenchSupport::openTable(db, "Committee");
        areas = BenchSupport::openTable(db, "Area");
        BenchSupport::insertRows(*db, QStringLiteral("Area"), {"Code", "ParentCode", "Name", "LocationCode", "Level"},
                                 Locations, [](int row) {
                                     // Area n points at location n, and both use the same
                                     // parentOf() tree, so the two hierarchies have the same
                                     // shape.
                                     return QVariantList{row, parentOf(row), QStringLiteral("Area %1").arg(row), row, 0};
                                 });
        staff = BenchSupport::openTable(db, "Staff");
        BenchSupport::insertRows(*db, QStringLiteral("Staff"), {"Code", "ContactCode", "FullName", "TerminateFlag"},
                                 Employees, [](int row) {
                                     // Every tenth employee is terminated, 2,000 in all.
                                     // PositionStaff and Employment use the same test on the row,
                                     // so that the three tables agree on who has left.
                                     return QVariantList{row, row, QStringLiteral("Employee %1").arg(row), row % 10 == 0};
                                 });
        contacts = BenchSupport::openTable(db, "Contact");
        BenchSupport::insertRows(*db, QStringLiteral("Contact"), {"Code", "FullName", "AddressCode", "PhoneCode"}, Employees,
                                 [](int row) { return QVariantList{row, QStringLiteral("Employee %1").arg(row), row, row}; });
        addresses = BenchSupport::openTable(db, "Address");
        BenchSupport::insertRows(*db, QStringLiteral("Address"), {"Code", "Type", "Street1", "Suburb", "State", "PostCode"},
                                 Employees, [](int row) {
                                     return QVariantList{row, 101, QStringLiteral("%1 Elm Street").arg(row), "Frankston",
                                                         "VIC", "3199"};
                                 });
        phones = BenchSupport::openTable(db, "Phone");
        BenchSupport::insertRows(*db, QStringLiteral("Phone"), {"Code", "Type", "AreaCode", "Number"}, Employees,
                                 [](int row) { return QVariantList{row, 106, "3", QStringLiteral("9555 %1").arg(row)}; });
        positionStaff = BenchSupport::openTable(db, "PositionStaff");
        BenchSupport::insertRows(*db, QStringLiteral("PositionStaff"),
                                 {"Code", "PositionCode", "ContactCode", "Start", "Finish", "Active"}, Employees,
                                 [](int row) {
                                     const bool left = row % 10 == 0;
                                     // Each position gets ten holders: employees 1, 2001, 4001 and
                                     // so on share position 2. As 2,000 is a multiple of ten, the
                                     // holders of one position have either all left or all stayed:
                                     // position 1 has only leavers, position 2 only current
                                     // holders.
                                     return QVariantList{row, 1 + row % Positions, row, QDate(2020, 1, 1),
                                                         left ? QVariant(QDate(2023, 6, 30)) : QVariant(), !left};
                                 });
        employment = BenchSupport::openTable(db, "Employment");
        BenchSupport::insertRows(*db, QStringLiteral("Employment"), {"Code", "StaffCode", "PositionStaffCode", "Active"},
                                 Employees, [](int row) { return QVariantList{row, row, row, row % 10 != 0}; });
        // The rows were inserted past the cursors, so all ten are refreshed once the last table is
        // filled.
        for (Engine::Table *table : {locations.get(), positions.get(), committees.get(), areas.get(), positionStaff.get(),
                                     employment.get(), staff.get(), contacts.get(), addresses.get(), phones.get()})
            table->refresh();
    }

    // Hands out references to the tables this Data owns, so the result must not outlive it. The
    // order of the list has to match the members of Cursors; most entries have the same type, and
    // the compiler would not notice two that were swapped.
    LocationSync::Cursors cursors()
    {
        return {db, *locations, *positions, *committees, *areas, *positionStaff, *employment, *staff, *contacts,
                *addresses, *phones};
    }
};

Data &data()
{
    // Built on the first call, which the benchmarks make before their timed loops, and shared by
    // them from then on.
    static Data made;
    return made;
}

void BM_SynchronizeLocationDescriptions(benchmark::State &state)
{
    Data &d = data();
    for (auto _ : state) {
        // Each round starts with Level at 0 on all 2,000 positions. The UPDATE and the refresh
        // that lets the cursor see it are kept off the clock.
        state.PauseTiming();
        BenchSupport::runSql(*d.db, QStringLiteral("UPDATE Position SET Level = 0"));
        d.positions->refresh();
        state.ResumeTiming();
        // The cursors are bundled inside the timed part, which costs next to nothing: it copies a
        // pointer and binds ten references.
        benchmark::DoNotOptimize(LocationSync::SynchronizeLocationDescriptions(d.cursors(), {}));
    }
}
BENCHMARK(BM_SynchronizeLocationDescriptions)->Unit(benchmark::kMillisecond)->Iterations(3);

// The values are put together from the row number without reading a table, so this measures
// writing 2,000 positions, 20,000 employees and 20,000 employment entries, with none of the
// lookups.
void BM_RawDescriptionUpdates(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    for (auto _ : state) {
        connection.transaction();
        QSqlQuery position(connection);
        position.prepare(QStringLiteral("UPDATE \"Position\" SET \"Level\" = ?, \"Level1\" = ?, \"LevelDescription1\" = ?, "
                                        "\"Parents\" = ?, \"NameWithParents\" = ?, \"IncumbentCodesCurrent\" = ?, "
                                        "\"IncumbentNamesCurrent\" = ? WHERE \"Code\" = ?"));
        for (int row = 1; row <= Positions; ++row) {
            // addBindValue fills the placeholders from left to right, so the list follows the SET
            // columns and ends with the key for the WHERE clause. After exec() the count starts
            // again at the first placeholder, which lets one prepared statement serve all the
            // rows.
            for (const QVariant &value : QVariantList{2, parentOf(row), QStringLiteral("Position %1").arg(parentOf(row)),
                                                      QStringLiteral("Position %1").arg(parentOf(row)),
                                                      QStringLiteral("Position %1 (x)").arg(row), QStringLiteral("1;"),
                                                      QStringLiteral("Employee 1;"), row})
                position.addBindValue(value);
            position.exec();
        }
        QSqlQuery staff(connection);
        staff.prepare(QStringLiteral("UPDATE \"Staff\" SET \"AddressHome\" = ?, \"AddressBusiness\" = ?, \"PhoneHome\" = ?, "
                                     "\"PhoneBusiness\" = ?, \"PhoneMobile\" = ?, \"PositionPrevious\" = ? WHERE \"Code\" = ?"));
        QSqlQuery entry(connection);
        entry.prepare(QStringLiteral("UPDATE \"Employment\" SET \"PositionDescription\" = ?, \"PositionIdentifier\" = ?, "
                                     "\"PositionFamily\" = ? WHERE \"Code\" = ?"));
        // One loop writes both tables, because employee n and employment entry n have the same
        // code.
        for (int row = 1; row <= Employees; ++row) {
            for (const QVariant &value : QVariantList{QStringLiteral("%1 Elm Street Frankston VIC 3199").arg(row), QString(),
                                                      QStringLiteral("3 9555 %1").arg(row), QString(), QString(),
                                                      QStringLiteral("Position %1").arg(row % Positions), row})
                staff.addBindValue(value);
            staff.exec();
            for (const QVariant &value : QVariantList{QStringLiteral("Position %1").arg(row % Positions), QString(), QString(), row})
                entry.addBindValue(value);
            entry.exec();
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawDescriptionUpdates)->Unit(benchmark::kMillisecond)->Iterations(3);

// A payroll link whose comparison is 20,000 new employees and whose import inserts each.
class InsertingPayroll : public PayrollServices
{
public:
    // The comparison rows and the INSERT are prepared once, before the timed loop. Each row says
    // New and has a payroll key from P1 to P20000; AutoInc and the termination date are passed as
    // null. Staff must exist by now, as SQLite compiles the statement against the table.
    explicit InsertingPayroll(Engine::Database &db) : m_db(db)
    {
        m_rows.addField(QStringLiteral("AutoInc"), Engine::FieldType::AutoInc);
        m_rows.addField(QStringLiteral("Action"), Engine::FieldType::String, 6);
        m_rows.addField(QStringLiteral("Mismatches"), Engine::FieldType::String, 200);
        m_rows.addField(QStringLiteral("staff_PayrollKey"), Engine::FieldType::String, 20);
        m_rows.addField(QStringLiteral("staff_TerminateDate"), Engine::FieldType::Date);
        m_rows.open();
        QList<QVariantList> rows;
        for (int row = 1; row <= Employees; ++row)
            rows << QVariantList{QVariant(), QStringLiteral("New"), QString(), QStringLiteral("P%1").arg(row), QVariant()};
        m_rows.appendRows(rows);
        m_insert = QSqlQuery(m_db.connection());
        m_insert.prepare(QStringLiteral("INSERT INTO \"Staff\" (\"Code\", \"PayrollKey\", \"CompanyRegCode\") VALUES (?, ?, ?)"));
    }
    // Ignores its arguments and lends out the same rows each time. The dataset stays the property
    // of this object: the caller must not delete it, and has to leave the rows in place for the
    // next round.
    Engine::DataSet *CreateTemplateDatasets(bool, bool, const QString &, const QString &, const QString &,
                                            const QString &) override
    {
        return &m_rows;
    }
    // Inserts one employee per call, from the row on which m_rows stands. The caller that got the
    // dataset from CreateTemplateDatasets does the stepping, so the cursor must be on a row when
    // this is called.
    void ImportTemplateDatasets(bool, bool, const QString &companyCode) override
    {
        m_insert.addBindValue(++m_next);
        m_insert.addBindValue(m_rows.fieldByName(QStringLiteral("staff_PayrollKey"))->asString());
        m_insert.addBindValue(companyCode);
        m_insert.exec();
    }
    // Raised before use, so the first new employee is 1,000,001 and the DELETE on Code > 1000000
    // catches them all. It is not set back between rounds; three rounds of 20,000 end at
    // 1,060,000, well below the codes BM_RawInserts uses.
    qint64 m_next = 1000000;

private:
    // A reference, so the database must outlive this object. It is declared first and thus bound
    // before the constructor body asks it for a connection.
    Engine::Database &m_db;
    Engine::MemTable m_rows;
    QSqlQuery m_insert;
};

// Company gets its single row for this benchmark alone and is emptied again at the end.
void BM_AutoImport(benchmark::State &state)
{
    Data &d = data();
    BenchSupport::runSql(*d.db, QStringLiteral("INSERT INTO Company (Code, Name) VALUES (1, 'Acme')"));
    InsertingPayroll payroll(*d.db);
    // Only a pointer to a local object is installed. It has to be taken out again before the
    // function returns, which the install(nullptr) after the loop does.
    PayrollServices::install(&payroll);
    PayrollDatasets::Row master;
    // BM_RawInserts writes the same code, AC01, as CompanyRegCode.
    master.code = QStringLiteral("AC01");
    master.companyName = QStringLiteral("Acme");
    master.isEmployeeSub = true;
    master.dataset = QStringLiteral("Acme - Masterfile");
    Engine::MemTable log;
    for (auto _ : state) {
        PayrollImport::runAuto({master}, log, {d.db, d.db, {}});
        state.PauseTiming();
        // Removes the employees just imported, so that Staff is back at its 20,000 rows before the
        // next round.
        BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Staff WHERE Code > 1000000"));
        state.ResumeTiming();
    }
    PayrollServices::install(nullptr);
    BenchSupport::runSql(*d.db, QStringLiteral("DELETE FROM Company"));
}
BENCHMARK(BM_AutoImport)->Unit(benchmark::kMillisecond)->Iterations(3);

// Has its own range of codes: the first is 2,000,001, and the DELETE below uses the same limit.
// The counter runs on through the rounds.
void BM_RawInserts(benchmark::State &state)
{
    QSqlDatabase connection = data().db->connection();
    qint64 next = 2000000;
    for (auto _ : state) {
        // No transaction is opened, so SQLite commits each INSERT by itself. InsertingPayroll
        // opens none around its statement either.
        QSqlQuery insert(connection);
        insert.prepare(QStringLiteral("INSERT INTO \"Staff\" (\"Code\", \"PayrollKey\", \"CompanyRegCode\") VALUES (?, ?, ?)"));
        for (int row = 1; row <= Employees; ++row) {
            insert.addBindValue(++next);
            insert.addBindValue(QStringLiteral("P%1").arg(row));
            insert.addBindValue(QStringLiteral("AC01"));
            insert.exec();
        }
        state.PauseTiming();
        QSqlQuery(connection).exec(QStringLiteral("DELETE FROM \"Staff\" WHERE \"Code\" > 2000000"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RawInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
