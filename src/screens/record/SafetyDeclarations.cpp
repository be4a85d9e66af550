/*
 * Describes the hazard, incident and equipment forms as data. Each page function returns a
 * PageDecl made of panels, their controls and, on pages with several entries, a list; the three
 * public functions at the end gather the pages into a KindFormDecl that is built once.
 * kindFormDecl() reaches those functions by kind number. Sources, fields and components are named
 * by plain strings, so the compiler does not notice a misspelt one.
 */
#include "DeclarationHelpers.h"

// Hazards, incidents and equipment (kinds 6 to 8).
namespace RecordForms {

using namespace Decl;

namespace {

// All four panels use the one source SHazard, so the page shows a single record and declares no
// list; the remaining members of PageDecl keep their defaults. The number in a combo's name says
// nothing about its place: hzdLookupCombo15 (Risk) stands between 7 and 8. The numbers run on into
// the Actions page, which has 12 to 14, 16 and 17, so look at both pages before naming a new
// combo.
PageDecl hazardDetails()
{
    return {"Details",
            // The description and the people take lines of their own: their texts are long.
            {{"pnlHzdDetails", nullptr, "SHazard",
              {Wide(F("Description", "Description", "hzdEdit1")), F("Reference", "Reference", "hzdEdit2"),
               F("CaseCode", "Case #", "hzdEdit3"), L("hzdLookupCombo1", "AreaCode", "Area"),
               L("hzdLookupCombo2", "EquipmentCode", "Equipment"), L("hzdLookupCombo3", "Category", "Category"),
               L("hzdLookupCombo4", "Category2", "Category 2"), L("hzdLookupCombo5", "Category3", "Category 3"),
               L("hzdLookupCombo6", "Category4", "Category 4"), L("hzdLookupCombo7", "Priority", "Priority"),
               L("hzdLookupCombo15", "Risk", "Risk"), Button("btnHzdMatrix", "Risk Matrix")}},
             {"pnlHzdReport", "Reported and Closed", "SHazard",
              {F("ReportDate", "Reported"), F("ReportTime", "Time"), Wide(L("hzdLookupCombo8", "ReportBy", "Reported By")),
               Wide(L("hzdLookupCombo9", "ReportTo", "Reported To")), Wide(L("hzdLookupCombo10", "AssignTo", "Assigned To")),
               F("CloseDate", "Closed"), F("CloseTime", "Time"), Wide(L("hzdLookupCombo11", "CloseBy", "Closed By"))}},
             {"pnlHzdPhoto", "Photograph", "SHazard", {K(Ctl::Picture, "Photo", "", "imgHazard")}},
             {"pnlHzdNotes", nullptr, "SHazard", {Notes("Notes", "Notes", "hzdRich1")}}}};
}

// The panel and the list name the same source, SHazardAction, so that the controls belong to the
// rows listed; change both together. The last two strings name the form's main record, SHazard,
// and its Description field, not the action. PerformedBy and CompanyCode are among the general
// fields of lookupTarget(), which makes them a contact and a company unless the catalogue has a
// code list for the column.
PageDecl hazardActions()
{
    return {"Actions",
            {{"pnlHzdAction", nullptr, "SHazardAction",
              {L("hzdLookupCombo12", "ActionCode", "Action"), L("hzdLookupCombo13", "Category", "Category"),
               F("StartDate", "Start"), F("FinishDate", "Finish"), F("Duration", "Duration"),
               L("hzdLookupCombo14", "DurationType", "Unit"), L("hzdLookupCombo16", "PerformedBy", "Performed By"),
               L("hzdLookupCombo17", "CompanyCode", "Company"), F("Cost", "Cost"), F("CompleteFlag", "Complete"),
               K(Ctl::Memo, "Results", "Results"), Notes()}}},
            {"hzdGrid1", 28, "SHazardAction", "tbcActionTabFilter", "pnlHzdActionList"},
            true, true, "SHazard", "Description"};
}

// The panel list is empty, so the page consists of its list alone. It has no tab filter either,
// hence the null in the filter's place.
PageDecl hazardIncidents()
{
    return {"Incidents", {}, {"hzdGrid2", 28, "SIncidentHazard", nullptr, "pnlHzdIncidentList"},
            true, true, "SHazard", "Description"};
}

// The nine category fields and their combos are numbered differently: Category4 is on
// incLookupCombo8 and Category5 on incLookupCombo10. Go by the field name when looking for a
// category. Across the form's six pages the numbers 1 to 43 are each used once, so 44 is the next
// free one. The combo for Risk carries a name without a number.
PageDecl incidentDetails()
{
    return {"Details",
            {{"pnlIncDetails", nullptr, "SIncident",
              {F("Description", "Description", "incEdit1"), F("Reference", "Reference", "incEdit2"),
               F("CaseCode", "Case #", "incEdit3"), L("incLookupCombo1", "AreaCode", "Area"),
               L("incLookupCombo15", "HazardCode", "Hazard"), L("incLookupCombo2", "EquipmentCode", "Equipment"),
               L("incLookupCombo3", "Category", "Category"), L("incLookupCombo5", "Category2", "Category 2"),
               L("incLookupCombo7", "Category3", "Category 3"), L("incLookupCombo8", "Category4", "Category 4"),
               L("incLookupCombo10", "Category5", "Category 5"), L("incLookupCombo11", "Category6", "Category 6"),
               L("incLookupCombo12", "Category7", "Category 7"), L("incLookupCombo14", "Category8", "Category 8"),
               L("incLookupCombo16", "Category9", "Category 9"), L("incLookupComboRisk", "Risk", "Risk"),
               Button("btnIncMatrix", "Risk Matrix"), K(Ctl::Memo, "Comment", "Comment")}},
             {"pnlIncPhoto", "Photograph", "SIncident", {K(Ctl::Picture, "Photo", "", "imgIncident")}},
             {"pnlIncNotes", nullptr, "SIncident", {Notes("Notes", "Notes", "incRich1")}}}};
}

// This page shows the same SIncident record as the Details page, split up for space on the form,
// and so has no list. Its notes are therefore bound to OccurrenceNotes; with the field Notes they
// would show the text of the Details page. The three people captioned "Managed By" can be told
// apart only by their fields, ManagedBy, ManagedBy2 and ManagedBy3. The two witnesses likewise
// have separate fields for code, signature and statement.
PageDecl incidentOccurrence()
{
    return {"Occurrence",
            // Each date beside its time; the people on lines of their own.
            {{"pnlOccurrence", nullptr, "SIncident",
              {F("OccurDate", "Occurred"), F("OccurTime", "Time"), F("NotifyDate", "Notified"),
               F("NotifyTime", "Time"), Wide(L("incLookupCombo17", "NotifyBy", "Notified By")), F("CloseDate", "Closed"),
               F("CloseTime", "Time"), Wide(L("incLookupCombo18", "AssignTo", "Assigned To")),
               Wide(L("incLookupCombo19", "ManagedBy", "Managed By")),
               Wide(L("incLookupCombo20", "ManagedBy2", "Managed By")),
               Wide(L("incLookupCombo21", "ManagedBy3", "Managed By")), F("RegisterFlag", "In Register")}},
             {"pnlWitness", "Witnesses", "SIncident",
              {L("incLookupCombo22", "WitnessCode", "Witness"), F("Signed", "Signed"),
               K(Ctl::Memo, "WitnessStatement", "Statement"), L("incLookupCombo23", "Witness2Code", "Witness"),
               F("Signed2", "Signed", "chkSigned2"), K(Ctl::Memo, "Witness2Statement", "Statement")}},
             {"pnlOccurrenceNotes", nullptr, "SIncident", {Notes("OccurrenceNotes", "Notes", "incRich2")}}}};
}

// One row of SIncidentEmployee for each person listed. A yes/no answer takes two boxes with a
// field each, such as FirstAidYes and FirstAidNo, so the record can also hold no answer; the
// declaration itself does not tie the two together. The lblBodyPart caption beside the body-part
// stepper has no field, and "No entries" is the text it is declared with.
PageDecl incidentVictims()
{
    return {"Victims",
            {{"pnlVictim", nullptr, "SIncidentEmployee",
              {L("incLookupCombo4", "ContactCode", "Person"), F("Detail", "Detail"),
               L("incLookupCombo25", "ProportionWorked", "Proportion Worked"),
               F("ReportingTo", "Reporting To"), L("incLookupCombo26", "TravellingFrom", "Travelling From"),
               L("incLookupCombo27", "TravellingTo", "Travelling To"),
               L("incLookupCombo28", "TravellingMode", "Travelling Mode"),
               L("incLookupCombo29", "BodyParts", "Body Parts"), Stepper("sbBodyPart"), K(Ctl::Caption, nullptr, "No entries", "lblBodyPart"),
               F("FirstAidYes", "First Aid", "incChkFirstAidAdministeredYes"),
               F("FirstAidNo", "No First Aid", "incChkFirstAidAdministeredNo"),
               F("FollowupCareYes", "Follow-up Care", "incChkFollowupCareYes"),
               F("FollowupCareNo", "No Follow-up Care", "incChkFollowupCareNo"),
               F("RTWCoordinatorYes", "RTW Coordinator", "incChkRTWCoordinatorAssignedYes"),
               F("RTWCoordinatorNo", "No RTW Coordinator", "incChkRTWCoordinatorAssignedNo"),
               L("incLookupCombo30", "RTWCoordinatorCode", "Coordinator"),
               Button("IconFormDisplay", "At Time Details")}}},
            {"incGrid1", 28, "SIncidentEmployee", nullptr, "pnlVictimList"},
            true, true, "SIncident", "Description"};
}

// Two amounts of time stand here, each with a unit of its own: Duration goes with DurationType and
// LostTime with LostTimeType. ContactCode and PerformedBy are different people on the same action.
// The field names Contrib$ and Contrib% contain their sign and must be written so. The filter
// tbcActionTabFilter has the same name as the one on the hazard form, so a name identifies a
// control only together with its form.
PageDecl incidentActions()
{
    return {"Actions",
            {{"pnlIncAction", nullptr, "SIncidentAction",
              {L("incLookupCombo6", "ActionCode", "Action"), L("incLookupCombo31", "Type", "Type"),
               L("incLookupCombo32", "Category", "Category"), F("Date", "Date"), F("Time", "Time"),
               F("FinishDate", "Finish"), F("FinishTime", "Time"), L("incLookupCombo9", "ContactCode", "Person"),
               L("incLookupCombo33", "PerformedBy", "Performed By"),
               L("incLookupCombo34", "PerformedCompanyCode", "Company"),
               L("incLookupCombo35", "CoordinatorCode", "Coordinator"), F("Duration", "Duration"),
               L("incLookupCombo24", "DurationType", "Unit"), F("LostTime", "Lost Time"),
               L("incLookupCombo36", "LostTimeType", "Unit"), F("Cost", "Cost"), F("Contrib$", "Contrib $"),
               F("Contrib%", "Contrib %"), F("MeasureIncFlag", "Measure"),
               F("CompletedFlag", "Completed", "chkIncActionsCompleted"), F("CompletedOn", "Completed On"),
               F("EvaluatedFlag", "Evaluated"), F("ShowInLeaveFlag", "Show in Leave", "incCheckBox7"),
               F("ShowInCompFlag", "Show in Compensation"), F("ShowInHistoryFlag", "Show in History", "incCheckBox5"), Notes()}}},
            {"incGrid2", 28, "SIncidentAction", "tbcActionTabFilter", "pnlIncActionList"},
            true, true, "SIncident", "Description"};
}

// ShowInHistoryFlag occurs here and on the Actions page, but on different sources, SIncidentRTW
// and SIncidentAction, so the two boxes are independent and have different component names.
// Suitable duties and lost time each have their own unit field. InsurerNotifiedYes and
// InsurerNotifiedNo are two fields, as with the answers on the Victims page.
PageDecl incidentRtw()
{
    return {"RTW",
            {{"incPnlRTW", nullptr, "SIncidentRTW",
              {L("incLookupCombo37", "ActionCode", "Action"), L("incLookupCombo38", "Status", "Status"),
               L("incLookupComboRTWVictim", "ContactCode", "Person"), F("StartOn", "Start"),
               F("ExpireOn", "Expires"), L("incLookupCombo39", "PerformedBy", "Performed By"),
               L("incLookupCombo40", "PerformedCompanyCode", "Company"),
               F("SuitableDutiesDuration", "Suitable Duties"),
               L("incLookupCombo41", "SuitableDutiesDurationType", "Unit"), F("LostTime", "Lost Time"),
               L("incLookupCombo42", "LostTimeType", "Unit"),
               F("MedCertForwarded", "Medical Certificate Forwarded", "incChkRTWMedCert"),
               F("MedCertForwardedWhen", "When"), F("MedCertForwardedTo", "To"),
               F("ShowInHistoryFlag", "Show in History", "incChkRTWIncInHistory"),
               F("InsurerNotifiedYes", "Insurer Notified", "incChkRTWInsurerNotifiedYes"),
               F("InsurerNotifiedNo", "Insurer Not Notified", "incChkRTWInsurerNotifiedNo"),
               K(Ctl::Memo, "Plan", "Plan"), Button("incBtnAtTimeDetails", "At Time Details"), Notes()}}},
            {"incGridRTW", 28, "SIncidentRTW", "tbcRTWTabFilter", "incPnlRTWGrid"},
            true, true, "SIncident", "Description"};
}

// The insurer is stored in CompanyCode: only the caption says "Insurer", while lookupTarget() goes
// by the field. ClaimContact is one of its contact fields. Several combos here are named after
// their purpose and not by number, so a search for incLookupCombo does not find them.
PageDecl incidentCompensation()
{
    return {"Compensation",
            {{"pnlCompensation", nullptr, "SIncidentCompensation",
              {L("incLookupCombo43", "ActionCode", "Action"), L("incLookupCombo13", "ContactCode", "Person"),
               F("Date", "Date"), F("LodgedOn", "Lodged On"), F("AuthorisedBy", "Authorised By"),
               L("incLcCompensationClaimFrom", "CompanyCode", "Insurer"), F("ClaimNbr", "Claim #"),
               L("incLcCompensationClaimContact", "ClaimContact", "Claim Contact"),
               L("incLcCompensationStatus", "Status", "Status"), F("Cost", "Cost"), F("Contrib$", "Contrib $"),
               F("Contrib%", "Contrib %"), F("InsurerPaidAmt", "Insurer Paid"), F("InsurerAsOfDate", "As Of"),
               F("RejectFlag", "Rejected"), K(Ctl::Caption, nullptr, "", "lblIsWhat"), Notes()}}},
            {"incGrid3", 28, "SIncidentCompensation", "tbcCompensationTabFilter", "pnlCompensationList"},
            true, true, "SIncident", "Description"};
}

// One SEquipment record in three panels, without a list. CompanyCode is captioned "Supplier" and
// CompanyContactCode "Contact"; a lookup by field name gives them a company and a contact,
// whatever the captions say. Numbers 1 to 12 of the eqpLookupCombo names are shared out between
// this page and the History page, each used once.
PageDecl equipmentDetails()
{
    return {"Details",
            {{"pnlEqpDetails", nullptr, "SEquipment",
              {F("Description", "Description", "eqpEdit1"), L("eqpLookupCombo2", "Category", "Category"),
               F("SerialNbr", "Serial #"), F("AssetNbr", "Asset #"), L("eqpLookupCombo1", "AreaCode", "Area"),
               F("PurchaseDate", "Purchased"), F("PurchaseBy", "Purchased By"), F("PurchaseCost", "Cost"),
               L("eqpLookupCombo11", "CompanyCode", "Supplier"),
               L("eqpLookupCombo12", "CompanyContactCode", "Contact"), F("ReplaceDate", "Replace"),
               F("RetireDate", "Retire"), F("WarrantyNbr", "Warranty #"),
               L("eqpLookupCombo3", "WarrantyType", "Warranty Type"), L("eqpLookupCombo4", "WarrantyPeriod", "Period")}},
             {"pnlEqpPhoto", "Photograph", "SEquipment", {K(Ctl::Picture, "Photo", "", "imgEquipment")}},
             {"pnlEqpNotes", nullptr, "SEquipment", {Notes("Notes", "Notes", "eqpRich1")}}}};
}

// The person is in PerformBy here, where the hazard and incident actions use PerformedBy. Both
// spellings are in the contact list of lookupTarget(), as is Coordinator, so do not make them
// uniform on one side only.
PageDecl equipmentHistory()
{
    return {"History",
            {{"pnlEqpHistory", nullptr, "SEquipmentHistory",
              {L("eqpLookupCombo5", "ActionCode", "Action"), L("eqpLookupCombo6", "Category", "Category"),
               F("StartDate", "Start"), F("FinishDate", "Finish"), F("Duration", "Duration"),
               L("eqpLookupCombo7", "DurationType", "Unit"), L("eqpLookupCombo8", "CompanyCode", "Company"),
               L("eqpLookupCombo10", "PerformBy", "Performed By"),
               L("eqpLookupCombo9", "Coordinator", "Coordinator"), F("Cost", "Cost"),
               F("CompleteFlag", "Complete"), K(Ctl::Memo, "Results", "Results"), Notes()}}},
            {"eqpGrid1", 28, "SEquipmentHistory", "tbcHistoryTabFilter", "pnlEqpHistoryList"},
            true, true, "SEquipment", "Description"};
}

} // namespace

// The declaration is built at the first call and lives until the program ends, so callers may keep
// the reference. The order of the pages in the braces is their order in the form. Kind 6 must
// agree with the function's place in the table of kindFormDecl(): 6 - 2 = 4, the fifth entry.
const KindFormDecl &hazardForm()
{
    static const KindFormDecl form{6, "TFHazard", "FHazard", "Peplar - Hazards",
                                   {hazardDetails(), hazardActions(), hazardIncidents()}};
    return form;
}

// Kind 7 is entry 7 - 2 = 5 in kindFormDecl(). Details and Occurrence share the incident's own
// record, while the four pages after them each list rows of another source.
const KindFormDecl &incidentForm()
{
    static const KindFormDecl form{7, "TFIncident", "FIncident", "Peplar - Incidents",
                                   {incidentDetails(), incidentOccurrence(), incidentVictims(), incidentActions(),
                                    incidentRtw(), incidentCompensation()}};
    return form;
}

// Kind 8 is entry 8 - 2 = 6 in kindFormDecl(), the last of the three kinds built here.
const KindFormDecl &equipmentForm()
{
    static const KindFormDecl form{8, "TFEquipment", "FEquipment", "Peplar - Plant & Equipment",
                                   {equipmentDetails(), equipmentHistory()}};
    return form;
}

} // namespace RecordForms
