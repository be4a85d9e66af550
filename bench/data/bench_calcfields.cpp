// The '@' fields of a report's memory tables: 20,000 staff rows through TStaffCalcFields and
// 100,000 leave rows through TStaffLeaveCalcFields, beside one SQL statement that joins the same
// names and computes the same texts and periods in C++. The routines read each source table once
// (one query each), so the two should stay within 2x.

#include "BenchRows.h"
#include "TestDatabase.h"

#include "data/calc/CalcSources.h"
#include "data/calc/CustomDataCalc.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "foundation/DateRoutines.h"
#include "platform/Clock.h"
#include "shared/catalogue/Catalogue.h"

#include <QLocale>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using Engine::FieldKind;
using Engine::FieldType;

namespace {

// Fills source tables in two databases, copies the staff and leave rows into memory tables that
// also carry calculated fields, and registers the lookup tables the calculation routines draw on.
// Each memory table is then read from end to end with its routine attached, and a joined query
// produces comparable texts straight from the stored rows. All of this rests on one static fixture
// that also fixes the clock and the default locale, so it has to exist before any text or period
// is worked out. Row contents are derived from the row's code by remainders, which makes every run
// identical.
constexpr int StaffRows = 20000;
constexpr int LeaveRows = 100000;
constexpr int Contacts = 2000;
constexpr int Companies = 50;
// Units use codes 10001 to 10005 and leave types 10101 to 10105. As the two ranges do not meet,
// the raw queries can join TableCode on the code alone, without its ParentCode.
constexpr qint64 UnitBase = 10000, LeaveBase = 10100;

struct Data
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *common = nullptr;
    Engine::Database *custom = nullptr;
    // Owns the lookup tables whose plain pointers are handed to CalcSources, so they have to live
    // as long as the routines may run.
    std::vector<std::unique_ptr<Engine::Table>> sources;
    Engine::MemTable staff;
    Engine::MemTable leave;

