// Deleting an employee: the payroll checks and questions, the delete dialog with its three
// contact questions, and one unit that removes the chosen contacts, the associated entries and
// the staff row.

#include "StaffDeletion.h"

#include "RecordRules.h"
#include "RecordSupport.h"
#include "RecordTables.h"

#include "data/associations/Dependencies.h"
#include "data/modules/CommonTables.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/PayrollServices.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "platform/UiServices.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/DataSetUtilities.h"

namespace RecordRules {

namespace {

// The payroll program named "Payroll", which deletes its own employees.
constexpr int PayrollProgram = 11;
// The contact type that marks an employee. It is compared exactly, including letter case, and
// decides which contacts are protected from removal.
const QString EmployeeType = QStringLiteral("HRStaff");

bool isEmployee(const StaffContacts::Contact &contact)
{
    return contact.type == EmployeeType;
}

bool askYesNo(const QString &caption, const QString &text)
{
    QVariant unused;
    // Only the result 6 counts as consent, so closing the dialog in any other way is taken as a
    // no.
    return TovrinCommon::DisplayDialog(0, caption, text, QString(), QString(), false, unused) == 6;
}

// Returns the query already open and owned by the caller. The database is held by pointer, so it
// must outlive the result.
std::unique_ptr<Engine::Query> query(Engine::Database &database, const QString &sql, const QVariantMap &parameters)
{
    auto found = std::make_unique<Engine::Query>();
    found->setDatabase(&database);
    found->setSql(sql);
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        found->setParam(it.key(), it.value());
    found->open();
    return found;
}

// A contact that does not exist gives an empty type, which isEmployee takes as not an employee.
QString contactTypeOf(Engine::Database &common, qint64 code)
{
    auto found = query(common, QStringLiteral("SELECT Type FROM Contact WHERE Code = :Code"), {{"Code", code}});
    return found->isEmpty() ? QString() : found->field(0)->asString();
}

// Reads two databases: the emergency rows come from the custom one, the contact types and the
// spouse from the common one, hence a separate type lookup per contact. Duplicates are kept here,
// as contactsToRemove drops them.
StaffContacts readContacts(Engine::Database &custom, Engine::Database &common, qint64 staffCode, qint64 ownContact)
{
    StaffContacts contacts;
    // In Emergency the Code column holds the employee's code, not a key of the row, so one
    // employee can have several rows.
    auto emergency = query(custom, QStringLiteral("SELECT ContactCode FROM Emergency WHERE Code = :Staff"),
                           {{"Staff", staffCode}});
    for (emergency->first(); !emergency->eof(); emergency->next()) {
        const qint64 code = emergency->field(0)->asInteger();
        if (code > 0)
            contacts.emergency.append({code, contactTypeOf(common, code)});
    }
    auto own = query(common, QStringLiteral("SELECT SpouseCode FROM Contact WHERE Code = :Code"),
                     {{"Code", ownContact}});
    if (!own->isEmpty() && !own->field(0)->isNull() && own->field(0)->asInteger() > 0) {
        contacts.spouse.code = own->field(0)->asInteger();
        contacts.spouse.type = contactTypeOf(common, contacts.spouse.code);
    }
    return contacts;
}

// Another employee's emergency contact, or the spouse of another contact, stays.
bool usedByOthers(Engine::Database &custom, Engine::Database &common, qint64 contact, qint64 staffCode,
                  qint64 ownContact)
{
    auto emergency = query(custom,
                           QStringLiteral("SELECT COUNT(*) FROM Emergency WHERE ContactCode = :Contact "
                                          "AND Code <> :Staff"),
                           {{"Contact", contact}, {"Staff", staffCode}});
    // A count query always returns one row, so the field can be read without testing for an empty
    // result. If contact 40 is listed by employees 7 and 9, deleting 7 leaves a count of 1 and the
    // contact stays.
    if (emergency->field(0)->asInteger() > 0)
        return true;
    auto spouses = query(common,
                         QStringLiteral("SELECT COUNT(*) FROM Contact WHERE SpouseCode = :Contact "
                                        "AND Code <> :Own"),
                         {{"Contact", contact}, {"Own", ownContact}});
    return spouses->field(0)->asInteger() > 0;
}

// A contact that is already gone needs no deleting; one that cannot be deleted ends the unit.
void removeContact(qint64 code)
{
    TCommonTables &common = commonOf();
    auto found = query(*common.database(), QStringLiteral("SELECT COUNT(*) FROM Contact WHERE Code = :Code"),
                       {{"Code", code}});
    // The deletion reported its own failure; the unit goes back without a second message.
    if (found->field(0)->asInteger() > 0 && !common.ContactDelete(code, QStringLiteral("HR"), true, false))
        throw Engine::Abort();
}

// Used when the user does not tick the deletion of the employee's own contact. The contact
// survives under a new type, so isEmployee no longer holds for it.
void keepAsOtherContact(qint64 code)
{
    Engine::Table &contact = commonOf().table(QStringLiteral("FcomContact"));
    if (!contact.isActive())
        contact.open();
    // locate makes the contact the current row, which edit then works on; a code that is not found
    // leaves everything unchanged.
    if (!contact.locate(QStringLiteral("Code"), code))
        return;
    contact.edit();
    contact.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("HROther"));
    contact.post();
}

} // namespace

