/*
 * Works out which stored columns a query must fetch so that calculated fields can be computed, and
 * which column links a data set. The knowledge sits in constant tables: rules match a field name
 * and list its sources, rule sets group rules that several data sets share, and one table assigns
 * both to data set numbers. CalcFieldSourcesAdd finds the entry for the number, runs its rules and
 * appends "TABLE^Field" entries to the caller's list. BaseTableIndex looks in a separate link
 * table and returns a position in that same list. Both add through addTableField, which keeps the
 * list free of duplicates and its existing positions unchanged.
 */
#include "CalcFieldSources.h"

#include <QList>

#include <initializer_list>

namespace ReportCustom {

namespace {

// How a rule recognises a calculated field by its name.
enum class Match {
    Always,   // every field
    // Compared with letter case, against each name of the list.
    Whole,    // the whole name
    Chars,    // characters from..to (1-based) of the name
    Upper,    // the same, upper-cased
    // For names that carry further text, such as a number after the part looked for.
    Contains, // the text anywhere in the name
};

// One recognition and what it brings in. The texts are string literals, so the pointers stay valid
// for the whole run. The member order matters, because the tables fill rules by position.
struct Rule
{
    Match match;
    const char *names;   // ';' list of names (or the characters looked for)
    const char *sources; // ';' list of source fields; "Name1..10" stands for ten numbered fields
    // Used by Chars and Upper alone; both ends are included, so the text looked for must be
    // exactly to - from + 1 characters long, or the rule can't match.
    int from = 0;
    int to = 0;
};

// These three keep the tables short. Upper and Contains rules are written out as plain braces
// instead.
Rule whole(const char *names, const char *sources) { return {Match::Whole, names, sources}; }
Rule chars(int from, int to, const char *text, const char *sources) { return {Match::Chars, text, sources, from, to}; }
Rule always(const char *sources) { return {Match::Always, "", sources}; }

using Rules = QList<Rule>;

// For tables where any calculated field needs just the record's own code.
const Rules CodeSet = {always("Code")};
// Rules add up rather than exclude each other: "@AgeGroup" brings in Code by the first rule and
// BirthDate by the second, since its characters 2 to 4 are "Age". The character rules let one line
// cover a family of names with different endings.
const Rules ContactSet = {
    always("Code"),
    chars(2, 4, "Age", "BirthDate"),
    chars(2, 6, "Birth", "BirthDate"),
    whole("@Initials", "FirstName;OtherNames"),
    whole("@SpouseName", "SpouseCode"),
    whole("@CompanyName", "CompanyCode"),
    whole("@AddressHome;@AddressBusiness", "AddressCode"),
    whole("@PhoneHome;@PhoneBusiness;@PhoneMobile", "PhoneCode"),
};
// The Upper rule takes "@PeriodOfPosition" in any letter case: characters 2 to 17 are the 16
// letters after the "@". Its service counterpart just above it compares with case. A period needs
// both its start and its end, hence two sources there.
const Rules StaffSet = {
    always("Code"),
    chars(2, 4, "Age", "BirthDate"),
    chars(2, 16, "PeriodOfService", "HireDate;TerminateDate"),
    {Match::Upper, "PERIODOFPOSITION", "PositionCommenced", 2, 17},
    whole("@RPO_ContOthAdd;@RPO_ContOthPhn;@RPO_EmergContAddPh", "ContactCode"),
    whole("@sprProviderName", "sprProvider"),
    whole("@RemHrsWorkedTypeName", "RemHrsWorkedType"),
};
// There is no always() rule here, so a field that is not listed adds nothing.
const Rules HazardSet = {
    whole("@ReportByName", "ReportBy"),         whole("@ReportToName", "ReportTo"),
    whole("@CloseByName", "CloseBy"),           whole("@AssignToName", "AssignTo"),
    whole("@AreaWithParents", "AreaCode"),      whole("@EquipmentDescription", "EquipmentCode"),
};
// Each name here is resolved from a code held in the same record, so the code is what the query
// has to fetch. Two names with one source, as for AreaCode, share a rule.
const Rules IncidentSet = {
    whole("@AssignToName", "AssignTo"),         whole("@NotifyByName", "NotifyBy"),
    whole("@AreaWithParents;@Area", "AreaCode"), whole("@HazardDescription", "HazardCode"),
    whole("@WitnessName", "WitnessCode"),       whole("@Witness2Name", "Witness2Code"),
    whole("@ManagedByName", "ManagedBy"),       whole("@ManagedByName2", "ManagedBy2"),
    whole("@ManagedByName3", "ManagedBy3"),     whole("@EquipmentDescription", "EquipmentCode"),
};
const Rules EquipmentSet = {
    whole("@SupplierName", "CompanyCode"),      whole("@PurchaseByName", "PurchaseBy"),
    whole("@SupplierContact", "CompanyContactCode"), whole("@AreaWithParents;@Area", "AreaCode"),
};
// Kept apart from AreaSet because records that merely refer to an area hold its code in AreaCode,
// while AreaSet takes the area's own columns.
const Rules AreaCodeSet = {whole("@AreaWithParents;@Area", "AreaCode")};
// "@DirectParent" expands to Level and ten numbered descriptions, so with Code this set yields
// twelve entries for it.
const Rules AreaSet = {always("Code"), whole("@DirectParent", "Level;LevelDescription1..10")};
const Rules LocationSet = {whole("@LevelName", "Level"), whole("@DirectParent", "Level;LevelDescription1..10")};
// A unit text takes the amount as well as the type, so both columns are listed.
const Rules PrescriptionSet = {
    whole("@DosageUnit", "DosageType;Dosage"),  whole("@FrequencyUnit", "FrequencyType;Frequency"),
    whole("@MedicationName", "MedicationCode"), whole("@ReviewedByName", "ReviewedByCode"),
    whole("@PrescribedByName", "PrescribedByCode"), whole("@SignedByName", "SignedByCode"),
};
// Some names take two codes: the "@RPO_Skill" fields need the position and the contact together.
const Rules PositionSet = {
    whole("@PosLocDesc", "LocationCode;Description"),
    whole("@LocationName", "LocationCode"),
    whole("@DirectParent", "Level;LevelDescription1..10"),
    whole("@ParentPosLocDesc", "ParentCode"),
    whole("@AuthorityName", "AuthorityCode"),
    whole("@RPO_SkillSet;@RPO_SkillRqd;@RPO_SkillAtt", "PositionCode;ContactCode"),
};

// A rule set applied to every table (no file) or only to the named file.
struct SetUse
{
    // Points at one of the sets above without owning it; they are constants that last as long as
    // the program.
    const Rules *rules;
    // Limits the set to one table, for data sets that join a main table to a detail table: the
    // main table's rules must not ask the detail table for columns it may lack.
    const char *file = "";
};

// All rules of one or more data sets. The own rules run for whichever table is passed in, the sets
// under their file limits.
struct DataSetRules
{
    QList<int> numbers;
    Rules own;
    QList<SetUse> sets;
};

// Named because many entries below use the same pairing of set and file.
const SetUse StaffOnStaff{&StaffSet, "STAFF.DAT"};
const SetUse IncidentOnIncident{&IncidentSet, "INCIDENT.DAT"};
const SetUse PositionOnPosition{&PositionSet, "POSITION.DAT"};
const SetUse AreaCodeOnCommittee{&AreaCodeSet, "COMMITTEE.DAT"};

// Shared by data sets 6110 and 6140; the latter adds one rule through joined().
const Rules IncidentActionRules = {
    whole("@IncidentDescription", "IncidentCode"), whole("@ActionDescription", "ActionCode"),
    whole("@StaffName", "ContactCode"),            whole("@PerformedByName", "PerformedBy"),
    whole("@PerformedCompany", "PerformedCompanyCode"), whole("@Coordinator", "CoordinatorCode"),
    whole("@DurationCombined", "Duration;DurationType"), whole("@LostTimeTypeDescription", "LostTimeType"),
};

// Works on a copy, so the shared set keeps its contents for its other users.
Rules joined(const Rules &first, std::initializer_list<Rule> more)
{
    Rules all = first;
    all.append(Rules(more));
    return all;
}

// The lookup stops at the first entry holding a number, so a number must stand in one entry only;
// rules in a second one would be ignored.
const QList<DataSetRules> &dataSetRules()
{
    // Each row gives numbers, own rules and sets. For data set 615 with table STAFF.DAT,
    // "@ChildAge" first meets the own rule and adds STAFF.DAT^BirthDate, then the staff set adds
    // STAFF.DAT^Code. With CHILDREN.DAT the staff set is passed over and CHILDREN.DAT^BirthDate is
    // the sole result. A set without a file, as for 450, applies to each table. Built on the first
    // call, since it copies from the rule sets above.
    static const QList<DataSetRules> table = {
        {{40}, {whole("@ItemDescription;@Description", "ItemCode"), whole("@SupplierName", "SupplierCode"),
                whole("@SupplierContact", "SupplierContactCode")}, {StaffOnStaff}},
        {{50}, {whole("@ComponentDescription", "ComponentCode"),
                whole("@IndicatorDescription;@IndicatorDescriptionShort", "Indicator")}, {StaffOnStaff}},
        {{450}, {}, {{&CodeSet}}},
        {{460}, {}, {{&ContactSet}, {&CodeSet, "COMPANY.DAT"}}},
        {{500, 700}, {}, {{&StaffSet}}},
        {{600, 605, 610, 720}, {}, {StaffOnStaff}},
        {{615}, {chars(2, 9, "ChildAge", "BirthDate")}, {StaffOnStaff}},
        {{620}, {whole("@TypeDescription", "Type")}, {StaffOnStaff}},
        {{710}, {whole("@IndicatorDescription", "Indicator")}, {StaffOnStaff}},
        {{730}, {whole("@PerformedByName", "PerformedBy"), whole("@PerformedByCompany", "PerformedByCompanyCode"),
                 whole("@ActionDescription", "ActionCode")}, {StaffOnStaff}},
        {{740, 750}, {}, {{&PrescriptionSet, "PRESCRIPTION.DAT"}}},
        {{810}, {whole("@LeaveDescription", "LeaveCode"), whole("@UnitDescription", "UnitCode")}, {StaffOnStaff}},
        {{820}, {whole("@LeaveDescription", "LeaveCode"), whole("@DurationTypeDescription", "DurationType"),
                 whole("@ApprovedByName", "ApprovedBy"), whole("@TakenEnteredByName", "TakenEnteredBy"),
                 whole("@ContribCombined", "Contrib$;Contrib%"), whole("@ManualPayrollProcess", "PayrollProcessNbr")},
         {StaffOnStaff}},
        {{1000}, {whole("@CourseDescription", "CourseCode"), whole("@CompanyName", "CompanyCode"),
                  whole("@DurationCombined", "Duration;DurationType"), whole("@ContribCombined", "Contrib$;Contrib%"),
                  whole("@FacilitatorName", "FacilitatorCode"), whole("@SupplierName", "SupplierCode"),
                  whole("@SupplierContact", "SupplierContactCode"), whole("@LocNameWithParents", "LocationCode"),
                  {Match::Contains, "@LocLevelDescription", "LocationCode"}, whole("@ApprovedByName", "ApprovedBy"),
                  whole("@RequestByName", "RequestBy")},
         {StaffOnStaff, {&AreaCodeSet}}},
        {{1100}, {whole("@CompanyName", "CompanyCode")}, {StaffOnStaff}},
        {{1200}, {whole("@PerformedByName", "PerformedBy"), whole("@FollowByName", "FollowBy"),
                  whole("@PerformDescription", "PerformCode")}, {StaffOnStaff}},
        {{1300}, {whole("@ContribCombined", "Contrib$;Contrib%"), whole("@MemberDescription", "MemberCode")},
         {StaffOnStaff}},
        {{1400}, {whole("@ReviewByName", "ReviewBy"), whole("@SkillDescription", "SkillCode")}, {StaffOnStaff}},
        {{4000}, {}, {{&LocationSet}}},
        {{4100}, {whole("@LocationWithParents", "LocationCode")}, {{&LocationSet, "LOCATION.DAT"}}},
        {{5000}, {}, {{&PositionSet}}},
        {{5100}, {whole("@SkillDescription", "SkillCode"), whole("@PositionDescription;@RPO_PositionEquiv", "PositionCode")},
         {PositionOnPosition}},
        {{5200}, {whole("@comNameCombined", "ContactCode"),
                  whole("@PositionDescription;@RPO_PositionEquiv", "PositionCode"), whole("@RPO_FTE", "PositionCode;Ratio")},
         {PositionOnPosition, StaffOnStaff}},
        {{5300}, {whole("@comNameCombined", "ContactCode"), whole("@PositionDescription;@RPO_PositionEquiv", "PositionCode")},
         {PositionOnPosition}},
        {{5400}, {whole("@CourseDescription", "CourseCode"), whole("@FacilitatorName", "FacilitatorCode"),
                  whole("@CompanyName", "CompanyCode"), whole("@DurationCombined", "Duration;DurationType"),
                  whole("@ContribCombined", "Contrib$;Contrib%"),
                  whole("@PositionDescription;@RPO_PositionEquiv", "PositionCode")},
         {PositionOnPosition}},
        {{6000}, {}, {{&HazardSet}}},
        {{6010}, {whole("@HazardDescription", "HazardCode"), whole("@ActionDescription", "ActionCode"),
                  whole("@CompanyName", "CompanyCode"), whole("@PerformedByName", "PerformedBy")},
         {{&HazardSet, "HAZARD.DAT"}}},
        {{6100}, {}, {{&IncidentSet}}},
        {{6110}, IncidentActionRules, {IncidentOnIncident, StaffOnStaff}},
        {{6120}, {whole("@IncidentDescription", "IncidentCode"), whole("@ActionDescription", "ActionCode"),
                  whole("@StaffName", "ContactCode"), whole("@CompanyName", "CompanyCode"),
                  whole("@AuthorisedByName", "AuthorisedBy"), whole("@Area;@AreaWithParents", "AreaCode")},
         {IncidentOnIncident, StaffOnStaff}},
        {{6130}, {whole("@IncidentDescription", "IncidentCode"), whole("@VictimName;@Sex;@BirthDate", "ContactCode"),
                  chars(1, 10, "@AgeAtTime", "IncidentCode;ContactCode"), whole("@ReportingToName", "ReportingTo"),
                  whole("@Area;@AreaWithParents", "AreaCode"), whole("@RTWCoordinator", "RTWCoordinatorCode")},
         {IncidentOnIncident, StaffOnStaff}},
        {{6140}, joined(IncidentActionRules, {whole("@MedCertContact", "MedCertForwardedTo")}),
         {IncidentOnIncident, StaffOnStaff}},
        {{6200}, {}, {{&EquipmentSet}}},
        {{6210}, {whole("@EquipmentDescription", "EquipmentCode"), whole("@IncidentDescription", "IncidentCode"),
                  whole("@ActionDescription", "ActionCode"), whole("@CompanyName", "CompanyCode"),
                  whole("@PerformedByName", "PerformBy"), whole("@CoOrdinatorName", "Coordinator")},
         {{&EquipmentSet, "EQUIPMENT.DAT"}}},
        {{6300}, {}, {{&AreaCodeSet}}},
        {{6310}, {whole("@CommitteeNameWithParents", "CommitteeCode"), whole("@DurationCombined", "Duration;DurationType")},
         {AreaCodeOnCommittee}},
        {{6320}, {whole("@PerformByName", "PerformBy"), whole("@PerformCompanyName", "CompanyCode"),
                  whole("@Area;@AreaWithParents", "AreaCode"), whole("@CommitteeNameWithParents", "CommitteeCode"),
                  whole("@FollowUpByName", "FollowUpBy")},
         {AreaCodeOnCommittee}},
        {{6330}, {whole("@ReportByName", "ReportBy"), whole("@ReportByCompany", "ReportByCompanyCode"),
                  whole("@ActionByName", "ActionBy"), whole("@ActionByCompany", "ActionByCompanyCode"),
                  whole("@CommitteeNameWithParents", "CommitteeCode")},
         {AreaCodeOnCommittee}},
        {{6340}, {whole("@IncumbentName", "Incumbent"), whole("@IncumbentCompany", "IncumbentCompanyCode"),
                  whole("@ActionByName", "ActionBy"), whole("@CommitteeNameWithParents", "CommitteeCode")},
         {AreaCodeOnCommittee}},
        {{6400}, {}, {{&AreaSet}}},
        {{6410, 6430}, {whole("@Area;@AreaWithParents", "AreaCode")}, {{&AreaSet, "AREA.DAT"}}},
        {{6420}, {whole("@ContactTypeDescription", "ContactType"), whole("@ContactName", "ContactCode"),
                  whole("@Area;@AreaWithParents", "AreaCode")},
         {{&AreaSet, "AREA.DAT"}}},
    };
    return table;
}

// Data sets that share one link column. As in the rule table, the first entry with the number
// counts.
struct LinkEntry
{
    QList<int> numbers;
    const char *entry;
};

// The entries use the spelling of the table-and-field list, table, "^" and field, because they are
// added to it unchanged. Data sets with rules but no line here, such as 450 or 5000, have no link.
const LinkEntry LinkEntries[] = {
    {{40}, "ISSUE.DAT^StaffCode"},
    {{50}, "REMUNERATION.DAT^StaffCode"},
    {{500, 700}, "STAFF.DAT^Code"},
    {{600}, "PASSPORT.DAT^Code"},
    {{605}, "VISA.DAT^Code"},
    {{610}, "CITIZENSHIP.DAT^Code"},
    {{615}, "CHILDREN.DAT^Code"},
    {{620}, "EMERGENCYCONSIDERATION.DAT^Code"},
    {{710}, "MEDICAL.DAT^Code"},
    {{720}, "INOCULATION.DAT^Code"},
    {{730}, "MEDICALHISTORY.DAT^Code"},
    {{810}, "LEAVEACCRUAL.DAT^StaffCode"},
    {{820}, "LEAVE.DAT^StaffCode"},
    {{1000}, "EDUCATION.DAT^StaffCode"},
    {{1100}, "EMPLOYMENT.DAT^StaffCode"},
    {{1200}, "PERFORMANCE.DAT^StaffCode"},
    {{1300}, "MEMBERSHIP.DAT^StaffCode"},
    {{1400}, "SKILL.DAT^StaffCode"},
    {{6000, 6010}, "HAZARD.DAT^AreaCode"},
    {{6100, 6110, 6120, 6130, 6140}, "INCIDENT.DAT^AreaCode"},
    {{6200, 6210}, "EQUIPMENT.DAT^AreaCode"},
    {{6300, 6310, 6320, 6330, 6340}, "COMMITTEE.DAT^AreaCode"},
    {{6400}, "AREA.DAT^Code"},
};

bool matches(const Rule &rule, const QString &name)
{
    const QString text = QLatin1String(rule.names);
    switch (rule.match) {
    case Match::Always:
        return true;
    case Match::Whole:
        // Splitting first makes this a comparison of whole names: "@Area" is not found inside
        // "@AreaWithParents".
        return text.split(QLatin1Char(';')).contains(name);
    case Match::Chars:
        // Turns the 1-based range into a start and a length: 2 to 4 on "@AgeGroup" is mid(1, 3),
        // "Age". A name that is too short gives a shorter piece and so no match.
        return name.mid(rule.from - 1, rule.to - rule.from + 1) == text;
    case Match::Upper:
        // Only the name is upper-cased, so the rule's own text has to be written in capitals.
        return name.mid(rule.from - 1, rule.to - rule.from + 1).toUpper() == text;
    case Match::Contains:
        return name.contains(text);
    }
    // Reached by no listed kind of match; it gives the function a result on every path.
    return false;
}

QStringList sourcesOf(const Rule &rule)
{
    QStringList fields;
    for (const QString &source : QString::fromLatin1(rule.sources).split(QLatin1Char(';'))) {
        // Without the range mark the source is one plain field name.
        if (!source.endsWith(QLatin1String("1..10"))) {
            fields << source;
            continue;
        }
        // Drops the five characters "1..10", so "LevelDescription1..10" leaves "LevelDescription",
        // and the loop appends LevelDescription1 to LevelDescription10.
        const QString stem = source.chopped(5);
        for (int n = 1; n <= 10; ++n)
            fields << stem + QString::number(n);
    }
    return fields;
}

// Tries each rule and doesn't stop at a match, so the sources of several matching rules are
// gathered in rule order.
void apply(const Rules &rules, const QString &tableName, const QString &calcField, QStringList &tableFields)
{
    for (const Rule &rule : rules)
        if (matches(rule, calcField))
            for (const QString &source : sourcesOf(rule))
                addTableField(tableFields, tableName + QLatin1Char('^') + source);
}

} // namespace

void addTableField(QStringList &tableFields, const QString &entry)
{
    // Table and field names count as the same in any case; the spelling that came first stays.
    // Appending at the end leaves the positions of earlier entries valid.
    if (!tableFields.contains(entry, Qt::CaseInsensitive))
        tableFields << entry;
}

void CalcFieldSourcesAdd(int dataSet, const QString &tableName, const QString &calcField, QStringList &tableFields)
{
    for (const DataSetRules &rules : dataSetRules()) {
        if (!rules.numbers.contains(dataSet))
            continue;
        // Own rules come before the shared sets, which fixes the order of the added entries; an
        // overlap between the two is dropped on adding.
        apply(rules.own, tableName, calcField, tableFields);
        // A set without a file runs for any table; otherwise the table name has to equal the file,
        // in any case.
        for (const SetUse &use : rules.sets)
            if (!*use.file || tableName.compare(QLatin1String(use.file), Qt::CaseInsensitive) == 0)
                apply(*use.rules, tableName, calcField, tableFields);
        return;
    }
}

int BaseTableIndex(int dataSet, QStringList &tableFields)
{
    for (const LinkEntry &link : LinkEntries) {
        if (!link.numbers.contains(dataSet))
            continue;
        // Adding before the search guarantees that the loop below finds the entry, whether it was
        // there or is new.
        addTableField(tableFields, QLatin1String(link.entry));
        // In a list of three, a link entry found second returns 2; one that was missing is
        // appended and returns 4.
        for (int i = 0; i < tableFields.size(); ++i)
            if (tableFields.at(i).compare(QLatin1String(link.entry), Qt::CaseInsensitive) == 0)
                return i + 1;
    }
    // Positions start at 1, which leaves 0 free to mean no link; the list is then untouched.
    return 0;
}

} // namespace ReportCustom
