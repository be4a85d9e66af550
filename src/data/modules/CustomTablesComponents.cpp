/*
 * Declares the module's datasets as static rows of data. Each row starts as a Decl holding shared
 * defaults, passes through chained setters that return changed copies, and ends as a ComponentDecl
 * in an array. The code-list rows come from the catalogue instead and are adjusted by cursor name.
 * declare() hands these groups to build() one after the other. Files, indexes, links and handlers
 * appear in the rows as plain strings, so only their spelling ties them to the rest of the program
 * and the compiler cannot catch a wrong one.
 */
#include "CustomTables.h"

#include "CodeListComponents.h"

#include <vector>

namespace {

// These are handler names, not functions. Decl's constructor puts Splash and Master in each row,
// and a row that calls editError(Dbisam) has Master replaced.
constexpr const char *Splash = "SplashUpdate";
constexpr const char *Master = "MasterEditError";
constexpr const char *Dbisam = "DBISAMEditError";
// The database name that common() writes over the one a row otherwise keeps from ComponentDecl.
constexpr const char *Common = "DBCommon";
// Three parts separated by colons, the first being the master dataset's name. TPrescription passes
// its own link, which differs only in the last part: StaffCode instead of Code.
constexpr const char *StaffLink = "TStaff:Code:Code";

// One row of the inventory: a table-class dataset on the product database with e-mail hooks,
// no tracking, the start-up clock as BeforeOpen and the main tables' edit-error handler, unless
// the row says otherwise.
struct Decl
{
    // The declaration under construction. Setters change it only in a copy, and the conversion
    // operator hands it out at the end.
    ComponentDecl d;

    // Members not assigned here, such as the kind, the database, the session and the index, keep
    // what ComponentDecl gives them, so a row that names no database relies on that default.
    // Changing a default here changes each row that does not override it.
    Decl(const char *name, const char *file)
        : d{name}
    {
        // Several rows may name the same file: TStaff, FStaff and FStaffProcess all use Staff.DAT,
        // yet each is a dataset of its own with its own index, filter and handlers.
        d.table = file;
        d.email = ComponentDecl::On;
        d.audit = ComponentDecl::Off;
        d.beforeOpen = Splash;
        // A row that wants no edit-error handler has to clear this with editError(nullptr), as the
        // rows of Lookups do; leaving the call out keeps Master.
        d.editError = Master;
    }
    // Like the other setters, this returns a changed copy, so calls can be chained on the
    // constructor's result. Setters of different members can stand in any order; when two touch
    // the same member, the later one wins.
    Decl index(const char *name) const { return with([name](ComponentDecl &c) { c.index = name; }); }
    // Takes one field name or several separated by semicolons, as in "STAFFCODE;CODE". It fills
    // indexFields and leaves index alone; no row here sets both.
    Decl fields(const char *names) const { return with([names](ComponentDecl &c) { c.indexFields = names; }); }
    // Sets the text and leaves the filtered flag as it is. runTimeFilter() does the opposite: it
    // raises the flag and leaves the text to be supplied while the program runs.
    Decl filter(const char *text) const { return with([text](ComponentDecl &c) { c.filter = text; }); }
    // Filtered with a text that the synchronisation sets.
    Decl runTimeFilter() const { return with([](ComponentDecl &c) { c.filtered = true; }); }
    // Without an argument the row follows the current TStaff record through StaffLink; a table
    // whose link differs passes its own text.
    Decl staffDetail(const char *link = StaffLink) const { return with([link](ComponentDecl &c) { c.master = link; }); }
    // Assigns the whole event list, so a row must give all its bindings in one call; a second on()
    // would drop the first. The text is a series of Event=Handler pairs separated by semicolons.
    // The before-open and edit-error handlers are not part of it, since they have members and
    // setters of their own.
    Decl on(const char *events) const { return with([events](ComponentDecl &c) { c.events = events; }); }
    // Replaces Splash rather than adding to it, so a row with its own handler no longer names the
    // start-up clock. Passing nullptr leaves the row with no before-open handler at all, as for
    // TStaffChildren and TStaffVisa.
    Decl open(const char *handler) const { return with([handler](ComponentDecl &c) { c.beforeOpen = handler; }); }
    Decl editError(const char *handler) const { return with([handler](ComponentDecl &c) { c.editError = handler; }); }
    // Writes On or Off explicitly. The third state, Default, is reached only through
    // plainInMemory(), because the constructor has already replaced it with On.
    Decl email(bool on) const
    {
        return with([on](ComponentDecl &c) { c.email = on ? ComponentDecl::On : ComponentDecl::Off; });
    }
    // Turns back on what the constructor switched off; only TStaff and FStaffLeaveExportTemp ask
    // for it.
    Decl audit() const { return with([](ComponentDecl &c) { c.audit = ComponentDecl::On; }); }
    // Used by the three datasets that read Contact.DAT from the common database. The contact rows
    // in Lookups leave it out on purpose and so stay on the default database.
    Decl common() const { return with([](ComponentDecl &c) { c.database = Common; }); }
    // A plain table of the in-memory database, without the table class's hooks.
    Decl plainInMemory() const
    {
        // Resets email and audit as well, so an email() or audit() call placed before this one
        // would be lost. The before-open and edit-error handlers are not touched:
        // FIncidentBodyParts replaces the first with its own and keeps Master as the second.
        return with([](ComponentDecl &c) {
            c.kind = ComponentDecl::PlainTable;
            c.database = "Memory";
            c.session = "sesDBCustom";
            c.email = ComponentDecl::Default;
            c.audit = ComponentDecl::Default;
        });
    }

