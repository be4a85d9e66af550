// Draws keys from counter 301 of the test database it is given and prints one per line; each
// key is also inserted into the checked table, as a program would use it. Used by the key
// generator tests and benchmarks to draw from a second program at the same time.
//
//     keydraw_helper <count> <folder>     (PS_TEST_BACKEND and PS_TEST_PG say the back end)

#include "KeyTestData.h"
#include "TestBackend.h"

#include "engine/Database.h"
#include "shared/CommonDataShare.h"
#include "shared/TtvnDBISAMTable.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const int count = args.at(1).toInt();
    try {
        Engine::Session session(KeyTestData::sessionName);
        Engine::Database *db = TestBackend::openDatabase(session, KeyTestData::databaseName, args.at(2));

        TtvnDBISAMTable counters;
        counters.setDatabase(db);
        counters.setTableName(QStringLiteral("TableCode"));
        counters.open();
        TtvnDBISAMTable check;
        TtvnDBISAMTable drawn;
        drawn.setDatabase(db);
        drawn.setTableName(KeyTestData::checkedTable);
        drawn.open();

        QTextStream out(stdout);
        for (int i = 0; i < count; ++i) {
            const qint64 key = CommonDataShare::GetUniqueKey(check, counters, 301, KeyTestData::checkedTable,
                                                             KeyTestData::databaseName, KeyTestData::sessionName,
                                                             CommonDataShare::NextKey, 1, false);
            drawn.append();
            drawn.fieldByName(QStringLiteral("Code"))->setAsInteger(key);
            drawn.post();
            out << key << '\n';
        }
        out.flush();
    } catch (const std::exception &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
    return 0;
}
