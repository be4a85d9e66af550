// Gives every employee of the test database a row of one leave type, one employee at a time (a
// key drawn for each), as a second program would while the test's program does the same.
//
//     accruals_helper <leave type> <folder>     (PS_TEST_BACKEND and PS_TEST_PG say the back end)

#include "TestBackend.h"

#include "data/accruals/LeaveAccrualRules.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/LeaveAccrualRows.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const qint64 leaveType = args.at(1).toLongLong();
    try {
        Engine::Session session(QStringLiteral("sesDBCommon"));
        Engine::Database *common = TestBackend::openDatabase(session, QStringLiteral("DBCommon"), args.at(2));
        Engine::Database *custom = TestBackend::openDatabase(session, QStringLiteral("DBCustom"), args.at(2));

        TtvnDBISAMTable counters;
        counters.setDatabase(common);
        counters.setTableName(QStringLiteral("TableCode"));
        counters.open();
        TtvnDBISAMTable check;
        Engine::Query work;
        work.setDatabase(custom);
        CustomDataShare::LeaveAccrualKeys keys({check, counters}, work);
        for (qint64 staff : LeaveAccruals::staffCodes(custom))
            CustomDataShare::AddAccrualRows(work, keys, {staff}, {CustomDataShare::AccrualType{leaveType, 0}});
    } catch (const std::exception &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
    return 0;
}
