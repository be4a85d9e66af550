// The subordinates of a manager at the top of a ten-level tree of 2,000 positions with 20,000
// active holdings (one employee each): CustomShare::BuildCurrentPositions filling the staff list,
// beside one plain SQL join giving the same staff codes, on SQLite.

#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"
#include "shared/custom/CustomShare.h"

#include "TestDatabase.h"
#include "engine/Database.h"
#include "engine/MemTable.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// The root counts among these 2,000, so 1,999 positions lie below it. HoldingCount leaves out the
// manager's own holding, which fill() writes separately.
constexpr int PositionCount = 2000;
constexpr int LevelCount = 10;
constexpr int HoldingCount = 20000;
constexpr qint64 ManagerStaff = 1;
constexpr qint64 ManagerContact = 1;
constexpr qint64 TopPosition = 1;

// Prepares anew on each call, so one QSqlQuery can serve statements of different shapes. Values
// bind by position and must follow the order of the ? marks. BM_RawJoin calls this inside its
// timed loop, so its figure includes the prepare.
void run(QSqlQuery &query, const QString &sql, const QVariantList &values = {})
{
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("bench_visibility: %s", qPrintable(sql));
}

// The fixture both benchmarks read. The three cursors are declared after data and therefore
// destroyed before it, while the database they point to still exists.
struct Tree
{
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *db = nullptr;
    TtvnDBISAMTable positions, positionStaff, staff;
    int expectedStaff = 0;

    // The order matters: the tables are made, then filled by plain SQL, and only then opened, so
    // the cursors start on the finished rows.
    Tree()
    {
        db = data.addDatabase(QStringLiteral("DBCustom"));
        for (const char *name : {"Position", "PositionStaff", "Staff"})
            db->ensureTable(*Catalogue::findTable(QString::fromLatin1(name)));
        fill();
        for (auto [table, name] : {std::pair{&positions, "Position"}, {&positionStaff, "PositionStaff"}, {&staff, "Staff"}}) {
            table->setDatabase(db);
            table->setTableName(QString::fromLatin1(name));
            table->open();
        }
    }

    // The root at level 1, the other positions spread over levels 2 to 10, each under a random
    // position of the level above; every position below the root has ten holders.
    void fill()
    {
        // The fixed seed gives the same tree on every run, which keeps timings comparable.
        QRandomGenerator random(16);
        db->startTransaction();
        QSqlQuery query(db->connection());
        // Indexed by level number directly, hence one entry more than there are levels; entry 0
        // stays empty.
        QList<QList<qint64>> levels(LevelCount + 1);
        QHash<qint64, QList<qint64>> chains;
        qint64 next = TopPosition;
        // The chain holds the codes from the root down to the parent; the new code is added at its
        // end and the whole path goes into Level1, Level2 and so on. Position 12 under position 11
        // has the path 1, 11, 12 and so stores Level1 = 1, Level2 = 11, Level3 = 12. The number of
        // columns depends on the depth, so the INSERT is put together for each position.
        const auto addPosition = [&](int level, const QList<qint64> &chain) {
            const qint64 code = next++;
            QList<qint64> own = chain;
            own << code;
            chains.insert(code, own);
            levels[level] << code;
            QStringList columns{"\"Code\"", "\"Description\"", "\"Level\"", "\"Active\""};
            QVariantList values{code, QStringLiteral("Position %1").arg(code), level, true};
            for (int i = 0; i < own.size(); ++i) {
                columns << QStringLiteral("\"Level%1\"").arg(i + 1);
                values << own.at(i);
            }
            QStringList marks;
            for (int i = 0; i < values.size(); ++i)
                marks << QStringLiteral("?");
            run(query, QStringLiteral("INSERT INTO \"Position\" (%1) VALUES (%2)").arg(columns.join(','), marks.join(',')),
                values);
        };
        addPosition(1, {});
        for (int i = 1; i < PositionCount; ++i) {
            // i = 1 to 9 gives levels 2 to 10, and i = 10 starts at level 2 again. The level above
            // therefore has at least one position by the time a parent is drawn from it.
            const int level = 2 + (i - 1) % (LevelCount - 1);
            const QList<qint64> &parents = levels.at(level - 1);
            // QHash::value returns a copy, so the chain passed in stays valid while addPosition
            // inserts into the same hash.
            addPosition(level, chains.value(parents.at(random.bounded(int(parents.size())))));
        }
        run(query, QStringLiteral("INSERT INTO \"Staff\" (\"Code\", \"ContactCode\", \"PositionCurrentCodes\") VALUES (?, ?, ?)"),
            {ManagerStaff, ManagerContact, QString::number(TopPosition)});
        run(query, QStringLiteral("INSERT INTO \"PositionStaff\" (\"Code\", \"PositionCode\", \"ContactCode\", \"Active\") "
                                  "VALUES (?, ?, ?, ?)"),
            {1, TopPosition, ManagerContact, true});
        // Contacts run from 100 to 20099 and their staff codes from 100100 to 120099, clear of the
        // manager's 1. Holding codes start at 2 because the manager's holding took 1.
        for (int i = 0; i < HoldingCount; ++i) {
            const qint64 contact = 100 + i;
            run(query, QStringLiteral("INSERT INTO \"Staff\" (\"Code\", \"ContactCode\") VALUES (?, ?)"),
                {contact + 100000, contact});
            // The modulo spreads holders over positions 2 to 2000: i = 0 goes to position 2, i =
            // 1998 to 2000, and i = 1999 to 2 again. The root gets none of them.
            run(query, QStringLiteral("INSERT INTO \"PositionStaff\" (\"Code\", \"PositionCode\", \"ContactCode\", \"Active\") "
                                      "VALUES (?, ?, ?, ?)"),
                {i + 2, TopPosition + 1 + i % (PositionCount - 1), contact, true});
        }
        db->commit();
        expectedStaff = HoldingCount + 1;
    }
};

