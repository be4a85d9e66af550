#include "EmploymentStrings.h"

#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"

#include <QStringList>

namespace Upgrade {

namespace {

QList<QList<QVariant>> rowsOf(const QString &sql, const QVariantMap &values)
{
    return Engine::DatabaseSql::run(Custom::UpgradeDatabase(), sql,
                                    [&](const QString &name) { return values.value(name); }, true)
        .rows;
}

QVariant positionOfHolding(const QVariant &holding)
{
    const auto rows = rowsOf(QStringLiteral("SELECT \"PositionCode\" FROM \"PositionStaff\" WHERE \"Code\" = :Code"),
                             {{QStringLiteral("Code"), holding}});
    return rows.isEmpty() ? QVariant() : rows.first().value(0);
}

// The position's location levels, each behind a "/"; null when there is no such position.
QVariant locationOfPosition(const QVariant &position)
{
    QStringList levels;
    for (int level = 1; level <= 10; ++level)
        levels << QStringLiteral("\"LocLevelDescription%1\"").arg(level);
    const auto rows = rowsOf(QStringLiteral("SELECT %1 FROM \"Position\" WHERE \"Code\" = :Code").arg(levels.join(u',')),
                             {{QStringLiteral("Code"), position}});
    if (rows.isEmpty())
        return QVariant();
    QString text;
    for (const QVariant &value : rows.first())
        if (!value.toString().isEmpty())
            text += QLatin1Char('/') + value.toString();
    return text;
}

void set(Engine::Table &staff, const QString &column, const QVariant &value)
{
    staff.fieldByName(column)->setValue(value);
}

} // namespace

void EmploymentStrings(qint64 staffCode, Engine::Table &staff, const QDate &date)
{
    const auto rows = rowsOf(
        QStringLiteral("SELECT \"PositionStaffCode\", \"PositionDescription\", \"PositionIdentifier\", \"PositionFamily\", "
                       "\"FromDate\" FROM \"Employment\" WHERE \"PositionStaffCode\" IS NOT NULL AND \"PositionStaffCode\" "
                       "<> 0 AND \"StaffCode\" = :Staff AND (\"FromDate\" <= :Date OR \"FromDate\" IS NULL) AND "
                       "(\"ToDate\" >= :Date OR \"ToDate\" IS NULL)"),
        {{QStringLiteral("Staff"), staffCode}, {QStringLiteral("Date"), date}});
    QStringList descriptions, identifiers, families, codes;
    QString location;
    QVariant commenced;
    if (rows.size() == 1) {
        const QList<QVariant> &row = rows.first();
        descriptions << row.value(1).toString();
        identifiers << row.value(2).toString();
        families << row.value(3).toString();
        if (!row.value(4).isNull())
            commenced = row.value(4);
        const QVariant position = positionOfHolding(row.value(0));
        if (!position.isNull()) {
            codes << position.toString();
            location = locationOfPosition(position).toString();
        }
    } else {
        if (rows.size() > 1)
            location = QStringLiteral("*** Multi");
        for (const QList<QVariant> &row : rows) {
            const QVariant position = positionOfHolding(row.value(0));
            if (position.isNull())
                continue;
            codes << position.toString();
            if (locationOfPosition(position).isNull())
                continue;
            descriptions << row.value(1).toString();
            identifiers << row.value(2).toString();
            families << row.value(3).toString();
        }
    }
    const QString separator = QStringLiteral(";");
    set(staff, QStringLiteral("PositionPrevious"), descriptions.join(separator));
    set(staff, QStringLiteral("PositionIdentifierPrevious"), identifiers.join(separator));
    set(staff, QStringLiteral("PositionFamilyPrevious"), families.join(separator));
    set(staff, QStringLiteral("PositionCountPrevious"), rows.size());
    set(staff, QStringLiteral("PositionCurrentCodesPrevious"), codes.join(separator));
    set(staff, QStringLiteral("LocNameWithParentsPrevious"), location);
    if (!commenced.isNull())
        set(staff, QStringLiteral("PositionCommencedPrevious"), commenced);
    for (int level = 1; level <= 10; ++level)
        set(staff, QStringLiteral("LocLevelDescriptionPrevious%1").arg(level),
            staff.fieldByName(QStringLiteral("LocLevelDescription%1").arg(level))->value());
}

void fillPreviousPositionsOfLeavers()
{
    forEachRow(
        QStringLiteral("Staff"),
        [](Engine::Table &staff) {
            staff.edit();
            EmploymentStrings(staff.fieldByName(QStringLiteral("Code"))->asInteger(), staff,
                              staff.fieldByName(QStringLiteral("TerminateDate"))->asDate());
        },
        QStringLiteral("TerminateFlag = True"));
}

} // namespace Upgrade
