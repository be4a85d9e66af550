/*
 * Answers by table lookup how a review field is named in a mode, whether it is hidden there and
 * whether the mode targets positions. A mode or field that a table does not list gets the plain
 * answer: its own name, or not hidden.
 */
#include "ReviewModes.h"

namespace ReviewModes {

namespace {

struct Renamed
{
    const char *mode;
    const char *field;
    const char *name;
};
const Renamed Names[] = {
    {"PE", "StaffCode", "PositionCode"}, {"PE", "EmployeeName", "Position"},
    {"PS", "StaffCode", "PositionCode"}, {"PS", "EmployeeName", "Position"},
    {"PS", "RequiredCurrent", "RequiredNbr"},
};

struct Hidden
{
    const char *mode;
    const char *field;
};
const Hidden HiddenFields[] = {
    {"PE", "StartDate"},   {"PE", "FinishDate"},    {"PE", "ExpiryDate"}, {"PE", "AchieveDate"},
    {"PE", "AchieveLevel"}, {"PE", "AttendFlag"},   {"PS", "AchieveDate"}, {"PS", "AchieveMethod"},
    {"PS", "ReviewBy"},    {"PS", "ReviewDate"},    {"PS", "AchieveCurrent"}, {"PS", "AchievePercent"},
};

} // namespace

QString nameIn(const QString &mode, const char *field)
{
    // In "PS" RequiredCurrent becomes RequiredNbr, but in "PE" it keeps its name; both comparisons
    // are case-sensitive.
    for (const Renamed &renamed : Names)
        if (mode == QLatin1String(renamed.mode) && qstrcmp(field, renamed.field) == 0)
            return QLatin1String(renamed.name);
    return QLatin1String(field);
}

bool hides(const QString &mode, const QString &field)
{
    for (const Hidden &hidden : HiddenFields)
        if (mode == QLatin1String(hidden.mode) && field == QLatin1String(hidden.field))
            return true;
    return false;
}

bool toPositions(const QString &mode)
{
    return mode == QLatin1String("PE") || mode == QLatin1String("PS");
}

} // namespace ReviewModes