std::unique_ptr<Tree> built;

// Builds the tree on first use. Both benchmarks call this ahead of their loops, so filling the
// tables is not timed.
Tree &tree()
{
    if (!built)
        built = std::make_unique<Tree>();
    return *built;
}

void BM_BuildCurrentPositions(benchmark::State &state)
{
    Tree &data = tree();
    for (auto _ : state) {
        Engine::MemTable staffList, positionList;
        staffList.addField(QStringLiteral("StaffCode"), Engine::FieldType::Integer);
        positionList.addField(QStringLiteral("PositionCode"), Engine::FieldType::Integer);
        staffList.open();
        positionList.open();
        CustomShare::BuildCurrentPositions(ManagerStaff, staffList, &positionList, data.positionStaff, data.positions,
                                           data.staff);
        if (staffList.recordCount() != data.expectedStaff)
            state.SkipWithError("wrong staff count");
    }
}
BENCHMARK(BM_BuildCurrentPositions)->Unit(benchmark::kMillisecond);

// The same staff codes from one join, read into a list.
void BM_RawJoin(benchmark::State &state)
{
    Tree &data = tree();
    for (auto _ : state) {
        QSqlQuery query(data.db->connection());
        query.setForwardOnly(true);
        // Level1 equal to the root's code selects the whole tree, and Level > 1 then drops the
        // root itself. The manager holds only the root, so the join misses that staff code and the
        // list below starts with it.
        run(query, QStringLiteral("SELECT DISTINCT s.\"Code\" FROM \"Position\" p "
                                  "JOIN \"PositionStaff\" ps ON ps.\"PositionCode\" = p.\"Code\" AND ps.\"Active\" = 1 "
                                  "JOIN \"Staff\" s ON s.\"ContactCode\" = ps.\"ContactCode\" "
                                  "WHERE p.\"Level1\" = ? AND p.\"Level\" > 1"),
            {TopPosition});
        QList<qint64> codes{ManagerStaff};
        while (query.next())
            codes << query.value(0).toLongLong();
        if (codes.size() != data.expectedStaff)
            state.SkipWithError("wrong staff count");
    }
}
BENCHMARK(BM_RawJoin)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Frees the cursors and the database while the application object still exists, instead of at
    // static destruction after main.
    built.reset();
    return 0;
}