    // Being implicit, this lets the ComponentDecl arrays below be written as plain Decl chains:
    // each element is initialised through it and receives a copy of d.
    operator ComponentDecl() const { return d; }

private:
    // Accepts any callable that takes a ComponentDecl by reference, so a new setter needs only a
    // lambda that assigns its members.
    template<typename Change>
    Decl with(Change change) const
    {
        // The change goes to a copy, so the object a setter is called on stays as it was. In
        // Decl("TStaff", "Staff.DAT").fields("Code").audit() the first setter's copy holds the
        // index field, and the second copies that one and adds the tracking, so the last copy
        // carries both.
        Decl copy = *this;
        change(copy.d);
        return copy;
    }
};

// The staff panels' one-per-employee lists share their rules and their link to the staff row.
constexpr const char *MultiPanel = "BeforePost=TStaffMultiBeforePost;AfterPost=TStaffMultiAfterPost;"
                                   "AfterDelete=spinDeleteRecord;OnNewRecord=spinNewRecord;"
                                   "OnPostError=TStaffMultiPostError";
// The five bindings of MultiPanel with AfterInsert and OnCalcFields added. The adjacent literals
// join into one string, so each piece except the last must end with a semicolon, or two bindings
// would run together. TMedical, TMedical2 and TMedical3 share it and differ only in their
// Indicator filter.
constexpr const char *MedicalPanel = "AfterInsert=TMedicalAfterInsert;BeforePost=TStaffMultiBeforePost;"
                                     "AfterPost=TStaffMultiAfterPost;AfterDelete=spinDeleteRecord;"
                                     "OnCalcFields=TMedicalCalcFields;OnNewRecord=spinNewRecord;"
                                     "OnPostError=TStaffMultiPostError";

// The datasets of the record kinds, in the order of the module's resource.
const ComponentDecl Tables[] = {
    Decl("TStaff", "Staff.DAT").fields("Code").audit().open("OpenTablesBefore")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;AfterPost=AllAfterPost;AfterCancel=AllAfterCancel;"
            "BeforeScroll=AllBeforeScroll;AfterScroll=AllAfterScroll;OnCalcFields=TStaffCalcFields;"
            "OnNewRecord=TStaffNewRecord"),
    Decl("FStaff", "Staff.DAT").index("idx_2").editError(Dbisam).on("OnCalcFields=FStaffCalcFields"),
    Decl("TStaffPosition", "PositionStaff.DAT").runTimeFilter().editError(Dbisam)
        .on("OnCalcFields=TStaffPositionCalcFields"),
    Decl("TStaffTerminate", "StaffTerminated.DAT").editError(Dbisam),
    Decl("FStaffProcess", "Staff.DAT").editError(Dbisam),
    Decl("FContactStaff", "Contact.DAT").common().filter("Type = 'HRStaff'").editError(Dbisam)
        .open("OpenTablesBefore")
        .on("AfterOpen=OpenTablesRely;BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffCalcFields"),
    Decl("FContactStaffLookup", "Contact.DAT").common().index("idx_Contact_Surname").filter("Type = 'HRStaff'")
        .editError(Dbisam).on("BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffLookupCalcFields"),
    Decl("FContactStaffLookup2", "Contact.DAT").common().index("idx_Contact_Surname").filter("Type = 'HRStaff'")
        .editError(Dbisam).on("BeforePost=ContacfBeforePost;OnCalcFields=FContactStaffLookupCalcFields"),
    Decl("TStaffPassport", "Passport.DAT").staffDetail().on(MultiPanel),
    Decl("TStaffEmergency", "Emergency.DAT"),
    Decl("TStaffEmergency2", "Emergency.DAT"),
    Decl("TStaffEmergencyCon", "EmergencyConsideration.DAT")
        .on("AfterPost=TStaffEmergencyConAfterPost;OnCalcFields=TStaffEmergencyConCalcFields"),
    Decl("TStaffEmergencyCon2", "EmergencyConsideration.DAT").on("AfterPost=TStaffEmergencyConAfterPost"),
    Decl("TStaffEmergencyCon3", "EmergencyConsideration.DAT").on("AfterPost=TStaffEmergencyConAfterPost"),
    Decl("TStaffEducation", "Education.DAT").runTimeFilter()
        .on("BeforePost=AllBeforePost;OnCalcFields=TStaffEducationCalcFields;OnNewRecord=TStaffEducationNewRecord"),
    Decl("TStaffEmployment", "Employment.DAT").runTimeFilter()
        .on("AfterOpen=OpenTablesRely;BeforeEdit=TStaffEmploymentBeforeEdit;BeforePost=EmploymentBeforePost;"
            "AfterPost=EmploymentAfterPost;BeforeDelete=TStaffEmploymentBeforeDelete;"
            "AfterDelete=TStaffEmploymentAfterDelete;OnCalcFields=TStaffEmploymentCalcFields;"
            "OnNewRecord=TStaffEmploymentNewRecord"),
    Decl("TStaffPerformance", "Performance.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TStaffPerformanceCalcFields;"
            "OnNewRecord=TStaffPerformanceNewRecord"),
    Decl("TStaffMembership", "Membership.DAT").runTimeFilter()
        .on("AfterOpen=TStaffMembershipAfterOpen;BeforePost=AllSubBeforePost;"
            "OnCalcFields=TStaffMembershipCalcFields;OnNewRecord=TStaffMembershipNewRecord"),
    Decl("TStaffSkill", "Skill.DAT").fields("STAFFCODE;CODE").runTimeFilter()
        .on("AfterOpen=TStaffSkillAfterOpen;BeforePost=AllSubBeforePost;OnCalcFields=TStaffSkillCalcFields;"
            "OnNewRecord=TStaffSkillNewRecord"),
    Decl("TStaffIssue", "Issue.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TStaffIssueCalcFields;OnNewRecord=TStaffIssueNewRecord"),
    Decl("TStaffRemuneration", "Remuneration.DAT").fields("StaffCode;Code").runTimeFilter()
        .on("AfterOpen=OpenTablesRely;BeforePost=AllSubBeforePost;BeforeDelete=TStaffRemunerationBeforeDelete;"
            "AfterDelete=TStaffRemunerationAfterDelete;OnCalcFields=TStaffRemunerationCalcFields;"
            "OnNewRecord=TStaffRemunerationNewRecord"),
    Decl("TLocation", "Location.DAT").index("IDXPARENT_CODE")
        .on("AfterOpen=OpenTablesRely;BeforePost=TLocationBeforePost;AfterPost=TLocationAfterPost;"
            "AfterCancel=AllAfterScroll;BeforeScroll=AllBeforeScroll;AfterScroll=AllAfterScroll;"
            "OnCalcFields=TLocationCalcFields;OnNewRecord=AllNewRecord"),
    Decl("TPosition", "Position.DAT").index("IDXPARENT_CODE").open("OpenTablesBefore")
        .on("AfterOpen=OpenTablesRely;BeforePost=TPositionBeforePost;AfterPost=TPositionAfterPost;"
            "BeforeScroll=AllBeforeScroll;AfterScroll=AllAfterScroll;OnCalcFields=TPositionCalcFields;"
            "OnNewRecord=TPositionNewRecord"),
    Decl("FPosition", "Position.DAT").index("idxPosition_Description").runTimeFilter()
        .on("BeforePost=FPositionBeforePost;AfterPost=TPositionAfterPost;OnCalcFields=TPositionCalcFields"),
    Decl("TPositionStaff", "PositionStaff.DAT").runTimeFilter()
        .on("AfterCancel=AllAfterCancel;BeforeDelete=TPositionStaffBeforeDelete;"
            "OnCalcFields=TPositionStaffCalcFields"),
    Decl("TPositionSkill", "PositionSkill.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=TPositionSkillBeforeDelete;"
            "OnCalcFields=TPositionSkillCalcFields;OnNewRecord=TPositionSkillNewRecord"),
    Decl("TPositionSuccessor", "PositionSuccessor.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TPositionSuccessorCalcFields"),
    Decl("FSuccessorRequired", "PositionSkill.DAT").runTimeFilter().email(false)
        .on("OnCalcFields=FSuccessorRequiredCalcFields"),
    Decl("FLocationLookup", "Location.DAT").index("idxLocation_Name").editError(Dbisam)
        .on("OnCalcFields=TLocationCalcFields"),
    Decl("FPositionLookup", "Position.DAT").index("idxPosition_Description").editError(Dbisam)
        .on("OnCalcFields=FPositionLookupCalcFields"),
    Decl("FStaffRemunerationCalc", "Remuneration.DAT").runTimeFilter().editError(Dbisam),
    Decl("FStaffEmploymentLookup", "Employment.DAT").editError(Dbisam).on("OnCalcFields=TStaffEmploymentCalcFields"),
    Decl("TStaffChildren", "Children.DAT").staffDetail().open(nullptr)
        .on("BeforePost=TStaffMultiBeforePost;AfterPost=TStaffMultiAfterPost;AfterDelete=spinDeleteRecord;"
            "OnCalcFields=TStaffChildrenCalcFields;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError"),
    Decl("TStaffVisa", "Visa.DAT").staffDetail().open(nullptr).on(MultiPanel),
    Decl("TStaffCitizenship", "Citizenship.DAT").staffDetail().open(nullptr).on(MultiPanel),
    Decl("TMedical", "Medical.DAT").filter("Indicator = 'A'").staffDetail().on(MedicalPanel),
    Decl("TMedical2", "Medical.DAT").filter("Indicator = 'L'").staffDetail().on(MedicalPanel),
    Decl("TMedical3", "Medical.DAT").filter("Indicator = 'D'").staffDetail().on(MedicalPanel),
    Decl("TInoculation", "Inoculation.DAT").staffDetail()
        .on("AfterInsert=TInoculationAfterInsert;BeforePost=TStaffMultiBeforePost;AfterPost=TStaffMultiAfterPost;"
            "AfterDelete=spinDeleteRecord;OnNewRecord=spinNewRecord;OnPostError=TStaffMultiPostError"),
    Decl("TMedicalHistory", "MedicalHistory.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;OnCalcFields=TMedicalHistoryCalcFields;"
            "OnNewRecord=TMedicalHistoryNewRecord"),
    Decl("THazard", "Hazard.DAT").fields("Code")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;"
            "AfterScroll=AllAfterScroll;OnCalcFields=THazardCalcFields;OnNewRecord=THazardNewRecord"),
    Decl("THazardAction", "HazardAction.DAT").runTimeFilter().open("OpenTablesBefore")
        .on("BeforePost=AllSubBeforePost;OnCalcFields=THazardActionCalcFields;OnNewRecord=THazardActionNewRecord"),
    Decl("TEquipment", "Equipment.DAT").fields("Code")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;"
            "AfterScroll=AllAfterScroll;OnCalcFields=TEquipmentCalcFields;OnNewRecord=TEquipmentNewRecord"),
    Decl("TEquipmentHistory", "EquipmentHistory.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TEquipmentHistoryCalcFields"),
    Decl("TArea", "Area.DAT").index("idxParentCode")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;"
            "AfterScroll=AllAfterScroll;OnCalcFields=TAreaCalcFields;OnNewRecord=AllNewRecord"),
    Decl("TAreaContact", "AreaContact.DAT").runTimeFilter()
        .on("AfterPost=TAreaContactAfterPost;OnCalcFields=TAreaContactCalcFields"),
    Decl("TAreaGuideline", "AreaGuideline.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;AfterScroll=AllSubAfterScroll;"
            "OnCalcFields=TAreaGuidelineCalcFields;OnNewRecord=TAreaGuidelineNewRecord"),
    Decl("TCommittee", "Committee.DAT").index("idxParentCode")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;"
            "AfterScroll=AllAfterScroll;OnCalcFields=TCommitteeCalcFields;OnNewRecord=AllNewRecord"),
    Decl("TCommitteePosition", "CommitteePosition.DAT").runTimeFilter()
        .on("OnCalcFields=TCommitteePositionCalcFields;OnNewRecord=TCommitteePositionNewRecord"),
    Decl("TCommitteeMeeting", "CommitteeMeeting.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;AfterScroll=AllSubAfterScroll;OnCalcFields=TCommitteeMeetingCalcFields;"
            "OnNewRecord=TCommitteeMeetingNewRecord"),
    Decl("TCommitteeAudit", "CommitteeAudit.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TCommitteeAuditCalcFields;OnNewRecord=TCommitteeAuditNewRecord"),
    Decl("TCommitteeIssue", "CommitteeIssue.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TCommitteeIssueCalcFields;OnNewRecord=TCommitteeIssueNewRecord"),
    Decl("TIncident", "Incident.DAT").fields("Code")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllBeforePost;BeforeScroll=AllBeforeScroll;"
            "AfterScroll=AllAfterScroll;OnCalcFields=TIncidentCalcFields;OnNewRecord=TIncidentNewRecord"),
    Decl("TIncidentAction", "IncidentAction.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;OnCalcFields=TIncidentActionCalcFields;"
            "OnNewRecord=TIncidentActionNewRecord"),
    Decl("TIncidentCompensation", "IncidentCompensation.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;AfterScroll=AllSubAfterScroll;"
            "OnCalcFields=TIncidentCompensationCalcFields;OnNewRecord=TIncidentCompensationNewRecord"),
    Decl("TIncidentEmployee", "IncidentEmployee.DAT").runTimeFilter().open("OpenTablesBefore")
        .on("AfterOpen=OpenTablesRely;BeforePost=AllSubBeforePost;AfterPost=TIncidentEmployeeAfterPost;"
            "AfterDelete=TIncidentEmployeeAfterDelete;BeforeScroll=TIncidentEmployeeBeforeScroll;"
            "AfterScroll=TIncidentEmployeeAfterScroll;OnCalcFields=TIncidentEmployeeCalcFields"),
    // Its before-open handler refreshes the start-up clock as its last step.
    Decl("FAreaLookup", "Area.DAT").index("idxName").editError(Dbisam).open("FAreaLookupBeforeOpen")
        .on("OnCalcFields=TAreaCalcFields"),
    Decl("FCommitteeLookup", "Committee.DAT").index("idxName").on("OnCalcFields=TCommitteeCalcFields"),
    Decl("FIncidentEmployeeLookup", "IncidentEmployee.DAT").editError(Dbisam)
        .on("OnCalcFields=TIncidentEmployeeCalcFields"),
    // Its before-open handler defines its columns.
    Decl("FIncidentBodyParts", "BodyParts.DAT").plainInMemory().open("FIncidentBodyPartsBeforeOpen")
        .on("AfterPost=FIncidentBodyPartsAfterPost;AfterDelete=spinDeleteRecord;OnNewRecord=spinNewRecord"),
    Decl("TAreaContact2", "AreaContact.DAT").runTimeFilter()
        .on("AfterPost=TAreaContactAfterPost;OnCalcFields=TAreaContactCalcFields"),
    Decl("FHazardLookup", "Hazard.DAT").editError(Dbisam).on("OnCalcFields=THazardCalcFields"),
    Decl("FEquipmentLookup", "Equipment.DAT").fields("Description").on("OnCalcFields=TEquipmentCalcFields"),
    Decl("FIncidentLookup", "Incident.DAT").editError(Dbisam).on("OnCalcFields=TIncidentCalcFields"),
    Decl("TIncidentHazard", "Incident.DAT").runTimeFilter()
        .on("AfterScroll=AllSubAfterScroll;OnCalcFields=TIncidentCalcFields"),
    Decl("TLocationPolicy", "LocationPolicy.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;AfterScroll=AllSubAfterScroll;"
            "OnCalcFields=TLocationPolicyCalcFields;OnNewRecord=TLocationPolicyNewRecord"),
    Decl("TPrescription", "Prescription.DAT").index("StaffCode").staffDetail("TStaff:Code:StaffCode")
        .on("BeforePost=AllSubBeforePost;BeforeScroll=AllBeforeScroll;OnCalcFields=TPrescriptionCalcFields;"
            "OnNewRecord=AllNewRecord"),
    Decl("TStaffLeaveAccrual", "LeaveAccrual.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;"
            "OnCalcFields=TStaffLeaveAccrualCalcFields"),
    Decl("TStaffLeave", "Leave.DAT").runTimeFilter().open("OpenTablesBefore")
        .on("BeforePost=AllSubBeforePost;BeforeDelete=AllSubBeforeDelete;AfterScroll=AllSubAfterScroll;"
            "OnCalcFields=TStaffLeaveCalcFields;OnNewRecord=TStaffLeaveNewRecord"),
    Decl("FStaffLeaveExportTemp", "LeaveExport.DAT").runTimeFilter().audit().open(nullptr).editError(nullptr),
    Decl("TAreaTimesheet", "AreaTimesheet.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TAreaTimesheetCalcFields"),
    Decl("FAreaTimesheetWork", "AreaTimesheet.DAT").runTimeFilter(),
    Decl("TPositionEducation", "PositionEducation.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TPositionEducationCalcFields;"
            "OnNewRecord=TPositionEducationNewRecord"),
    Decl("TIncidentRTW", "IncidentRTW.DAT").runTimeFilter()
        .on("BeforePost=AllSubBeforePost;OnCalcFields=TIncidentRTWCalcFields"),
};

