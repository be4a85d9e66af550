// The rules that write rows of both modules in one unit of work, over 2,000 employees of Acme at
// Assembly Line (200 positions of 10 holders each): a new employee made as the record window
// makes it (contact, address and phone sets, accrual rows, staff row), and the switchboard phone
// of the company or of Head Office reaching the employees' contacts and their staff rows. Each
// beside the same rows written by prepared Qt SQL statements in one transaction.

#include "BenchRows.h"
#include "tst_postingmodules.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "data/records/RecordRules.h"
#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/MainWindowServices.h"
#include "platform/AppState.h"
#include "shared/OptionValues.h"
#include "shared/ShareState.h"
#include "shared/catalogue/Catalogue.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int Employees = 2000;
constexpr int Positions = 200;
constexpr qint64 FirstStaff = 20000, FirstContact = 100000, FirstPhoneSet = 200000, FirstAddressSet = 300000,
                 FirstPosition = 60000, FirstHolding = 70000;
constexpr qint64 SharedPhones = 8100; // Acme's and Head Office's phone set
constexpr int Business = 105, Switchboard = 115;
constexpr int BiographyKind = 2;

// A table as plain SQL names it on either back end: schema and stored names quoted.
QString qualified(Engine::Database *database, const QString &table)
{
    return Engine::quoteName(database->schemaName(), database->storedTableName(table));
}

bool run(QSqlQuery &query, benchmark::State &state)
{
    if (query.exec())
        return true;
    state.SkipWithError(qPrintable(query.lastError().text()));
    return false;
}

// Rows of one table by plain SQL, in one prepared INSERT.
void insertRows(Engine::Database *database, const QString &table, const QStringList &columns, int count,
                const std::function<QVariantList(int)> &values)
{
    QStringList quoted, marks;
    for (const QString &column : columns) {
        quoted << Engine::quoteName(column);
        marks << QStringLiteral("?");
    }
    QSqlQuery insert(database->connection());
    insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(qualified(database, table), quoted.join(u','), marks.join(u',')));
    for (int row = 0; row < count; ++row) {
        for (const QVariant &value : values(row))
            insert.addBindValue(value);
        if (!insert.exec())
            qFatal("%s: %s", qPrintable(table), qPrintable(insert.lastError().text()));
    }
}

// The HR fixture with both modules and one record window, as the record rules' tests make them,
// and 2,000 more employees of Acme, each holding one of 200 positions at Assembly Line.
struct Data
{
    PostingModules m;
    HrFixture *fixture = m.fixture.get();
    ScriptedRecordWindow &window = *m.window;
    TCustomTables *custom = m.custom.get();
    TCommonTables *common = m.common.get();

