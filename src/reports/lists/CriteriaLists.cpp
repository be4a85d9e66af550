/*
 * Decides where the values offered for a report field come from, given the field, the data set's
 * number and the base file. The answer is a Plan of sources, each either a column of a named
 * component or a fixed set of values. planFor asks sourcesOf, which searches three constant tables
 * from the most general rule to the name lists and stops at the first that answers, then adds what
 * single fields need on top. The tables are built on first use and never change, so a new field
 * normally needs just a new row.
 */
#include "CriteriaLists.h"

#include <QStringList>

namespace ReportCriteriaLists {

namespace {

// A source read from a component's column. The third member, the fixed values, stays empty; the
// initialiser is positional, so it has to follow the member order of Source.
Source list(const char *component, const char *column = "DescriptionLong")
{
    return {QLatin1String(component), QLatin1String(column), QString()};
}

// The counterpart of list: component and column stay empty and the values come as one string
// parted by semicolons, such as "A;L;D".
Source fixed(const char *values)
{
    return {QString(), QString(), QLatin1String(values)};
}

// These shared sources are copied into the tables when a table is first built. The tables
// therefore must not be asked for while other files' globals are still being initialised, or they
// could copy sources that are not yet constructed.
const Source Employees = list("FContactStaffLookup", "FullName");
const Source Contacts = list("FcomContactLookup", "FullName");
const Source Companies = list("FcomCompanyWork", "Name");
const Source Countries = list("QcomCountry", "Name");

// Fields with one source whatever the data set; a field may list several names.
struct FieldSource
{
    QStringList fields;
    Source source;
};

// This table is searched before the data set table and the name lists, so a field entered here
// ignores any row it has there. Names match exactly, with case and a leading "@" counting:
// "@EmploymentType" and "EmploymentType" are two names and both have to be listed.
const QList<FieldSource> &fieldSources()
{
    static const QList<FieldSource> table = {
        {{"UserTable"}, list("QcomContMisc")},
        {{"AchieveLevel"}, list("QAchieveLev")},
        {{"AchieveMethod"}, list("QAchieveMet")},
        {{"BloodType"}, list("QBloodType")},
        {{"BodyParts"}, list("QIncBody")},
        {{"BodyPartsShort"}, list("QIncBody", "DescriptionShort")},
        {{"Class"}, list("QClass")},
        {{"@ComponentDescription"}, list("QRemComp")},
        {{"@ContactTypeDescription"}, list("QAreContact")},
        {{"@CourseDescription"}, list("QCourseSub")},
        {{"DurationType", "@DurationTypeDescription"}, list("QCourseDur")},
        {{"@EmploymentType", "EmploymentType"}, list("QEmployType")},
        {{"@FamilyDescription", "PositionFamily"}, list("QJobFamily")},
        {{"@IndicatorDescriptionShort"}, list("QRemInd", "DescriptionShort")},
        {{"MaritalStatus"}, list("QcomMarital")},
        {{"@MemberDescription"}, list("QMembType")},
        {{"@PerformDescription"}, list("QPerfType")},
        {{"Priority"}, list("QComPrior")},
        {{"ResidencyStatus"}, list("QResidency")},
        {{"Sex"}, list("QcomSex")},
        {{"@SkillDescription"}, list("QSkillType")},
        {{"TerminateReason"}, list("QTermReason")},
        {{"Title"}, list("QcomTitle")},
        {{"@TypeDescription"}, list("QConsider")},
        {{"LocLevelDescription1", "LocLevelDescriptionPrevious1"}, list("TcomCompany", "Name")},
        {{"@RPO_EmergContAddPh"}, list("TcomContact", "FullName")},
        {{"FullName", "@ContactName", "CreatedByEmployee"}, Employees},
        {{"Surname"}, list("FContactStaffLookup", "Surname")},
        {{"CompanyNameBase"}, list("FcomRegistration", "CompanyName")},
        {{"Position"}, list("FPositionLookup", "Description")},
        {{"@HazardDescription"}, list("FHazardLookup", "Description")},
        {{"PositionDescription"}, list("FStaffEmploymentLookup", "PositionDescription")},
        {{"Indicator"}, fixed("A;L;D")},
        {{"Risk"}, list("QHzdRisk", "DescriptionShort")},
        {{"@LeaveDescription"}, list("QAccrualType")},
        {{"RequestReason"}, list("QEdRequestReason")},
        {{"TakenEnteredReason"}, list("QLeaveReason")},
        {{"BirthCountry", "ResidencyCountry"}, Countries},
        {{"CreatedBy"}, list("QUserList", "Code")},
    };
    return table;
}

// Fields whose source depends on the data set; no data sets: any other. Several sources fill
// one list together.
struct DataSetSource
{
    // Kept as a literal and compared as Latin-1, so field names here must be plain ASCII.
    const char *field;
    QList<int> dataSets;
    QList<Source> sources;
};

// Rows of one field need not be in numeric order, but if two of them held the same data set the
// earlier would win. A row with data sets and no sources is an answer too: "Name" in 615 gets an
// empty list, and without that row it would drop to the general "Name" row and offer Employees. A
// field without a general row, such as "Type", gets nothing from this table for a data set that is
// not listed.
const QList<DataSetSource> &dataSetSources()
{
    static const QList<DataSetSource> table = {
        {"Name", {600, 610}, {Countries}},
        {"Name", {450, 460}, {Companies}},
        {"Name", {4000, 4100}, {list("FLocationLookup", "Name")}},
        {"Name", {6300, 6310, 6320, 6330, 6340}, {list("FCommitteeLookup", "Name")}},
        {"Name", {6400, 6410, 6420, 6430}, {list("FAreaLookup", "Name")}},
        {"Name", {615}, {}},
        {"Name", {}, {Employees}},
        {"Type", {605}, {Countries}},
        {"Type", {710}, {list("QAllergy"), list("QAilment"), list("QDisability")}},
        {"Type", {720}, {list("QInoculatn")}},
        {"Type", {1400, 5100}, {list("QSkillType2")}},
        {"Type", {4100}, {list("QLocPolicy")}},
        {"Type", {6110}, {list("QIncReason")}},
        {"Type", {6310}, {list("QComMeet")}},
        {"Type", {6320}, {list("QComAudit")}},
        {"Type", {6330}, {list("QComIssue")}},
        {"Type", {6340}, {list("QComPos")}},
        {"Type", {6410}, {list("QAreGuide")}},
        {"@PerformedByName", {1200}, {Employees}},
        {"@PerformedByName", {}, {Contacts}},
        {"@ReportByName", {6330}, {Contacts}},
        {"@ReportByName", {}, {Employees}},
        {"Description", {5000}, {list("FPositionLookup", "Description")}},
        {"Description", {6130}, {list("QIncBody")}},
        {"@IndicatorDescription", {710}, {fixed("Ailment;Allergy;Disability")}},
        {"@IndicatorDescription", {}, {list("QRemInd")}},
        {"Category", {450}, {list("QcomCategoryC")}},
        {"Category", {460}, {list("QcomCategory")}},
        {"Category", {730}, {list("QMedCat")}},
        {"Category", {810, 820}, {list("QLeaveCategory")}},
        {"Category", {1000, 5400}, {list("QCourseCat")}},
        {"Category", {1400, 5100}, {list("QSkillCat")}},
        {"Category", {4100}, {list("QPolicyCat")}},
        {"Category", {6000}, {list("QHzdCat")}},
        {"Category", {6010}, {list("QHzdActCat")}},
        {"Category", {6100, 6120, 6130}, {list("QIncCat")}},
        {"Category", {6110}, {list("QIncActCat")}},
        {"Category", {6200}, {list("QEqpCat")}},
        {"Category", {6210}, {list("QEqpHistCat")}},
        {"Category", {6320}, {list("QComAudCat")}},
        {"Category", {6330}, {list("QComIssCat")}},
        {"Category", {6410}, {list("QAreGdCat")}},
        {"Category2", {6000}, {list("QHzdCat2")}},
        {"Category2", {6100}, {list("QIncCat2")}},
        {"Category2", {6330}, {list("QComIssCat2")}},
        {"Category3", {6000}, {list("QHzdCat3")}},
        {"Category3", {6100}, {list("QIncCat3")}},
        {"Category4", {6000}, {list("QHzdCat4")}},
        {"Category4", {6100}, {list("QIncCat4")}},
        {"Category5", {6100}, {list("QIncCat5")}},
        {"Category6", {6100}, {list("QIncCat6")}},
        {"Category7", {6100}, {list("QIncCat7")}},
        {"Category8", {6100}, {list("QIncCat8")}},
        {"Category9", {6100}, {list("QIncCat9")}},
        {"CategoryShort", {6000, 6010}, {list("QHzdCat", "DescriptionShort")}},
        {"CategoryShort", {6100, 6110, 6120, 6130, 6140}, {list("QIncCat", "DescriptionShort")}},
        {"Category2Short", {6000, 6010}, {list("QHzdCat2", "DescriptionShort")}},
        {"Category2Short", {6100}, {list("QIncCat2", "DescriptionShort")}},
        {"Category3Short", {6000}, {list("QHzdCat3", "DescriptionShort")}},
        {"Category3Short", {6100}, {list("QIncCat3", "DescriptionShort")}},
        {"Category4Short", {6100}, {list("QIncCat4", "DescriptionShort")}},
        {"Category5Short", {6100}, {list("QIncCat5", "DescriptionShort")}},
        {"Category6Short", {6100}, {list("QIncCat6", "DescriptionShort")}},
        {"Category7Short", {6100}, {list("QIncCat7", "DescriptionShort")}},
        {"Category8Short", {6100}, {list("QIncCat8", "DescriptionShort")}},
        {"Category9Short", {6100}, {list("QIncCat9", "DescriptionShort")}},
        {"@ActionDescription", {730}, {list("QMedAction")}},
        {"@ActionDescription", {6010}, {list("QHzdAction")}},
        {"@ActionDescription", {6110}, {list("QIncAction")}},
        {"@ActionDescription", {6120}, {list("QIncComp")}},
        {"@ActionDescription", {6140}, {list("QIncRTW")}},
        {"@ActionDescription", {6210}, {list("QEqpAction")}},
        {"Role", {5200}, {list("QRole")}},
        {"Role", {6340}, {list("QComRole")}},
        {"Target", {4100}, {list("QPolicyTarget")}},
        {"Target", {6410}, {list("QAreTarget")}},
        {"Reason", {50}, {list("QRemReason")}},
    };
    return table;
}

// The person and company name lists.
const QList<QPair<QStringList, Source>> &nameLists()
{
    // The adjacent literals are joined before the split, so each line but the last of a group must
    // end with a semicolon; without it the last name of one line and the first of the next would
    // fuse into one that matches no field.
    static const QList<QPair<QStringList, Source>> table = {
        {QStringLiteral("SpouseName;@AssignToName;@NotifyByName;@WitnessName;@Witness2Name;@ManagedByName;"
                        "@ManagedByName2;@ManagedByName3;@VictimName;@FacilitatorName;@PerformByName;"
                        "@SupplierContact;@IncumbentName;@ActionByName;@ApprovedByName;@TakenEnteredByName;"
                        "@RequestByName")
             .split(QLatin1Char(';')),
         Contacts},
        {QStringLiteral("@AuthorisedBy;@Coordinator;@CoOrdinatorName;@FollowByName;@ReviewByName;@AuthorityName;"
                        "@comNameCombined;@ReportToName;@ReportingToName;@CloseByName;@PurchaseByName")
             .split(QLatin1Char(';')),
         Employees},
        {QStringLiteral("CompanyCode;@PerformedByCompany;@PerformedCompany;@PerformedCompanyName;@CompanyName;"
                        "@SupplierName;@IncumbentCompany;@ReportByCompany;@ActionByCompany")
             .split(QLatin1Char(';')),
         Companies},
    };
    return table;
}

// Returns the sources in the order they are to be filled, empty when no rule knows the field. For
// example "Type" in data set 710 gives allergies, ailments and disabilities together, while
// "@SupplierName" passes the first two tables and ends at Companies.
QList<Source> sourcesOf(const QString &field, int dataSet, const QString &baseFile)
{
    // The one field that depends on the base file and not on the data set. It returns here in
    // every case, so a row for it in the tables would have no effect. The file name is compared
    // without regard to case, unlike field names.
    if (field == QLatin1String("ApprovedReason")) {
        if (baseFile.compare(QLatin1String("Leave.DAT"), Qt::CaseInsensitive) == 0)
            return {list("QLeaveReason")};
        if (baseFile.compare(QLatin1String("Education.DAT"), Qt::CaseInsensitive) == 0)
            return {list("QEdApprovedReason")};
        return {};
    }
    for (const FieldSource &entry : fieldSources())
        if (entry.fields.contains(field))
            return {entry.source};
    // Remembers the field's general row while the search goes on, because a later row may still
    // name the data set exactly. "@PerformedByName" gives Employees in 1200 and Contacts in any
    // other. The pointer stays valid since the table is static and constant.
    const DataSetSource *fallback = nullptr;
    for (const DataSetSource &entry : dataSetSources()) {
        if (field != QLatin1String(entry.field))
            continue;
        if (entry.dataSets.contains(dataSet))
            return entry.sources;
        if (entry.dataSets.isEmpty() && !fallback)
            fallback = &entry;
    }
    // Tested by pointer and not by content, so a general row with no sources would also end the
    // search here.
    if (fallback)
        return fallback->sources;
    for (const auto &[fields, source] : nameLists())
        if (fields.contains(field))
            return {source};
    return {};
}

} // namespace

Plan planFor(const QString &field, int dataSet, const QString &baseFile)
{
    Plan plan;
    // "@Description" has no row in any table, so its list starts empty here and ends up with just
    // the two item sources added below.
    plan.sources = sourcesOf(field, dataSet, baseFile);
    // The full name has Employees as its source in every data set; only the fallback varies, being
    // Contacts for 450 and 460 and Employees otherwise. For other fields the fallback is left as
    // Plan creates it.
    if (field == QLatin1String("FullName"))
        plan.fallback = {dataSet == 450 || dataSet == 460 ? Contacts : Employees};
    // Clothing items and general items make one list, whatever came before.
    if (field == QLatin1String("@Description"))
        plan.sources << list("QClothItem") << list("QGenItem");
    return plan;
}

} // namespace ReportCriteriaLists
