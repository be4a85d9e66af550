/*
 * Holds the fixed lists behind the report tree and turns them into tree rows. The lists are linked
 * by plain numbers: a group names its category by code, and a node's code is also written as its
 * EquivKey, by which a data set is looked up. The row builder drops nodes that the rights text or
 * the form catalogue hides, fills the caption rules and appends the rest. The caller defines the
 * table's fields and opens it before adding rows.
 */
#include "ReportCatalogue.h"

#include "ReportErrors.h"

#include "engine/MemTable.h"
#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <QVariant>

namespace ReportCustom {

namespace {

// Nodes are appended in this order, which is not by code: 80 stands before 30. The kind is an
// index into FormInfo, so a rule with a % code needs a kind above 0; General has kind 0 and
// therefore plain text. Categories 40 and 50 have no groups, and their own codes are data set
// numbers.
const QList<Category> Categories = {
    {Rights::ReportGeneral, 6, "General", "General Listings", 0, 0, 0},
    {Rights::ReportStaffBiographical, 10, "%F", "Various %F Listings", 2, 0, 0},
    {Rights::ReportStaffMedical, 20, "%T", "%T Listings", 2, 4, 0},
    {Rights::ReportStaffLeave, 80, "%T", "%T Listings", 2, 8, 0},
    {Rights::ReportStaffKnowledge, 30, "%F", "%F Listings", 3, 0, 0},
    {Rights::ReportStaffIssue, 40, "%F", "%F Listings", 4, 0, 1},
    {Rights::ReportStaffMonetary, 50, "%F", "%F Listings", 5, 0, 0},
    {Rights::ReportStructure, 60, "%F", "%F Listings", 11, 0, 0},
    {Rights::ReportPosition, 70, "%F", "%F Listings", 12, 0, 0},
    {Rights::ReportHazards, 100, "%F", "%F Listings", 6, 0, 0},
    {Rights::ReportIncidents, 110, "%F", "%F Listings", 7, 0, 0},
    {Rights::ReportEquipment, 120, "%F", "%F Listings", 8, 0, 0},
    {Rights::ReportCommittee, 130, "%F", "%F Listings", 9, 0, 0},
    {Rights::ReportArea, 140, "%F", "%F Listings", 10, 0, 0},
};

// For groups named after their tab. Group 1100 has parent 30, whose kind is 3, and tab 2, so both
// rules use the caption of tabOf(3, 2).
constexpr const char *TabName = "%T";
constexpr const char *TabListings = "%T Listings";

// Rows are appended in list order, and the codes are not sorted: 740 comes before 730 and 5400
// before 5100, so sorting would change the tree table. A parent must be a code in Categories, or
// the group is skipped. The tab belongs to the parent's kind: 710 sits under category 20, so tab 3
// of kind 2 must be visible. A checklist group needs a tab above 0, or its row gets no FormCode
// and TabCode.
const QList<Group> Groups = {
    {450, 6, "Company", "General Company Reports", 0, false},
    {460, 6, "Contact", "General Contact Reports", 0, false},
    {500, 10, "General", "General %F Listings", 1, true},
    {600, 10, "Passports", "Passport Listings", 2, false},
    {605, 10, "Visas", "Visa Listings", 2, false},
    {610, 10, "Citizenship", "Citizenship Listings", 2, false},
    {615, 10, "Children", "Children Listings", 2, false},
    {620, 10, "Considerations", "Consideration Listings", 3, false},
    {700, 20, "General", "General Listings", 3, false},
    {710, 20, "Issues", "Issue Listings", 3, false},
    {720, 20, "Inoculations", "Inoculation Listings", 3, false},
    {740, 20, TabName, TabListings, 5, true},
    {730, 20, TabName, TabListings, 6, true},
    {810, 80, TabName, TabListings, 7, true},
    {820, 80, "History", "History History Listings", 8, true},
    {1000, 30, TabName, TabListings, 1, true},
    {1100, 30, TabName, TabListings, 2, true},
    {1200, 30, TabName, TabListings, 3, true},
    {1300, 30, TabName, TabListings, 4, true},
    {1400, 30, TabName, TabListings, 5, true},
    {4000, 60, TabName, TabListings, 1, true},
    {4100, 60, TabName, TabListings, 2, true},
    {5000, 70, TabName, TabListings, 1, true},
    {5400, 70, TabName, TabListings, 2, true},
    {5100, 70, TabName, TabListings, 3, true},
    {5200, 70, "Incumbent", "%F Incumbent Details", 1, true},
    {5300, 70, TabName, TabListings, 4, true},
    {6000, 100, TabName, TabListings, 1, true},
    {6010, 100, TabName, TabListings, 2, true},
    {6100, 110, TabName, TabListings, 1, true},
    {6130, 110, TabName, TabListings, 3, true},
    {6110, 110, TabName, TabListings, 4, true},
    {6140, 110, TabName, TabListings, 5, true},
    {6120, 110, TabName, TabListings, 6, true},
    {6200, 120, TabName, TabListings, 1, true},
    {6210, 120, TabName, TabListings, 2, true},
    {6300, 130, TabName, TabListings, 1, true},
    {6310, 130, TabName, TabListings, 2, true},
    {6320, 130, TabName, TabListings, 3, true},
    {6330, 130, TabName, TabListings, 4, true},
    {6340, 130, "Positons", "%T Position Listings", 4, true},
    {6400, 140, TabName, TabListings, 1, true},
    {6410, 140, TabName, TabListings, 2, true},
    {6430, 140, TabName, TabListings, 3, true},
    {6420, 140, "Contacts", "%N Contacts", 1, true},
};

constexpr const char *Staff = "TStaff";
constexpr const char *MemStaff = "memStaff";
constexpr const char *MemPosition = "memPosition";
constexpr const char *MemArea = "memArea";
constexpr const char *MemLocation = "memLocation";

// Numbers must be unique, as a look-up returns the first match. Set 710 reads TMedical from
// Medical.DAT, filters its StaffCode by memStaff and falls back on TStaff for fields. The key is a
// column of the base table, so TLocation has Code where TLocationPolicy has LocationCode. Hazards,
// incidents, equipment and committees are filtered by their area, not by their own codes.
const QList<DataSetInfo> DataSets = {
    {40, "TStaffIssue", "Issue.DAT", "StaffCode", MemStaff, Staff, 4},
    {50, "TStaffRemuneration", "Remuneration.DAT", "StaffCode", MemStaff, Staff, 5},
    {450, "TcomCompany", "Company.DAT", "", "", "TcomCompany", 0},
    {460, "TcomContact", "Contact.DAT", "", "", "TcomContact", 0},
    {500, "TStaff", "Staff.DAT", "Code", MemStaff, Staff, 2},
    {600, "TStaffPassport", "Passport.DAT", "Code", MemStaff, Staff, 2},
    {605, "TStaffVisa", "Visa.DAT", "Code", MemStaff, Staff, 2},
    {610, "TStaffCitizenship", "Citizenship.DAT", "Code", MemStaff, Staff, 2},
    {615, "TStaffChildren", "Children.DAT", "Code", MemStaff, Staff, 2},
    {620, "TStaffEmergencyCon", "EmergencyConsideration.DAT", "Code", MemStaff, Staff, 2},
    {700, "TStaff", "Staff.DAT", "Code", MemStaff, Staff, 2},
    {710, "TMedical", "Medical.DAT", "StaffCode", MemStaff, Staff, 2},
    {720, "TInoculation", "Inoculation.DAT", "StaffCode", MemStaff, Staff, 2},
    {730, "TMedicalHistory", "MedicalHistory.DAT", "StaffCode", MemStaff, Staff, 2},
    {740, "TPrescription", "Prescription.DAT", "StaffCode", MemStaff, Staff, 2},
    {750, "TPrescription", "Prescription.DAT", "StaffCode", MemStaff, Staff, 2},
    {810, "TStaffLeaveAccrual", "LeaveAccrual.DAT", "StaffCode", MemStaff, Staff, 2},
    {820, "TStaffLeave", "Leave.DAT", "StaffCode", MemStaff, Staff, 2},
    {1000, "TStaffEducation", "Education.DAT", "StaffCode", MemStaff, Staff, 3},
    {1100, "TStaffEmployment", "Employment.DAT", "StaffCode", MemStaff, Staff, 3},
    {1200, "TStaffPerformance", "Performance.DAT", "StaffCode", MemStaff, Staff, 3},
    {1300, "TStaffMembership", "Membership.DAT", "StaffCode", MemStaff, Staff, 3},
    {1400, "TStaffSkill", "Skill.DAT", "StaffCode", MemStaff, Staff, 3},
    // The locations, their policies and the areas' own lists are held to the user's chosen
    // locations and areas like the record windows.
    {4000, "TLocation", "Location.DAT", "Code", MemLocation, "TLocation", 11},
    {4100, "TLocationPolicy", "LocationPolicy.DAT", "LocationCode", MemLocation, "TLocation", 11},
    {5000, "TPosition", "Position.DAT", "Code", MemPosition, "TPosition", 12},
    {5100, "TPositionSkill", "PositionSkill.DAT", "PositionCode", MemPosition, "TPosition", 12},
    {5200, "TPositionStaff", "PositionStaff.DAT", "PositionCode", MemPosition, "TPosition", 12},
    {5300, "TPositionSuccessor", "PositionSuccessor.DAT", "PositionCode", MemPosition, "TPosition", 12},
    {5400, "TPositionEducation", "PositionEducation.DAT", "PositionCode", MemPosition, "TPosition", 12},
    {6000, "THazard", "Hazard.DAT", "AreaCode", MemArea, "THazard", 6},
    {6010, "THazardAction", "HazardAction.DAT", "AreaCode", MemArea, "THazard", 6},
    {6100, "TIncident", "Incident.DAT", "AreaCode", MemArea, "TIncident", 7},
    {6110, "TIncidentAction", "IncidentAction.DAT", "AreaCode", MemArea, "TIncident", 7},
    {6120, "TIncidentCompensation", "IncidentCompensation.DAT", "AreaCode", MemArea, "TIncident", 7},
    {6130, "TIncidentEmployee", "IncidentEmployee.DAT", "AreaCode", MemArea, "TIncident", 7},
    {6140, "TIncidentRTW", "IncidentRTW.DAT", "AreaCode", MemArea, "TIncident", 7},
    {6200, "TEquipment", "Equipment.DAT", "AreaCode", MemArea, "TEquipment", 8},
    {6210, "TEquipmentHistory", "EquipmentHistory.DAT", "AreaCode", MemArea, "TEquipment", 8},
    {6300, "TCommittee", "Committee.DAT", "AreaCode", MemArea, "TCommittee", 9},
    {6310, "TCommitteeMeeting", "CommitteeMeeting.DAT", "AreaCode", MemArea, "TCommittee", 9},
    {6320, "TCommitteeAudit", "CommitteeAudit.DAT", "AreaCode", MemArea, "TCommittee", 9},
    {6330, "TCommitteeIssue", "CommitteeIssue.DAT", "AreaCode", MemArea, "TCommittee", 9},
    {6340, "TCommitteePosition", "CommitteePosition.DAT", "AreaCode", MemArea, "TCommittee", 9},
    {6400, "TArea", "Area.DAT", "Code", MemArea, "TArea", 10},
    {6410, "TAreaGuideline", "AreaGuideline.DAT", "AreaCode", MemArea, "TArea", 10},
    {6420, "TAreaContact", "AreaContact.DAT", "AreaCode", MemArea, "TArea", 10},
    {6430, "TAreaTimesheet", "AreaTimesheet.DAT", "AreaCode", MemArea, "TArea", 10},
};

// Kind 0 has no form that could hide it, so it counts as visible and is never used as an index.
bool formVisible(int kind)
{
    return kind <= 0 || TovrinCommon::FormInfo[size_t(kind)].Visible;
}

// With either number at 0 there is no tab to check; groups 450 and 460 pass this way.
bool tabVisible(int kind, int tab)
{
    return kind <= 0 || tab <= 0 || TovrinCommon::tabOf(kind, tab).Visible;
}

// Fills a caption rule: %F the kind's form caption, %T the tab's caption, %N its name.
QString expand(const char *rule, int kind, int tab)
{
    const QString text = QString::fromLatin1(rule);
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A % at the very end has no code after it and is kept; without the size check the read
        // below would run past the text.
        if (text.at(i) != QLatin1Char('%') || i + 1 >= text.size()) {
            out += text.at(i);
            continue;
        }
        // Steps over the code letter, so "%F Listings" gives the form name followed by "
        // Listings".
        const QChar code = text.at(++i);
        if (code == QLatin1Char('F'))
            out += TovrinCommon::FormInfo[size_t(kind)].Name;
        else if (code == QLatin1Char('T'))
            out += TovrinCommon::tabOf(kind, tab).Caption;
        else if (code == QLatin1Char('N'))
            out += TovrinCommon::tabOf(kind, tab).Name;
        else
            out += QLatin1Char('%') + code;
    }
    return out;
}

// Groups are tested with their parent category here too, so hiding a category also hides its
// groups.
bool categoryShown(const QString &rights, const Category &category)
{
    return Rights::granted(rights, category.position) && formVisible(category.kind);
}

} // namespace

