/*
 * Works out which positions an employee held at a date and stores the result in the Previous
 * columns of Staff, and passes committee and incident rows to CustomDataShare::PositionAtTime with
 * the date that applies to them. For the Previous columns, heldAtTheDate builds the query,
 * heldFrom reads each result row and previousOf condenses an employee's rows into one set of
 * values. EmploymentStrings writes that set through an open staff row, while
 * fillPreviousPositionsOfLeavers writes it with an UPDATE for each leaver. Both writers must treat
 * the values alike, so a change to one belongs in the other.
 */
#include "EmploymentStrings.h"

#include "StepSupport.h"
#include "UpgradeRunner.h"

#include "engine/DatabaseSql.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/ShareDates.h"
#include "shared/custom/CustomDataShare.h"

#include <QMap>
#include <QStringList>

namespace Upgrade {

namespace {

// One employment row held at the date, with its holding's position (null when the holding or
// the position is missing) and that position's location levels.
struct Held
{
    QString description, identifier, family;
    QVariant commenced;
    QVariant position;      // PositionStaff.PositionCode
    bool positionFound = false;
    QString location;       // "/level1/level2..."
};

// What is written for one employee; the defaults, with a count of 0, stand for an employee who
// held nothing at the date.
struct Previous
{
    QString position, identifier, family, codes, location;
    int count = 0;
    QVariant commenced;
};

// Lists the ten level columns with the prefix before each: "P." gives P."LocLevelDescription1",
// P."LocLevelDescription2" and so on.
QString levelColumns(const QString &prefix)
{
    QStringList columns;
    for (int level = 1; level <= 10; ++level)
        columns << QStringLiteral("%1\"LocLevelDescription%2\"").arg(prefix).arg(level);
    return columns.join(QStringLiteral(", "));
}

// Staff code first, then the employment row, the holding's position and the position's levels.
QString heldAtTheDate(const QString &which)
{
    // The caller's condition replaces %2, and its parameters must be supplied along with :Date.
    // Both ends of the period count, so a row whose ToDate is the date itself is still held, and a
    // null end is open. The LEFT JOINs keep an employment row whose holding or position is gone.
    // Ordering by the employment code fixes the order of the texts that previousOf joins.
    return QStringLiteral("SELECT E.\"StaffCode\", E.\"PositionDescription\", E.\"PositionIdentifier\", "
                          "E.\"PositionFamily\", E.\"FromDate\", H.\"PositionCode\", P.\"Code\", %1 FROM \"Employment\" E "
                          "JOIN \"Staff\" S ON S.\"Code\" = E.\"StaffCode\" LEFT JOIN \"PositionStaff\" H ON H.\"Code\" = "
                          "E.\"PositionStaffCode\" LEFT JOIN \"Position\" P ON P.\"Code\" = H.\"PositionCode\" WHERE %2 AND "
                          "E.\"PositionStaffCode\" IS NOT NULL AND E.\"PositionStaffCode\" <> 0 AND (E.\"FromDate\" <= "
                          ":Date OR E.\"FromDate\" IS NULL) AND (E.\"ToDate\" >= :Date OR E.\"ToDate\" IS NULL) ORDER BY "
                          "E.\"StaffCode\", E.\"Code\"")
        .arg(levelColumns(QStringLiteral("P.")), which);
}

// Reads by position, so the indexes must follow the SELECT list of heldAtTheDate: 0 is the staff
// code, 1 to 6 the single columns and 7 to 16 the levels.
Held heldFrom(const QList<QVariant> &row)
{
    Held held;
    held.description = row.value(1).toString();
    held.identifier = row.value(2).toString();
    held.family = row.value(3).toString();
    held.commenced = row.value(4);
    held.position = row.value(5);
    // Index 6 is the position's own code, which the LEFT JOIN leaves null when no such position
    // exists, even if the holding still names one.
    held.positionFound = !row.value(6).isNull();
    // Empty levels are passed over without a slash: "Site", "" and "Ward" give "/Site/Ward".
    for (int level = 0; level < 10; ++level)
        if (const QString text = row.value(7 + level).toString(); !text.isEmpty())
            held.location += QLatin1Char('/') + text;
    return held;
}

// The count takes in every row, but with several rows the codes need a position code and the texts
// also need the position to exist. Three rows with position 12 found, 15 missing and one null give
// count 3, codes "12;15", one description and the location "*** Multi".
Previous previousOf(const QList<Held> &rows)
{
    Previous previous;
    previous.count = int(rows.size());
    QStringList descriptions, identifiers, families, codes;
    // A single row keeps its texts even without a position, and only this case sets the
    // commencement date.
    if (rows.size() == 1) {
        const Held &held = rows.first();
        descriptions << held.description;
        identifiers << held.identifier;
        families << held.family;
        previous.commenced = held.commenced;
        if (!held.position.isNull()) {
            codes << held.position.toString();
            if (held.positionFound)
                previous.location = held.location;
        }
    } else {
        if (rows.size() > 1)
            previous.location = QStringLiteral("*** Multi");
        for (const Held &held : rows) {
            if (held.position.isNull())
                continue;
            codes << held.position.toString();
            if (!held.positionFound)
                continue;
            descriptions << held.description;
            identifiers << held.identifier;
            families << held.family;
        }
    }
    const QString separator = QStringLiteral(";");
    previous.position = descriptions.join(separator);
    previous.identifier = identifiers.join(separator);
    previous.family = families.join(separator);
    previous.codes = codes.join(separator);
    return previous;
}

// A parameter missing from values is passed as a null QVariant.
QList<QList<QVariant>> rowsOf(const QString &sql, const QVariantMap &values)
{
    return Engine::DatabaseSql::run(Custom::UpgradeDatabase(), sql,
                                    [&](const QString &name) { return values.value(name); }, true)
        .rows;
}

// Counts days from 30 December 1899, so 1 January 1900 is 2; an invalid date becomes the shared
// empty-date value.
double dayNumber(const QDate &date)
{
    return date.isValid() ? double(QDate(1899, 12, 30).daysTo(date)) : TovrinCommonShare::EmptyDate();
}

} // namespace

void EmploymentStrings(qint64 staffCode, Engine::Table &staff, const QDate &date)
{
    // Only field values are set here; saving the staff row is left to the caller.
    QList<Held> held;
    for (const QList<QVariant> &row : rowsOf(heldAtTheDate(QStringLiteral("E.\"StaffCode\" = :Staff")),
                                             {{QStringLiteral("Staff"), staffCode}, {QStringLiteral("Date"), date}}))
        held << heldFrom(row);
    const Previous previous = previousOf(held);
    auto set = [&](const char *column, const QVariant &value) { staff.fieldByName(QLatin1String(column))->setValue(value); };
    set("PositionPrevious", previous.position);
    set("PositionIdentifierPrevious", previous.identifier);
    set("PositionFamilyPrevious", previous.family);
    set("PositionCountPrevious", previous.count);
    set("PositionCurrentCodesPrevious", previous.codes);
    set("LocNameWithParentsPrevious", previous.location);
    // With no single commencement date the column keeps what it had, as COALESCE does in the
    // leavers' UPDATE.
    if (!previous.commenced.isNull())
        set("PositionCommencedPrevious", previous.commenced);
    // The previous levels come from the staff row's own current level columns, not from the
    // position, so they take whatever those columns hold at the time of the call.
    for (int level = 1; level <= 10; ++level)
        staff.fieldByName(QStringLiteral("LocLevelDescriptionPrevious%1").arg(level))
            ->setValue(staff.fieldByName(QStringLiteral("LocLevelDescription%1").arg(level))->value());
}

void fillPreviousPositionsOfLeavers()
{
    // The leavers, and every employment row each held at the termination date, read at once.
    const auto leavers = rowsOf(QStringLiteral("SELECT \"Code\", \"TerminateDate\" FROM \"Staff\" WHERE \"TerminateFlag\" = True"), {});
    // Grouping by termination date needs one employment query for each different date instead of
    // one for each leaver.
    QMap<QDate, QList<qint64>> byDate;
    for (const QList<QVariant> &leaver : leavers)
        byDate[leaver.value(1).toDate()] << leaver.value(0).toLongLong();
    // Each piece starts with a comma because it follows the last fixed assignment; the database
    // copies the levels within the row.
    QString levels;
    for (int level = 1; level <= 10; ++level)
        levels += QStringLiteral(", \"LocLevelDescriptionPrevious%1\" = \"LocLevelDescription%1\"").arg(level);
    const QString update = QStringLiteral(
        "UPDATE \"Staff\" SET \"PositionPrevious\" = :Position, \"PositionIdentifierPrevious\" = :Identifier, "
        "\"PositionFamilyPrevious\" = :Family, \"PositionCountPrevious\" = :Count, \"PositionCurrentCodesPrevious\" = "
        ":Codes, \"LocNameWithParentsPrevious\" = :Location, \"PositionCommencedPrevious\" = "
        "COALESCE(:Commenced, \"PositionCommencedPrevious\")%1 WHERE \"Code\" = :Code").arg(levels);
    Engine::Database &database = Custom::UpgradeDatabase();
    // The UPDATE is translated once and then run for each leaver with new values.
    const auto statements = Engine::DatabaseSql::translate(database, update);
    for (auto date = byDate.begin(); date != byDate.end(); ++date) {
        // Starts empty for each date, so rows found for one date cannot reach the leavers of
        // another.
        QMap<qint64, QList<Held>> held;
        for (const QList<QVariant> &row : rowsOf(heldAtTheDate(QStringLiteral("S.\"TerminateFlag\" = True AND "
                                                                              "S.\"TerminateDate\" = :Date")),
                                                 {{QStringLiteral("Date"), date.key()}}))
            held[row.value(0).toLongLong()] << heldFrom(row);
        for (qint64 code : date.value()) {
            // A leaver with no rows gets an empty list here and is still updated, with count 0 and
            // empty texts.
            const Previous previous = previousOf(held.value(code));
            const QVariantMap values = {{QStringLiteral("Position"), previous.position},
                                        {QStringLiteral("Identifier"), previous.identifier},
                                        {QStringLiteral("Family"), previous.family},
                                        {QStringLiteral("Count"), previous.count},
                                        {QStringLiteral("Codes"), previous.codes},
                                        {QStringLiteral("Location"), previous.location},
                                        {QStringLiteral("Commenced"), previous.commenced},
                                        {QStringLiteral("Code"), code}};
            Engine::DatabaseSql::run(database, statements, [&](const QString &name) { return values.value(name); }, false);
        }
    }
    Custom::UpgradeProgress();
}

void positionsAtTheTime()
{
    // The lookup tables are opened once and shared by both passes instead of being opened for each
    // row.
    const auto holdings = openUpgradeTable(QStringLiteral("PositionStaff"));
    const auto staff = openUpgradeTable(QStringLiteral("Staff"));
    const auto contacts = openUpgradeTable(QStringLiteral("Contact"));
    const auto positions = openUpgradeTable(QStringLiteral("Position"));
    const auto incidents = openUpgradeTable(QStringLiteral("Incident"));
    forEachRow(QStringLiteral("CommitteePosition"), [&](Engine::Table &row) {
        CustomDataShare::PositionAtTime(row.fieldByName(QStringLiteral("Incumbent"))->asInteger(), row, *holdings,
                                        dayNumber(row.fieldByName(QStringLiteral("StartDate"))->asDate()), *staff,
                                        *contacts, *positions);
    });
    forEachRow(QStringLiteral("IncidentEmployee"), [&](Engine::Table &row) {
        // The incident row holds the date, so it is looked up by the victim row's IncidentCode.
        const QVariantList occurred = incidents->lookup(QStringLiteral("Code"), {row.fieldByName(QStringLiteral("IncidentCode"))->value()},
                                                        QStringLiteral("OccurDate"));
        // Without a matching incident the row is left as it is and the pass goes on to the next
        // one. An incident found with no valid date does go on, with the empty-date value.
        if (occurred.isEmpty())
            return;
        CustomDataShare::PositionAtTime(row.fieldByName(QStringLiteral("ContactCode"))->asInteger(), row, *holdings,
                                        dayNumber(occurred.first().toDate()), *staff, *contacts, *positions);
    });
}

} // namespace Upgrade
