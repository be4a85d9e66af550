/*
 * Turns a data set number and a table name into the text that joins that table to a statement. A
 * constant list of rules is searched by data set and bare table name, and the L and P of the
 * matching condition give way to the alias letters of the table's place in the list.
 * JoinTableSubstitute names a table that has to be listed before the given one, so it is asked
 * while the list is being built, and JoinConditionGet once the positions are fixed.
 */
#include "JoinRules.h"

#include <QList>

namespace ReportCustom {

namespace {

// L stands for the joined table's letter, P for the letter of the table before it.
struct JoinRule
{
    QList<int> dataSets;
    const char *table;
    const char *condition;
};

// The search stops at the first match, so a second rule for the same data set and table would
// never be reached.
const JoinRule JoinRules[] = {
    {{40, 50, 810, 820, 1000, 1100, 1200, 1300, 1400}, "STAFF", "A.StaffCode = L.Code"},
    {{460}, "COMPANY", "A.CompanyCode = L.Code"},
    {{600, 605, 610, 615, 620}, "STAFF", "A.Code = L.Code"},
    {{710, 720, 730, 740, 750}, "STAFF", "A.StaffCode = Cast(L.Code as Float)"},
    {{4100}, "LOCATION", "A.LocationCode = L.Code"},
    {{5100, 5200, 5300, 5400}, "POSITION", "A.PositionCode = L.Code"},
    {{5200}, "STAFF", "A.ContactCode = L.ContactCode"},
    {{6000, 6100, 6200, 6300}, "AREA", "A.AreaCode = L.Code"},
    {{6000, 6100, 6200, 6300}, "EQUIPMENT", "A.EquipmentCode = L.Code"},
    {{6000, 6100, 6200, 6300}, "HAZARD", "A.hazardcode = L.Code"},
    {{6010}, "HAZARD", "A.HazardCode = L.Code"},
    {{6110, 6120, 6130, 6140}, "INCIDENT", "A.IncidentCode = L.Code"},
    {{6110, 6120, 6130, 6140}, "STAFF", "A.ContactCode = L.ContactCode"},
    {{6110, 6120, 6130, 6140}, "CONTACT", "A.ContactCode = L.Code"},
    {{6210}, "EQUIPMENT", "A.EquipmentCode = L.Code"},
    {{6210}, "AREA", "P.AreaCode = L.Code"},
    {{6310, 6320, 6330, 6340}, "COMMITTEE", "A.CommitteeCode = L.Code"},
    {{6340}, "STAFF", "A.Incumbent = L.Code"},
    {{6410, 6420, 6430}, "AREA", "A.AreaCode = L.Code"},
    {{6420}, "STAFF", "A.ContactCode = L.Code"},
};

QString bareName(const QString &tableName)
{
    QString name = tableName.trimmed().toUpper();
    if (name.endsWith(QLatin1String(".DAT")))
        name.chop(4);
    return name;
}

} // namespace

QChar aliasLetter(int position)
{
    // Positions 0 to 25 give A to Z; the characters after that are no letters.
    return QChar(u'A' + position);
}

QString JoinConditionGet(int dataSet, const QString &tableName, int position)
{
    const QString name = bareName(tableName);
    for (const JoinRule &rule : JoinRules) {
        if (!rule.dataSets.contains(dataSet) || name != QLatin1String(rule.table))
            continue;
        QString condition;
        for (const char *c = rule.condition; *c; ++c) {
            // Only the letters standing alone before a '.' are aliases.
            const bool alias = (*c == 'L' || *c == 'P') && c[1] == '.' && (c == rule.condition || c[-1] == ' ' || c[-1] == '(');
            // For data set 6210 and AREA at position 3, P becomes aliasLetter(1) and L
            // aliasLetter(2), which gives "B.AreaCode = C.Code".
            if (alias)
                condition += aliasLetter(*c == 'L' ? position - 1 : position - 2);
            else
                condition += QLatin1Char(*c);
        }
        return condition;
    }
    return {};
}

QString JoinTableSubstitute(int dataSet, const QString &tableName)
{
    // The AREA rule of 6210 joins through P.AreaCode, so EQUIPMENT has to stand right before AREA.
    if (dataSet == 6210 && bareName(tableName) == QLatin1String("AREA"))
        return QStringLiteral("EQUIPMENT");
    return {};
}

} // namespace ReportCustom