    Data()
    {
        fixture->addLocationSets();
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 317}, {"ParameterNumber1", 50000}}); // accrual keys
        fillEmployees();
        // What the employee window keeps open.
        for (const char *name : {"FContactStaff", "FStaffWork"})
            m.opened(QLatin1String(name));
        ShareState::instance().RegisteredCompanyCode = HrFixture::Acme;
        MainWindowServices::values().UserContactCode = int(HrFixture::ContactSmith);
        RecordRules::install();
    }

    Engine::Database *home(const QString &table) const
    {
        return fixture->database(Catalogue::findTable(table)->database);
    }

    void fillEmployees()
    {
        Engine::Database *customDb = home(QStringLiteral("Staff"));
        customDb->startTransaction();
        insertRows(home(QStringLiteral("Contact")), QStringLiteral("Contact"),
                   {"Code", "Surname", "FullName", "Type", "CompanyCode", "PhoneCode", "AddressCode"}, Employees,
                   [](int i) {
                       return QVariantList{FirstContact + i, QStringLiteral("Worker%1").arg(i),
                                           QStringLiteral("Worker%1, Sam").arg(i), QStringLiteral("HRStaff"),
                                           HrFixture::Acme, FirstPhoneSet + i, FirstAddressSet + i};
                   });
        insertRows(home(QStringLiteral("Phone")), QStringLiteral("Phone"), {"Code", "Type", "AreaCode", "Number"},
                   Employees, [](int i) {
                       return QVariantList{FirstPhoneSet + i, Business, QStringLiteral("3"), QStringLiteral("9555 0000")};
                   });
        insertRows(home(QStringLiteral("Address")), QStringLiteral("Address"), {"Code", "Type", "Street1"}, Employees,
                   [](int i) { return QVariantList{FirstAddressSet + i, 100, QStringLiteral("%1 Long Road").arg(i)}; });
        insertRows(customDb, QStringLiteral("Staff"),
                   {"Code", "ContactCode", "CompanyCode", "Surname", "FullName", "PhoneBusiness"}, Employees, [](int i) {
                       return QVariantList{FirstStaff + i,
                                           FirstContact + i,
                                           HrFixture::Acme,
                                           QStringLiteral("Worker%1").arg(i),
                                           QStringLiteral("Worker%1, Sam").arg(i),
                                           QStringLiteral("(03) 9555 0000")};
                   });
        insertRows(home(QStringLiteral("Position")), QStringLiteral("Position"),
                   {"Code", "ParentCode", "Level", "LocationCode", "Description"}, Positions, [](int p) {
                       return QVariantList{FirstPosition + p, HrFixture::LineSupervisor, 4, HrFixture::AssemblyLine,
                                           QStringLiteral("Operator %1").arg(p)};
                   });
        insertRows(home(QStringLiteral("PositionStaff")), QStringLiteral("PositionStaff"),
                   {"Code", "PositionCode", "ContactCode", "Ratio", "Start", "Active"}, Employees, [](int i) {
                       return QVariantList{FirstHolding + i, FirstPosition + i % Positions, FirstContact + i, 100,
                                           QDate(2020, 1, 1), true};
                   });
        customDb->commit();
    }

    // The rows of a table that a filter on one key column selects, every column, by plain SQL.
    QList<QSqlRecord> rowsOf(const QString &table, const QString &keyColumn, qint64 key) const
    {
        Engine::Database *database = home(table);
        QSqlQuery select(database->connection());
        select.prepare(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(qualified(database, table), Engine::quoteName(keyColumn)));
        select.addBindValue(key);
        QList<QSqlRecord> rows;
        if (!select.exec())
            qFatal("%s", qPrintable(select.lastError().text()));
        while (select.next())
            rows << select.record();
        return rows;
    }

    QMap<qint64, qint64> counters() const
    {
        Engine::Database *database = home(QStringLiteral("TableCode"));
        QSqlQuery select(database->connection());
        select.exec(QStringLiteral("SELECT \"Code\", \"ParameterNumber1\" FROM %1 WHERE \"ParameterNumber1\" IS NOT NULL")
                        .arg(qualified(database, QStringLiteral("TableCode"))));
        QMap<qint64, qint64> values;
        while (select.next())
            values.insert(select.value(0).toLongLong(), select.value(1).toLongLong());
        return values;
    }
};

// Made at the first benchmark that needs it, freed before the program's statics.
std::unique_ptr<Data> &madeData()
{
    static std::unique_ptr<Data> made;
    return made;
}

Data &data()
{
    std::unique_ptr<Data> &made = madeData();
    if (!made)
        made = std::make_unique<Data>();
    return *made;
}

// ---------------------------------------------------------------------------------------------
// The new employee

// Insert on the employee's record window: the rule draws the keys, writes the contact with its
// sets, the accrual rows and the staff row as one unit and leaves the window on the new record.
qint64 newEmployee(Data &d)
{
    AppState::instance().currentRecordKind = BiographyKind;
    Engine::DataSet &staff = d.custom->dataSet(QStringLiteral("TStaff"));
    if (!staff.isActive())
        staff.open();
    RecordRules::NewRecord(*d.custom, staff, false);
    return staff.fieldByName(QStringLiteral("Code"))->asInteger();
}