// The occupation list, and the contacts the prescription tab names (every contact, through the
// product database).
const ComponentDecl Lookups[] = {
    Decl("QAsco_", "ASCO.DAT").index("idxParent").filter("Type = 5").email(false).editError(nullptr)
        .on("OnCalcFields=QAsco_CalcFields"),
    Decl("QReviewedBy", "contact.DAT").runTimeFilter().editError(nullptr),
    Decl("QPrescribedBy", "contact.DAT").runTimeFilter().editError(nullptr),
    Decl("QSignedBy", "contact.DAT").runTimeFilter().editError(nullptr),
};

// What the code-list cursors of this module change of the catalogue's declaration.
const char *const ListsWithoutEmail[] = {"QAchieveLev", "QJobFamily",    "QRemComp",     "QCourseCat",
                                         "QAllergy",    "QRemAwards",    "QLocPolicy",   "QPolicyCat",
                                         "QPolicyTarget", "QIncProportionWorked"};
// Compared as prefixes, so a new cursor whose name begins with one of these has its e-mail
// switched off without being listed anywhere. QIncProportionWorked is covered both here, by QInc,
// and by its entry in ListsWithoutEmail, so taking it out of that list alone changes nothing.
const char *const SafetyListPrefixes[] = {"QHzd", "QInc", "QEqp", "QCom", "QAre"};
// Whole names, compared exactly. This list is tested apart from ListsWithoutEmail, and a cursor
// may stand in both, as QRemComp, QCourseCat and QRemAwards do.
const char *const ListsWithoutBeforeOpen[] = {"QGenItem",  "QClothItem", "QRemComp",   "QContType", "QAchieveMet",
                                              "QRole",     "QCourseCat", "QSkillCat",  "QRemInd",   "QRemReason",
                                              "QRemAwards", "QGender",   "QSkillType2"};
