// The smart import writing 20,000 rows, half of them updating employees found by their payroll
// key and half creating new ones (contact, home address and phone, staff row, accrual rows), each
// row its own unit, beside raw UPDATEs and INSERTs of the same rows in one transaction on each
// database, on SQLite.

#include "BenchRows.h"
#include "RecordWindowFixture.h"

#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/MemTable.h"
#include "processes/smartimport/ImportReader.h"
#include "processes/smartimport/LiveImport.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <benchmark/benchmark.h>

namespace {

// Rows numbered below this count are the raw benchmark's updates, and the remaining Rows -
// Existing = 10,000 are its inserts.
constexpr int Existing = 10000;
constexpr int Rows = 20000;
constexpr qint64 Company = 1;
constexpr qint64 FirstContact = 100000;
constexpr qint64 FirstStaff = 50000;

// Pads the number to five digits, so row 7 gives K00007 and the last row K19999. The seeded staff
// rows, the import lines and the raw updates take their keys from here, which is what makes them
// match.
QString keyOf(int row)
{
    return QStringLiteral("K%1").arg(row, 5, 10, QLatin1Char('0'));
}

// The HR fixture's databases, one file for each home as a first start makes them, and both data
// modules over them, with the employees the file updates.
struct Made
{
    // The fixture has to stay the first member: members are initialised in the order they are
    // declared, and the two references below are bound to databases it hands out.
    RecordWindowFixture fixture;
    Engine::Database &custom = *fixture.database(QStringLiteral("DBCustom"));
    Engine::Database &common = *fixture.database(QStringLiteral("DBCommon"));

