/*
 * Runs the payroll rows delivered as one resource file per version. placesOf parses and caches a
 * file, and runPlace sends the statements of one step through the upgrade runner. Their numbers
 * are compared with and recorded under the version last begun, so BeginUpgradeVersion must have
 * run for the same version first.
 */
#include "TemplateRowFiles.h"

#include "admin/upgrade/UpgradeRunner.h"
#include "admin/upgrade/scripts/LaterScriptRows.h"

#include <QFile>
#include <QHash>

namespace PayrollRows {

namespace {

void replaceInQuery(const Statement &statement)
{
    // Checked here as well as in UpgradeStep, to spare the select when the number is already done.
    if (statement.number > 0 && statement.number <= Custom::LastUpgradeStep)
        return;
    const QString key = QStringLiteral("TemplateId = :KeyTemplate AND DatasetName = :KeyDataset");
    const QList<QList<QVariant>> rows =
        LaterScripts::selected(QStringLiteral("SELECT DatasetSql FROM PLProgramDataset WHERE ") + key, statement.values);
    for (const QList<QVariant> &row : rows) {
        QVariantMap values = statement.values;
        // The text is replaced in memory, every occurrence and case sensitive, then bound as a
        // value. When no row matches, nothing is updated or recorded.
        values.insert(QStringLiteral("DatasetSql"),
                      row.value(0).toString().replace(statement.values.value(QStringLiteral("From")).toString(),
                                                      statement.values.value(QStringLiteral("To")).toString()));
        Custom::UpgradeStep(QStringLiteral("UPDATE PLProgramDataset SET DatasetSql = :DatasetSql WHERE ") + key,
                            statement.number, values);
    }
}

void run(const Statement &statement)
{
    switch (statement.action) {
    case Action::Run:
        Custom::UpgradeStep(statement.sql, statement.number, statement.values);
        break;
    case Action::RunWhenMissing:
        // When the guard finds rows, the number stays unrecorded; a resume simply asks the guard
        // again.
        if (!Custom::UpgradeHasRows(statement.guard, statement.values))
            Custom::UpgradeStep(statement.sql, statement.number, statement.values);
        break;
    case Action::ReplaceInQuery:
        replaceInQuery(statement);
        break;
    }
}

} // namespace

const QList<Place> &placesOf(const QString &version)
{
    static QHash<QString, QList<Place>> read;
    const auto found = read.constFind(version);
    if (found != read.constEnd())
        return *found;
    QList<Place> places;
    QFile file(QStringLiteral(":/upgrade/payroll/%1.rows").arg(version));
    if (file.open(QIODevice::ReadOnly))
        places = readFile(QString::fromUtf8(file.readAll()));
    // A version without a file is cached as an empty list, so it isn't looked for again.
    return *read.insert(version, places);
}

void runPlace(const QString &version, int step)
{
    for (const Place &place : placesOf(version))
        if (place.step == step)
            for (const Statement &statement : place.statements)
                run(statement);
}

} // namespace PayrollRows
