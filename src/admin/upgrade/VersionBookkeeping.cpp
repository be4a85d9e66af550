/*
 * Keeps one row per version in table Upgrade, which lets the upgrade resume inside a version and
 * skip finished ones. BeginUpgradeVersion loads the resume point that the statement runner
 * compares numbers with, and EndUpgradeVersion marks the row done. The functions in Upgrade work
 * on the same rows for whole items and create the row where it is absent. All writes go through
 * the runner as number 0, so they are neither skipped nor recorded as progress.
 */
#include "VersionBookkeeping.h"

#include "UpgradeRunner.h"

#include "engine/Database.h"
#include "engine/DatabaseSql.h"

#include <QStringList>

namespace {

const QString createUpgradeTable = QStringLiteral(
    "CREATE TABLE IF NOT EXISTS Upgrade (Version CHAR(20), UpgDate TIMESTAMP, UpgStep INTEGER, UpgError MEMO, "
    "Upgraded BOOLEAN, UNIQUE PRIMARY KEY (Version));");

QVariantMap versionValue(const QString &version)
{
    return {{QStringLiteral("Version"), version}};
}

bool hasRow(const QString &version)
{
    // The table is tested first because selecting from an absent one would fail.
    return Custom::UpgradeDatabase().tableExists(QStringLiteral("Upgrade"))
        && Custom::UpgradeHasRows(QStringLiteral("SELECT Version FROM Upgrade WHERE Version = :Version"),
                                  versionValue(version));
}

void insertRow(const QString &version)
{
    Custom::UpgradeStep(QStringLiteral("INSERT INTO Upgrade (Version, UpgStep, Upgraded) VALUES (:Version, 0, False)"), 0,
                        versionValue(version));
}

} // namespace

void BeginUpgradeVersion(const QString &version)
{
    Custom::UpgradeVersion = version;
    Custom::UpgradeStep(createUpgradeTable, 0);
    // The statement has a single parameter, so the source answers with the version whatever name
    // is asked for.
    const Engine::SqlRunResult found = Engine::DatabaseSql::run(
        Custom::UpgradeDatabase(), QStringLiteral("SELECT UpgStep FROM Upgrade WHERE Version = :Version"),
        [&](const QString &) { return QVariant(version); }, true);
    if (found.rows.isEmpty()) {
        // The row must exist before numbered statements run, because recording a number and
        // logging an error are both plain updates.
        insertRow(version);
        Custom::LastUpgradeStep = 0;
    } else {
        // A stored 7 makes the runner skip statements 1 to 7 and go on with 8.
        Custom::LastUpgradeStep = found.rows.first().value(0).toInt();
    }
}

void EndUpgradeVersion(const QString &version)
{
    Custom::UpgradeStep(QStringLiteral("UPDATE Upgrade SET UpgDate = CURRENT_TIMESTAMP, Upgraded = True WHERE Version = "
                                       ":Version"),
                        0, versionValue(version));
}

namespace Upgrade {

bool itemFinished(const QString &version)
{
    // A version that was begun but not ended has a row with Upgraded False and so counts as
    // unfinished.
    return Custom::UpgradeDatabase().tableExists(QStringLiteral("Upgrade"))
        && Custom::UpgradeHasRows(QStringLiteral("SELECT Version FROM Upgrade WHERE Version = :Version AND Upgraded = True"),
                                  versionValue(version));
}

void markItemFinished(const QString &version)
{
    Custom::UpgradeStep(createUpgradeTable, 0);
    if (!hasRow(version))
        insertRow(version);
    EndUpgradeVersion(version);
}

void writeErrorLines(const QString &version, const QStringList &lines)
{
    Custom::UpgradeStep(createUpgradeTable, 0);
    if (!hasRow(version))
        insertRow(version);
    // Number 0 also keeps a failure here out of the error log, so the kept list can't grow while
    // it is being walked.
    for (const QString &line : lines)
        Custom::UpgradeStep(Custom::AppendUpgradeErrorSql, 0, {{QStringLiteral("UpgError"), line}, {QStringLiteral("Version"), version}});
}

} // namespace Upgrade