// Decides from the given values alone, without reading a database. A contact that is both spouse
// and emergency contact goes only when both boxes are ticked. With emergency contacts 21 and 35
// and spouse 21, ticking emergency alone gives 35; ticking both gives 21 and 35, with 21 listed
// once.
QList<qint64> contactsToRemove(const StaffContacts &contacts, bool removeEmergency, bool removeSpouse)
{
    QList<qint64> removed;
    // Drops codes that name no contact and keeps each code once, so a contact listed twice is not
    // deleted twice.
    const auto add = [&removed](qint64 code) {
        if (code > 0 && !removed.contains(code))
            removed << code;
    };
    bool spouseIsEmergency = false;
    for (const StaffContacts::Contact &contact : contacts.emergency) {
        const bool spouse = contact.code == contacts.spouse.code;
        // Must be gathered over the whole list, whatever the boxes say, because the spouse test
        // after the loop depends on it.
        spouseIsEmergency = spouseIsEmergency || spouse;
        if (removeEmergency && !isEmployee(contact) && (!spouse || removeSpouse))
            add(contact.code);
    }
    // An employee's contact is never removed with someone else's record, as spouse or otherwise.
    if (removeSpouse && !isEmployee(contacts.spouse) && (!spouseIsEmergency || removeEmergency))
        add(contacts.spouse.code);
    return removed;
}

