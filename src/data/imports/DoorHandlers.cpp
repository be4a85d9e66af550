// The custom data module's import doors, its type lists' new-entry defaults, the employee detail
// tables' filter defaults and the duration fields' change handler, bound from one place.

#include "ImportDoors.h"
#include "ListEntries.h"

#include "data/FilterDefaults.h"
#include "data/modules/CustomTables.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "shared/custom/CustomShare.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"

namespace ImportDoors {

namespace {

// The doors' statements: each real table joined with its code list or its employee.
struct Door
{
    // Both the query's component name in the module and the key by which bindDoor finds it.
    const char *name;
    const char *sql;
    // A statement that contains :List needs a number here, since bindDoor binds the parameter only
    // for a value other than 0.
    int list; // bound as :List; 0 for none
    // Stores the door's row in the real table; bindDoor supplies the cursors at each post.
    void (*beforePost)(Engine::DataSet &, const Cursors &);
    bool reopens; // read again after a post outside a template import
};
// The column names matter beyond the display: the BeforePost routines read them by name, and
// copyFields carries a column over only when the target table has a field of the same name.
// Renaming an alias such as StaffCode therefore stops its value from arriving.
const Door Doors[] = {
    {"qryAddressImport",
     "SELECT S.PayrollKey, S.Code AS StaffCode, S.ContactCode, S.CompanyRegCode, S.LinkingKey, A.\"Key\", A.Code, "
     "A.Type, A.ParentFlag, A.Street1, A.Street2, A.Suburb, A.State, A.PostCode, A.Country, A.AddressMemo, A.Notes, "
     "A.NotesPlain FROM Address A, Contact C, Staff S WHERE (A.Code = C.AddressCode) AND (C.Code = S.ContactCode) "
     "ORDER BY S.PayrollKey",
     0, AddressBeforePost, true},
    {"qryPhoneImport",
     "SELECT S.PayrollKey, S.Code AS StaffCode, S.ContactCode, S.CompanyRegCode, S.LinkingKey, P.\"Key\", P.Code, "
     "P.Type, P.AddressCode, P.ParentFlag, P.CountryCode, P.AreaCode, P.Number, P.PhoneMemo, P.Notes, P.NotesPlain "
     "FROM Phone P, Contact C, Staff S WHERE (P.Code = C.PhoneCode) AND (C.Code = S.ContactCode) ORDER BY S.PayrollKey",
     0, PhoneBeforePost, true},
    {"qryInoculation",
     "SELECT I.StaffCode, I.Number, I.Type, I.Code, I.BoosterDate, I.NextDate, I.Reason, T.DescriptionLong, "
     "T.Protected, T.ParentCode FROM Inoculation I, TableCode T WHERE (T.DescriptionLong = I.Type) AND "
     "(T.ParentCode = :List)",
     346, InoculationBeforePost, false},
    {"qryMembership",
     "SELECT M.StaffCode, M.Code, M.MemberCode, M.JoinedDate, M.ExpiryDate, M.Identifier, T.DescriptionLong "
     "FROM Membership M, TableCode T WHERE (T.Code = M.MemberCode) AND (T.ParentCode = :List)",
     381, MembershipBeforePost, false},
    {"qryEducation",
     "SELECT E.StaffCode, E.Code, E.CourseCode, E.StartDate, E.FinishDate, E.AchieveDate, E.AttendFlag, E.ExpiryDate, "
     "E.Notes, T.DescriptionLong, T.DescriptionShort FROM Education E, TableCode T WHERE (T.Code = E.CourseCode)",
     0, EducationBeforePost, false},
    {"qryEmpSkills",
     "SELECT K.StaffCode, K.Code, K.SkillCode, T.DescriptionShort, T.DescriptionLong FROM Skill K, TableCode T "
     "WHERE (T.Code = K.SkillCode) AND (T.ParentCode = :List)",
     391, SkillBeforePost, false},
};

// The type lists whose new entries the module numbers.
struct NewEntry
{
    // The name under which the handler is registered in the module.
    const char *handler;
    // The type list whose number is handed to SetNewEntryDefaults.
    int list;
};
const NewEntry NewEntries[] = {
    {"QCourseDurNewRecord", 352},
    {"QFrequencyTypeNewRecord", 334},
    {"QSkillTypeNewRecord", 391},
};

// The employee detail tables whose new rows take the values of their list's filter.
const char *const FilterDefaultsHandlers[] = {
    "TStaffNewRecord",           "TStaffEducationNewRecord",   "TMedicalHistoryNewRecord", "TStaffEmploymentNewRecord",
    "TStaffPerformanceNewRecord", "TStaffMembershipNewRecord", "TStaffSkillNewRecord",     "TStaffIssueNewRecord",
};

// The duration fields whose change converts them to hours.
struct DurationFields
{
    const char *dataSet;
    // Field names parted by semicolons without blanks, as bindFieldEvents splits them and does not
    // trim.
    const char *fields;
};
const DurationFields DurationBindings[] = {
    {"TStaffLeave", "Duration;DurationType"},
    {"TIncidentAction", "LostTime;LostTimeType"},
    {"TIncidentRTW", "LostTime;LostTimeType;SuitableDutiesDuration;SuitableDutiesDurationType"},
    {"TAreaTimesheet", "DurationType"},
};

// Sets up one door query completely: statement, parameter, live result and events. The events hold
// a reference to the module, so the module must outlive them.
void bindDoor(TCustomTables &module, const Door &door)
{
    // The cast is unchecked; the named data set has to be a query.
    auto &query = static_cast<Engine::Query &>(module.dataSet(QLatin1String(door.name)));
    query.setSql(QLatin1String(door.sql));
    if (door.list)
        query.setParam(QStringLiteral("List"), door.list);
    // Asks for an editable result, because the door works through rows that are posted on it.
    query.setRequestLive(true);
    // The function pointer is copied so that the event does not depend on the door reference.
    const auto store = door.beforePost;
    // The cursors are gathered at each post and not here, so the second module and the common
    // tables need not exist yet when the doors are bound.
    query.beforePost = [&module, store](Engine::DataSet &row) { store(row, cursorsOf(module)); };
    if (door.reopens) {
        // A new address or phone row takes the contact of the current staff work row; without a
        // contact its BeforePost stores nothing.
        query.onNewRecord = [&module](Engine::DataSet &row) {
            ContactNewRecord(row, module.secondModule()->dataSet(QStringLiteral("FStaffWork")));
        };
        // The BeforePost routine has written to the real tables through other cursors, so the
        // joined rows are read again to show what is stored there.
        query.afterPost = [](Engine::DataSet &row) {
            // During a payroll import the door stays open on its present result; closing it would
            // drop the position of whoever is working through it.
            if (PayrollServices::instance().PayrollImporting)
                return;
            row.close();
            row.open();
        };
    }
    // A new skill row has no employee yet, so the rule does nothing then.
    if (store == SkillBeforePost)
        query.onNewRecord = [&module](Engine::DataSet &row) { SkillBeforePost(row, cursorsOf(module)); };
}

} // namespace

// Binds the doors and registers the named handlers. The module must already hold a data set for
// each door name, as the doors are looked up at once.
void registerHandlers(TCustomTables &module)
{
    for (const Door &door : Doors)
        bindDoor(module, door);
    for (const NewEntry &entry : NewEntries) {
        // Copied into a local so that the handler captures the number by value and not the loop's
        // entry.
        const int list = entry.list;
        module.registerHandler(QLatin1String(entry.handler), [&module, list](Engine::DataSet &row) {
            // The row is cast to a table without a check, so these handlers may be attached to
            // tables only.
            ListEntries::SetNewEntryDefaults(static_cast<Engine::Table &>(row), list, cursorsOf(module).keys);
        });
    }
    for (const char *handler : FilterDefaultsHandlers)
        module.registerHandler(QLatin1String(handler), [](Engine::DataSet &row) { CustomData::DefaultsFromFilter(row); });
    // bindFieldEvents refers to this handler by the same text, so the two names have to change
    // together.
    module.registerFieldHandler(QStringLiteral("DurationChange"),
                                [](Engine::Field &changed) { CustomShare::DurationChange(changed); });
}

// Ties the duration fields to the handler registerHandlers names DurationChange. The tables must
// have their fields by then, because a field that is not found is passed over silently.
void bindFieldEvents(TCustomTables &module)
{
    for (const DurationFields &binding : DurationBindings) {
        Engine::DataSet &table = module.dataSet(QLatin1String(binding.dataSet));
        // For TStaffLeave the split yields Duration and DurationType, and each gets the handler,
        // so a change of the amount or of its unit converts again.
        for (const QString &name : QString::fromLatin1(binding.fields).split(u';'))
            if (Engine::Field *field = table.findField(name))
                module.bindFieldEvent(*field, QStringLiteral("OnChange"), QStringLiteral("DurationChange"));
    }
}

} // namespace ImportDoors
