/*
 * Describes the committee, area, company structure and position forms as data and finds the
 * declaration of any kind by its number. Page functions return the panels, controls and lists; the
 * form functions keep the assembled result in a static, and kindFormDecl() picks the form function
 * from a table. Two pages, the locations and the successors, are changed after they are built, so
 * their final content is not all in the braces. Each of the four records has a ParentCode, which
 * lookupTarget() resolves by table, since the same field name means a different kind of parent on
 * each.
 */
#include "DeclarationHelpers.h"

// Committees, areas, the company structure and positions (kinds 9 to 12), the tree-shaped kinds.
namespace RecordForms {

using namespace Decl;

namespace {

// The first panel shows the committee itself and the second a row of SCommitteePosition, the
// source that the list uses too. Both panels have a field called Notes; the panel's source decides
// whose notes they are. The closing pair is SCommittee and Name, because a committee has a Name
// where hazards and positions have a Description.
PageDecl committeeDetails()
{
    return {"Details",
            {{"pnlComDetails", nullptr, "SCommittee",
              {F("Name", "Name", "comEdit1"), L("comLookupCombo1", "ParentCode", "Parent"),
               L("comLookupCombo2", "AreaCode", "Area"), Notes("Notes", "Notes", "comRich1")}},
             {"pnlComPosition", "Positions", "SCommitteePosition",
              {L("comLookupCombo5", "Incumbent", "Incumbent"),
               L("comLookupCombo6", "IncumbentCompanyCode", "Company"), F("PositionAtTime", "Position"),
               L("comLookupCombo3", "Role", "Role"), L("comLookupCombo4", "Type", "Type"), F("StartDate", "Start"),
               F("FinishDate", "Finish"), Notes("Notes", "Notes", "comRich2")}}},
            {"comGrid1", 28, "SCommitteePosition", "tbcDetailsTabFilter", "pnlComPositionList"},
            true, true, "SCommittee", "Name"};
}

// The minutes are a file name edited in comFilenameEdit1, with the View button next to it. The
// button's name btnView is used again on the area and structure forms, so code that handles it has
// to know which form it is on.
PageDecl committeeMeetings()
{
    return {"Meetings",
            {{"pnlComMeeting", nullptr, "SCommitteeMeeting",
              {L("comLookupCombo7", "Type", "Type"), F("StartDate", "Start"), F("StartTime", "Time"),
               F("FinishDate", "Finish"), F("FinishTime", "Time"), F("Duration", "Duration"),
               L("comLookupCombo8", "DurationType", "Unit"), FileEdit("comFilenameEdit1", "Minutes"),
               Button("btnView", "View"), Notes()}}},
            {"comGrid2", 28, "SCommitteeMeeting", "tbcMeetingsTabFilter", "pnlComMeetingList"},
            true, true, "SCommittee", "Name"};
}

// Combo numbers jump here because the numbers 1 to 23 are spread over the form's four pages, each
// used once. PerformBy and FollowUpBy are both contact fields of lookupTarget(), and CompanyCode
// is a company, unless the catalogue lists the column as a code list.
PageDecl committeeAudits()
{
    return {"Audits",
            {{"pnlComAudit", nullptr, "SCommitteeAudit",
              {L("comLookupCombo10", "Type", "Type"), L("comLookupCombo11", "Category", "Category"),
               L("comLookupCombo15", "AreaCode", "Area"), L("comLookupCombo9", "PerformBy", "Performed By"),
               L("comLookupCombo16", "CompanyCode", "Company"), F("StartDate", "Start"), F("FinishDate", "Finish"),
               F("Duration", "Duration"), L("comLookupCombo17", "DurationType", "Unit"),
               F("ForwardDate", "Forward"), L("comLookupCombo18", "FollowUpBy", "Follow Up By"),
               F("FollowUpOn", "Follow Up On"), F("Completed", "Completed"), F("Cost", "Cost"),
               F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"), Notes()}}},
            {"comGrid3", 28, "SCommitteeAudit", "tbcAuditsTabFilter", "pnlComAuditList"},
            true, true, "SCommittee", "Name"};
}

// Two pairs of person and company: ReportBy with ReportByCompanyCode, and ActionBy with
// ActionByCompanyCode. Both companies carry the caption "Company", so the field is what tells them
// apart. contactCompanyField() finds the company field for a contact combo by kind and combo name;
// check it when you rename one of these combos.
PageDecl committeeIssues()
{
    return {"Issues",
            {{"pnlComIssue", nullptr, "SCommitteeIssue",
              {F("Id", "Id"), F("Description", "Description"), L("comLookupCombo19", "Type", "Type"),
               L("comLookupCombo20", "Category", "Category"), L("comLookupCombo21", "Category2", "Category 2"),
               L("comLookupCombo22", "Priority", "Priority"), L("comLookupCombo12", "ReportBy", "Reported By"),
               L("comLookupCombo13", "ReportByCompanyCode", "Company"), F("ReportDate", "Reported"),
               F("RequireDate", "Required"), F("Action", "Action"), L("comLookupCombo14", "ActionBy", "Action By"),
               L("comLookupCombo23", "ActionByCompanyCode", "Company"), F("ResolveDate", "Resolved"), Notes()}}},
            {"comGrid4", 28, "SCommitteeIssue", "tbcIssuesTabFilter", "pnlComIssueList"},
            true, true, "SCommittee", "Name"};
}

// The contacts panel mixes three sources. The two contact-type combos belong to SArea, the panel's
// own source, while the other controls of each contact are put on SAreaContact or SAreaContact2.
// Those two use the same field names, ParentFlag, ContactCode and Notes, so a control given the
// wrong source would show the other contact's value. The "Inherit" caption in the first panel has
// no field.
PageDecl areaDetails()
{
    return {"Details",
            // The location (named with its parents) takes a line of its own.
            {{"pnlAreDetails", nullptr, "SArea",
              {F("Name", "Name", "areEdit1"), L("areLookupCombo1", "ParentCode", "Parent"),
               Wide(L("areLookupCombo2", "LocationCode", "Location")), F("Created", "Created"), F("Ceased", "Ceased"),
               F("LinkingKey", "Linking Key"), K(Ctl::Caption, nullptr, "Inherit", "RxLabel4")}},
             // Each contact: its type and inherit box on one line, the contact on the next, then its notes.
             {"pnlAreContacts", "Contacts", "SArea",
              {L("areComboBox1", "SetContactType1", "Contact Type"),
               On("SAreaContact", F("ParentFlag", "Inherit", "DBCheckBox1")),
               On("SAreaContact", Wide(L("areComboBox3", "ContactCode", "Contact"))),
               On("SAreaContact", Notes("Notes", "", "areRich1")),
               L("areComboBox2", "SetContactType2", "Contact Type"),
               On("SAreaContact2", F("ParentFlag", "Inherit", "DBCheckBox2")),
               On("SAreaContact2", Wide(L("areComboBox4", "ContactCode", "Contact"))),
               On("SAreaContact2", Notes("Notes", "", "areRich2"))}},
             {"pnlAreNotes", nullptr, "SArea", {Notes("Notes", "Notes", "areRich3")}}}};
}

// Almost the same fields as policies() on the structure form, but on SAreaGuideline. The
// difference is the flag: a guideline has ShowInPolicyFlag, a policy has IsGuideline. The two
// pages are declared separately, so a field added to one does not appear on the other.
PageDecl areaGuidelines()
{
    return {"Guidelines",
            {{"pnlAreGuideline", nullptr, "SAreaGuideline",
              {L("areLookupCombo3", "Type", "Type"), L("areLookupCombo4", "Category", "Category"),
               L("areLookupCombo5", "Target", "Target"), F("Version", "Version"), F("ReviseDate", "Revised"),
               F("ExpiryDate", "Expiry"), F("WebAddress", "Web Address", "areDBEdit2"), Button("areBtn1", "Web"),
               F("ShowInPolicyFlag", "Show as Policy", "areCheckBox1"),
               F("webVisible", "Web Visible", "cbGuidWebVisible"),
               F("webVisibleToAll", "Visible to All", "cbGuidWebVisibleToAll"),
               FileEdit("areFilenameEdit1", "File"), Button("btnView", "View"), Notes()}}},
            {"areGrid2", 28, "SAreaGuideline", "tbcGuidelinesTabFilter", "pnlAreGuidelineList"},
            true, true, "SArea", "Name"};
}

// Each row covers a period from PeriodStart to PeriodEnd. The worked time is the field Duration,
// with its unit beside it, and the components have names of their own that do not follow the field
// names.
PageDecl areaTimesheet()
{
    return {"Timesheet",
            {{"pnlAreTimesheet", nullptr, "SAreaTimesheet",
              {F("PeriodStart", "Period Start"), F("PeriodEnd", "Period End"),
               F("Duration", "Worked Time", "edtWorkedTime"), F("@DurationTypeDescription", "Unit", "lblWorkedUnit"),
               F("HeadCount", "Head Count", "edtHeadCount")}}},
            // The page's tab control stays hidden: no tab filter exists for it.
            {"areGrid3", 28, "SAreaTimesheet", "tbcTimesheetTabFilter", "pnlAreTimesheetList"},
            true, true, "SArea", "Name"};
}

// Shows a location, its addresses and phones, and the positions at it. In an address slot only the
// type combo has a field; the inherit box and the text have none, so they are reached by component
// name. Mind the numbering: the boxes run through all four slots, the texts start again for the
// phones. The first phone is thus SetPhone1, CheckBox3 and Edit1.
PageDecl locations()
{
    // Kept in a variable and not returned at once, because the sources of the positions are
    // replaced below.
    PageDecl page{"Locations",
                  {{"pnlLocDetails", nullptr, "SLocation",
                    {F("Name", "Name", "wwDBEdit1"), L("wwDBLookupCombo1", "ParentCode", "Parent"),
                     F("Created", "Created"), F("Ceased", "Ceased"), K(Ctl::Caption, nullptr, "Inherit", "RxLabel6")}},
                   {"pnlLocAddress", "Address and Phone", "SLocation",
                    // Each slot: its type and inherit box on one line, its text on the next.
                    {L("wwDBLookupCombo3", "SetAddress1", "Address"), K(Ctl::Check, nullptr, "Inherit", "CheckBox1"),
                     K(Ctl::Memo, nullptr, "", "Memo1"), L("wwDBLookupCombo4", "SetAddress2", "Address"),
                     K(Ctl::Check, nullptr, "Inherit", "CheckBox2"), K(Ctl::Memo, nullptr, "", "Memo2"),
                     L("wwDBLookupCombo12", "SetPhone1", "Phone"), K(Ctl::Check, nullptr, "Inherit", "CheckBox3"),
                     Wide(K(Ctl::Edit, nullptr, "", "Edit1")), L("wwDBLookupCombo25", "SetPhone2", "Phone"),
                     K(Ctl::Check, nullptr, "Inherit", "CheckBox4"), Wide(K(Ctl::Edit, nullptr, "", "Edit2"))}},
                   {"pnlLocNotes", nullptr, "SLocation", {Notes("Notes", "Notes", "locRich1")}},
                   {"pnlLocPositions", "Positions", "SPosition",
                    {F("Description", "Description", "locEdit1"), F("Equivalence", "Equivalence"),
                     L("locLookupCombo1", "ParentCode", "Reports To"),
                     L("locLookupCombo2", "FamilyDescription", "Family")}}},
                  {"dxDBGrid2", 29, "SPosition", nullptr, "pnlLocPositionList"},
                  true, true, "SLocation", "Name"};
    // The location's positions are the position view of the data module.
    for (ControlDecl &control : page.panels[3].controls)
        control.source = "SFPosition";
    // Index 3 is the Positions panel, counted from 0 after details, address and notes. A panel
    // inserted before it shifts the index, and the source would then go to the wrong panel.
    // Controls, panel and list must all end on SFPosition; otherwise the fields and the list would
    // work on different views.
    page.panels[3].source = "SFPosition";
    page.list.source = "SFPosition";
    return page;
}

// Policies belong to the location: the closing pair is SLocation and Name, as on the Locations
// page. The combo numbers continue from there, where locLookupCombo1 and 2 are used.
PageDecl policies()
{
    return {"Policies",
            {{"pnlLocPolicy", nullptr, "SLocationPolicy",
              {L("locLookupCombo3", "Type", "Type"), L("locLookupCombo4", "Category", "Category"),
               L("locLookupCombo5", "Target", "Target"), F("Version", "Version"), F("ReviseDate", "Revised"),
               F("ExpiryDate", "Expiry"), F("WebAddress", "Web Address", "locDBEdit2"), Button("locBtn1", "Web"),
               F("IsGuideline", "From Guideline", "locCheckBox1"),
               F("webVisible", "Web Visible", "cbPolWebVisible"),
               F("webVisibleToAll", "Visible to All", "cbPolWebVisibleToAll"),
               FileEdit("locFilenameEdit1", "File"), Button("btnView", "View"), Notes()}}},
            {"locGrid2", 28, "SLocationPolicy", "tbcPolicyTabFilter", "pnlLocPolicyList"},
            true, true, "SLocation", "Name"};
}

// The upper panel is the position, the lower one a row of SPositionStaff as in the list. Two
// fields depend on the rows lookupTarget() has for a single table: AscoCode on Position gives an
// occupation, and ContactCode on PositionStaff gives an employee, where ContactCode elsewhere is a
// contact.
PageDecl positions()
{
    return {"Positions",
            {{"pnlPosDetails", nullptr, "SPosition",
              {F("Description", "Description", "posEdit1"), F("Identifier", "Identifier"),
               F("Equivalence", "Equivalence"), L("posLookupCombo1", "ParentCode", "Reports To"),
               L("posLookupCombo2", "LocationCode", "Location"),
               L("posLookupCombo3", "FamilyDescription", "Family"), L("posLookupCombo4", "AscoCode", "Occupation"),
               F("AuthorityCode", "Authority"), F("WorkerCompPercent", "Workers Comp %"), F("Created", "Created"),
               F("Ceased", "Ceased"), Notes("Notes", "Notes", "posRich1")}},
             {"pnlIncumbents", "Incumbents", "SPositionStaff",
              {L("posLookupCombo5", "ContactCode", "Incumbent"), L("posLookupCombo6", "Role", "Role"),
               F("Ratio", "Ratio"), F("Start", "Start"), F("Finish", "Finish")}}},
            {"dxDBGrid1", 30, "SPositionStaff", nullptr, "pnlIncumbentList"},
            true, true, "SPosition", "Description"};
}

// Some combo names here also occur on the Locations page: wwDBLookupCombo12 is the duration unit
// here and the first phone's type there. The forms are different kinds, 12 and 11, so the combo
// name has to be read together with the kind.
PageDecl positionEducation()
{
    return {"Educ/Train",
            {{"pnlPosEducation", nullptr, "SPositionEducation",
              {L("wwDBLookupCombo10", "CourseCode", "Course"), L("wwDBLookupCombo11", "Category", "Category"),
               F("Duration", "Duration"), L("wwDBLookupCombo12", "DurationType", "Unit"),
               L("wwDBLookupCombo13", "CompanyCode", "Company"), L("wwDBLookupCombo15", "FacilitatorCode", "Facilitator"),
               L("cboPositionEducationArea", "AreaCode", "Area"),
               L("cboPositionEducationLocation", "LocationCode", "Location"), F("Cost", "Cost"),
               F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"), F("Score", "Score"),
               F("Mandatory", "Mandatory"), Notes()}}},
            {"dxDBGrid5", 22, "SPositionEducation", "tbcEducationTabFilter", "pnlPosEducationList"},
            true, true, "SPosition", "Description"};
}

// The required number and the required percentage are separate fields, RequiredNbr and
// RequiredPercent. The grid dxDBGrid2 shares its name with the one on the Locations page, which is
// on another form.
PageDecl positionSkills()
{
    return {"Skills",
            {{"pnlPosSkill", nullptr, "SPositionSkill",
              {L("wwDBLookupCombo7", "SkillCode", "Skill"), L("wwDBLookupCombo8", "Type", "Type"),
               L("wwDBLookupCombo9", "Category", "Category"), F("RequiredNbr", "Required"),
               F("RequiredPercent", "Required %"), F("Mandatory", "Mandatory"), Notes()}}},
            {"dxDBGrid2", 31, "SPositionSkill", "tbcSkillsTabFilter", "pnlPosSkillList"},
            true, true, "SPosition", "Description"};
}

// The only page here with two lists. The panel edits a row of the first, SPositionSuccessor, whose
// ContactCode is looked up among employees and not among contacts.
PageDecl successors()
{
    PageDecl page{"Successors",
                  {{"pnlSuccessor", nullptr, "SPositionSuccessor",
                    {L("wwDBLookupCombo14", "ContactCode", "Successor"), Notes()}}},
                  {"dxDBGrid3", 0, "SPositionSuccessor", nullptr, "pnlSuccessorList"},
                  true, true, "SPosition", "Description"};
    // Set by name after the page is built, since the braces above end before this member. The
    // second list has its own source, SSuccessorRequired, and no panel control is bound to it.
    page.secondList = {"dxDBGrid4", 32, "SSuccessorRequired", nullptr, "pnlSuccessorRequired"};
    return page;
}

} // namespace

// Built at the first call and kept, so the reference stays valid until the program ends. This
// holds for the three form functions below too.
const KindFormDecl &committeeForm()
{
    static const KindFormDecl form{9, "TFCommittee", "FCommittee", "Peplar - Committees",
                                   {committeeDetails(), committeeMeetings(), committeeAudits(), committeeIssues()}};
    return form;
}

const KindFormDecl &areaForm()
{
    static const KindFormDecl form{10, "TFArea", "FArea", "Peplar - Areas",
                                   {areaDetails(), areaGuidelines(), areaTimesheet()}};
    return form;
}

// Kind 11 puts two pages on one form, and both belong to the same SLocation record.
const KindFormDecl &structureForm()
{
    static const KindFormDecl form{11, "TFStructure", "FStructure", "Peplar - Company Structure",
                                   {locations(), policies()}};
    return form;
}

const KindFormDecl &positionForm()
{
    static const KindFormDecl form{12, "TFPositionForm", "FPositionForm", "Peplar - Positions",
                                   {positions(), positionEducation(), positionSkills(), successors()}};
    return form;
}

// Returns the form of a kind from 2 to 12, and null for any other number, so a caller with an
// unchecked kind has to test the result. The form is built when its kind is first asked for,
// because the table holds functions and not finished forms.
const KindFormDecl *kindFormDecl(int kind)
{
    using Maker = const KindFormDecl &(*)();
    // The order is the rule here: entry 0 is kind 2 and each next entry is the next kind. Kind 9
    // takes entry 7, committeeForm, and kind 12 takes entry 10, the last. A new kind goes at the
    // end, and the upper limit below has to grow with it.
    static const Maker makers[] = {biographyForm, knowledgeForm, issueForm, monetaryForm,
                                   hazardForm,    incidentForm,  equipmentForm, committeeForm,
                                   areaForm,      structureForm, positionForm};
    // Both limits are needed before the subtraction is used as an index: kind 1 would give -1 and
    // kind 13 would give 11, one past the last entry.
    if (kind < 2 || kind > 12)
        return nullptr;
    return &makers[kind - 2]();
}

} // namespace RecordForms
