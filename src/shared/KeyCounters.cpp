/*
 * Maps between counter codes, table names and record kinds by scanning two small constant arrays.
 * The first array pairs each counter with its table; the second leads from a record kind to a
 * counter code in the first. A caller can therefore go from a kind to its counter and on to the
 * table name. Nothing is read from or written to the database here.
 */
#include "KeyCounters.h"

#include "engine/Schema.h"

#include <iterator>

namespace KeyCounters {

namespace {

// Keep the entries in code order, which begin and end promise to their callers. An empty name
// marks a counter without a table.
const Counter counters[] = {
    {12, "TableCode"},         {13, "Contact"},          {14, "Address"},           {15, "Phone"},
    {16, "Company"},           {17, "Attachment"},       {18, "Country"},           {19, ""},
    {301, "Staff"},            {302, "Education"},       {303, "Employment"},       {304, "Performance"},
    {305, "Membership"},       {306, "Skill"},           {307, "Issue"},            {308, "Remuneration"},
    {310, "Location"},         {311, "Position"},        {312, "PositionSkill"},    {313, "PositionStaff"},
    {314, "PositionSuccessor"}, {315, "MedicalHistory"}, {316, "LocationPolicy"},   {317, "LeaveAccrual"},
    {330, "Prescription"},     {365, "Leave"},           {821, "Hazard"},           {822, "Incident"},
    {823, "Equipment"},        {824, "Committee"},       {825, "Area"},             {826, "IncidentEmployee"},
    {827, "IncidentAction"},   {828, "IncidentCompensation"}, {829, "HazardAction"}, {830, "EquipmentHistory"},
    {831, "CommitteePosition"}, {832, "CommitteeMeeting"}, {833, "CommitteeAudit"}, {834, "CommitteeIssue"},
    {835, "AreaContact"},      {836, "AreaGuideline"},   {837, "AreaTimesheet"},    {838, "IncidentRTW"},
    {897, "PositionEducation"},
};

struct KindCounter
{
    int kind;
    int counter;
};

// Each counter code used here must also be in counters, so that tableOf can name the table: kind 6
// gives 821, and 821 gives "Hazard".
const KindCounter mainTables[] = {
    {2, 301}, {6, 821}, {7, 822}, {8, 823}, {9, 824}, {10, 825}, {11, 310}, {12, 311},
};

} // namespace

const Counter *begin()
{
    return std::begin(counters);
}

const Counter *end()
{
    return std::end(counters);
}

int counterOf(const QString &tableName)
{
    const QString base = Engine::tableBaseName(tableName);
    // Entries without a table are skipped; otherwise an empty base name would match counter 19
    // instead of giving 0.
    for (const Counter &counter : counters)
        if (*counter.table && base.compare(QLatin1String(counter.table), Qt::CaseInsensitive) == 0)
            return counter.code;
    return 0;
}

QString tableOf(int counterCode)
{
    for (const Counter &counter : counters)
        if (counter.code == counterCode)
            return QLatin1String(counter.table);
    return QString();
}

int mainTableCounter(int recordKind)
{
    for (const KindCounter &entry : mainTables)
        if (entry.kind == recordKind)
            return entry.counter;
    return 0;
}

} // namespace KeyCounters
