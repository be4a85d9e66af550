/*
 * Describes the second custom module's datasets as rows of data and hands those rows to build.
 * Small helpers each fill a ComponentDecl for one sort of component, and the arrays below them are
 * written as calls to those helpers. The incident code lists are not written out here: they are
 * taken from the catalogue on first use and adjusted by a callback. declare() then passes on four
 * groups in a fixed order: file tables, code lists, memory lists with the settings table, and
 * checklist queries. Handlers appear in the rows only as text, so a row and the handler it means
 * are tied by spelling alone.
 */
#include "CustomTables1.h"

#include "CodeListComponents.h"

#include <vector>

namespace {

// The rows carry these handler names as plain strings, so a misspelt name still compiles; sharing
// the constants keeps the many rows below in step.
constexpr const char *Splash = "SplashUpdate";
constexpr const char *Master = "MasterEditError";
constexpr const char *Dbisam = "DBISAMEditError";

// Alerts are switched on and audit off for the tables made here, whatever the row says. The events
// text holds Event=Handler pairs parted by semicolons. Since index comes last, a row with an index
// but no events must pass nullptr for events, as FLocationWork does. beforeOpen and editError may
// be null too: FCommitteePositionWork gives neither.
ComponentDecl table(const char *name, const char *file, const char *beforeOpen, const char *editError,
                    const char *events = nullptr, const char *index = nullptr)
{
    ComponentDecl decl{name};
    decl.table = file;
    decl.index = index;
    decl.email = ComponentDecl::On;
    decl.audit = ComponentDecl::Off;
    decl.beforeOpen = beforeOpen;
    decl.editError = editError;
    decl.events = events;
    return decl;
}

// Sets only the kind and the file, so alerts, audit and handlers keep ComponentDecl's own defaults
// instead of the values table() gives.
ComponentDecl plainTable(const char *name, const char *file)
{
    ComponentDecl decl{name};
    decl.kind = ComponentDecl::PlainTable;
    decl.table = file;
    return decl;
}

ComponentDecl memoryTable(const char *name)
{
    ComponentDecl decl{name};
    decl.kind = ComponentDecl::MemoryTable;
    return decl;
}

// The name doubles as the table name inside the Memory database: memAddress becomes component
// memAddress over table memAddress. Unlike memoryTable, this goes through table(), so the row
// keeps that helper's kind, with alerts on, audit off, and neither an opening nor an edit-error
// handler.
ComponentDecl memoryDatabaseTable(const char *name)
{
    ComponentDecl decl = table(name, name, nullptr, nullptr);
    decl.database = "Memory";
    return decl;
}

ComponentDecl query(const char *name, const char *sql)
{
    ComponentDecl decl{name};
    decl.kind = ComponentDecl::Query;
    // For a query the table field carries the SQL text, so code that reads the field must look at
    // kind first.
    decl.table = sql;
    return decl;
}

// The work cursors and the other tables, in the order of the module's form resource.
const ComponentDecl Tables[] = {
    table("FStaffWork", "Staff.DAT", Splash, Dbisam,
          "AfterOpen=FStaffWorkAfterOpen;BeforeEdit=FStaffWorkBeforeEdit;BeforePost=FStaffWorkBeforePost;"
          "AfterPost=FStaffWorkAfterPost;OnNewRecord=FStaffWorkNewRecord"),
    table("FStaffEmploymentWork", "Employment.DAT", Splash, Dbisam,
          "BeforeEdit=FStaffEmploymentWorkBeforeEdit;BeforePost=FStaffEmploymentWorkBeforePost;"
          "AfterPost=FStaffEmploymentWorkAfterPost;BeforeDelete=FStaffEmploymentWorkBeforeDelete;"
          "AfterDelete=FStaffEmploymentWorkAfterDelete"),
    table("FStaffPositionWork", "PositionStaff.DAT", Splash, Dbisam),
    table("FPositionStaffWork", "PositionStaff.DAT", Splash, Dbisam),
    table("FPositionWork", "Position.DAT", Splash, Dbisam),
    table("FLocationWork", "Location.DAT", Splash, Dbisam, nullptr, "idxLocation_Level_Name"),
    table("FAreaWork", "Area.DAT", Splash, Master),
    table("FAreaWork1", "Area.DAT", Splash, Master),
    table("FCommitteeWork", "Committee.DAT", Splash, Master, "OnCalcFields=FCommitteeWorkCalcFields", "idxParentCode"),
    table("FCommitteePositionWork", "CommitteePosition.DAT", nullptr, nullptr),
    table("FAreaContactWork", "AreaContact.DAT", Splash, Dbisam),
    table("FAreaGuidelineWork", "AreaGuideline.DAT", Splash, Dbisam),
    table("FLocationPolicyWork", "LocationPolicy.DAT", Splash, Dbisam),
    table("FHazardWork", "Hazard.DAT", Splash, Dbisam),
    table("FEquipmentWork", "Equipment.DAT", Splash, Dbisam),
    table("FIncidentWork", "Incident.DAT", Splash, Dbisam),
    table("FIncidentActionWork", "IncidentAction.DAT", Splash, Dbisam),
    table("FIncidentCompensationWork", "IncidentCompensation.DAT", Splash, Dbisam),
    table("FIncidentRTWWork", "IncidentRTW.DAT", nullptr, Dbisam),
    table("FMedicalHistoryWork", "MedicalHistory.DAT", Splash, Dbisam, "OnCalcFields=FMedicalHistoryWorkCalcFields"),
    table("FStaffEducationWork", "EDUCATION.DAT", Splash, Dbisam, "OnNewRecord=FStaffEducationWorkNewRecord"),
    table("FStaffSkillWork", "Skill.DAT", Splash, Dbisam, "OnNewRecord=FStaffSkillWorkNewRecord"),
    table("FStaffLeaveWork", "Leave.DAT", Splash, Dbisam, "OnNewRecord=FStaffLeaveWorkNewRecord"),
    table("FStaffLeaveAccrualWork", "LeaveAccrual.DAT", Splash, Dbisam,
          "OnNewRecord=FStaffLeaveAccrualWorkNewRecord;BeforePost=FStaffLeaveAccrualWorkBeforePost;"
          "AfterPost=FStaffLeaveAccrualWorkAfterPost;OnCalcFields=FStaffLeaveAccrualWorkCalcFields"),
    table("FInoculationWork", "Inoculation.DAT", Splash, Dbisam, "OnNewRecord=FInoculationWorkNewRecord"),
    table("FPositionEducationWork", "PositionEducation.DAT", Splash, Dbisam,
          "OnNewRecord=FPositionEducationWorkNewRecord"),
    table("FPositionSkillWork", "PositionSkill.DAT", Splash, Dbisam, "OnNewRecord=FPositionSkillWorkNewRecord"),
    table("FStaffPerformanceWork", "PERFORMANCE.DAT", Splash, Dbisam),
    table("FStaffRemunerationWork", "Remuneration.DAT", Splash, Dbisam),
    table("FStaffPassportWork", "Passport.DAT", Splash, Dbisam),
    table("FMembershipWork", "membership.DAT", Splash, Dbisam),
    table("TUserAccess", "UserAccess.DAT", Splash, Master, "OnCalcFields=TUserAccessCalcFields"),
    table("TWebLogin", "WebLogin.DAT", Splash, Master),
    table("tblWebProfiles", "WebProfiles.DAT", Splash, Master),
    table("tblWebSettings", "WebSettings.DAT", Splash, Master),
};

// The payroll-link settings, the security filters' lists, the address and phone lists, and the checklist window's rows.
const ComponentDecl MemoryLists[] = {
    plainTable("tblSettings", "PLSetting.DAT"),
    memoryTable("memStaff"),
    memoryTable("memPosition"),
    memoryTable("memArea"),
    memoryTable("memLocation"),
    memoryDatabaseTable("memAddress"),
    memoryDatabaseTable("memPhone"),
    memoryTable("memQuestion"),
};

// The checklist queries; the caller binds FormCode, TabCode and Key.
const ComponentDecl Checklists[] = {
    query("qryQuestionCount",
          "select Count(*) RecCount from QuestionSetup where FormCode = :FormCode and TabCode = :TabCode"),
    query("qryMandatoryQuestionCheck",
          "select Count(*) RecCount from QuestionSetup s "
          "left outer join Questions q on (s.Code = q.QuestionCode) and ((q.\"Key\" is null) or (q.\"Key\" = :Key)) "
          "where (s.FormCode = :FormCode) and (s.TabCode = :TabCode) and (s.Mandatory = True) "
          "and (q.Yes is null) and (q.No is null)"),
    query("qryQuestionList",
          "select Code, Question, Sort from QuestionSetup where FormCode = :FormCode and TabCode = :TabCode "
          "order by Sort"),
    query("qryQuestions",
          "select s.Code QuestionCode, s.Question, s.ShowYesNo, s.ShowSingle, s.ShowCheckedBy, s.ShowCheckedWhen, "
          "s.ShowNotes, s.Mandatory, s.Sort, q.Code, q.\"Key\", q.Yes, q.No, q.CheckedBy, q.\"When\", q.Notes, "
          "q.CreatedBy, q.CreatedByEmployee, q.CreatedWhen, f.FullName CheckedByName "
          "from QuestionSetup s "
          "left outer join Questions q on (s.Code = q.QuestionCode) and ((q.\"Key\" is null) or (q.\"Key\" = :Key)) "
          "left outer join Staff f on (f.ContactCode = q.CheckedBy) "
          "where (s.FormCode = :FormCode) and (s.TabCode = :TabCode) "
          "order by s.Sort"),
};

// The incident code lists the catalogue gives this module, the product database's lists first, as
// the module's form holds them; the common database's lists send no alerts.
const std::vector<ComponentDecl> &codeListDecls()
{
    // A function-local static is built once, on the first call, so the catalogue is not read
    // during static initialisation, when other files' data might not be ready. Later calls return
    // the same list, and the reference stays valid until the program ends.
    static const CodeListComponents lists = CodeListComponents::of(
        "TCustomTables1",
        [](const Catalogue::CodeListCursor &cursor, ComponentDecl &decl) {
            // Only the common database's lists are touched; the others keep the alert setting they
            // arrive with.
            if (qstrcmp(cursor.database, "DBCommon") == 0)
                decl.email = ComponentDecl::Off;
        },
        CodeListComponents::Order::ProductListsFirst);
    return lists.decls;
}

} // namespace

void TCustomTables1::declare()
{
    // The order of these four calls is the order in which the groups are built, so a new row
    // belongs in the group whose place it should share.
    build(Tables);
    const std::vector<ComponentDecl> &lists = codeListDecls();
    // The code lists are a vector, not an array, so they go in as a begin and end pointer; an
    // empty list gives an empty range.
    build(lists.data(), lists.data() + lists.size());
    build(MemoryLists);
    // In the mandatory check the Key condition stands in the join, not in the where clause. There,
    // a question answered only for another record would drop out instead of counting as
    // unanswered. With three mandatory questions and one answered Yes for this Key, the left join
    // leaves Yes and No null for the other two, and RecCount is 2.
    build(Checklists);
}
