/*
 * Moves superannuation amounts into remuneration entries and their employees' totals. Both public
 * functions give recalc a test on an employee's two totals and a change function that returns how
 * far one entry's total moves. recalc reads the matching employees and entries first, then takes
 * the employees one by one, each in a transaction of its own, and refreshes the cursors. An
 * exception ends the run at that employee, after the earlier ones have had their commit.
 */
#include "SuperRecalc.h"

#include "shared/DataSetShare.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"

#include <QHash>

#include <functional>
#include <limits>

namespace SuperRecalc {

namespace {

constexpr int InForce = 1059;

struct Entry
{
    // Both values are as the query read them, before the run changed anything.
    qint64 code;
    bool superFlag;
};

Engine::Database *databaseOf(Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    // Throws before anything is written when the staff cursor is not a table with a database,
    // since the query and the transactions both need that database.
    if (!table || !table->database())
        throw Engine::StateError(QStringLiteral("%1 is not a stored table").arg(dataSet.name()));
    return table->database();
}

// The employees whose totals pass the test, and their entries in force, read before anything
// changes.
QHash<qint64, QList<Entry>> entriesOf(Engine::Database *database, const std::function<bool(double, double)> &wanted)
{
    Engine::Query read;
    read.setDatabase(database);
    // The join leaves out employees without an entry in force, so their totals are never touched.
    read.setSql(QStringLiteral("SELECT S.Code, S.RemTotalSuper, S.RemAmountTotalPlusFBT, R.Code, R.SuperFlag "
                               "FROM Staff S, Remuneration R WHERE (R.StaffCode = S.Code) AND (R.Indicator = :InForce) "
                               "ORDER BY S.Code, R.Code"));
    read.setParam(QStringLiteral("InForce"), InForce);
    read.open();
    QHash<qint64, QList<Entry>> found;
    for (const Engine::RowValues &row : read.rowsAt(1, std::numeric_limits<int>::max()))
        if (wanted(row.values.value(1).toDouble(), row.values.value(2).toDouble()))
            found[row.values.value(0).toLongLong()] << Entry{row.values.value(3).toLongLong(), row.values.value(4).toBool()};
    return found;
}

void addTo(Engine::DataSet &row, const char *field, double amount)
{
    Engine::Field *target = row.fieldByName(QLatin1String(field));
    target->setAsCurrency(target->asCurrency() + amount);
}

// One employee's entries and totals in one transaction; each entry's change comes from change().
void recalcEmployee(const Cursors &cursors, Engine::Database *database, qint64 staffCode, const QList<Entry> &entries,
                    const std::function<double(Engine::DataSet &entry, const Entry &)> &change)
{
    Engine::DataSet &staff = cursors.staffWork;
    Engine::DataSet &remuneration = cursors.remunerationWork;
    // An employee whose row is no longer found is skipped before a transaction starts.
    if (!staff.locate(QStringLiteral("Code"), staffCode))
        return;
    Engine::TransactionScope unit(database, {&staff, &remuneration});
    double total = 0;
    for (const Entry &entry : entries) {
        // An entry that has gone since the read adds nothing to the total.
        if (!remuneration.locate(QStringLiteral("Code"), entry.code))
            continue;
        remuneration.edit();
        // Called while the row is in edit, because the change function may write SuperAmount
        // itself.
        const double moved = change(remuneration, entry);
        addTo(remuneration, "AmountTotalPlusFBT", moved);
        remuneration.post();
        total += moved;
    }
    staff.edit();
    // Both totals move by the same sum: entries that moved by 100 and 50 raise each of them by
    // 150.
    addTo(staff, "RemTotalSuper", total);
    addTo(staff, "RemAmountTotalPlusFBT", total);
    staff.post();
    unit.commit();
}

void recalc(const Cursors &cursors, const std::function<bool(double, double)> &wanted,
            const std::function<double(Engine::DataSet &, const Entry &)> &change)
{
    TovrinCommonShare::OpenOrRefresh(cursors.staffWork);
    TovrinCommonShare::OpenOrRefresh(cursors.remunerationWork);
    Engine::Database *database = databaseOf(cursors.staffWork);
    const QHash<qint64, QList<Entry>> employees = entriesOf(database, wanted);
    QList<qint64> codes = employees.keys();
    // A QHash has no fixed key order; sorting makes the run go by ascending employee code.
    std::sort(codes.begin(), codes.end());
    for (qint64 code : codes)
        recalcEmployee(cursors, database, code, employees.value(code), change);
    cursors.staffWork.refresh();
    cursors.remunerationWork.refresh();
}

} // namespace

void RecalcSuperTotals(const Cursors &cursors, bool flag)
{
    if (!flag)
        return;
    // The test on super also keeps a repeated run from adding the amounts twice. With totals 0 and
    // 1000 and one entry of 90, the first run leaves 90 and 1090, and the next run passes the
    // employee over.
    recalc(
        cursors, [](double super, double total) { return super == 0 && total != 0; },
        [](Engine::DataSet &entry, const Entry &) { return entry.fieldByName(QStringLiteral("SuperAmount"))->asCurrency(); });
}

void RecalcSuperAmounts(const Cursors &cursors, double percentage)
{
    recalc(
        cursors, [](double super, double total) { return super != 0 && total != 0; },
        [percentage](Engine::DataSet &entry, const Entry &read) {
            // An entry without the flag keeps its SuperAmount and moves nothing.
            if (!read.superFlag)
                return 0.0;
            Engine::Field *super = entry.fieldByName(QStringLiteral("SuperAmount"));
            const double old = super->asCurrency();
            const double now = entry.fieldByName(QStringLiteral("Amount"))->asCurrency() * percentage / 100.0;
            super->setAsCurrency(now);
            // Reads the field back instead of using the computed value, so the totals move by what
            // the field really holds. With Amount 2000, 9.5 percent and an old SuperAmount of 180,
            // the field becomes 190 and 10 is returned.
            return super->asCurrency() - old;
        });
}

} // namespace SuperRecalc
