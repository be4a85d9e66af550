/*
 * Declares the pages of the biography form as data: panels, the controls on them and, on some
 * pages, a list of records. One function builds each page, and biographyForm gathers them in order
 * into a single object that lives as long as the program. A control reads from its panel's data
 * source unless On gives it another. Several pages are tied to positions, such as panel numbers in
 * the inner tabs or a control's index in a row, so inserting an entry can shift what those numbers
 * mean.
 */
#include "DeclarationHelpers.h"

#include <QByteArray>

// The employee's biography (kinds 2 to 5 show the employee; this form is kind 2's). The combos
// keep their numbers: the form set-up and the handlers address them by number.
namespace RecordForms {

using namespace Decl;

namespace {

// The address memos and phone edits have no field of their own; each follows the type combo
// declared just before it. The payroll locks rely on the same pairs by component name: Memo1 with
// wwDBLookupCombo3, Memo2 with wwDBLookupCombo4, Edit1 with wwDBLookupCombo12 and Edit2 with
// wwDBLookupCombo25. If a combo is renamed here only, the lock no longer finds it and leaves its
// edit enabled. PayrollKey is shown by two controls, a lookup and a plain field, with separate
// names so that each can be addressed alone.
PageDecl details()
{
    return {"Details",
            {{"pnlHeader", nullptr, "SStaff",
              {F("Initials", "Initials", "wwDBEdit1"), F("@Age", "Age"),
               L("wwDBLookupCombo1", "Sex", "Sex"), L("wwDBLookupCombo2", "Title", "Title")}},
             {"pnlName", "Name", "SStaff",
              {F("Surname", "Surname", "wwDBEdit2"), F("FirstName", "First Name", "wwDBEdit3"),
               F("OtherNames", "Other Names", "wwDBEdit4"), F("PreferredName", "Preferred Name", "wwDBEdit5"),
               F("SurnamePrevious", "Previous Surname", "wwDBEdit6"), F("BirthDate", "Birth Date")}},
             {"pnlAddress", "Address and Phone", "SStaff",
              {L("wwDBLookupCombo3", "SetAddress1", "Address"), K(Ctl::Memo, nullptr, "", "Memo1"),
               L("wwDBLookupCombo4", "SetAddress2", "Address"), K(Ctl::Memo, nullptr, "", "Memo2"),
               L("wwDBLookupCombo12", "SetPhone1", "Phone"), K(Ctl::Edit, nullptr, "", "Edit1"),
               L("wwDBLookupCombo25", "SetPhone2", "Phone"), K(Ctl::Edit, nullptr, "", "Edit2"),
               F("EmailAddress", "Email"), Button("btnMail1", "Mail"),
               F("EmailAddress2", "Email 2"), Button("btnMail2", "Mail")}},
             {"pnlEmployment", "Employment", "SStaff",
              {L("cboPayId", "PayrollKey", "Payroll #"), F("PayrollKey", "Payroll #", "edtPayId"), L("wwDBLookupCombo5", "Class", "Class"),
               L("wwDBLookupCombo7", "EmploymentType", "Employment Type"),
               L("cboCompany", "CompanyCode", "Company"),
               F("SecurityLevel", "Security Level", "spnSecurityLevel")}},
             {"pnlPhoto", "Photograph", "SStaff", {K(Ctl::Picture, "Photo", "", "imgPhoto")}},
             {"pnlNotes", nullptr, "SStaff", {Notes("Notes", "Notes", "wwDBRichEdit1")}}}};
}

// The first panels show the employee's own record, while children, citizenship, visa and passport
// each read a source of their own and carry a stepper, an email button and a caption for the empty
// case. Fields such as Name, Id and ExpiryDate recur between these panels, so their controls are
// given explicit names that tell them apart. The list at the end shows SStaffPosition, a source
// that no panel on this page uses, and the two flags after it are false where this form's other
// list pages pass true.
PageDecl additional()
{
    return {"Additional",
            {{"pnlPosition", "Position", "SStaff",
              {F("@PeriodofPosition", "Period of Position"), L("wwDBLookupCombo30", "PositionFamily", "Position Family"),
               F("PositionCommenced", "Position Commenced")}},
             {"pnlHire", "Hire and Termination", "SStaff",
              {F("HireDate", "Hire Date"), F("@PeriodOfService", "Period of Service"),
               F("TerminateDate", "Terminate Date"), L("wwDBLookupCombo11", "TerminateReason", "Terminate Reason"),
               F("ReHire", "Re-Hire"), K(Ctl::Memo, "TerminateComments", "Comments")}},
             {"pnlResidence", "Residence", "SStaff",
              {L("wwDBLookupCombo23", "MaritalStatus", "Marital Status"), L("wwDBLookupCombo26", "SpouseCode", "Spouse"),
               L("wwDBLookupCombo29", "ResidencyCountry", "Residency Country"),
               L("wwDBLookupCombo52", "BirthCountry", "Birth Country"),
               L("wwDBLookupCombo28", "ResidencyStatus", "Residency Status")}},
             {"pnlFamily", "Children", "SStaffChildren",
              {F("Name", "Name", "edtChildName"), F("BirthDate", "Birth Date", "dteChildBirth"),
               F("@ChildAge", "Age"), Stepper("sbChildren"), Button("emlChildren", "Email"),
               K(Ctl::Caption, nullptr, "No entries", "lblChildren")}},
             {"pnlCitizenship", "Citizenship", "SStaffCitizenship",
              {F("Name", "Country", "edtCitizenship"), Stepper("sbCitizenship"),
               Button("emlCitizenship", "Email"), K(Ctl::Caption, nullptr, "No entries", "lblCitizenship")}},
             {"pnlVisa", "Visa", "SStaffVisa",
              {L("wwDBLookupCombo32", "Type", "Type"), F("Id", "Id", "edtVisaId"),
               F("ExpiryDate", "Expiry Date", "dteVisaExpiry"), F("Cost", "Cost", "edtVisaCost"),
               F("Additional", "Additional"), Stepper("sbVisa"), Button("emlVisa", "Email"),
               K(Ctl::Caption, nullptr, "No entries", "lblVisa")}},
             {"pnlPassport", "Passport", "SStaffPassport",
              {L("wwDBLookupCombo33", "Name", "Passport"), F("Id", "Id", "edtPassportId"),
               F("Issued", "Issued"), F("ExpiryDate", "Expiry Date", "dtePassportExpiry"),
               Stepper("sbPassport"), Button("emlPassport", "Email"),
               K(Ctl::Caption, nullptr, "No entries", "lblPassport")}}},
            {"dxDBGrid1", 21, "SStaffPosition", nullptr, "pnlPositions"},
            false, false, "SStaff", "FullName"};
}

// The panels sit on SStaff, which holds the chosen contact types, but the contact details come
// from other sources through On. Both contacts use the same field names, ContactCode,
// SetAddressType and SetPhoneType, so only the source keeps them apart: SStaffEmergency for the
// first and SStaffEmergency2 for the second. The considerations follow the same scheme, each type
// on SStaff being paired with notes on a source of its own. A control moved without its On would
// read the panel's source instead.
PageDecl emergency()
{
    return {"Emergency",
            {{"pnlEmergency1", "First Emergency Contact", "SStaff",
              {L("wwDBLookupCombo17", "SetEmergencyType1", "Contact Type"),
               On("SStaffEmergency", L("wwDBLookupCombo13", "ContactCode", "Contact")),
               On("SStaffEmergency", L("wwDBLookupCombo14", "SetAddressType", "Address Type")),
               On("SStaffEmergency", L("wwDBLookupCombo16", "SetPhoneType", "Phone Type")),
               K(Ctl::Memo, nullptr, "Address", "Memo3"), K(Ctl::Edit, nullptr, "Phone", "Edit3")}},
             {"pnlEmergency2", "Second Emergency Contact", "SStaff",
              {L("wwDBLookupCombo18", "SetEmergencyType2", "Contact Type"),
               On("SStaffEmergency2", L("wwDBLookupCombo19", "ContactCode", "Contact")),
               On("SStaffEmergency2", L("wwDBLookupCombo22", "SetAddressType", "Address Type")),
               On("SStaffEmergency2", L("wwDBLookupCombo21", "SetPhoneType", "Phone Type")),
               K(Ctl::Memo, nullptr, "Address", "Memo4"), K(Ctl::Edit, nullptr, "Phone", "Edit4")}},
             {"pnlConsiderations", "Considerations", "SStaff",
              {L("wwDBLookupCombo15", "SetConsiderType1", "Consideration"),
               On("SStaffEmergencyCon", Notes("Notes", "", "wwDBRichEdit6")),
               L("wwDBLookupCombo20", "SetConsiderType2", "Consideration"),
               On("SStaffEmergencyCon2", Notes("Notes", "", "wwDBRichEdit7")),
               L("wwDBLookupCombo24", "SetConsiderType3", "Consideration"),
               On("SStaffEmergencyCon3", Notes("Notes", "", "wwDBRichEdit8"))}}}};
}

PageDecl medical()
{
    // Allergies, ailments and disabilities share one layout, so this builds the panel from its
    // caption, source and component names. The order of the controls matters to the code below,
    // which reaches the medicine check box by its index.
    const auto medicalRow = [](const char *panel, const char *caption, const char *source, const char *combo,
                               const char *button, const char *mail, const char *label) {
        return PanelDecl{panel, caption, source,
                         {L(combo, "Type", "Type"),
                          F("MedicineFlag", "Medicine"),
                          F("MedicineType", "Medicine Type", nullptr), F("MedicineDosage", "Dosage", nullptr),
                          F("AsOf", "As Of", nullptr), Stepper(button), Button(mail, "Email"),
                          K(Ctl::Caption, nullptr, "No entries", label)}};
    };
    PanelDecl allergy = medicalRow("pnlAllergy", "Allergies", "SMedical", "wwDBLookupCombo35", "sbAllergy",
                                   "emlAllergy", "lblAllergy");
    PanelDecl ailment = medicalRow("pnlAilment", "Ailments", "SMedical2", "wwDBLookupCombo36", "sbAilment",
                                   "emlAilment", "lblAilment");
    PanelDecl disability = medicalRow("pnlDisability", "Disabilities", "SMedical3", "wwDBLookupCombo37",
                                      "sbDisability", "emlDisability", "lblDisability");
    // The medicine check boxes need names of their own on each row; the builder makes the others.
    allergy.controls[1].name = "chkMedicineA";
    ailment.controls[1].name = "chkMedicineL";
    disability.controls[1].name = "chkMedicineD";
    return {"Medical",
            {{"pnlMedical", "Medical", "SStaff",
              {F("Weight", "Weight"), F("WeightDate", "As Of"), F("Height", "Height"),
               L("wwDBLookupCombo34", "BloodType", "Blood Type"), F("SmokerFlag", "Smoker"),
               F("SmokerStrength", "Strength"), F("SmokerFromDate", "From"), F("SmokerToDate", "To"),
               F("SmokerNbrPerDay", "Per Day")}},
             allergy,
             ailment,
             disability,
             {"pnlInoculation", "Inoculations", "SInoculation",
              {L("wwDBLookupCombo39", "Type", "Type"), F("Date", "Date", "dteInoculation"), F("Reason", "Reason"),
               F("BoosterDate", "Booster"), F("NextDate", "Next"), Stepper("sbInoculation"),
               Button("emlInoculation", "Email"), K(Ctl::Caption, nullptr, "No entries", "lblInoculation")}},
             {"pnlMedicalNotes", nullptr, "SStaff", {Notes("MedicalNotes", "Medical Notes", "wwDBRichEdit2")}}}};
}

// The panel and the list read the same source, SPrescription, so the fields show the record the
// list stands on. The list has no tab filter control, and tabFilterLookup has no row for dxDBGrid5
// under kind 2. That name does occur there under kinds 3 and 12, for other lists.
PageDecl prescription()
{
    return {"Prescription",
            {{"pnlPrescription", nullptr, "SPrescription",
              {L("wwDBLookupCombo40", "MedicationCode", "Medication"), F("RegularFlag", "Regular"),
               F("StartDate", "Start", "wwDBDateTimePicker11"), F("EndDate", "End", "wwDBDateTimePicker12"),
               F("Dosage", "Dosage"), L("wwDBLookupCombo41", "DosageType", "Dosage Type"),
               L("wwDBLookupCombo42", "Method", "Method"), F("Frequency", "Frequency"),
               L("wwDBLookupCombo43", "FrequencyType", "Frequency Type"), F("ReviewDate", "Review Date"),
               L("wwDBLookupCombo45", "ReviewedByCode", "Reviewed By"),
               L("wwDBLookupCombo46", "PrescribedByCode", "Prescribed By"),
               F("DiscontinuedDate", "Discontinued", "wwDBDateTimePicker16"),
               L("wwDBLookupCombo47", "SignedByCode", "Signed By"), Notes("COMMENTS", "Comments")}}},
            {"dxDBGrid5", 0, "SPrescription", nullptr, "pnlPrescriptionList"},
            true, true, "SStaff", "FullName"};
}

// The list's name matters beyond this page: tabFilterLookup finds its filters under kind 2 and
// dxDBGrid6. Filter 1 gives the cursor QMedAction keyed by Code, and filter 2 gives QMedCat keyed
// by DescriptionLong. A new name for the list needs the same change in that table, or the search
// returns an empty lookup.
PageDecl history()
{
    return {"History",
            {{"pnlMedHistory", nullptr, "SMedicalHistory",
              {L("wwDBLookupCombo44", "ActionCode", "Action"), L("wwDBLookupCombo48", "Category", "Category"),
               F("StartDate", "Start"), F("FinishDate", "Finish"), F("Duration", "Duration"),
               L("wwDBLookupCombo50", "DurationType", "Unit"), F("Reason", "Reason"),
               L("wwDBLookupCombo38", "PerformedBy", "Performed By"),
               L("wwDBLookupCombo54", "PerformedByCompanyCode", "Company"), F("Cost", "Cost"),
               F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"), F("FollowUp", "Follow Up"),
               F("AttendedFlag", "Attended"), F("IsAction", "From Action"), F("IsRTW", "From RTW"),
               K(Ctl::Memo, "Results", "Results"), Notes()}}},
            {"dxDBGrid6", 28, "SMedicalHistory", "tbcMedHistoryTabFilter", "pnlMedHistoryList"},
            true, true, "SStaff", "FullName"};
}

// Panel and list share SStaffLeaveAccrual. As on the prescription page, there is no tab filter
// control and no row for the list in the lookup table.
PageDecl accrual()
{
    return {"Accrual",
            {{"pnlAccrual", nullptr, "SStaffLeaveAccrual",
              {F("@LeaveDescription", "Leave"), F("LastUpdateDate", "Last Update"), F("RolloverDate", "Rollover"),
               L("wwDBLookupCombo51", "UnitCode", "Unit"), F("Accrued", "Accrued"), F("Prorata", "Prorata"),
               F("Total", "Total")}}},
            {"dxDBGrid7", 0, "SStaffLeaveAccrual", nullptr, "pnlAccrualList"},
            true, true, "SStaff", "FullName"};
}

// All the panels read SStaffLeave, so the request, approval, taken and payroll marks belong to the
// same leave record as the details. Yes and No are separate fields with a check box each, both for
// approval and for taken. The five mark boxes run from DBCheckBox8, which has Tag 1, to
// DBCheckBox12, which has Tag 5. The list is found by tabFilterLookup under kind 2 and dxDBGrid8,
// with filters for the accrual type and the leave category.
PageDecl leave()
{
    PageDecl page{"Leave",
                  {{"pnlTabLeaveDetails", nullptr, "SStaffLeave",
                    {L("wwDBLookupCombo49", "LeaveCode", "Leave Type"), L("wwDBLookupCombo53", "Category", "Category"),
                     F("StartDate", "Start"), F("StartTime", "Start Time"), F("FinishDate", "Finish"),
                     F("FinishTime", "Finish Time"), F("Duration", "Duration"),
                     L("wwDBLookupCombo55", "DurationType", "Unit"),
                     F("CostLostTime", "Lost Time Cost", "edtBiogLostTime"), Button("btnBiogLostTime", "Calculate"),
                     F("Cost", "Cost"), F("Contrib$", "Contrib $"), F("Contrib%", "Contrib %"),
                     F("Reason", "Reason"), F("IsAction", "From Action"), Notes()}},
                   {"pnlLeaveRequest", "Request", "SStaffLeave", {F("RequestDate", "Requested"), F("RequestTime", "Time")}},
                   // The mark boxes' Tags (1 to 5, in this order) are given by LeaveMarkControls.
                   {"Panel48", "Approved?", "SStaffLeave",
                    {F("ApprovedYes", "Yes", "DBCheckBox8"), F("ApprovedNo", "No", "DBCheckBox9"),
                     F("ApprovedDate", "Date"), F("ApprovedTime", "Time"), F("ApprovedBy", "By"),
                     L("wwDBLookupCombo56", "ApprovedReason", "Reason")}},
                   {"Panel49", "Confirm Taken?", "SStaffLeave",
                    {F("TakenYes", "Yes", "DBCheckBox10"), F("TakenNo", "No", "DBCheckBox11"),
                     F("TakenEnteredDate", "Date"), F("TakenEnteredTime", "Time"), F("TakenEnteredBy", "By"),
                     L("wwDBLookupCombo6", "TakenEnteredReason", "Reason")}},
                   {"Panel51", "Payrolled?", "SStaffLeave",
                    {F("@ManualPayrollProcess", "Manual"), F("PayrolledFlag", "Yes", "DBCheckBox12"),
                     F("PayrolledDate", "Date"), F("PayrolledTime", "Time"), F("PayrolledBy", "By")}}},
                  {"dxDBGrid8", 500, "SStaffLeave", "tbcLeaveTabFilter", "pnlLeaveList"},
                  true, true, "SStaff", "FullName"};
    // The numbers are places in the panel list above, counted from 0: Details shows
    // pnlTabLeaveDetails, and Status shows the request panel and the three mark panels. Adding or
    // moving a panel means renumbering here.
    page.inner = {"pcLeave", {"Details", "Status"}, {{0}, {1, 2, 3, 4}}};
    return page;
}

// The bank panel is made in a loop because its fields repeat for three accounts with only the
// number at the end changing. The other panels are written out, and the page has no list.
PageDecl payroll()
{
    PanelDecl banks{"pnlBanks", "Bank Accounts", "SStaff", {}};
    static const char *const bankFields[][2] = {{"payBankName", "Bank"},          {"payBankBranch", "Branch"},
                                                {"payBankBSB", "BSB"},            {"payBankAccountNbr", "Account #"},
                                                {"payBankAccountName", "Account Name"}, {"payBankActive", "Active"}};
    // The declarations take plain character pointers, so the joined names need storage that
    // outlives this call. Being static, the vector is filled once, and a further call would reuse
    // the same names instead of adding to them.
    static std::vector<QByteArray> names; // keeps the made field names alive
    if (names.empty())
        for (int account = 1; account <= 3; ++account)
            for (const auto &field : bankFields)
                names.push_back(QByteArray(field[0]) + QByteArray::number(account));
    // The pointers are taken only after the vector is complete. Names are stored account by
    // account, six to each, so the remainder by 6 gives the caption: entry 7 is payBankBranch2,
    // and 7 % 6 = 1 gives "Branch". A field added to bankFields needs the 6 changed as well.
    for (size_t i = 0; i < names.size(); ++i)
        banks.controls.push_back(F(names[i].constData(), bankFields[i % 6][1]));
    return {"Payroll",
            {{"pnlTax", "Tax", "SStaff",
              {F("payTFN", "Tax File #"), F("payTFNDeclaredOn", "Declared On"), F("payTaxWeeks", "Tax Weeks"),
               F("payTaxScale", "Tax Scale"), F("payAustralianResident", "Resident"),
               F("payAboriginal", "Aboriginal")}},
             {"pnlSuper", "Superannuation", "SStaff",
              {F("sprFundName", "Fund"), F("sprProvider", "Provider"), F("sprMemberNbr", "Member #"),
               F("sprTFNSupplied", "TFN Supplied")}},
             banks,
             {"pnlYearToDate", "Year to Date", "SStaff",
              {F("payYTDGross", "Gross"), F("payYTDTax", "Tax"), F("payYTDNet", "Net"),
               F("payYTDNonTax", "Non-Tax"), F("payYTDSuper", "Super")}},
             {"pnlPayrollNotes", nullptr, "SStaff", {Notes("payNotes", "Payroll Notes", "wwDBRichEdit3")}}}};
}

} // namespace

// The form is built on the first call and the same object is returned from then on, so callers may
// keep the reference. The pages stand in the order given here.
const KindFormDecl &biographyForm()
{
    static const KindFormDecl form{2, "TFBiog", "FBiog", "Peplar - Biographical",
                                   {details(), additional(), emergency(), medical(), prescription(), history(),
                                    accrual(), leave(), payroll()}};
    return form;
}

} // namespace RecordForms