// One cursor's replacement handlers. Both values are applied together, so a row has to state the
// edit-error handler even if only the events are to change.
struct ListHandlers
{
    // Compared with the catalogue's cursor name exactly, including case; a name that matches no
    // cursor has no effect and raises no error.
    const char *cursor;
    // Event=Handler pairs in the form that Decl::on() takes. They replace the cursor's event list
    // and are not merged with it.
    const char *events;
    // Null removes the handler and does not mean "leave as it is". FMedication is the one row that
    // names a handler here.
    const char *editError;
};
const ListHandlers ListEvents[] = {
    {"QSkillType", "OnNewRecord=QSkillTypeNewRecord", nullptr},
    {"QCourseDur", "OnNewRecord=QCourseDurNewRecord", nullptr},
    {"QFrequencyType", "OnNewRecord=QFrequencyTypeNewRecord", nullptr},
    {"QAccrualType", "BeforePost=QAccrualTypeBeforePost;OnNewRecord=QAccrualTypeNewRecord", nullptr},
    {"FMedication", "OnCalcFields=FMedicationCalcFields", Master},
};

// N is deduced from the array, so a list can grow without a count to maintain. The whole name must
// match: the entry "QSkillType2" does not cover the cursor "QSkillType".
template<size_t N>
bool named(const char *name, const char *const (&names)[N])
{
    for (const char *entry : names)
        if (qstrcmp(entry, name) == 0)
            return true;
    return false;
}