// The lists are constant and live as long as the program, so the references and the pointers
// returned below stay valid. Static initialisers in other files must not read them, as they may
// run first.
const QList<Category> &categories() { return Categories; }
const QList<Group> &groups() { return Groups; }
const QList<DataSetInfo> &dataSets() { return DataSets; }

const Category *categoryOf(int code)
{
    // Loops by reference, because the returned pointer must point into the list and not at a copy.
    for (const Category &category : Categories)
        if (category.code == code)
            return &category;
    return nullptr;
}

const Group *groupOf(int code)
{
    for (const Group &group : Groups)
        if (group.code == code)
            return &group;
    return nullptr;
}

// Takes category and group codes alike: 40 and 1000 both match, while 30 gives nullptr because
// that category has no data set of its own.
const DataSetInfo *dataSetOf(int number)
{
    for (const DataSetInfo &info : DataSets)
        if (info.number == number)
            return &info;
    return nullptr;
}

void defineReportTree(Engine::MemTable &memReport)
{
    using Engine::FieldType;
    memReport.setName(QStringLiteral("TmemReport"));
    memReport.addField(QStringLiteral("Code"), FieldType::Float);
    // The lengths 50 and 40 are repeated in appendTreeRow, which cuts longer texts to fit; change
    // them together.
    memReport.addField(QStringLiteral("Name"), FieldType::String, 50);
    memReport.addField(QStringLiteral("Title"), FieldType::String, 40);
    memReport.addField(QStringLiteral("ParentCode"), FieldType::Float);
    memReport.addField(QStringLiteral("Flag"), FieldType::String, 1);
    memReport.addField(QStringLiteral("EquivKey"), FieldType::Integer);
    memReport.addField(QStringLiteral("DisplayFieldFlag"), FieldType::Boolean);
    memReport.addField(QStringLiteral("FormCode"), FieldType::Integer);
    memReport.addField(QStringLiteral("TabCode"), FieldType::Integer);
}

