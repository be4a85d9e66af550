// The security screen over 2,000 users in 20 groups: opening it (tree, lists, first entry),
// loading the tree alone, and moving from one entry to another (the entry left is saved),
// beside the raw query that reads every user row.

#include "admin/security/TFSecurity.h"

#include "ScriptedUiServices.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"
#include "toolkit/DataSource.h"
#include "toolkit/DataTreeList.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// Fills one User table with groups and their users, once for the whole run, and lets all four
// benchmarks work on it through shared cursors. The screen and the tree are driven as in use,
// through the data source and the current index, while the raw query reads the same rows without
// them. Because the cursors are shared and keep their position, the screen benchmarks go back to
// the first row before they build a screen. The row counts serve as checks that the work timed was
// really done.
constexpr int userCount = 2000;
constexpr int groupCount = 20;

struct Users
{
    // Must stay above the tables: members are destroyed in reverse order, so the cursors go before
    // their database.
    TestDatabase data{QStringLiteral("sesBench")};
    Engine::Database *db = nullptr;
    TtvnDBISAMTable users;
    TtvnDBISAMTable groups;
    TtvnDBISAMTable lookup;
    TtvnDBISAMTable userList;

    Users()
    {
        db = data.addDatabase(QStringLiteral("DBSecurity"));
        db->ensureTable(*Catalogue::findTable(QStringLiteral("User")));
        users.setDatabase(db);
        users.setTableName(QStringLiteral("User"));
        users.open();
        const QString rights = Rights::all(true);
        db->startTransaction();
        // Adds one row of either kind; it needs users open and runs inside the transaction around
        // the loops.
        auto add = [&](const QString &code, const QString &type, const QString &parent) {
            users.append();
            users.fieldByName(QStringLiteral("Code"))->setAsString(code);
            users.fieldByName(QStringLiteral("Type"))->setAsString(type);
            users.fieldByName(QStringLiteral("ParentCode"))->setAsString(parent);
            users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(type == QLatin1String("U"));
            users.fieldByName(QStringLiteral("ViewWhich"))->setAsInteger(1);
            users.fieldByName(QStringLiteral("HRSecurity"))->setAsString(rights);
            users.post();
        };
        // A group is its own parent, which makes it a root of the tree.
        for (int g = 0; g < groupCount; ++g)
            add(QStringLiteral("GROUP%1").arg(g, 2, 10, QLatin1Char('0')), QStringLiteral("G"),
                QStringLiteral("GROUP%1").arg(g, 2, 10, QLatin1Char('0')));
        // Deals the users out in turn, 100 to a group: USER0000 and USER0020 go to GROUP00,
        // USER0021 to GROUP01.
        for (int i = 0; i < userCount; ++i)
            add(QStringLiteral("USER%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("U"),
                QStringLiteral("GROUP%1").arg(i % groupCount, 2, 10, QLatin1Char('0')));
        db->commit();
        users.close();
        // Four cursors on one table, each with its own position and filter, so that the lists can
        // move without moving the entry being edited.
        for (TtvnDBISAMTable *table : {&users, &groups, &lookup, &userList}) {
            table->setDatabase(db);
            table->setTableName(QStringLiteral("User"));
        }
        // Set before the tables open, so the two lists never show the other kind of row.
        groups.setFilter(QStringLiteral("Type = 'G'"));
        groups.setFiltered(true);
        userList.setFilter(QStringLiteral("Type = 'U'"));
        userList.setFiltered(true);
        for (TtvnDBISAMTable *table : {&users, &groups, &lookup, &userList})
            table->open();
    }

    // Lends the addresses of the members; the fixture must outlive every screen given them.
    Admin::SecurityCursors cursors()
    {
        Admin::SecurityCursors cursors;
        cursors.users = &users;
        cursors.groups = &groups;
        cursors.lookup = &lookup;
        cursors.userList = &userList;
        return cursors;
    }
};

Users &fixture()
{
    // Built on first use and kept, since the library may call a benchmark several times to settle
    // its number of iterations.
    static Users users;
    return users;
}

void prepare()
{
    AdministrationServices::CustomProductSettings();
    AppState::instance().userCode = QStringLiteral("ADMIN");
}

void BM_SecurityScreenOpen(benchmark::State &state)
{
    ScriptedUiServices ui;
    prepare();
    Users &f = fixture();
    for (auto _ : state) {
        f.users.first();
        // Built and destroyed within the pass, so closing the screen is timed too.
        Admin::TFSecurity screen(f.cursors());
        benchmark::DoNotOptimize(screen.EditedRights.size());
    }
}

void BM_TreeLoad(benchmark::State &state)
{
    Users &f = fixture();
    Toolkit::DataSource source(&f.users);
    for (auto _ : state) {
        Toolkit::DataTreeList tree;
        tree.setKeyFields(QStringLiteral("Code"), QStringLiteral("ParentCode"));
        tree.setTextKeys(true);
        tree.setDataSource(&source);
        // rowCount() without a parent counts the roots only: 20 groups. Users that failed to find
        // their group would raise it.
        if (tree.treeModel()->rowCount() != groupCount)
            state.SkipWithError("wrong tree");
    }
}

// Moving to the next user saves the entry left (one post) and shows the next one.
void BM_SecurityScreenNextEntry(benchmark::State &state)
{
    ScriptedUiServices ui;
    prepare();
    Users &f = fixture();
    f.users.first();
    Admin::TFSecurity screen(f.cursors());
    Toolkit::DataTreeModel *model = screen.tlUsers->treeModel();
    int i = 0;
    for (auto _ : state) {
        // Successive codes differ, and after USER1999 it wraps to USER0000, so each pass is a real
        // move; setting the index already current would do nothing.
        const QString code = QStringLiteral("USER%1").arg(i++ % userCount, 4, 10, QLatin1Char('0'));
        screen.tlUsers->setCurrentIndex(model->indexOfKey(code));
    }
}

void BM_RawQuery(benchmark::State &state)
{
    Users &f = fixture();
    for (auto _ : state) {
        Engine::Query query;
        query.setDatabase(f.db);
        query.setSql(QStringLiteral("SELECT * FROM \"User\""));
        query.open();
        // Collected once for each opening, so that the row loop reads values without looking
        // fields up again.
        QList<Engine::Field *> fields;
        for (int i = 0; i < query.fieldCount(); ++i)
            fields << query.field(i);
        int rows = 0;
        for (query.first(); !query.eof(); query.next()) {
            for (Engine::Field *field : std::as_const(fields))
                benchmark::DoNotOptimize(field->value());
            ++rows;
        }
        // The table holds both kinds: 2,000 users and 20 groups make 2,020 rows.
        if (rows != userCount + groupCount)
            state.SkipWithError("wrong row count");
    }
}

} // namespace

BENCHMARK(BM_SecurityScreenOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TreeLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SecurityScreenNextEntry)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawQuery)->Unit(benchmark::kMillisecond);