    Data()
    {
        // Currency texts depend on the default locale, and only QLocale objects made after this
        // call pick it up.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::Australia));
        // With the day held at 5 March 2024, ages and open-ended periods do not drift with the
        // date of the run.
        Clock::setFixed(QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
        common = data.addDatabase(QStringLiteral("DBCommon"));
        custom = data.addDatabase(QStringLiteral("DBCustom"));
        for (const char *name : {"Company", "Contact", "TableCode"})
            common->ensureTable(*Catalogue::findTable(QLatin1String(name)));
        for (const char *name : {"Staff", "Leave"})
            custom->ensureTable(*Catalogue::findTable(QLatin1String(name)));
        // The order counts: tables exist before rows go in, and the rows are committed before the
        // lookup cursors open on them.
        fillSources();
        fillStaff();
        fillLeave();
        install("FcomCompanyWork", "Company", QString());
        install("FcomContactWork", "Contact", QString());
        install("QCourseDur", "TableCode", QStringLiteral("ParentCode = 352"));
        install("QAccrualType", "TableCode", QStringLiteral("ParentCode = 365"));
    }

    void exec(Engine::Database *db, const QString &sql, const QVariantList &values)
    {
        QSqlQuery query(db->connection());
        query.prepare(sql);
        for (const QVariant &value : values)
            query.addBindValue(value);
        query.exec();
    }

    void fillSources()
    {
        common->startTransaction();
        for (int code = 1; code <= Companies; ++code)
            exec(common, QStringLiteral("INSERT INTO \"Company\" (\"Code\", \"Name\") VALUES (?, ?)"),
                 {code, QStringLiteral("Company %1").arg(code)});
        for (int code = 1; code <= Contacts; ++code)
            exec(common, QStringLiteral("INSERT INTO \"Contact\" (\"Code\", \"FullName\") VALUES (?, ?)"),
                 {code, QStringLiteral("Surname%1, First").arg(code)});
        // Both code lists share one table and are told apart by ParentCode, 352 for units and 365
        // for leave types, the same numbers the filters in the constructor use.
        for (int i = 1; i <= 5; ++i) {
            exec(common,
                 QStringLiteral("INSERT INTO \"TableCode\" (\"Code\", \"ParentCode\", \"DescriptionLong\") VALUES (?, ?, ?)"),
                 {UnitBase + i, 352, QStringLiteral("Unit %1").arg(i)});
            exec(common,
                 QStringLiteral("INSERT INTO \"TableCode\" (\"Code\", \"ParentCode\", \"DescriptionLong\") VALUES (?, ?, ?)"),
                 {LeaveBase + i, 365, QStringLiteral("Leave %1").arg(i)});
        }
        common->commit();
    }

    void fillStaff()
    {
        custom->startTransaction();
        // Remainders spread the values while keeping every reference valid. Row 7 is born on 8
        // January 1960, belongs to company 8 (7 % 50 + 1) and has unit 10003 (10000 + 7 % 5 + 1).
        // Every fifth row has a termination date and flag; the rest leave the date null, so both
        // kinds of service period are worked out.
        for (int code = 1; code <= StaffRows; ++code)
            exec(custom,
                 QStringLiteral("INSERT INTO \"Staff\" (\"Code\", \"BirthDate\", \"HireDate\", \"TerminateDate\", "
                                "\"TerminateFlag\", \"PositionCommenced\", \"sprProvider\", \"RemHrsWorkedType\") "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, QDate(1960, 1, 1).addDays(code % 12000), QDate(2000, 1, 1).addDays(code % 7000),
                  code % 5 == 0 ? QVariant(QDate(2022, 6, 30)) : QVariant(), code % 5 == 0,
                  QDate(2010, 1, 1).addDays(code % 4000), code % Companies + 1, UnitBase + code % 5 + 1});
        custom->commit();
        const QList<QPair<const char *, FieldType>> fields{
            {"Code", FieldType::Integer},         {"BirthDate", FieldType::Date},
            {"HireDate", FieldType::Date},         {"TerminateDate", FieldType::Date},
            {"TerminateFlag", FieldType::Boolean}, {"PositionCommenced", FieldType::Date},
            {"sprProvider", FieldType::Integer},   {"RemHrsWorkedType", FieldType::Integer}};
        const char *const calculated[] = {"@Age", "@PeriodOfService", "@PeriodOfPosition", "@TerminateText",
                                          "@sprProviderName", "@RemHrsWorkedTypeName"};
        defineMemory(staff, QStringLiteral("Staff"), fields);
        // The '@' fields are marked Calculated, which is how copyIntoMemory knows that no stored
        // column stands behind them.
        for (const char *name : calculated)
            staff.addField(QLatin1String(name), FieldType::String, 100, FieldKind::Calculated);
        for (const char *name : {"@AgeNbr", "@PeriodOfServiceNbr", "@PeriodOfPositionNbr"})
            staff.addField(QLatin1String(name), FieldType::Float, 0, FieldKind::Calculated);
        for (const char *name : {"@AgeNext", "@PeriodOfServiceNext"})
            staff.addField(QLatin1String(name), FieldType::Integer, 0, FieldKind::Calculated);
        copyIntoMemory(staff, QStringLiteral("Staff"));
    }

    void fillLeave()
    {
        custom->startTransaction();
        // Multiplying by 7 usually gives the approver and the person entering different contacts:
        // row 1 has 2 and 8. The process number cycles through -1, 0 and 1, so each of the three
        // texts made from it occurs about equally often.
        for (int code = 1; code <= LeaveRows; ++code)
            exec(custom,
                 QStringLiteral("INSERT INTO \"Leave\" (\"Code\", \"LeaveCode\", \"DurationType\", \"ApprovedBy\", "
                                "\"TakenEnteredBy\", \"Contrib$\", \"Contrib%\", \"PayrollProcessNbr\") "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {code, LeaveBase + code % 5 + 1, UnitBase + code % 5 + 1, code % Contacts + 1,
                  (code * 7) % Contacts + 1, double(code % 500), double(code % 100), code % 3 - 1});
        custom->commit();
        const QList<QPair<const char *, FieldType>> fields{
            {"Code", FieldType::Integer},           {"LeaveCode", FieldType::Integer},
            {"DurationType", FieldType::Integer},   {"ApprovedBy", FieldType::Integer},
            {"TakenEnteredBy", FieldType::Integer}, {"Contrib$", FieldType::Currency},
            {"Contrib%", FieldType::Float},         {"PayrollProcessNbr", FieldType::Integer}};
        defineMemory(leave, QStringLiteral("Leave"), fields);
        for (const char *name : {"@LeaveDescription", "@DurationTypeDescription", "@ApprovedByName",
                                 "@TakenEnteredByName", "@ContribCombined", "@ManualPayrollProcess"})
            leave.addField(QLatin1String(name), FieldType::String, 100, FieldKind::Calculated);
        copyIntoMemory(leave, QStringLiteral("Leave"));
    }

    // The report screen's memory table: the chosen columns of the table, then its '@' fields,
    // which are added before it opens.
    void defineMemory(Engine::MemTable &memory, const QString &table, const QList<QPair<const char *, FieldType>> &fields)
    {
        memory.setName(QStringLiteral("Report") + table);
        for (const auto &[name, type] : fields)
            memory.addField(QLatin1String(name), type);
    }

    // The chosen columns' values copied once, in the memory table's field order (the copy goes
    // by position).
    void copyIntoMemory(Engine::MemTable &memory, const QString &table)
    {
        // Opening comes after defineMemory and the '@' fields, and before the field list is walked
        // and rows are copied in.
        memory.open();
        QStringList columns;
        // Takes data fields only. Since the copy goes by position, the SELECT must list exactly
        // these columns in this order; a calculated field among them would name a column the table
        // does not have.
        for (int i = 0; i < memory.fieldCount(); ++i)
            if (memory.field(i)->fieldKind() == FieldKind::Data)
                columns << QLatin1Char('"') + memory.field(i)->fieldName() + QLatin1Char('"');
        Engine::Query source;
        source.setDatabase(custom);
        // Passing both texts to one arg call fills the places in a single step, so a column name
        // such as "Contrib%" is not itself searched for place marks.
        source.setSql(QStringLiteral("SELECT %1 FROM \"%2\"").arg(columns.join(QStringLiteral(", ")), table));
        source.open();
        memory.copyRowsFrom(source);
    }

    void install(const char *name, const char *table, const QString &filter)
    {
        auto source = std::make_unique<Engine::Table>();
        source->setName(QLatin1String(name));
        source->setDatabase(common);
        source->setTableName(QLatin1String(table));
        if (!filter.isEmpty()) {
            source->setFilter(filter);
            source->setFiltered(true);
        }
        source->open();
        // Registers the plain pointer while the local still owns the table; after the move below,
        // get() would return null. Growth of the vector moves the owners, not the tables, so the
        // pointer stays good.
        CalcSources::install(QLatin1String(name), source.get());
        sources.push_back(std::move(source));
    }
};

Data &data()
{
    static Data made;
    return made;
}

// A null start gives an empty text and a null end means today by the fixed clock. Staff row 5,
// hired on 6 January 2000, is counted to 30 June 2022; row 1 has no termination date and is
// counted to 5 March 2024.
QString periodText(const QVariant &from, const QVariant &to)
{
    if (from.isNull())
        return {};
    const QDateTime end = to.isNull() ? TovrinCommon::DateOnly(Clock::today()) : to.toDateTime();
    return TovrinCommon::CalculateTimeBetween(from.toDateTime(), end);
}

void BM_StaffCalcFields(benchmark::State &state)
{
    Data &made = data();
    made.staff.onCalcFields = CustomDataCalc::TStaffCalcFields;
    for (auto _ : state) {
        // Inside the timing on purpose, so that each pass also pays for what the routines need
        // from CalcSources and none profits from the pass before.
        CalcSources::dropAll();
        // Asks for all rows at once, numbered from 1, while the handler is attached, so the '@'
        // fields are part of what is timed.
        const QList<Engine::RowValues> rows = made.staff.rowsAt(1, made.staff.recordCount());
        benchmark::DoNotOptimize(rows.size());
    }
    // Read after the loop but before the handler is removed, since the name is itself a calculated
    // field. The counter shows 1 when the last row got its provider name and 0 when the lookup
    // gave nothing.
    made.staff.last();
    state.counters["named"] = double(!made.staff.fieldByName(QStringLiteral("@sprProviderName"))->asString().isEmpty());
    made.staff.onCalcFields = nullptr;
}
// No iteration count is set, so the library chooses one; the passes only read, so repeating them
// does not change the data.
BENCHMARK(BM_StaffCalcFields)->Unit(benchmark::kMillisecond);

void BM_StaffRawSql(benchmark::State &state)
{
    Data &made = data();
    for (auto _ : state) {
        QSqlQuery query(made.custom->connection());
        // Runs on the custom connection yet names Company and TableCode from the common database,
        // so it needs both sets of tables to be reachable there without a prefix. The left joins
        // keep a staff row even when a name is not found.
        query.exec(QStringLiteral(
            "SELECT s.\"BirthDate\", s.\"HireDate\", s.\"TerminateDate\", s.\"TerminateFlag\", "
            "s.\"PositionCommenced\", c.\"Name\", t.\"DescriptionLong\" FROM \"Staff\" s "
            "LEFT JOIN \"Company\" c ON c.\"Code\" = s.\"sprProvider\" "
            "LEFT JOIN \"TableCode\" t ON t.\"Code\" = s.\"RemHrsWorkedType\""));
        QStringList texts;
        while (query.next()) {
            // The numbers follow the SELECT list: 0 birth, 1 hire, 2 termination, 4 start in the
            // position, 5 company, 6 unit. Only the service period has an end date; age and
            // position run to today.
            texts << periodText(query.value(0), {}) << periodText(query.value(1), query.value(2))
                  << periodText(query.value(4), {}) << query.value(5).toString() << query.value(6).toString();
            const QDateTime birth = query.value(0).toDateTime();
            const QDateTime today = TovrinCommon::DateOnly(Clock::today());
            // These results are not kept, so DoNotOptimize stops the compiler from dropping the
            // work.
            benchmark::DoNotOptimize(TovrinCommon::CalculateTimeBetweenNbr(birth, today));
            benchmark::DoNotOptimize(TovrinCommon::CalculateNextAnniversaryAge(birth, today));
        }
        benchmark::DoNotOptimize(texts.size());
        // Five texts are added for each row, so 100,000 texts report 20,000 rows.
        state.counters["rows"] = double(texts.size() / 5);
    }
}
BENCHMARK(BM_StaffRawSql)->Unit(benchmark::kMillisecond);

void BM_LeaveCalcFields(benchmark::State &state)
{
    Data &made = data();
    made.leave.onCalcFields = CustomDataCalc::TStaffLeaveCalcFields;
    for (auto _ : state) {
        CalcSources::dropAll();
        const QList<Engine::RowValues> rows = made.leave.rowsAt(1, made.leave.recordCount());
        benchmark::DoNotOptimize(rows.size());
    }
    made.leave.last();
    state.counters["named"] = double(!made.leave.fieldByName(QStringLiteral("@ApprovedByName"))->asString().isEmpty());
    made.leave.onCalcFields = nullptr;
}
BENCHMARK(BM_LeaveCalcFields)->Unit(benchmark::kMillisecond);

void BM_LeaveRawSql(benchmark::State &state)
{
    Data &made = data();
    // Made after data() has set the default locale; made earlier, it could format currency
    // differently from the fixture's Australian setting.
    const QLocale locale;
    for (auto _ : state) {
        QSqlQuery query(made.custom->connection());
        // TableCode and Contact are each joined twice under different aliases, because a leave row
        // points to two codes and two people.
        query.exec(QStringLiteral(
            "SELECT l.\"Contrib$\", l.\"Contrib%\", l.\"PayrollProcessNbr\", a.\"DescriptionLong\", "
            "u.\"DescriptionLong\", p.\"FullName\", e.\"FullName\" FROM \"Leave\" l "
            "LEFT JOIN \"TableCode\" a ON a.\"Code\" = l.\"LeaveCode\" "
            "LEFT JOIN \"TableCode\" u ON u.\"Code\" = l.\"DurationType\" "
            "LEFT JOIN \"Contact\" p ON p.\"Code\" = l.\"ApprovedBy\" "
            "LEFT JOIN \"Contact\" e ON e.\"Code\" = l.\"TakenEnteredBy\""));
        QStringList texts;
        while (query.next()) {
            const qint64 process = query.value(2).toLongLong();
            // The plus signs bind tighter than <<, so amount and percentage become one text; the
            // choice below needs its brackets for the same reason. Row 3 gives "$3.00/3%" and
            // "Manual", row 1 has process 0 and an empty text, row 2 gives "1".
            texts << locale.toCurrencyString(query.value(0).toDouble()) + QLatin1Char('/')
                         + QString::number(query.value(1).toDouble(), 'g', 15) + QLatin1Char('%')
                  << (process < 0 ? QStringLiteral("Manual") : process > 0 ? QString::number(process) : QString())
                  << query.value(3).toString() << query.value(4).toString() << query.value(5).toString()
                  << query.value(6).toString();
        }
        benchmark::DoNotOptimize(texts.size());
        // Six texts a row here, the combined contribution counting as one.
        state.counters["rows"] = double(texts.size() / 6);
    }
}
BENCHMARK(BM_LeaveRawSql)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