void appendTreeRow(Engine::MemTable &memReport, double code, const QString &name, const QString &title,
                   const QVariant &parentCode, const QString &flag, int equivKey, bool displayFieldFlag,
                   int formCode, int tabCode)
{
    memReport.append();
    memReport.fieldByName(QStringLiteral("Code"))->setAsFloat(code);
    memReport.fieldByName(QStringLiteral("Name"))->setAsString(name.left(50));
    memReport.fieldByName(QStringLiteral("Title"))->setAsString(title.left(40));
    // A null parent leaves ParentCode unset, unlike the 0 that category rows store.
    if (!parentCode.isNull())
        memReport.fieldByName(QStringLiteral("ParentCode"))->setAsFloat(parentCode.toDouble());
    memReport.fieldByName(QStringLiteral("Flag"))->setAsString(flag);
    memReport.fieldByName(QStringLiteral("EquivKey"))->setAsInteger(equivKey);
    memReport.fieldByName(QStringLiteral("DisplayFieldFlag"))->setAsBoolean(displayFieldFlag);
    // Both codes are written or neither, so null means no checklist. Category 40 passes 4 and 1;
    // category 30 passes 0 and 0 and leaves both fields null.
    if (formCode > 0 && tabCode > 0) {
        memReport.fieldByName(QStringLiteral("FormCode"))->setAsInteger(formCode);
        memReport.fieldByName(QStringLiteral("TabCode"))->setAsInteger(tabCode);
    }
    memReport.post();
}