// Runs in three stages: checks and questions that may end it early, reads that settle which
// contacts go, and one unit that writes. Nothing is deleted before the user has answered Yes in
// the delete dialog.
void deleteStaff(TCustomTables &module, Engine::DataSet &staff)
{
    ScopedValue<bool> starting(AppState::instance().starting, true);
    const Posting::RuleContext context = contextOf(module);
    if (!staff.isActive() || staff.isEmpty())
        return;
    const int program =
        PayrollServices::instance().ActiveTemplateOfCompany(staff.fieldByName(QStringLiteral("CompanyRegCode"))->asString());
    AllControlsDisabled disabled(context, {QStringLiteral("TStaff"), QStringLiteral("TStaffEmergency")});
    // These values are copied now because the unit refreshes the staff dataset and then deletes
    // the row they come from.
    const qint64 code = codeOf(staff, QStringLiteral("Code"));
    const qint64 ownContact = codeOf(staff, QStringLiteral("ContactCode"));
    const QString name = staff.fieldByName(QStringLiteral("FullName"))->asString();
    const bool terminated = !staff.fieldByName(QStringLiteral("TerminateDate"))->isNull();
    const QString payrollKey = staff.fieldByName(QStringLiteral("PayrollKey"))->asString().trimmed();

    // An employee who is not terminated can be deleted only under program 11, and then only after
    // the question that follows; with program 0 or 5 the routine stops here.
    if (!terminated && program != PayrollProgram) {
        TovrinCommon::CallError(QStringLiteral("(15) ") + name + QStringLiteral(" is not terminated so cannot be deleted"));
        return;
    }
    if (!terminated
        && !askYesNo(QStringLiteral("Warning!"), QStringLiteral("Employee ") + name
                                                      + QStringLiteral(" is not terminated.\r\r Are you sure you want to delete?")))
        return;
    // Asked for terminated employees too, as soon as a program is active and the trimmed key is
    // not empty. A key of blanks only counts as none.
    if (program > 0 && !payrollKey.isEmpty()
        && !askYesNo(QStringLiteral("Payroll Question?"), name + QStringLiteral(" is linked to Payroll Key ") + payrollKey
                                                              + QStringLiteral("\r\rAre you sure you want to delete this entry?")))
        return;

    DeleteDialogRequest request;
    request.message = QStringLiteral("Delete  ") + name + QStringLiteral("  from  Staff table?");
    // The "Find" run only fills the synopsis for the dialog; the same kind of entries is removed
    // later, inside the unit.
    module.AssociatedList(code, QStringLiteral("Staff"), request.synopsis, QStringLiteral("Find"));
    const QString emergencyCaption = services().TabCaption ? services().TabCaption(RecordTables::Biography, 3)
                                                           : QStringLiteral("Emergency");
    // The order is fixed by the code below, which reads the answers by position: 0 own contact, 1
    // emergency contacts, 2 spouse.
    request.questions = {QStringLiteral("Delete associated Contact details?"),
                         QStringLiteral("Delete associated ") + emergencyCaption + QStringLiteral(" Contact details?"),
                         QStringLiteral("Delete associated Spouse Contact details?")};
    const DeleteDialogAnswer answer = UiServices::instance().showDeleteDialog(request);
    if (answer.result != DialogResult::Yes)
        return;
    // An answer missing from the list gives an empty text and so counts as not ticked.
    const auto ticked = [&answer](int question) { return answer.answers.value(question) == QLatin1String("T"); };

    // Everything that decides is read first; the unit only writes.
    Engine::Database &custom = *module.database();
    Engine::Database &common = *commonOf().database();
    // The dependency search runs only when the box is ticked. If it finds other entries using the
    // contact, the contact is neither deleted nor given a new type.
    const bool ownContactGoes =
        ticked(0) && !module.DependenciesFound(QStringLiteral("Contact"), ownContact, true, QStringLiteral("Other"));
    QList<qint64> others;
    // The employee's own contact is left out even if it is listed as an emergency contact or
    // spouse, since the first question alone decides about it.
    for (const qint64 contact : contactsToRemove(readContacts(custom, common, code, ownContact), ticked(1), ticked(2)))
        if (contact != ownContact && !usedByOthers(custom, common, contact, code, ownContact))
            others << contact;

    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Deleting"), true);
    // A local object whose destructor closes the progress display, so it also ends when the unit
    // throws.
    struct ProgressEnd
    {
        ~ProgressEnd() { TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), true); }
    } progressEnd;
    // The employee's rows and the contact changes are one unit: a failure leaves all of them.
    Engine::Table &contacts = commonOf().table(QStringLiteral("FcomContact"));
    // The contact cursor is listed as touched along with the staff dataset, because
    // keepAsOtherContact may leave it in edit when a post fails.
    runAsOneUnit(module, {&staff, &contacts}, [&] {
        removeAssociatedEntries(module, code, QStringLiteral("Staff"));
        // A pending edit is posted before the refresh, which needs the dataset out of edit state.
        Custom::PostIfEditing(staff);
        staff.refresh();
        // The refresh can leave the cursor on another row, and deleteRecord removes whichever row
        // is current. Without this search a different employee could be deleted; throwing also
        // brings back the entries already removed.
        if (!staff.locate(QStringLiteral("Code"), code))
            throw Engine::NotFound(QStringLiteral("The employee %1 is no longer there").arg(code));
        staff.deleteRecord();
        if (ticked(0)) {
            if (ownContactGoes)
                removeContact(ownContact);
        } else {
            keepAsOtherContact(ownContact);
        }
        for (const qint64 contact : std::as_const(others))
            removeContact(contact);
    });
    // Reached only after the unit has succeeded; a failure leaves by exception and keeps the mark
    // as it was.
    module.marks().edits.sync.lastStaff = 0;
}

} // namespace RecordRules
