/*
 * Counts the rows that refer to a record and, on request, deletes those that belong to it, led by
 * constant lists of table and field names. dependenciesFound walks the lists of uses and turns
 * hits into messages and a yes or no. associatedList walks the lines of a kind, adds up their
 * links into text and, in Delete mode, removes rows through the modules' cursors inside one
 * transaction. Both count through countRows, and deleteRows uses it again to check that no row
 * stayed; one that did raises an exception that stops the whole run.
 */
#include "Dependencies.h"

#include "data/contacts/ContactAssociations.h"
#include "engine/Database.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"

#include <optional>

namespace Dependencies {

namespace {

struct Use
{
    const char *table;
    const char *field;
    const char *text; // the company's table name, or the contact's message
};

// In this order; the message names the last that has the company.
const Use CompanyUses[] = {
    {"Education", "CompanyCode", "Education Table"},
    {"Employment", "CompanyCode", "Employment Table"},
    {"HazardAction", "CompanyCode", "Hazard Action Table"},
    {"IncidentCompensation", "CompanyCode", "Incident Compensation Table"},
    {"Equipment", "CompanyCode", "Equipment Table"},
    {"EquipmentHistory", "CompanyCode", "Equipment History Table"},
    {"CommitteeAudit", "CompanyCode", "Committee Audit Table"},
};

// A table may stand here several times, once for each field that can name a contact. A contact who
// both performs and coordinates incident actions gives two messages.
const Use ContactUses[] = {
    {"Emergency", "ContactCode", "(6) Cannot delete because a Staff Emergency Link has been found!"},
    {"Incident", "WitnessCode", "(6) Cannot delete because an Incident (Witness)  Link has been found!"},
    {"IncidentEmployee", "ContactCode", "(6) Cannot delete because an Incident Affected (Contact)  Link has been found!"},
    {"IncidentAction", "PerformedBy", "(6) Cannot delete because an Incident Action (Performed By)  Link has been found!"},
    {"IncidentRTW", "PerformedBy", "(6) Cannot delete because an Incident RTW (Contact)  Link has been found!"},
    {"IncidentAction", "CoordinatorCode", "(6) Cannot delete because an Incident Action (Coordinator)  Link has been found!"},
    {"HazardAction", "PerformedBy", "(6) Cannot delete because a Hazard Action (PerformBy)  Link has been found!"},
    {"EquipmentHistory", "PerformBy", "(6) Cannot delete because a Equipment History (PerformBy) Link has been found!"},
    {"CommitteePosition", "Incumbent", "(6) Cannot delete because a Committee Position (Incumbent) Link has been found!"},
    {"CommitteeAudit", "PerformBy", "(6) Cannot delete because a Committee Audit (PerformBy) Link has been found!"},
    {"CommitteeIssue", "ReportBy", "(6) Cannot delete because a Committee issue (Reported By) Link has been found!"},
    {"CommitteeIssue", "ActionBy", "(6) Cannot delete because a Committee issue (Actioned By) Link has been found!"},
    // The references the deletion of an employee's entries keeps: the contact stays while they name it.
    {"Hazard", "ReportBy", "(6) Cannot delete because a Hazard (Reported By) Link has been found!"},
    {"Hazard", "ReportTo", "(6) Cannot delete because a Hazard (Reported To) Link has been found!"},
    {"Hazard", "CloseBy", "(6) Cannot delete because a Hazard (Closed By) Link has been found!"},
    {"Incident", "AssignTo", "(6) Cannot delete because an Incident (Assigned To) Link has been found!"},
    {"Incident", "NotifyBy", "(6) Cannot delete because an Incident (Notified By) Link has been found!"},
    {"Equipment", "PurchaseBy", "(6) Cannot delete because an Equipment (Purchased By) Link has been found!"},
    {"IncidentCompensation", "AuthorisedBy",
     "(6) Cannot delete because an Incident Compensation (Authorised By) Link has been found!"},
};

// The rows of the table whose field holds the key, counted by the database; whole tables, key
// bound.
int countRows(Engine::Database &database, const QString &table, const QString &field, qint64 key, bool existsOnly)
{
    Engine::Query query;
    query.setDatabase(&database);
    // Table and field names cannot be bound as parameters, so they are inserted as text and come
    // from the constant lists of this file; only the key is bound. TOP 1 lets the database stop at
    // the first match.
    query.setSql(existsOnly ? QStringLiteral("SELECT TOP 1 %1 FROM %2 WHERE %1 = :Key").arg(field, table)
                            : QStringLiteral("SELECT COUNT(*) AS Found FROM %2 WHERE %1 = :Key").arg(field, table));
    query.setParam(QStringLiteral("Key"), key);
    query.open();
    // The short form gives 1 however many rows match. COUNT returns a row even when nothing
    // matches, so field 0 can be read without a test for empty.
    const int count = existsOnly ? (query.isEmpty() ? 0 : 1) : int(query.field(0)->asInteger());
    query.close();
    return count;
}

void report(bool silent, const QString &text)
{
    if (!silent)
        TovrinCommon::CallError(text);
}

// One line of the list: its label and the links it counts.
struct Link
{
    // Counting goes by table and deleting by component, so both must lead to the same data. The
    // names can differ by more than the T, as in TStaffTerminate and StaffTerminated.
    const char *component;
    const char *table;
    const char *field;
    bool byContact;  // keyed on the employee's contact, not the record's code
    bool countOnly;  // a reference that stays when the entries go
};

// The links of a line share one count: 2 hazards reported by a contact and 1 closed by the same
// contact make 3 Hazard references. A row that names the contact in two of the fields counts
// twice.
struct Line
{
    const char *label;
    QList<Link> links;
};

const QList<Line> &staffLines()
{
    // Built on the first call and kept, so pointers into it stay valid. The order sets both the
    // lines of the text and the sequence of deletion. A line may mix links, as Incident Action
    // does: 2 rows by PerformedBy and 1 other by ContactCode show as 3, but only the 1 is deleted.
    static const QList<Line> lines = {
        {" Emergency Contact entries", {{"TStaffEmergency", "Emergency", "Code", false, false}}},
        {" Emergency Consideration entries", {{"TStaffEmergencyCon", "EmergencyConsideration", "Code", false, false}}},
        {" Passport entries", {{"TStaffPassport", "Passport", "Code", false, false}}},
        {" Children entries", {{"TStaffChildren", "Children", "Code", false, false}}},
        {" Visa entries", {{"TStaffVisa", "Visa", "Code", false, false}}},
        {" Citizenship entries", {{"TStaffCitizenship", "Citizenship", "Code", false, false}}},
        {" History entries", {{"TMedicalHistory", "MedicalHistory", "StaffCode", false, false}}},
        {" Leave Accrual entries", {{"TStaffLeaveAccrual", "LeaveAccrual", "StaffCode", false, false}}},
        {" Leave entries", {{"TStaffLeave", "Leave", "StaffCode", false, false}}},
        {" Education entries", {{"TStaffEducation", "Education", "StaffCode", false, false}}},
        {" Employment entries", {{"TStaffEmployment", "Employment", "StaffCode", false, false}}},
        {" Performance entries", {{"TStaffPerformance", "Performance", "StaffCode", false, false}}},
        {" Membership entries", {{"TStaffMembership", "Membership", "StaffCode", false, false}}},
        {" Skill entries", {{"TStaffSkill", "Skill", "StaffCode", false, false}}},
        {" Issue entries", {{"TStaffIssue", "Issue", "StaffCode", false, false}}},
        {" Remuneration entries", {{"TStaffRemuneration", "Remuneration", "StaffCode", false, false}}},
        {" Position links", {{"TPositionStaff", "PositionStaff", "ContactCode", true, false}}},
        {" Position Successor links", {{"TPositionSuccessor", "PositionSuccessor", "ContactCode", true, false}}},
        {" Hazard references",
         {{"THazard", "Hazard", "ReportBy", true, true},
          {"THazard", "Hazard", "ReportTo", true, true},
          {"THazard", "Hazard", "CloseBy", true, true}}},
        {" Incident references",
         {{"TIncident", "Incident", "AssignTo", true, true}, {"TIncident", "Incident", "NotifyBy", true, true}}},
        {" Incident Employee links", {{"TIncidentEmployee", "IncidentEmployee", "ContactCode", true, false}}},
        {" Incident Action links",
         {{"TIncidentAction", "IncidentAction", "PerformedBy", true, true},
          {"TIncidentAction", "IncidentAction", "ContactCode", true, false}}},
        {" Incident Compensation links",
         {{"TIncidentCompensation", "IncidentCompensation", "AuthorisedBy", true, true},
          {"TIncidentCompensation", "IncidentCompensation", "ContactCode", true, false}}},
        {" Equipment references", {{"TEquipment", "Equipment", "PurchaseBy", true, true}}},
        {" Equipment History references", {{"TEquipmentHistory", "EquipmentHistory", "PerformBy", true, true}}},
        {" Committee Position links", {{"TCommitteePosition", "CommitteePosition", "Incumbent", true, false}}},
        {" Committee Issue links",
         {{"TCommitteeIssue", "CommitteeIssue", "ReportBy", true, true},
          {"TCommitteeIssue", "CommitteeIssue", "ActionBy", true, true}}},
        {" Area Contact links", {{"TAreaContact", "AreaContact", "ContactCode", true, false}}},
        {" Web login", {{"TWebLogin", "WebLogin", "StaffCode", false, false}}},
        // Entries that would otherwise outlive the employee.
        {" Medical entries", {{"TMedical", "Medical", "StaffCode", false, false}}},
        {" Inoculation entries", {{"TInoculation", "Inoculation", "StaffCode", false, false}}},
        {" Prescription entries", {{"TPrescription", "Prescription", "StaffCode", false, false}}},
        {" Termination entries", {{"TStaffTerminate", "StaffTerminated", "StaffCode", false, false}}},
    };
    return lines;
}

struct KindLines
{
    const char *kind;
    QList<Line> lines;
};

// The links here are all keyed on the record's own code and none is count-only, so these kinds
// need no contact, and Delete mode removes what it counts.
const QList<KindLines> &otherLines()
{
    static const QList<KindLines> kinds = {
        {"Hazard", {{" Action entries", {{"THazardAction", "HazardAction", "HazardCode", false, false}}}}},
        {"Incident",
         {{" Victim entries", {{"TIncidentEmployee", "IncidentEmployee", "IncidentCode", false, false}}},
          {" Action entries", {{"TIncidentAction", "IncidentAction", "IncidentCode", false, false}}},
          {" Compensation entries", {{"TIncidentCompensation", "IncidentCompensation", "IncidentCode", false, false}}},
          {" Return To Work entries", {{"TIncidentRTW", "IncidentRTW", "IncidentCode", false, false}}}}},
        {"Equipment", {{" History entries", {{"TEquipmentHistory", "EquipmentHistory", "EquipmentCode", false, false}}}}},
        {"Area", {{" Contact entries", {{"TAreaContact", "AreaContact", "AreaCode", false, false}}}}},
        {"Location", {{" Policy entries", {{"TLocationPolicy", "LocationPolicy", "LocationCode", false, false}}}}},
    };
    return kinds;
}

const QList<Line> *linesOf(const QString &kind)
{
    if (kind == QLatin1String("Staff"))
        return &staffLines();
    for (const KindLines &entry : otherLines())
        if (kind == QLatin1String(entry.kind))
            return &entry.lines;
    return nullptr;
}

// Deletes the rows through the module's cursor, so that their own delete rules and the record
// locks of other users apply; a row left behind fails the whole deletion.
void deleteRows(Engine::Database &database, Engine::DataSet &dataSet, const Link &link, qint64 key)
{
    TovrinCommon::OpenOrRefresh(dataSet);
    {
        TovrinCommon::ScopedFilter linked(dataSet, QStringLiteral("%1 = %2").arg(QLatin1String(link.field)).arg(key));
        // The rows and their bookmarks are gathered before the first deletion, because each
        // deletion changes the record count and the position that a loop over the cursor would
        // rely on.
        const QList<Engine::RowValues> rows = dataSet.rowsAt(1, dataSet.recordCount());
        for (const Engine::RowValues &row : rows) {
            dataSet.gotoBookmark(row.bookmark);
            dataSet.deleteRecord();
        }
    }
    // The count goes to the table itself, so it also finds rows the cursor did not show or whose
    // deletion was refused without an exception. Throwing makes associatedList give up the whole
    // unit, earlier lines included.
    if (countRows(database, QLatin1String(link.table), QLatin1String(link.field), key, true) > 0)
        throw Engine::EngineError(QStringLiteral("%1: some entries could not be deleted").arg(dataSet.name()));
}

} // namespace

bool dependenciesFound(Engine::Database &custom, Engine::DataSet &staffWork, const QString &kind, qint64 code,
                       bool silent, const QString &scope)
{
    bool found = false;
    try {
        if (kind == QLatin1String("Company")) {
            // The loop has no early exit, since a later hit replaces an earlier one: a company in
            // Education and Equipment gives the single message that names Equipment Table.
            const Use *last = nullptr;
            for (const Use &use : CompanyUses)
                if (countRows(custom, QLatin1String(use.table), QLatin1String(use.field), code, true) > 0)
                    last = &use;
            found = last != nullptr;
            if (found)
                report(silent, QStringLiteral("(4) Company found in %1. Cannot delete!").arg(QLatin1String(last->text)));
        } else if (kind == QLatin1String("Contact") && scope == QLatin1String("Master")) {
            found = ContactAssociations::findStaffFromContact(staffWork, code) > 0;
            if (found)
                report(silent, QStringLiteral("(5) Cannot delete because a Staff Link has been found!"));
        } else if (kind == QLatin1String("Contact") && scope == QLatin1String("Other")) {
            for (const Use &use : ContactUses) {
                if (countRows(custom, QLatin1String(use.table), QLatin1String(use.field), code, true) == 0)
                    continue;
                found = true;
                report(silent, QLatin1String(use.text));
            }
        }
    } catch (...) {
        // This report ignores silent, which covers findings only. The exception text has to be
        // taken here, while the exception is still being handled.
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("CustomData.DependenciesFound"),
                                                               TovrinCommon::exceptionMessage(std::current_exception())));
        return true;
    }
    return found;
}

