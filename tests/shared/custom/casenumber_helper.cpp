// Draws hazard case numbers from the test database it is given and prints one per line, as a
// second program numbering at the same time would. A number refused because the other program
// held the counter row is asked for again, as a user would after the lock message.
//
//     casenumber_helper <count> <folder>     (PS_TEST_BACKEND and PS_TEST_PG say the back end)

#include "TestBackend.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "shared/OptionValues.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/CustomDataShare.h"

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
        Engine::Session session(QStringLiteral("sesDBCommon"));
        Engine::Database *db = TestBackend::openDatabase(session, QStringLiteral("DBCommon"), args.at(2));
        OptionValues::setBoolean(OptionValues::store(), QStringLiteral("AutoNumberHazard"), true);

        TtvnDBISAMTable codes;
        codes.setDatabase(db);
        codes.setTableName(QStringLiteral("TableCode"));
        codes.open();
        QTextStream out(stdout);
        for (int drawn = 0, refused = 0; drawn < count;) {
            try {
                out << CustomDataShare::NextCaseNumber(6, codes) << '\n';
                ++drawn;
            } catch (const Engine::LockConflict &) {
                if (++refused > 50 * count)
                    throw;
            }
        }
        out.flush();
    } catch (const std::exception &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
    return 0;
}