// What one new employee wrote, captured once from the rule's own run: the rows of each table and
// the counters it drew from, so that the raw side writes the same rows.
struct NewEmployeeRows
{
    struct TableRows
    {
        QString table;
        QList<QSqlRecord> rows;
    };
    QList<TableRows> tables;
    QList<qint64> counters;
    qint64 accrualsPerEmployee = 0;
};

const NewEmployeeRows &newEmployeeRows()
{
    static const NewEmployeeRows captured = [] {
        Data &d = data();
        const QMap<qint64, qint64> before = d.counters();
        const qint64 staffCode = newEmployee(d);
        if (!d.m.errors().isEmpty())
            qFatal("new employee: %s", qPrintable(d.m.errors().join(u'\n')));
        NewEmployeeRows rows;
        const QMap<qint64, qint64> after = d.counters();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (before.value(it.key()) != it.value())
                rows.counters << it.key();
        const QSqlRecord staff = d.rowsOf(QStringLiteral("Staff"), QStringLiteral("Code"), staffCode).value(0);
        const qint64 contact = staff.value(QStringLiteral("ContactCode")).toLongLong();
        const QSqlRecord contactRow = d.rowsOf(QStringLiteral("Contact"), QStringLiteral("Code"), contact).value(0);
        rows.tables = {
            {QStringLiteral("Contact"), {contactRow}},
            {QStringLiteral("Address"), d.rowsOf(QStringLiteral("Address"), QStringLiteral("Code"),
                                                 contactRow.value(QStringLiteral("AddressCode")).toLongLong())},
            {QStringLiteral("Phone"), d.rowsOf(QStringLiteral("Phone"), QStringLiteral("Code"),
                                               contactRow.value(QStringLiteral("PhoneCode")).toLongLong())},
            {QStringLiteral("LeaveAccrual"), d.rowsOf(QStringLiteral("LeaveAccrual"), QStringLiteral("StaffCode"), staffCode)},
            {QStringLiteral("Staff"), {staff}},
        };
        rows.accrualsPerEmployee = rows.tables.at(3).rows.size();
        QStringList summary;
        for (const NewEmployeeRows::TableRows &table : std::as_const(rows.tables))
            summary << QStringLiteral("%1 %2").arg(table.table).arg(table.rows.size());
        qInfo("a new employee writes %s; draws from %lld counters", qPrintable(summary.join(QStringLiteral(", "))),
              qint64(rows.counters.size()));
        return rows;
    }();
    return captured;
}

