#include "CommonDataShare.h"

#include "ShareError.h"

#include "engine/ConnectionPool.h"
#include "engine/Database.h"
#include "engine/Schema.h"
#include "engine/Session.h"
#include "engine/Table.h"
#include "platform/AppState.h"
#include "platform/Clock.h"

#include <QRandomGenerator>
#include <QThread>

namespace CommonDataShare {

namespace {

const QString counterField = QStringLiteral("ParameterNumber1");

qint64 counterValue(Engine::DataSet &counters)
{
    return counters.fieldByName(counterField)->asInteger();
}

void storeCounter(Engine::DataSet &counters, qint64 value)
{
    counters.fieldByName(counterField)->setAsString(QString::number(value));
    counters.post();
}

// Runs a step with the counter row in edit; a failure gives the row and its lock back.
template<typename Step>
void withCounterEdit(Engine::DataSet &counters, Step step)
{
    try {
        step();
    } catch (...) {
        if (counters.isEditing())
            counters.cancel();
        throw;
    }
}

bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Points the check cursor at the table on its primary index. A cursor that already stands on
// that table is only refreshed, so that it sees the codes posted meanwhile.
void pointCheckCursor(Engine::Table &checkCursor, const QString &tableName, const QString &databaseName,
                      const QString &sessionName)
{
    if (checkCursor.isActive() && checkCursor.indexName().isEmpty() && sameName(Engine::tableBaseName(checkCursor.tableName()), Engine::tableBaseName(tableName))
        && sameName(checkCursor.databaseName(), databaseName) && sameName(checkCursor.sessionName(), sessionName)) {
        checkCursor.refresh();
        return;
    }
    checkCursor.close();
    checkCursor.setSessionName(sessionName);
    checkCursor.setDatabaseName(databaseName);
    checkCursor.setIndexName(QString());
    checkCursor.setTableName(tableName);
    checkCursor.open();
}

// Puts the counter row into edit. Each attempt waits on the row's lock through the session's
// retries (and its edit-error handler); between attempts a short random pause spreads out
// programs that keep colliding. Nothing else runs meanwhile.
bool editCounter(Engine::DataSet &counters, QString &lastMessage)
{
    for (int attempt = 1; attempt <= CounterEditAttempts; ++attempt) {
        try {
            counters.edit();
            return true;
        } catch (const Engine::EngineError &error) {
            lastMessage = error.message();
        } catch (const Engine::Abort &abort) {
            lastMessage = QString::fromLatin1(abort.what());
        }
        if (attempt < CounterEditAttempts)
            QThread::msleep(QRandomGenerator::global()->bounded(20));
    }
    return false;
}

qint64 nextKey(Engine::Table &checkCursor, Engine::DataSet &counters, const QString &tableName, qint64 step,
               bool silent)
{
    QString lastMessage;
    if (!editCounter(counters, lastMessage)) {
        if (silent)
            return -1;
        TovrinCommonShare::RaiseShareError(QStringLiteral("(C51) Cannot obtain unique key for entry in ") + tableName
                                           + QStringLiteral("\r\r") + lastMessage);
    }
    qint64 candidate = 0;
    withCounterEdit(counters, [&] {
        candidate = counterValue(counters) + step;
        if (!tableName.isEmpty())
            while (checkCursor.locate(QStringLiteral("Code"), candidate))
                ++candidate;
        storeCounter(counters, candidate);
    });
    return candidate;
}

// Inside a unit of work on the server the counter's new value would stay the unit's until it
// commits, and another program drawing meanwhile would hand out the same key: such a draw
// writes the counter through a connection of its own, committed at once. (On SQLite the unit
// holds the data file's write lock, so other programs' draws wait for it.) The check cursor
// stays in the unit, which sees the codes the unit has written.
Engine::Table *counterOutsideUnit(Engine::DataSet &counters)
{
    auto *table = dynamic_cast<Engine::Table *>(&counters);
    Engine::Database *database = table ? table->database() : nullptr;
    return database && database->backend() == Engine::Backend::PostgreSQL && database->inTransaction() ? table : nullptr;
}

qint64 nextKeyOutsideUnit(Engine::Table &checkCursor, Engine::Table &counters, qint64 counterCode,
                          const QString &tableName, qint64 step, bool silent)
{
    const Engine::Database &home = *counters.database();
    Engine::Session &own = home.session()->detachedSession();
    Engine::Database *database = own.database(home.name());
    if (!database)
        database = own.addDatabase(home.name(), home.directory());
    database->setDirectory(home.directory());
    Engine::Table counter;
    counter.setDatabase(database);
    counter.setTableName(counters.tableName());
    counter.open();
    if (!counter.locate(QStringLiteral("Code"), counterCode))
        return -1;
    const qint64 key = nextKey(checkCursor, counter, tableName, step, silent);
    counter.close();
    counters.refresh();
    return key;
}

qint64 setKey(Engine::DataSet &counters, qint64 value)
{
    counters.edit();
    withCounterEdit(counters, [&] { storeCounter(counters, value); });
    return value;
}

} // namespace

void StampNewRecord(Engine::DataSet &table)
{
    const AppState &state = AppState::instance();
    if (Engine::Field *createdBy = table.findField(QStringLiteral("CreatedBy")); createdBy && !state.userCode.isEmpty())
        createdBy->setAsString(state.userCode);
    if (Engine::Field *employee = table.findField(QStringLiteral("CreatedByEmployee"));
        employee && !state.userFullName.isEmpty())
        employee->setAsString(state.userFullName);
    if (Engine::Field *createdWhen = table.findField(QStringLiteral("CreatedWhen")))
        createdWhen->setAsDateTime(Clock::now());
}

qint64 GetUniqueKey(Engine::Table &checkCursor, Engine::DataSet &counters, qint64 counterCode,
                    const QString &tableName, const QString &databaseName, const QString &sessionName,
                    int mode, qint64 stepOrValue, bool silent)
{
    try {
        if (counterCode == -1) {
            if (silent)
                return 0;
            TovrinCommonShare::RaiseShareError(QStringLiteral("(C1) Table with key of %1 does not exist.  Call Support for help")
                                                   .arg(counterCode));
        }
        if (!counters.locate(QStringLiteral("Code"), counterCode))
            return -1;
        if (mode == NextKey && !tableName.isEmpty())
            pointCheckCursor(checkCursor, tableName, databaseName, sessionName);
        switch (mode) {
        case ReadKey:
            return counterValue(counters);
        case NextKey:
            if (Engine::Table *counter = counterOutsideUnit(counters))
                return nextKeyOutsideUnit(checkCursor, *counter, counterCode, tableName, stepOrValue, silent);
            return nextKey(checkCursor, counters, tableName, stepOrValue, silent);
        case SetKey:
            return setKey(counters, stepOrValue);
        default:
            return -1;
        }
    } catch (const Engine::Abort &) {
        if (silent)
            return -2;
        TovrinCommonShare::RaiseShareError(QStringLiteral("(C2) Operation aborted"));
    } catch (const Engine::EngineError &error) {
        if (silent)
            return -2;
        TovrinCommonShare::RaiseShareError(QStringLiteral("(C2) ") + error.message());
    } catch (const std::exception &error) {
        if (silent)
            return -2;
        TovrinCommonShare::RaiseShareError(QStringLiteral("(C2) ") + QString::fromUtf8(error.what()));
    }
}

} // namespace CommonDataShare