bool safetyList(const char *name)
{
    // Only as many characters as the prefix has are compared. For "QInc" that is four, so
    // "QIncProportionWorked" matches whatever follows them; the comparison is case-sensitive.
    for (const char *prefix : SafetyListPrefixes)
        if (qstrncmp(name, prefix, qstrlen(prefix)) == 0)
            return true;
    return false;
}

// The returned reference stays valid for the rest of the program because the object behind it is
// static, and declare() relies on this when it takes pointers into the vector. The list is built
// on the first call and reused by later ones, so the adjustments below cannot depend on a
// particular module instance.
const std::vector<ComponentDecl> &codeListDecls()
{
    // The callback receives a cursor together with its declaration and edits that declaration in
    // place. A cursor that none of the lists covers leaves it unchanged.
    static const CodeListComponents lists =
        CodeListComponents::of("TCustomTables", [](const Catalogue::CodeListCursor &cursor, ComponentDecl &decl) {
            // Only Off is written here, so a cursor that fails both tests keeps the setting it
            // arrived with.
            if (named(cursor.name, ListsWithoutEmail) || safetyList(cursor.name))
                decl.email = ComponentDecl::Off;
            if (named(cursor.name, ListsWithoutBeforeOpen))
                decl.beforeOpen = nullptr;
            // The loop does not stop at a match, so if a cursor had two rows in ListEvents, the
            // later one would decide.
            for (const ListHandlers &handlers : ListEvents)
                if (qstrcmp(handlers.cursor, cursor.name) == 0) {
                    decl.events = handlers.events;
                    // For QSkillType this writes null and so drops the edit-error handler the
                    // declaration came with; for FMedication it writes Master.
                    decl.editError = handlers.editError;
                }
        });
    return lists.decls;
}