void BM_NewEmployee(benchmark::State &state)
{
    Data &d = data();
    newEmployeeRows();
    qint64 last = 0;
    for (auto _ : state) {
        const qint64 code = newEmployee(d);
        if (code <= last || !d.m.errors().isEmpty()) {
            state.SkipWithError(qPrintable(QStringLiteral("no new employee: %1").arg(d.m.errors().join(u'\n'))));
            break;
        }
        last = code;
        state.PauseTiming();
        d.window.calls.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_NewEmployee)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same rows (contact, sets, accrual rows, staff row) with new keys, and the counters moved on,
// by prepared INSERTs and UPDATEs in one transaction.
void BM_RawNewEmployee(benchmark::State &state)
{
    Data &d = data();
    const NewEmployeeRows &captured = newEmployeeRows();
    QSqlDatabase connection = d.home(QStringLiteral("Staff"))->connection();
    static qint64 next = 5000000;
    for (auto _ : state) {
        const qint64 key = next;
        next += 1000;
        // Each new row's key, and the keys its links take.
        const QMap<QString, qint64> keys{{QStringLiteral("Contact"), key},
                                         {QStringLiteral("Address"), key + 1},
                                         {QStringLiteral("Phone"), key + 2},
                                         {QStringLiteral("Staff"), key + 3}};
        const QMap<QString, QString> links{{QStringLiteral("AddressCode"), QStringLiteral("Address")},
                                           {QStringLiteral("PhoneCode"), QStringLiteral("Phone")},
                                           {QStringLiteral("ContactCode"), QStringLiteral("Contact")},
                                           {QStringLiteral("StaffCode"), QStringLiteral("Staff")}};
        connection.transaction();
        QSqlQuery counter(connection);
        counter.prepare(QStringLiteral("UPDATE %1 SET \"ParameterNumber1\" = \"ParameterNumber1\" + 1 WHERE \"Code\" = ?")
                            .arg(qualified(d.home(QStringLiteral("TableCode")), QStringLiteral("TableCode"))));
        for (qint64 code : captured.counters) {
            counter.addBindValue(code);
            run(counter, state);
        }
        for (const NewEmployeeRows::TableRows &table : captured.tables) {
            if (table.rows.isEmpty())
                continue;
            const QSqlRecord &first = table.rows.first();
            QStringList columns, marks;
            for (int c = 0; c < first.count(); ++c) {
                columns << Engine::quoteName(first.fieldName(c));
                marks << QStringLiteral("?");
            }
            QSqlQuery insert(connection);
            insert.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(qualified(d.home(table.table), table.table), columns.join(u','), marks.join(u',')));
            qint64 own = keys.value(table.table, key + 10);
            for (const QSqlRecord &row : table.rows) {
                for (int c = 0; c < row.count(); ++c) {
                    const QString column = row.fieldName(c);
                    if (column.compare(QLatin1String("Code"), Qt::CaseInsensitive) == 0)
                        insert.addBindValue(own);
                    else if (const QString linked = links.value(column); !linked.isEmpty() && !row.isNull(c))
                        insert.addBindValue(keys.value(linked));
                    else
                        insert.addBindValue(row.value(c));
                }
                if (!run(insert, state))
                    break;
                if (!keys.contains(table.table))
                    ++own; // the accrual rows each take a key of their own
            }
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawNewEmployee)->Unit(benchmark::kMillisecond)->Iterations(20);

// ---------------------------------------------------------------------------------------------
// The phone pass

// Changes the shared switchboard row through the common module's cursor, as the phone window
// does, and leaves the cursor on it for the pass.
void changeSwitchboard(Data &d, const QString &number)
{
    Engine::DataSet &phones = d.common->dataSet(QStringLiteral("TcomPhone"));
    if (!phones.isActive())
        phones.open();
    phones.locate(QStringLiteral("Code;Type"), {SharedPhones, Switchboard});
    phones.edit();
    phones.fieldByName(QStringLiteral("Number"))->setAsString(number);
    phones.post();
}

QString storedBusinessPhone(Data &d, qint64 staff)
{
    return d.rowsOf(QStringLiteral("Staff"), QStringLiteral("Code"), staff).value(0).value(QStringLiteral("PhoneBusiness")).toString();
}

// Arg 0: Acme's phone with the option of copying it to every contact of the company (bioAddress
// 1); arg 1: Head Office's phone, copied to the holders of positions where it applies (bioAddress
// 2: Head Office, Factory and Assembly Line inherit it).
void BM_PhoneToEmployees(benchmark::State &state)
{
    Data &d = data();
    const bool location = state.range(0) == 1;
    OptionValues::setInteger(d.fixture->options(), QStringLiteral("bioAddress"), location ? 2 : 1);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = QStringLiteral("9555 %1").arg(++round + (location ? 5000 : 0), 4, 10, QLatin1Char('0'));
        changeSwitchboard(d, number);
        state.ResumeTiming();
        const bool passed = d.custom->AssociatedPhoneAddress(QStringLiteral("Phone"),
                                                            location ? QStringLiteral("Location") : QStringLiteral("Company"),
                                                            location ? HrFixture::HeadOffice : HrFixture::Acme);
        state.PauseTiming();
        if (!passed || !d.m.errors().isEmpty())
            state.SkipWithError(qPrintable(QStringLiteral("the pass failed: %1").arg(d.m.errors().join(u'\n'))));
        else if (!storedBusinessPhone(d, FirstStaff + Employees - 1).contains(number))
            state.SkipWithError("the employees were not reached");
        state.ResumeTiming();
    }
    state.SetLabel(location ? "Head Office, bioAddress 2" : "Acme, bioAddress 1");
}
BENCHMARK(BM_PhoneToEmployees)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

// The same rows by plain SQL in one transaction: the three locations' switchboard copies, each
// reached contact's business phone row and each employee's flat copy, read and rewritten by key.
void BM_RawPhoneToEmployees(benchmark::State &state)
{
    Data &d = data();
    const bool location = state.range(0) == 1;
    QSqlDatabase connection = d.home(QStringLiteral("Staff"))->connection();
    const QString contacts = qualified(d.home(QStringLiteral("Contact")), QStringLiteral("Contact"));
    const QString holdings = qualified(d.home(QStringLiteral("PositionStaff")), QStringLiteral("PositionStaff"));
    const QString positions = qualified(d.home(QStringLiteral("Position")), QStringLiteral("Position"));
    const QString staff = qualified(d.home(QStringLiteral("Staff")), QStringLiteral("Staff"));
    int round = 0;
    for (auto _ : state) {
        const QString number = QStringLiteral("9666 %1").arg(++round, 4, 10, QLatin1Char('0'));
        const QString flat = QStringLiteral("(03) ") + number;
        connection.transaction();
        QSqlQuery places(connection);
        places.prepare(QStringLiteral("UPDATE %1 SET \"PhoneSwitch\" = ? WHERE \"Code\" IN (?, ?, ?)")
                           .arg(qualified(d.home(QStringLiteral("Location")), QStringLiteral("Location"))));
        for (const QVariant &value : {QVariant(flat), QVariant(HrFixture::HeadOffice), QVariant(HrFixture::Factory),
                                      QVariant(HrFixture::AssemblyLine)})
            places.addBindValue(value);
        run(places, state);
        QSqlQuery select(connection);
        if (location)
            select.prepare(QStringLiteral("SELECT c.\"Code\", c.\"PhoneCode\", s.\"Code\" FROM %1 h JOIN %2 p ON p.\"Code\" = h.\"PositionCode\" "
                                          "JOIN %3 c ON c.\"Code\" = h.\"ContactCode\" LEFT JOIN %4 s ON s.\"ContactCode\" = c.\"Code\" "
                                          "WHERE p.\"LocationCode\" IN (?, ?, ?) AND h.\"Finish\" IS NULL")
                               .arg(holdings, positions, contacts, staff));
        else
            select.prepare(QStringLiteral("SELECT c.\"Code\", c.\"PhoneCode\", s.\"Code\" FROM %1 c LEFT JOIN %2 s ON s.\"ContactCode\" = c.\"Code\" "
                                          "WHERE c.\"CompanyCode\" = ?")
                               .arg(contacts, staff));
        if (location)
            for (qint64 code : {HrFixture::HeadOffice, HrFixture::Factory, HrFixture::AssemblyLine})
                select.addBindValue(code);
        else
            select.addBindValue(HrFixture::Acme);
        run(select, state);
        QSqlQuery phone(connection);
        phone.prepare(QStringLiteral("UPDATE %1 SET \"CountryCode\" = ?, \"AreaCode\" = ?, \"Number\" = ?, \"PhoneMemo\" = ? "
                                     "WHERE \"Code\" = ? AND \"Type\" = ?")
                          .arg(qualified(d.home(QStringLiteral("Phone")), QStringLiteral("Phone"))));
        QSqlQuery employee(connection);
        employee.prepare(QStringLiteral("UPDATE %1 SET \"PhoneBusiness\" = ? WHERE \"Code\" = ?").arg(staff));
        while (select.next()) {
            phone.addBindValue(QString());
            phone.addBindValue(QStringLiteral("3"));
            phone.addBindValue(number);
            phone.addBindValue(flat);
            phone.addBindValue(select.value(1));
            phone.addBindValue(Business);
            run(phone, state);
            if (select.isNull(2))
                continue;
            employee.addBindValue(flat);
            employee.addBindValue(select.value(2));
            run(employee, state);
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawPhoneToEmployees)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv, [] { madeData().reset(); });
}
