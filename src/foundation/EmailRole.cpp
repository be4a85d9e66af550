/*
 * Hands the e-mail role from one user row to another. take, refresh and releaseStale each pass a
 * change to inRoleTransaction, which opens the table under the lock and commits or rolls back by
 * the change's result. A row counts as a live holder when its flag is set and its last check is
 * recent enough. The caller supplies the current time and the stale interval, so sessions compare
 * marks made by their callers' clocks.
 */
#include "EmailRole.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "shared/TtvnDBISAMTable.h"

#include <QSqlError>
#include <QSqlQuery>
#include <functional>

namespace EmailRole {

namespace {

// Serialises the role's changes: SQLite's write transactions already exclude each other; on the
// server a transaction-scoped advisory lock does (plain reads would not see the other's update).
constexpr qint64 roleLockKey = 7402141;

// Must agree with the case-insensitive locate calls: take finds the user's row with this and then
// moves to it with locate.
bool sameUser(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isLive(TtvnDBISAMTable &users, const QDateTime &now, qint64 staleSeconds)
{
    const QDateTime checked = users.fieldByName(QStringLiteral("EmailLastChecked"))->asDateTime();
    // A missing mark is not live, and neither is one exactly staleSeconds old: with 180, an age of
    // 179 is live and 180 is stale.
    return checked.isValid() && checked.secsTo(now) < staleSeconds;
}

bool holdsRole(TtvnDBISAMTable &users)
{
    return users.fieldByName(QStringLiteral("EmailProcess"))->asBoolean();
}

// An invalid time clears the mark, which is how the role is taken away from a row.
void setRole(TtvnDBISAMTable &users, bool held, const QDateTime &checked)
{
    users.edit();
    users.fieldByName(QStringLiteral("EmailProcess"))->setAsBoolean(held);
    if (checked.isValid())
        users.fieldByName(QStringLiteral("EmailLastChecked"))->setAsDateTime(checked);
    else
        users.fieldByName(QStringLiteral("EmailLastChecked"))->clear();
    users.post();
}

// Runs the change in one serialised transaction; the result of a change that failed is false.
bool inRoleTransaction(Engine::Database &security, const std::function<bool(TtvnDBISAMTable &)> &change)
{
    security.startTransaction();
    try {
        // The lock comes before the table is opened, so the rows are read after any earlier holder
        // of the lock has finished. PostgreSQL frees it when the transaction ends.
        if (security.backend() == Engine::Backend::PostgreSQL) {
            QSqlQuery lock(security.connection());
            if (!lock.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(roleLockKey)))
                throw Engine::SqlError(lock.lastError().text());
        }
        TtvnDBISAMTable users;
        users.setDatabase(&security);
        users.setTableName(QStringLiteral("User"));
        users.open();
        const bool done = change(users);
        users.close();
        // False from the change means nothing is to be kept, so it is rolled back like a failure
        // but without an exception.
        if (done)
            security.commit();
        else
            security.rollback();
        return done;
    } catch (...) {
        security.rollback();
        throw;
    }
}

} // namespace

bool take(Engine::Database &security, const QString &userCode, const QDateTime &now, qint64 staleSeconds, bool force)
{
    return inRoleTransaction(security, [&](TtvnDBISAMTable &users) {
        bool ownRow = false;
        // This pass only reads, so a refusal comes before any row is changed. The user's own row
        // does not block, live or not.
        for (users.first(); !users.eof(); users.next()) {
            const QString code = users.fieldByName(QStringLiteral("Code"))->asString();
            if (sameUser(code, userCode))
                ownRow = true;
            else if (holdsRole(users) && isLive(users, now, staleSeconds) && !force)
                return false;
        }
        // An unknown user stops here even with force, and the present holder keeps the role.
        if (!ownRow)
            return false;
        for (users.first(); !users.eof(); users.next())
            if (holdsRole(users) && !sameUser(users.fieldByName(QStringLiteral("Code"))->asString(), userCode))
                setRole(users, false, QDateTime());
        users.locate(QStringLiteral("Code"), userCode, Engine::LocateOption::CaseInsensitive);
        setRole(users, true, now);
        return true;
    });
}

bool refresh(Engine::Database &security, const QString &userCode, const QDateTime &now)
{
    return inRoleTransaction(security, [&](TtvnDBISAMTable &users) {
        // A user whose role was taken over gets false and no new mark, so refreshing cannot win it
        // back.
        if (!users.locate(QStringLiteral("Code"), userCode, Engine::LocateOption::CaseInsensitive) || !holdsRole(users))
            return false;
        setRole(users, true, now);
        return true;
    });
}

void releaseStale(Engine::Database &security, const QDateTime &now, qint64 staleSeconds)
{
    inRoleTransaction(security, [&](TtvnDBISAMTable &users) {
        for (users.first(); !users.eof(); users.next())
            if (holdsRole(users) && !isLive(users, now, staleSeconds))
                setRole(users, false, QDateTime());
        // Commits even when no row was stale.
        return true;
    });
}

// Reads without the lock and without checking age, so a stale holder is listed until it is
// cleared.
QStringList holders(Engine::Database &security)
{
    TtvnDBISAMTable users;
    users.setDatabase(&security);
    users.setTableName(QStringLiteral("User"));
    users.open();
    QStringList codes;
    for (users.first(); !users.eof(); users.next())
        if (holdsRole(users))
            codes << users.fieldByName(QStringLiteral("Code"))->asString();
    return codes;
}

} // namespace EmailRole