// Starts from a bare ComponentDecl and not from Decl, so a query gets none of the table defaults:
// no file, no Splash, no Master and no explicit e-mail or tracking setting.
ComponentDecl query(const char *name)
{
    ComponentDecl decl{name};
    // hasNoSource() tests for this kind, so a dataset declared this way gets no data source.
    decl.kind = ComponentDecl::Query;
    return decl;
}

// The scratch query and the import and type-list queries, whose statements come with their rules.
const ComponentDecl Queries[] = {
    query("qWork"),          query("qryAddressImport"), query("qryPhoneImport"), query("qryAccrualLeave"),
    query("qryDurationTypes"), query("qryInoculation"), query("qryMembership"),  query("qryEducation"),
    query("qryEmpSkills"),
};

} // namespace

// Has to run before declareDataSources(), which walks the module's datasets once and makes sources
// just for those it finds. A new dataset needs a row in one of the groups passed to build() here.
void TCustomTables::declare()
{
    build(Tables);
    const std::vector<ComponentDecl> &lists = codeListDecls();
    // A vector is not an array, so its bounds are passed as two pointers. They point into the
    // static vector behind codeListDecls(); if that vector is empty, the two are equal and the
    // range holds nothing.
    build(lists.data(), lists.data() + lists.size());
    build(Lookups);
    build(Queries);
}
