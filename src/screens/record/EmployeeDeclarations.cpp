/*
 * Declares three separate forms as data, one each for kinds 3, 4 and 5. Page functions return the
 * panels, controls and list of a page, and the public functions wrap them in a form object built
 * once on first use. Component names need to be distinct only within a form: wwDBLookupCombo1 is
 * the course category in kind 3 and the remuneration component in kind 5. Within the knowledge
 * form the combo and date numbers run on across the pages without repeating.
 */
#include "DeclarationHelpers.h"

// The employee's knowledge, issues and remuneration (kinds 3 to 5). The knowledge combos keep
// their numbers, which the form set-up addresses.
namespace RecordForms {

using namespace Decl;

namespace {

// Both panels read SStaffEducation, so the status fields belong to the same course record as the
// details. Captions such as Time and Reason occur twice on the status panel, and only the field or
// component name tells those controls apart.
PageDecl education()
{
    PageDecl page{"Educ/Train",
                  {{"Panel5", nullptr, "SStaffEducation",
                    {L("wwDBLookupCombo2", "CourseCode", "Course"), L("wwDBLookupCombo1", "Category", "Category"),
                     F("StartDate", "Start", "DBDateEdit1"), F("FinishDate", "Finish", "DBDateEdit2"),
                     F("Duration", "Duration"), L("wwDBLookupCombo3", "DurationType", "Unit"),
                     L("wwDBLookupCombo4", "CompanyCode", "Company"),
                     L("wwDBLookupCombo6", "FacilitatorCode", "Facilitator"), F("Cost", "Cost"),
                     F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"),
                     L("wwDBLookupCombo7", "AchieveLevel", "Achieved"), F("AchieveDate", "Achieved On", "DBDateEdit3"),
                     F("AttendFlag", "Attended"), F("ExpiryDate", "Expiry", "DBDateEdit4"),
                     L("cboKnowledgeArea", "AreaCode", "Area"), L("cboKnowledgeLocation", "LocationCode", "Location"),
                     F("Score", "Score"), F("Mandatory", "Mandatory"), Notes()}},
                   {"pnlEducStatus", nullptr, "SStaffEducation",
                    {F("RequestDate", "Requested", "DBDateEdit5"), F("RequestTime", "Time"),
                     F("RequestBy", "Requested By"),
                     L("cboRequestReason", "RequestReason", "Reason"),
                     F("PreferredDate", "Preferred Date", "DBDateEdit6"), F("ApprovedYes", "Approved"),
                     F("ApprovedNo", "Declined"), F("ApprovedDate", "Approved On", "DBDateEdit7"),
                     F("ApprovedTime", "Time"), F("ApprovedBy", "Approved By"),
                     L("cboApprovedReason", "ApprovedReason", "Reason")}}},
                  {"dxDBGrid1", 22, "SStaffEducation", "tbcEducationTabFilter", "pnlEducationList"},
                  true, true, "SStaff", "FullName"};
    // The numbers are places in the panel list, counted from 0: Details shows Panel5 and Status
    // shows pnlEducStatus. They must follow if the panels are reordered.
    page.inner = {"pcEducTrain", {"Details", "Status"}, {{0}, {1}}};
    return page;
}

// The list is known to tabFilterLookup as kind 3 and dxDBGrid2. Its two filters, QJobFamily and
// QTermReason, are both keyed by DescriptionLong and not by Code.
PageDecl employment()
{
    return {"Employment",
            {{"pnlEmployment", nullptr, "SStaffEmployment",
              {L("wwDBLookupCombo5", "CompanyCode", "Company"),
               F("PositionDescription", "Position", "edtPositionDescription"),
               L("wwDBLookupCombo8", "PositionFamily", "Position Family"),
               L("wwDBLookupCombo12", "Reason", "Reason"), F("FromDate", "From", "DBDateEdit8"),
               F("ToDate", "To", "DBDateEdit9"), Notes()}}},
            {"dxDBGrid2", 23, "SStaffEmployment", "tbcEmploymentTabFilter", "pnlEmploymentList"},
            true, true, "SStaff", "FullName"};
}

// Its list, dxDBGrid3, has a single lookup under kind 3, QPerfType keyed by Code; asking for
// filter 2 gives an empty result.
PageDecl performance()
{
    return {"Performance",
            {{"pnlPerformance", nullptr, "SStaffPerformance",
              {L("wwDBLookupCombo9", "PerformCode", "Type"), L("wwDBLookupCombo11", "PerformedBy", "Performed By"),
               F("Purpose", "Purpose"), F("Date", "Date", "DBDateEdit10"), F("DateOther", "Other Date"),
               F("FollowDate", "Follow Up", "DBDateEdit11"), L("wwDBLookupCombo17", "FollowBy", "Follow Up By"),
               F("ScoreNbr", "Score"), F("ScorePercent", "Score %"), Notes()}}},
            {"dxDBGrid3", 24, "SStaffPerformance", "tbcPerformanceTabFilter", "pnlPerformanceList"},
            true, true, "SStaff", "FullName"};
}

// The list is dxDBGrid4 in the lookup table, again with one filter, QMembType keyed by Code.
PageDecl memberships()
{
    return {"Memberships",
            {{"pnlMembership", nullptr, "SStaffMembership",
              {L("wwDBLookupCombo10", "MemberCode", "Membership"), F("Identifier", "Identifier"),
               F("JoinedDate", "Joined"), F("ExpiryDate", "Expiry"), F("Cost", "Cost"),
               F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"), Notes()}}},
            {"dxDBGrid4", 25, "SStaffMembership", "tbcMembershipsTabFilter", "pnlMembershipList"},
            true, true, "SStaff", "FullName"};
}

// Required, achieved and gap are each held as a current value and a percentage, in separate
// fields. "Achieved" is the caption of both AchieveDate and AchieveCurrent, so a control should be
// looked up by its field. The list has three filters under kind 3 and dxDBGrid5.
PageDecl skills()
{
    return {"Skills",
            {{"pnlSkill", nullptr, "SStaffSkill",
              {L("wwDBLookupCombo13", "SkillCode", "Skill"), L("wwDBLookupCombo14", "Type", "Type"),
               L("wwDBLookupCombo16", "Category", "Category"), L("wwDBLookupCombo18", "AchieveMethod", "Method"),
               F("AchieveDate", "Achieved"), L("wwDBLookupCombo15", "ReviewBy", "Reviewed By"),
               F("ReviewDate", "Review Date"), F("RequiredCurrent", "Required"),
               F("RequiredPercent", "Required %"), F("AchieveCurrent", "Achieved"),
               F("AchievePercent", "Achieved %"), F("GapCurrent", "Gap"), F("GapPercent", "Gap %"),
               F("Mandatory", "Mandatory"), Notes()}}},
            {"dxDBGrid5", 26, "SStaffSkill", "tbcSkillsTabFilter", "pnlSkillList"},
            true, true, "SStaff", "FullName"};
}

// Both issue pages use these same fields on SStaffIssue. Only the component names are passed in,
// because the two panels live on one form and their combos and dates must not share a name.
PanelDecl issueFields(const char *panel, const char *item, const char *supplier, const char *contact,
                      const char *firstDate, const char *secondDate)
{
    return {panel, nullptr, "SStaffIssue",
            {L(item, "ItemCode", "Item"), F("Identifier", "Identifier"), F("IssueDate", "Issued", firstDate),
             F("ReplaceDate", "Replace", secondDate), F("Value", "Value"), L(supplier, "SupplierCode", "Supplier"),
             L(contact, "SupplierContactCode", "Contact"), Notes()}};
}

// The totals panel reads the employee's record in SStaff, while the second panel and the list read
// the single components in SStaffRemuneration. The amount and the flag for super share the caption
// "Super" and are told apart by the names edtSuperAmount and cbRemSuper.
PageDecl remuneration()
{
    return {"Remuneration",
            {{"pnlRemTotals", "Totals", "SStaff",
              {F("RemAmountTotalPlusFBT", "Total + FBT"), F("RemHoursWorked", "Hours Worked"),
               L("wwDBLookupCombo3", "RemHrsWorkedType", "Per"), F("RemAvgEarn", "Average Earnings"),
               F("RemHourlyRate", "Hourly Rate"), L("wwDBLookupCombo4", "RemAward", "Award"),
               F("RemTotalSuper", "Total Super")}},
             {"pnlRemuneration", nullptr, "SStaffRemuneration",
              {L("wwDBLookupCombo1", "ComponentCode", "Component"), L("wwDBLookupCombo2", "Indicator", "Indicator"),
               L("wwDBLookupCombo5", "Reason", "Reason"), F("EffectiveDate", "Effective", "DBDateEdit3"),
               F("ExpiryDate", "Expiry", "DBDateEdit4"), F("Amount", "Amount"), F("OnCost", "On Cost"),
               F("AmountTotal", "Total"), F("FBT", "FBT"), F("AmountTotalPlusFBT", "Total + FBT"),
               F("SuperAmount", "Super", "edtSuperAmount"), F("SuperFlag", "Super", "cbRemSuper"), Notes()}}},
            {"dxDBGrid1", 29, "SStaffRemuneration", "tbcRemunerationTabFilter", "pnlRemunerationList"},
            true, true, "SStaff", "FullName"};
}

} // namespace

// The object is built on the first call and shared by later ones, with the pages in the order
// given here.
const KindFormDecl &knowledgeForm()
{
    static const KindFormDecl form{3, "TFKnowledge", "FKnowledge", "Peplar - Knowledge",
                                   {education(), employment(), performance(), memberships(), skills()}};
    return form;
}

// Both pages list SStaffIssue, but only General names a tab filter control. That agrees with the
// lookup table, which has a row for dxDBGrid1 under kind 4 and none for dxDBGrid2.
const KindFormDecl &issueForm()
{
    static const KindFormDecl form{
        4, "TFIssue", "FIssue", "Peplar - Issue",
        {{"General",
          {issueFields("pnlGeneral", "issLookupCombo5", "issLookupCombo2", "issLookupCombo1", "DBDateEdit1",
                       "DBDateEdit2")},
          {"dxDBGrid1", 27, "SStaffIssue", "tbcGeneralTabFilter", "pnlGeneralList"},
          true, true, "SStaff", "FullName"},
         {"Clothing",
          {issueFields("pnlClothing", "issLookupCombo6", "issLookupCombo4", "issLookupCombo3", "DBDateEdit3",
                       "DBDateEdit4")},
          {"dxDBGrid2", 28, "SStaffIssue", nullptr, "pnlClothingList"},
          true, true, "SStaff", "FullName"}}};
    return form;
}

// This form has a single page. Its list is also called dxDBGrid1, and kind 5 is what leads
// tabFilterLookup to the remuneration filters and not to those of kinds 3 or 4.
const KindFormDecl &monetaryForm()
{
    static const KindFormDecl form{5, "TFMonetary", "FMonetary", "Peplar - Monetary", {remuneration()}};
    return form;
}

} // namespace RecordForms
