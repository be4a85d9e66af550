#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace Engine {
class Database;
class Query;
} // namespace Engine

// The statement runner of the upgrade: every statement of the upgrade items runs through it, on
// the upgrade's own session against the product database.
namespace Custom {

// The upgrade's session and the names of its two databases (the product and the common folder;
// one server database in remote mode).
inline const QString UpgradeSessionName = QStringLiteral("thisSession");
inline const QString UpgradeDatabaseName = QStringLiteral("thisDatabase");
inline const QString UpgradeCommonName = QStringLiteral("thisCommon");

// The version whose numbered statements run, and the last of them a former run recorded.
extern QString UpgradeVersion;
extern int LastUpgradeStep;

// The upgrade's product and common databases; NotFound while no upgrade runs.
Engine::Database &UpgradeDatabase();
Engine::Database &UpgradeCommon();

// A query on the named session and database with the text set; the caller owns it.
void UpgradeQuery(std::unique_ptr<Engine::Query> &query, const QString &sessionName, const QString &databaseName,
                  const QString &sql);

// Runs one statement text (several statements allowed) when number is 0 or above
// LastUpgradeStep, records a positive number once it worked, logs a numbered failure and
// rethrows. Values are bound by name.
void UpgradeStep(const QString &sql, int number, const QVariantMap &values = {});
// Runs one statement text once for each set of values, translated once, under one number: all of
// them run or none, the number is recorded after the last and a failure is logged with it.
void UpgradeStepEach(const QString &sql, int number, const QList<QVariantMap> &rows);
// Runs the text on the upgrade session's database unless it adds a column that is there.
void UpgradeExecChecked(const QString &sql, const QString &databaseName, const QVariantMap &values = {});
// Runs the text on any session's database, unchecked.
void UpgradeExec(const QString &sql, const QString &sessionName, const QString &databaseName,
                 const QVariantMap &values = {});
bool UpgradeHasRows(const QString &sql, const QVariantMap &values = {});
// Whether the text is an ALTER TABLE ... ADD whose first added column the first named table
// already has; only those two words are looked at.
bool UpgradeColumnExists(const QString &sql, const QString &databaseName);
void UpgradeRecordStep(int number);
void UpgradeLogError(const QString &text);
// Appends :UpgError after the time to the row of :Version.
inline const QString AppendUpgradeErrorSql = QStringLiteral(
    "UPDATE Upgrade SET UpgError = COALESCE(UpgError, '') || CAST(CURRENT_TIMESTAMP AS CHAR(19)) || ' ' || :UpgError "
    "WHERE Version = :Version");

// The error lines this run wrote, kept so that they outlive a rolled-back item.
QStringList &UpgradeErrorLines();

// One progress star in the upgrade window, when it is shown.
void UpgradeProgress();

} // namespace Custom