bool associatedList(Engine::Database &custom, const FindDataSet &find, Engine::DataSet &staffWork, qint64 code,
                    const QString &kind, QString &list, const QString &mode)
{
    const QList<Line> *lines = linesOf(kind);
    // For an unknown kind the call succeeds with an empty list, whereas a known kind without
    // entries gives lines that start with 0.
    if (!lines) {
        list.clear();
        return true;
    }
    // Only this exact word deletes; with any other mode, the empty one included, the rows are just
    // counted.
    const bool deleting = mode == QLatin1String("Delete");
    // Some links of Staff are keyed on the employee's contact; the other kinds have no such link,
    // so 0 does for them.
    const qint64 contact = kind == QLatin1String("Staff") ? ContactAssociations::findContactFromStaff(staffWork, code) : 0;
    // Deleting is one unit; counting needs none.
    std::optional<Engine::TransactionScope> unit;
    // The text is gathered here and reaches list only after the commit, so a failure cannot leave
    // the caller with a half-made list.
    QString made;
    try {
        if (deleting)
            unit.emplace(&custom);
        for (const Line &line : *lines) {
            int count = 0;
            for (const Link &link : line.links) {
                const qint64 key = link.byContact ? contact : code;
                // An employee without a contact has no key for the contact links. Searching for 0
                // would count, and in Delete mode delete, any row that holds 0 in the field. The
                // line is still written.
                if (key <= 0)
                    continue;
                // The text needs the full number, not just a hit. It is taken before the deletion,
                // so in Delete mode the line tells how many rows there were.
                const int found = countRows(custom, QLatin1String(link.table), QLatin1String(link.field), key, false);
                count += found;
                if (deleting && !link.countOnly && found > 0) {
                    Engine::DataSet &dataSet = find(QLatin1String(link.component), QLatin1String(link.table));
                    // The cursor is made known to the unit before its first deletion, so that a
                    // rollback can bring it back in step with the table.
                    unit->touch(dataSet);
                    deleteRows(custom, dataSet, link, key);
                }
            }
            made += QString::number(count) + QLatin1String(line.label) + QLatin1Char('\r');
        }
        if (unit)
            unit->commit();
    } catch (...) {
        // Fetched before the rollback and reported after it, so that the unit is already closed
        // when the message is raised.
        const QString message = TovrinCommon::exceptionMessage(std::current_exception());
        // No unit means a mere count or a transaction that did not start. A unit that does not own
        // its transaction works inside an outer one, so the exception must go on to the opener;
        // returning false could let a partial deletion be committed.
        if (!unit || !unit->owns())
            throw;
        unit.reset(); // rolled back, the cursors read again
        TovrinCommon::CallError(TovrinCommon::routineErrorText(QStringLiteral("CustomData.AssociatedList"), message));
        return false;
    }
    list = made;
    return true;
}

} // namespace Dependencies
