// Two posting rules that rewrite many rows, beside the same updates written as prepared
// statements in one transaction:
// - a location above 500 positions with 2,000 incumbents renamed: its 49 child locations' level
//   descriptions (the tree rule), the positions' copies and the incumbents' summaries;
// - a registered company's new name and code reaching its 20,000 employees (RegistrationChange).

#include "BenchModules.h"
#include "BenchRows.h"

#include "data/modules/CustomTables.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/SqlSupport.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace BenchSupport;

// Measures how long one change takes to reach the many rows that copy it, and checks after each
// module run that it arrived. Data seeds a two-level location tree, its positions, their
// incumbents and a larger staff, then opens the modules. The module benchmarks change one value
// and leave the spreading to the module; the raw ones walk the same rows with prepared statements
// between transaction() and commit(). All of them write to one shared database, so each round uses
// a new name.
constexpr qint64 Root = 1;
constexpr int Children = 49;           // locations 2..50 below the root
constexpr int PositionsPerPlace = 10;  // 500 positions
constexpr int HoldersPerPosition = 4;  // 2,000 incumbents, one position each
// Counts the root too: 50 places, which give 500 positions and 2,000 incumbents. The checks after
// each run compute their last codes from these totals, so they follow a change of size.
constexpr int Places = Children + 1;
constexpr int Positions = Places * PositionsPerPlace;
constexpr int Incumbents = Positions * HoldersPerPosition;
constexpr int CompanyStaff = 20000;
constexpr qint64 Company = 1, OtherCompany = 2;
// Offsets that keep the code ranges apart: locations 1 to 50, positions 1001 to 1500, employees
// 100001 to 120000.
constexpr qint64 FirstPosition = 1000, FirstStaff = 100000;

qint64 placeOf(int position) // position 1..Positions
{
    // Whole-number division after stepping back to zero: positions 1 to 10 are at place 1,
    // position 11 at place 2 and position 500 at place 50.
    return (position - 1) / PositionsPerPlace + 1;
}

// The root takes the name passed in; place 7 is "Site 7" whatever the root is called.
QString placeName(qint64 place, const QString &rootName)
{
    return place == Root ? rootName : QStringLiteral("Site %1").arg(place);
}

struct Data : BenchModules
{
    Data()
    {
        fill();
        openModules();
    }

    void fill()
    {
        const QString root = QStringLiteral("Head Office");
        custom->startTransaction();
        // Every location carries the root's name in LevelDescription1, so renaming the root makes
        // all 50 rows out of date.
        insertRows(*custom, QStringLiteral("Location"),
                   {"Code", "ParentCode", "Level", "Name", "Level1", "Level2", "LevelDescription1", "LevelDescription2",
                    "NameWithParents", "CompanyCode"},
                   Places, [&](int row) {
                       const qint64 place = row;
                       const bool top = place == Root;
                       // The root has no parent, no second level and a full name equal to its own.
                       // Place 7 gets parent 1, level 2, second-level name "Site 7" and full name
                       // "Site 7 (Head Office)".
                       return QVariantList{place,
                                           top ? QVariant() : QVariant(Root),
                                           top ? 1 : 2,
                                           placeName(place, root),
                                           Root,
                                           top ? QVariant() : QVariant(place),
                                           root,
                                           top ? QVariant() : QVariant(placeName(place, root)),
                                           top ? root : QStringLiteral("%1 (%2)").arg(placeName(place, root), root),
                                           Company};
                   });
        insertRows(*custom, QStringLiteral("Position"),
                   {"Code", "Description", "LocationCode", "Active", "LocLevelDescription1", "LocLevelDescription2",
                    "LocNameWithParents"},
                   Positions, [&](int row) {
                       // Position 500 is stored under code 1500 at place 50. Positions at the root
                       // keep a null second level.
                       const qint64 place = placeOf(row);
                       return QVariantList{FirstPosition + row, QStringLiteral("Position %1").arg(row), place, true, root,
                                           place == Root ? QVariant() : QVariant(placeName(place, root)),
                                           placeName(place, root)};
                   });
        // The incumbents first, then the other employees of the company.
        insertRows(*custom, QStringLiteral("Contact"), {"Code", "Type", "Surname"}, CompanyStaff, [](int row) {
            return QVariantList{FirstStaff + row, QStringLiteral("HRStaff"), QStringLiteral("Surname%1").arg(row)};
        });
        insertRows(*custom, QStringLiteral("Staff"),
                   {"Code", "ContactCode", "Surname", "CompanyCode", "CompanyNameBase", "CompanyRegCode",
                    "PositionCurrentCodes", "LocLevelDescription1", "LocLevelDescription2"},
                   CompanyStaff, [&](int row) {
                       // The first 2,000 employees hold a position; the others only belong to the
                       // company.
                       const bool holder = row <= Incumbents;
                       // Four neighbouring rows share a position: rows 1 to 4 give 1 and row 2000
                       // gives 500. From row 2001 on the result passes the last position, so the
                       // values below test holder before using it.
                       const int position = (row - 1) / HoldersPerPosition + 1;
                       const qint64 place = placeOf(position);
                       return QVariantList{FirstStaff + row,
                                           FirstStaff + row,
                                           QStringLiteral("Surname%1").arg(row),
                                           Company,
                                           QStringLiteral("Acme"),
                                           QStringLiteral("R1"),
                                           holder ? QVariant(QString::number(FirstPosition + position)) : QVariant(),
                                           holder ? QVariant(root) : QVariant(),
                                           holder && place != Root ? QVariant(placeName(place, root)) : QVariant()};
                   });
        // Has to use the same formula as the Staff rows, or PositionCurrentCodes would name a
        // different position from the holding. Row 5 gives position code 1002 in both.
        insertRows(*custom, QStringLiteral("PositionStaff"), {"Code", "PositionCode", "ContactCode", "Start", "Active"},
                   Incumbents, [](int row) {
                       return QVariantList{row, FirstPosition + (row - 1) / HoldersPerPosition + 1, FirstStaff + row,
                                           QDate(2020, 1, 1), true};
                   });
        // Entry, holding and employee share the row number, so PositionStaffCode leads to this
        // employee's own holding.
        insertRows(*custom, QStringLiteral("Employment"),
                   {"Code", "StaffCode", "PositionStaffCode", "CompanyCode", "FromDate", "Active"}, Incumbents,
                   [](int row) { return QVariantList{row, FirstStaff + row, row, Company, QDate(2020, 1, 1), true}; });
        custom->commit();
    }