    Made()
    {
        // The tables have to exist in both databases before the bulk inserts below write to them.
        fixture.createTables(QStringLiteral("DBCustom"));
        fixture.createTables(QStringLiteral("DBCommon"));
        BenchSupport::insertRows(custom, "Staff",
                                 {"Code", "ContactCode", "PayrollKey", "CompanyCode", "Surname", "FirstName"}, Existing,
                                 [](int row) {
                                     // The staff row's ContactCode is computed just as the
                                     // contact's Code is below, so the same row number ties the
                                     // two together across the databases.
                                     return QVariantList{FirstStaff + row, FirstContact + row, keyOf(row), Company,
                                                         QStringLiteral("Old%1").arg(row), "Pat"};
                                 });
        BenchSupport::insertRows(common, "Contact", {"Code", "Type", "Surname", "AddressCode", "PhoneCode"}, Existing,
                                 [](int row) {
                                     // A contact's address and phone codes are its own code. The
                                     // raw benchmark relies on this when it looks up Address and
                                     // Phone rows by FirstContact + row.
                                     return QVariantList{FirstContact + row, "HRStaff", QStringLiteral("Old%1").arg(row),
                                                         FirstContact + row, FirstContact + row};
                                 });
        fixture.addRow(QStringLiteral("TableCode"), {{"Code", 317}, {"ParameterNumber1", 700}});
        TCommonTables::Security security;
        // The security settings get their registration table before the modules are made from
        // them. If that fails, qFatal ends the program, because no import could be measured
        // without the modules.
        security.registration = &fixture.table(QStringLiteral("Registration"));
        if (!fixture.createModules(security))
            qFatal("the data modules could not be made");
    }
};

// Made on the first call and shared by both benchmarks. Nothing resets the data between them, so
// the one that runs second works on the databases as the first left them.
Made &made()
{
    static Made data;
    return data;
}

ImportReader::Plan plan()
{
    ImportDefinitions::Definition definition;
    definition.fixed = false;
    definition.separator = QStringLiteral(",");
    // Same order as the five values in a line from lines().
    definition.fieldList = QStringLiteral("PayrollKey|0,Surname|0,FirstName|0,@AddressHomeSuburb|0,@PhoneHomeNumber|0");
    return ImportReader::plan(definition);
}

// Row 7 gives K00007,New7,Sam,Frankston,9555 7. The surname differs from the seeded Old7, so an
// update really changes the row.
QStringList lines()
{
    QStringList all;
    for (int row = 0; row < Rows; ++row)
        all.append(QStringLiteral("%1,New%2,Sam,Frankston,9555 %2").arg(keyOf(row)).arg(row));
    return all;
}

void BM_SmartImportRun(benchmark::State &state)
{
    Made &data = made();
    // The databases, the work table and the row list are prepared before the loop, so reading the
    // lines is not part of the time.
    Engine::MemTable work;
    ImportReader::createTable(plan(), work);
    ImportReader::fill(plan(), lines(), work, {});
    QList<int> rows;
    // Work rows are asked for by number, counted from 1 and not from 0 as in lines(), hence the
    // inclusive upper bound.
    for (int row = 1; row <= Rows; ++row)
        rows.append(row);
    for (auto _ : state) {
        SmartImportRun::Services services = LiveImport::services(data.fixture.custom(), data.fixture.common());
        const SmartImportRun::Report report = SmartImportRun::UpdateHREmps(work, rows, Company, services);
        // Each row has to end as created or updated. If the two counts do not add up to 20,000 the
        // benchmark reports an error, with the summary cut to 300 characters, instead of a time
        // for a partial import.
        if (report.created + report.updated != Rows)
            state.SkipWithError(qPrintable(report.summary().left(300)));
        state.counters["created"] = report.created;
        state.counters["updated"] = report.updated;
    }
}
// One iteration, because the import changes its own starting point: a second pass would find the
// employees created by the first and no longer be half inserts.
BENCHMARK(BM_SmartImportRun)->Unit(benchmark::kSecond)->Iterations(1);

// The same rows by hand: the updates' staff, address and phone rows, and for the new ones the
// contact, staff, address and phone rows.
void BM_RawImport(benchmark::State &state)
{
    Made &data = made();
    for (auto _ : state) {
        QSqlDatabase customConnection = data.custom.connection();
        QSqlDatabase commonConnection = data.common.connection();
        // One open transaction on each connection holds the whole pass, so SQLite commits once per
        // database and not after each statement.
        customConnection.transaction();
        commonConnection.transaction();
        QSqlQuery staff(customConnection), address(commonConnection), phone(commonConnection);
        staff.prepare(QStringLiteral("UPDATE \"Staff\" SET \"Surname\" = ?, \"FirstName\" = ?, \"AddressHome\" = ?, "
                                     "\"PhoneHome\" = ? WHERE \"PayrollKey\" = ? AND \"CompanyCode\" = ?"));
        address.prepare(QStringLiteral("UPDATE \"Address\" SET \"Suburb\" = ?, \"AddressMemo\" = ? WHERE \"Code\" = ? "
                                       "AND \"Type\" = 101"));
        phone.prepare(QStringLiteral("UPDATE \"Phone\" SET \"Number\" = ?, \"PhoneMemo\" = ? WHERE \"Code\" = ? AND "
                                     "\"Type\" = 106"));
        // The updating half: rows 0 to 9,999, found by payroll key and company. The statements are
        // prepared once above and rebound for each row.
        for (int row = 0; row < Existing; ++row) {
            const QString number = QStringLiteral("9555 %1").arg(row);
            staff.addBindValue(QStringLiteral("New%1").arg(row));
            staff.addBindValue(QStringLiteral("Sam"));
            staff.addBindValue(QStringLiteral("Frankston"));
            staff.addBindValue(number);
            staff.addBindValue(keyOf(row));
            staff.addBindValue(Company);
            staff.exec();
            // Both statements take their values in the same order: the main column, the memo
            // column with the same text, then the code. That lets one loop serve both, with the
            // address bound to the suburb and the phone to the number.
            for (QSqlQuery *set : {&address, &phone}) {
                set->addBindValue(set == &address ? QStringLiteral("Frankston") : number);
                set->addBindValue(set == &address ? QStringLiteral("Frankston") : number);
                set->addBindValue(FirstContact + row);
                set->exec();
            }
        }
        const int fresh = Rows - Existing;
        // With an iteration count of 0 this is 100000 + 10000 = 110000, so the new rows' codes
        // begin after those of the seeded contacts. The multiple of Rows would move each further
        // pass to a block of its own.
        const qint64 base = FirstContact + Existing + qint64(state.iterations()) * Rows;
        BenchSupport::insertRows(data.common, "Contact", {"Code", "Type", "Surname", "FirstName", "AddressCode",
                                                          "PhoneCode", "CompanyCode"},
                                 fresh, [base](int row) {
                                     return QVariantList{base + row, "HRStaff", QStringLiteral("New%1").arg(row), "Sam",
                                                         base + row, base + row, Company};
                                 });
        BenchSupport::insertRows(data.custom, "Staff", {"Code", "ContactCode", "PayrollKey", "CompanyCode", "Surname",
                                                        "FirstName", "AddressHome", "PhoneHome"},
                                 fresh, [base](int row) {
                                     // Contact and staff share one code here. The key starts with
                                     // R, so it can't equal one of the K keys that the import file
                                     // uses.
                                     return QVariantList{base + row, base + row, QStringLiteral("R%1").arg(base + row),
                                                         Company, QStringLiteral("New%1").arg(row), "Sam", "Frankston",
                                                         QStringLiteral("9555 %1").arg(row)};
                                 });
        // The address and phone rows carry the contact's code, matching the AddressCode and
        // PhoneCode inserted above.
        BenchSupport::insertRows(data.common, "Address", {"Code", "Type", "Suburb", "ParentFlag", "AddressMemo"}, fresh,
                                 [base](int row) { return QVariantList{base + row, 101, "Frankston", true, "Frankston"}; });
        BenchSupport::insertRows(data.common, "Phone", {"Code", "Type", "Number", "ParentFlag", "PhoneMemo"}, fresh,
                                 [base](int row) {
                                     const QString number = QStringLiteral("9555 %1").arg(row);
                                     return QVariantList{base + row, 106, number, true, number};
                                 });
        // Both commits lie inside the loop, so writing the changes out counts towards the time.
        commonConnection.commit();
        customConnection.commit();
    }
}
BENCHMARK(BM_RawImport)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

