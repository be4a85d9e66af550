/*
 * Runs the upgrade's SQL on its own named session and makes a broken run resumable. A numbered
 * statement passes from UpgradeStep through the column check to the engine, and its number is then
 * written to table Upgrade. UpgradeVersion and LastUpgradeStep are shared state that must be set
 * for the version before its numbered statements run. Failures are logged under their number and
 * rethrown, so the caller still decides what happens to the item.
 */
#include "UpgradeRunner.h"

#include "TFUpgrade.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Session.h"
#include "foundation/ErrorReport.h"

namespace Custom {

QString UpgradeVersion;
// Holds the resume point read when the version began. Running statements does not advance it, so
// several calls in one run may share a number and all still execute.
int LastUpgradeStep = 0;

namespace {

Engine::Database &databaseOf(const QString &sessionName, const QString &databaseName)
{
    Engine::Session *session = Engine::Session::find(sessionName);
    if (!session)
        throw Engine::NotFound(QStringLiteral("There is no session %1").arg(sessionName));
    return *session->databaseByName(databaseName);
}

Engine::SqlRunner::ParameterSource boundFrom(const QVariantMap &values)
{
    // The map is captured by copy, so the source does not depend on the caller's map staying
    // alive. Map keys are case sensitive while parameter names here are not, hence the scan; an
    // unknown name yields an invalid QVariant.
    return [values](const QString &name) {
        for (auto it = values.begin(); it != values.end(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
}

// The word that starts at from and ends at the next blank; empty when no blank follows.
QString wordAt(const QString &text, qsizetype from)
{
    const qsizetype end = text.indexOf(QLatin1Char(' '), from);
    return end < 0 ? QString() : text.mid(from, end - from).trimmed().toUpper();
}

QString unquoted(QString name)
{
    // The size test keeps a lone quote, which both starts and ends with one, from counting as a
    // quoted name.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

// A numbered statement's failure, with its number, in the version's log; inside a catch.
void logNumberedFailure(int number)
{
    if (number > 0)
        UpgradeLogError(QStringLiteral("UpgStep: %1. %2")
                            .arg(QString::number(number), TovrinCommon::exceptionMessage(std::current_exception())));
}

} // namespace

Engine::Database &UpgradeDatabase()
{
    return databaseOf(UpgradeSessionName, UpgradeDatabaseName);
}

Engine::Database &UpgradeCommon()
{
    return databaseOf(UpgradeSessionName, UpgradeCommonName);
}

void UpgradeQuery(std::unique_ptr<Engine::Query> &query, const QString &sessionName, const QString &databaseName,
                  const QString &sql)
{
    query = std::make_unique<Engine::Query>();
    query->setSessionName(sessionName);
    query->setDatabaseName(databaseName);
    query->setSql(sql);
}

void UpgradeStep(const QString &sql, int number, const QVariantMap &values)
{
    // With LastUpgradeStep 4, numbers 1 to 4 are skipped, while 5 and above run, as does 0, which
    // marks bookkeeping that must run each time.
    const bool due = number == 0 || number > LastUpgradeStep;
    try {
        if (due) {
            UpgradeExecChecked(sql, UpgradeDatabaseName, values);
            // Recorded only after the statement worked, so a failed one is tried again on resume.
            // The recording is itself a step numbered 0, which ends the recursion after one level.
            if (number > 0)
                UpgradeRecordStep(number);
        }
    } catch (...) {
        logNumberedFailure(number);
        throw;
    }
    UpgradeProgress();
}

void UpgradeStepEach(const QString &sql, int number, const QList<QVariantMap> &rows)
{
    // With no rows the number stays unrecorded, so a resume comes through here again.
    if (rows.isEmpty() || (number > 0 && number <= LastUpgradeStep))
        return;
    try {
        Engine::Database &database = UpgradeDatabase();
        const QList<Engine::TranslatedStatement> statements = Engine::DatabaseSql::translate(database, sql);
        for (const QVariantMap &values : rows)
            Engine::DatabaseSql::run(database, statements, boundFrom(values), false);
        if (number > 0)
            UpgradeRecordStep(number);
    } catch (...) {
        logNumberedFailure(number);
        throw;
    }
    UpgradeProgress();
}

void UpgradeExecChecked(const QString &sql, const QString &databaseName, const QVariantMap &values)
{
    // A column addition that took effect without its number being recorded would fail when
    // repeated; skipping it lets the resume go on.
    if (!UpgradeColumnExists(sql, databaseName))
        UpgradeExec(sql, UpgradeSessionName, databaseName, values);
}

void UpgradeExec(const QString &sql, const QString &sessionName, const QString &databaseName, const QVariantMap &values)
{
    Engine::DatabaseSql::run(databaseOf(sessionName, databaseName), sql, boundFrom(values), false);
}

bool UpgradeHasRows(const QString &sql, const QVariantMap &values)
{
    const Engine::SqlRunResult result = Engine::DatabaseSql::run(UpgradeDatabase(), sql, boundFrom(values), true);
    return result.hasRows && !result.rows.isEmpty();
}

bool UpgradeColumnExists(const QString &sql, const QString &databaseName)
{
    const QString text = sql.toUpper();
    const QString alter = QStringLiteral("ALTER TABLE ");
    const QString add = QStringLiteral("ADD ");
    if (!text.contains(alter) || !text.contains(QStringLiteral(" ADD ")))
        return false;
    // For ALTER TABLE "Staff" ADD "Code" CHAR(5) the table becomes STAFF and the column CODE. Both
    // come from upper-cased text, so the field comparison below ignores case.
    const QString table = unquoted(wordAt(text, text.indexOf(alter) + alter.size()));
    const QString column = unquoted(wordAt(text, text.indexOf(add) + add.size()));
    // A quoted name with a blank in it is cut at the blank and keeps its opening quote: "Pay
    // Items" gives "PAY. Such a name can't be looked up, so the statement counts as not yet
    // applied and runs.
    if (table.isEmpty() || column.isEmpty() || table.contains(QLatin1Char('"')))
        return false;
    Engine::Database &database = databaseOf(UpgradeSessionName, databaseName);
    // The table may live in the other folder the database reaches: its schema finds it there.
    if (!Engine::DatabaseSql::schemaOf(database)->findTable(table, false))
        return false; // no such table: the statement itself names it
    // Asking for zero rows still returns the record, whose field names are all that is needed.
    const Engine::SqlRunResult result = Engine::DatabaseSql::run(
        database, QStringLiteral("select * from \"%1\" top 0").arg(table), boundFrom({}), true);
    for (int i = 0; i < result.record.count(); ++i)
        if (result.record.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void UpgradeRecordStep(int number)
{
    // This only updates, so the version's row must already exist or the number is lost without an
    // error.
    UpgradeStep(QStringLiteral("UPDATE Upgrade SET UpgStep = :UpgStep WHERE Version = :Version"), 0,
                {{QStringLiteral("UpgStep"), number}, {QStringLiteral("Version"), UpgradeVersion}});
}

void UpgradeLogError(const QString &text)
{
    const QString line = text + QStringLiteral("\r\n");
    // Kept in memory before the write, so the line survives even when the write is refused.
    // Swallowing the engine's refusal below also lets the caller's bare throw pass on the original
    // failure.
    UpgradeErrorLines() << line;
    // Inside a failed item the write may itself be refused (a server's aborted transaction);
    // the driver writes the kept lines again once the item is rolled back.
    try {
        UpgradeExec(AppendUpgradeErrorSql, UpgradeSessionName, UpgradeDatabaseName,
                    {{QStringLiteral("UpgError"), line}, {QStringLiteral("Version"), UpgradeVersion}});
    } catch (const Engine::EngineError &) {
    }
}

QStringList &UpgradeErrorLines()
{
    static QStringList lines;
    return lines;
}

void UpgradeProgress()
{
    // Without a visible window this does nothing, so statements can run with no interface.
    if (Admin::TFUpgrade *window = Admin::TFUpgrade::FUpgrade; window && window->isVisible())
        window->UpgradeProgress();
}

} // namespace Custom