// Adds to whatever the table holds, so a second call without clearing it doubles the rows. One
// guard spans both loops: an exception ends the whole fill, and rows already posted stay.
void ReportRecordsAdd(Engine::MemTable &memReport, const QString &rights)
{
    Guarded(QStringLiteral("ReportRecordsAdd"), [&] {
        for (const Category &category : Categories) {
            if (!categoryShown(rights, category))
                continue;
            appendTreeRow(memReport, category.code, expand(category.name, category.kind, category.captionTab),
                          expand(category.title, category.kind, category.captionTab), 0, QStringLiteral("S"),
                          category.code, false, category.checklistTab ? category.kind : 0, category.checklistTab);
        }
        for (const Group &group : Groups) {
            const Category *category = categoryOf(group.parent);
            // The null test must come first, since the other two tests read the category.
            if (!category || !categoryShown(rights, *category) || !tabVisible(category->kind, group.tab))
                continue;
            // Group 6420 has parent 140 and so kind 10; its title becomes the name of tabOf(10, 1)
            // plus " Contacts", and its row gets FormCode 10 and TabCode 1.
            const int kind = category->kind;
            appendTreeRow(memReport, group.code, expand(group.name, kind, group.tab),
                          expand(group.title, kind, group.tab), group.parent, QStringLiteral("S"), group.code, false,
                          group.checklist ? kind : 0, group.checklist ? group.tab : 0);
        }
    });
}

void ReportRecordsAdd(Engine::MemTable &memReport)
{
    ReportRecordsAdd(memReport, AdministrationRights());
}

// Checks the right alone. Unlike categoryShown it ignores form visibility, so a category absent
// from the tree can still be allowed. A group code such as 1000 gives false.
bool AllowReport(const QString &rights, int topCategory)
{
    const Category *category = categoryOf(topCategory);
    return category && Rights::granted(rights, category->position);
}

bool AllowReport(int topCategory)
{
    // Starts as false, so a failure while the rights are read refuses the report.
    bool allowed = false;
    Guarded(QStringLiteral("AllowReport"), [&] { allowed = AllowReport(AdministrationRights(), topCategory); });
    return allowed;
}

// Set 6110 gives 7, while 450 and an unknown 999 both give 0, so 0 alone does not show that a
// number is unknown.
int ReportModule(int dataSet)
{
    const DataSetInfo *info = dataSetOf(dataSet);
    return info ? info->kind : 0;
}

// Appends to the list and keeps what the caller already put there.
void SecurityAdd(QStringList &list)
{
    Guarded(QStringLiteral("SecurityAdd"), [&] { list += Rights::captions(Rights::Page::Reports); });
}

} // namespace ReportCustom