    // A table as plain SQL names it on either back end: schema and stored names quoted.
    QString qualified(const QString &table) const
    {
        return Engine::quoteName(custom->schemaName(), custom->storedTableName(table));
    }

    // Reads the value with plain SQL instead of through the modules' tables, so a check sees what
    // reached the database. A failed query or a missing row gives an invalid value, which does not
    // equal the expected name. Table and field names go into the text because they cannot be
    // bound; the code is bound.
    QVariant stored(const QString &table, qint64 code, const QString &field)
    {
        QSqlQuery query(custom->connection());
        query.prepare(QStringLiteral("SELECT \"%1\" FROM %2 WHERE \"Code\" = ?").arg(field, qualified(table)));
        query.addBindValue(code);
        return query.exec() && query.next() ? query.value(0) : QVariant();
    }
};

Data &data()
{
    static Data made;
    return made;
}

void BM_LocationRename(benchmark::State &state)
{
    Data &d = data();
    TtvnDBISAMTable &locations = d.customTables->table(QStringLiteral("TLocation"));
    // Opened before the loop and closed after it, so a run measures the edit and its consequences,
    // not the opening.
    locations.open();
    int round = 0;
    for (auto _ : state) {
        // A fresh name each round; posting an unchanged one would give the rule nothing to pass
        // on.
        const QString name = QStringLiteral("Head Office %1").arg(++round);
        if (!locations.locate(QStringLiteral("Code"), Root))
            state.SkipWithError("no root");
        locations.edit();
        locations.fieldByName(QStringLiteral("Name"))->setAsString(name);
        locations.post();
        // The check runs its own queries, so the timer stands still until it is done.
        state.PauseTiming();
        // Looks at the last position, 1500, and the last incumbent, 102000. Both belong to place
        // 50, so a rename that went no further than the root's own positions is noticed.
        if (d.stored(QStringLiteral("Position"), FirstPosition + Positions, QStringLiteral("LocLevelDescription1")) != name
            || d.stored(QStringLiteral("Staff"), FirstStaff + Incumbents, QStringLiteral("LocLevelDescription1")) != name) {
            state.SkipWithError("the positions or incumbents were not reached");
            break;
        }
        state.ResumeTiming();
    }
    locations.close();
}
BENCHMARK(BM_LocationRename)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows: the children's first level and full names, each position's copies, each
// incumbent's summary from the positions he holds, read and updated by key.
void BM_RawLocationRename(benchmark::State &state)
{
    Data &d = data();
    // A handle to the connection the queries below use, so their statements fall within the
    // transaction started on it.
    QSqlDatabase connection = d.custom->connection();
    const QString location = d.qualified(QStringLiteral("Location")), position = d.qualified(QStringLiteral("Position")),
                  holding = d.qualified(QStringLiteral("PositionStaff")), staffTable = d.qualified(QStringLiteral("Staff"));
    int round = 0;
    for (auto _ : state) {
        const QString root = QStringLiteral("Raw Office %1").arg(++round);
        // Groups one round's updates into a single commit instead of one for each of several
        // thousand statements.
        connection.transaction();
        QSqlQuery rename(connection);
        // The root has no parent, so its name, first-level description and full name are the same
        // text, bound three times.
        rename.prepare(QStringLiteral("UPDATE %1 SET \"Name\" = ?, \"LevelDescription1\" = ?, \"NameWithParents\" = ? "
                                      "WHERE \"Code\" = ?")
                           .arg(location));
        rename.addBindValue(root);
        rename.addBindValue(root);
        rename.addBindValue(root);
        rename.addBindValue(Root);
        rename.exec();
        QSqlQuery children(connection);
        // One level of children is enough because the seeded tree has only two levels.
        children.prepare(QStringLiteral("SELECT \"Code\", \"Name\" FROM %1 WHERE \"ParentCode\" = ?").arg(location));
        children.addBindValue(Root);
        children.exec();
        QSqlQuery child(connection);
        child.prepare(QStringLiteral("UPDATE %1 SET \"LevelDescription1\" = ?, \"NameWithParents\" = ? WHERE \"Code\" = ?")
                          .arg(location));
        // Keeps the new texts by location code, so the positions below need no further read of
        // Location. The list holds the first and second level names; the root's second one is
        // empty.
        QHash<qint64, QStringList> levels{{Root, {root, QString()}}};
        QHash<qint64, QString> withParents{{Root, root}};
        // The updates run while this query is still being read. They leave ParentCode alone, so no
        // row enters or leaves the selection.
        while (children.next()) {
            const QString name = children.value(1).toString();
            levels.insert(children.value(0).toLongLong(), {root, name});
            // In round 1, location 7 gives "Site 7 (Raw Office 1)".
            withParents.insert(children.value(0).toLongLong(), QStringLiteral("%1 (%2)").arg(name, root));
            child.addBindValue(root);
            child.addBindValue(withParents.value(children.value(0).toLongLong()));
            child.addBindValue(children.value(0));
            child.exec();
        }
        QSqlQuery positions(connection);
        // These statements are prepared once a round and run many times: this one for 50 places,
        // the position update and holder query for 500 positions, the last two for 2,000
        // incumbents.
        positions.prepare(QStringLiteral("SELECT \"Code\", \"LocationCode\" FROM %1 WHERE \"LocationCode\" = ?").arg(position));
        QSqlQuery copy(connection);
        copy.prepare(QStringLiteral("UPDATE %1 SET \"LocLevelDescription1\" = ?, \"LocLevelDescription2\" = ?, "
                                    "\"LocNameWithParents\" = ? WHERE \"Code\" = ?")
                         .arg(position));
        QSqlQuery holders(connection);
        // A holding names its employee by contact, so the join goes through ContactCode, and
        // inactive holdings are left out.
        holders.prepare(QStringLiteral("SELECT s.\"Code\", s.\"PositionCurrentCodes\" FROM %1 h JOIN %2 s "
                                       "ON s.\"ContactCode\" = h.\"ContactCode\" WHERE h.\"PositionCode\" = ? AND h.\"Active\"")
                            .arg(holding, staffTable));
        QSqlQuery held(connection);
        held.prepare(QStringLiteral("SELECT \"LocLevelDescription1\", \"LocLevelDescription2\" FROM %1 WHERE \"Code\" = ?")
                         .arg(position));
        QSqlQuery staff(connection);
        staff.prepare(QStringLiteral("UPDATE %1 SET \"LocLevelDescription1\" = ?, \"LocLevelDescription2\" = ? "
                                     "WHERE \"Code\" = ?")
                          .arg(staffTable));
        // The hash gives the places in no fixed order, which does not matter here: each incumbent
        // has one position, so his summary depends on one place.
        for (auto place = levels.cbegin(); place != levels.cend(); ++place) {
            // After exec() the next addBindValue starts at the first placeholder again, so the
            // statement can be reused as long as values are added in placeholder order.
            positions.addBindValue(place.key());
            positions.exec();
            // The codes are collected before any update, so the query on Position has been read to
            // its end when rows of that table start to change.
            QList<qint64> codes;
            while (positions.next())
                codes << positions.value(0).toLongLong();
            for (const qint64 code : std::as_const(codes)) {
                // The position has to be updated before its holders are visited, because their
                // summaries are read back from the Position rows.
                copy.addBindValue(place->at(0));
                // An empty second level is stored as null, the form the seeded root positions
                // have.
                copy.addBindValue(place->at(1).isEmpty() ? QVariant() : QVariant(place->at(1)));
                copy.addBindValue(withParents.value(place.key()));
                copy.addBindValue(code);
                if (!copy.exec())
                    state.SkipWithError(qPrintable(copy.lastError().text()));
                holders.addBindValue(code);
                holders.exec();
                while (holders.next()) {
                    QStringList first, second;
                    // The codes are separated by semicolons, so "1001;1011" would be looked up as
                    // two positions. The seeded incumbents have one code each.
                    for (const QString &heldCode : holders.value(1).toString().split(u';')) {
                        held.addBindValue(heldCode.toLongLong());
                        if (held.exec() && held.next()) {
                            // Names are kept once, in the order met: positions 1001 and 1011 would
                            // give the root's name once, and "Site 2" alone as second level
                            // because the root's empty one is skipped.
                            if (!first.contains(held.value(0).toString()))
                                first << held.value(0).toString();
                            if (!held.value(1).toString().isEmpty() && !second.contains(held.value(1).toString()))
                                second << held.value(1).toString();
                        }
                    }
                    staff.addBindValue(first.join(u';'));
                    staff.addBindValue(second.join(u';'));
                    // Taken from the holder query, which is still open; the update changes none of
                    // the columns that query selects or joins on.
                    staff.addBindValue(holders.value(0));
                    if (!staff.exec())
                        state.SkipWithError(qPrintable(staff.lastError().text()));
                }
            }
        }
        connection.commit();
    }
}
BENCHMARK(BM_RawLocationRename)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RegistrationChange(benchmark::State &state)
{
    Data &d = data();
    int round = 0;
    for (auto _ : state) {
        // Name and code both change with the round, so all 20,000 employees need writing each
        // time.
        const QString name = QStringLiteral("Acme %1").arg(++round);
        d.customTables->RegistrationChange(Company, name, QStringLiteral("R%1").arg(round));
        state.PauseTiming();
        // Looks at employee 120000, who holds no position, so a change that reached only the
        // incumbents would fail here.
        if (d.stored(QStringLiteral("Staff"), FirstStaff + CompanyStaff, QStringLiteral("CompanyNameBase")) != name) {
            state.SkipWithError("the employees were not reached");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_RegistrationChange)->Unit(benchmark::kMillisecond)->Iterations(3);

// The company's employees read, then each updated by key.
void BM_RawRegistrationChange(benchmark::State &state)
{
    Data &d = data();
    QSqlDatabase connection = d.custom->connection();
    const QString staff = d.qualified(QStringLiteral("Staff"));
    int round = 0;
    for (auto _ : state) {
        // The prefixes differ from those of the module's benchmark, so the raw updates do not meet
        // their own values already in place.
        const QString name = QStringLiteral("Raw %1").arg(++round), code = QStringLiteral("S%1").arg(round);
        connection.transaction();
        QSqlQuery select(connection);
        // Reads the codes and updates row by row, 20,000 keyed statements, where a single UPDATE
        // on CompanyCode would do less work per employee.
        select.prepare(QStringLiteral("SELECT \"Code\" FROM %1 WHERE \"CompanyCode\" = ?").arg(staff));
        select.addBindValue(Company);
        select.exec();
        QSqlQuery update(connection);
        update.prepare(QStringLiteral("UPDATE %1 SET \"CompanyNameBase\" = ?, \"CompanyRegCode\" = ? WHERE \"Code\" = ?").arg(staff));
        // The selection stays open during the updates, which do not touch CompanyCode, the column
        // it filters on.
        while (select.next()) {
            update.addBindValue(name);
            update.addBindValue(code);
            update.addBindValue(select.value(0));
            if (!update.exec())
                state.SkipWithError(qPrintable(update.lastError().text()));
        }
        // Ends the round's transaction inside the timed loop, so the cost of writing the changes
        // out is included.
        connection.commit();
    }
}
BENCHMARK(BM_RawRegistrationChange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchSupport::runBenchmarks(argc, argv);
}
