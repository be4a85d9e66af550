/*
 * Derives and checks a record's fields as it is posted, and reacts to single field changes while
 * it is being filled. registerHandlers puts the handlers into the module under names, and
 * bindFieldEvents ties the OnChange ones to their fields. Which table gets which rule is mostly
 * data: arrays keyed by table name, walked by small functions that pass over the rows of other
 * tables. The handlers share the module's datasets, so a rule that searches a lookup table also
 * moves that table's current row. A failed check throws out of the handler, which stops the post.
 */
#include "RecordRules.h"

#include "TDMDLL.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "platform/Clock.h"
#include "shared/CommonDataShare.h"
#include "shared/DataSetShare.h"
#include "shared/NameFormat.h"
#include "shared/ShareDates.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <QStringList>
#include <vector>

namespace RecordRules {

namespace {

// A code the record names must be the Code of a row of the lookup table (of the code list, when
// one is given). zeroLooksUp: 0 is looked up too (the leave checks); otherwise 0 passes.
struct CodeCheck
{
    const char *table;
    const char *field;
    const char *lookup;
    // Used for the message alone: a LocationCode of 7 without a row gives "There is no Location
    // for LocationCode = 7".
    const char *item;
    int list = 0;
    bool zeroLooksUp = false;
};

// One row per field to check, and a table may have several. A row whose field the record lacks is
// passed over without a message, so the spelling of a field name here matters.
// FContactStaffLookup, FContactLookup and TcomContact all serve as lookups for contacts; which one
// a row names decides which codes it accepts.
const CodeCheck CodeChecks[] = {
    {"TStaff", "LocationCode", "TLocation", "Location"},
    {"TStaff", "PositionCode", "FPositionWork", "Position"},
    {"TStaff", "RemHrsWorkedType", "TcomTableCode", "Duration", 352},
    {"TStaff", "sprProvider", "FcomCompanyWork", "Company"},
    {"TcomContact", "CompanyCode", "FcomCompanyWork", "Company"},
    {"TcomContact", "SpouseCode", "FContactLookup", "Contact"},
    {"FContactLookup", "CompanyCode", "FcomCompanyWork", "Company"},
    {"FContactLookup", "SpouseCode", "FContactLookup", "Contact"},
    {"TStaffLeave", "StaffCode", "TStaff", "Employee", 0, true},
    {"TStaffLeave", "LeaveCode", "TcomTableCode", "Leave type", 365, true},
    {"TStaffLeave", "DurationType", "TcomTableCode", "Duration type", 352, true},
    {"TStaffLeave", "ApprovedBy", "TcomContact", "Contact", 0, true},
    {"TStaffLeave", "TakenEnteredBy", "TcomContact", "Contact", 0, true},
    {"TStaffEducation", "StaffCode", "TStaff", "Employee"},
    {"TStaffEducation", "CourseCode", "TcomTableCode", "Course", 351},
    {"TStaffEducation", "CompanyCode", "FcomCompanyWork", "Company"},
    {"TStaffEducation", "FacilitatorCode", "TcomContact", "Contact"},
    {"TStaffEducation", "AreaCode", "TArea", "Area"},
    {"TStaffEducation", "LocationCode", "TLocation", "Location"},
    {"TStaffPerformance", "StaffCode", "TStaff", "Employee"},
    {"TStaffPerformance", "PerformCode", "TcomTableCode", "Performance Type", 371},
    {"TStaffPerformance", "PerformedBy", "FContactStaffLookup", "Contact"},
    {"TStaffPerformance", "FollowBy", "FContactStaffLookup", "Contact"},
    {"TStaffEmergency", "Type", "TcomTableCode", "Emergency Contact Type", 343},
    {"TStaffEmergency", "ContactCode", "TcomContact", "Emergency Contact"},
    {"TStaffEmergency", "SetAddressType", "TcomTableCode", "Emergency Contact Type", 45},
    {"TStaffEmergency", "SetPhoneType", "TcomTableCode", "Emergency Contact Type", 46},
    {"TIncident", "AreaCode", "TArea", "Area"},
    {"TIncident", "EquipmentCode", "TEquipment", "Equipment"},
    {"TIncident", "HazardCode", "THazard", "Hazard"},
    {"TIncident", "AssignTo", "FContactStaffLookup", "Contact"},
    {"TIncident", "NotifyBy", "FContactStaffLookup", "Contact"},
    {"TIncident", "WitnessCode", "TcomContact", "Contact"},
    {"TIncident", "Witness2Code", "TcomContact", "Contact"},
    {"TIncidentEmployee", "ContactCode", "TcomContact", "Victim"},
    {"TIncidentEmployee", "ReportingTo", "TcomContact", "Reporting To"},
    {"THazard", "AreaCode", "TArea", "Area"},
    {"THazard", "EquipmentCode", "TEquipment", "Equipment"},
    {"THazard", "ReportBy", "FContactStaffLookup", "Contact"},
    {"THazard", "ReportTo", "FContactStaffLookup", "Contact"},
    {"THazard", "CloseBy", "TcomContact", "Contact"},
    {"THazard", "AssignTo", "TcomContact", "Contact"},
};

// A short code taken from the code list by the long text beside it (null when the list has no
// such text); an empty short code stays empty.
struct LookupText
{
    const char *table;
    const char *shortField;
    int list;
    const char *longField;
};

// The list number belongs to the one field beside it: the same long text may stand in list 855 and
// in list 860, and each category must take its short code from its own list.
const LookupText LookupTexts[] = {
    {"TIncident", "CategoryShort", 855, "Category"},   {"TIncident", "Category2Short", 860, "Category2"},
    {"TIncident", "Category3Short", 861, "Category3"}, {"TIncident", "Category4Short", 862, "Category4"},
    {"TIncident", "Category5Short", 863, "Category5"}, {"TIncident", "Category6Short", 892, "Category6"},
    {"TIncident", "Category7Short", 893, "Category7"}, {"TIncident", "Category8Short", 894, "Category8"},
    {"TIncident", "Category9Short", 895, "Category9"}, {"THazard", "CategoryShort", 850, "Category"},
    {"THazard", "Category2Short", 852, "Category2"},   {"THazard", "Category3Short", 853, "Category3"},
    {"THazard", "Category4Short", 891, "Category4"},
};

// Start and finish that must come in this order (a finish before its start is refused).
struct DateOrder
{
    const char *table;
    const char *start;
    const char *finish;
};

const DateOrder DateOrders[] = {
    {"TStaffLeave", "StartDate", "FinishDate"},
    {"TStaffEducation", "StartDate", "FinishDate"},
    {"TIncident", "OccurDate", "CloseDate"},
};

// A memo and its plain copy: whichever of the two changed is copied into the other.
const char *const MemoPairs[][2] = {
    {"TcomContact", "Notes"},       {"TStaffLeave", "Notes"},     {"TStaffEducation", "Notes"},
    {"TStaffPerformance", "Notes"}, {"TStaffPerformance", "Purpose"}, {"TIncident", "Notes"},
    {"TIncident", "OccurrenceNotes"}, {"TIncidentEmployee", "Detail"}, {"THazard", "Notes"},
    {"TLocation", "Notes"},         {"TStaff", "payNotes"},
};

// New rows numbered from their counter when they come without a code.
const struct { const char *table; int counter; const char *file; } NewKeys[] = {
    {"TStaffLeave", 365, "Leave.DAT"},
    {"TIncidentEmployee", 826, "IncidentEmployee.DAT"},
};

// A new row has no earlier values to compare with, so there a field counts as changed as soon as
// it is filled. In an edited row, clearing a field is a change too, since null differs from the
// old value.
bool changed(const Engine::DataSet &record, const Engine::Field &field)
{
    return record.state() == Engine::DataSetState::Insert ? !field.isNull() : field.value() != field.oldValue();
}

// On success the lookup is left standing on the row found, so code that relies on the current row
// of that table must not run a check in between.
bool codeExists(TDMDLL &dm, const CodeCheck &check, const QVariant &code)
{
    // A search reads the database, so an open table needs no refresh first.
    Engine::DataSet &lookup = dm.dataSet(QLatin1String(check.lookup));
    if (!lookup.isActive())
        lookup.open();
    if (check.list == 0)
        return lookup.locate(QStringLiteral("Code"), code);
    // The list is matched together with the code, so a code known only under another list is
    // refused: LeaveCode 12 needs a row with Code 12 and ParentCode 365.
    return lookup.locate(QStringLiteral("Code;ParentCode"), {code, check.list});
}

// The checks run in the order of the array and the first failure throws, so a record with two bad
// codes reports only the earlier one.
void checkCodes(TDMDLL &dm, const QString &table, Engine::DataSet &record)
{
    for (const CodeCheck &check : CodeChecks) {
        if (table.compare(QLatin1String(check.table), Qt::CaseInsensitive) != 0)
            continue;
        const Engine::Field *field = record.findField(QLatin1String(check.field));
        // Null passes in every check. Without zeroLooksUp, 0 and negative values pass as "none":
        // LocationCode 0 in TStaff is accepted. With it they are searched like other codes, so
        // StaffCode 0 in TStaffLeave throws unless TStaff has a row with Code 0.
        if (!field || field->isNull() || (!check.zeroLooksUp && field->asInteger() <= 0))
            continue;
        if (!codeExists(dm, check, field->asInteger()))
            throw Engine::NotFound(QStringLiteral("There is no %1 for %2 = %3")
                                       .arg(QLatin1String(check.item), QLatin1String(check.field), field->asString()));
    }
}

// The long text decides and the short code that came with the record is replaced. An incident with
// CategoryShort "AB" and Category "Slip" is looked up in list 855 by "Slip", in any letter case,
// and takes that row's DescriptionShort in place of "AB".
void fillLookupTexts(TDMDLL &dm, const QString &table, Engine::DataSet &record)
{
    Engine::DataSet &codes = dm.dataSet(QStringLiteral("TcomTableCode"));
    for (const LookupText &lookup : LookupTexts) {
        if (table.compare(QLatin1String(lookup.table), Qt::CaseInsensitive) != 0)
            continue;
        Engine::Field *shortField = record.findField(QLatin1String(lookup.shortField));
        const Engine::Field *longField = record.findField(QLatin1String(lookup.longField));
        // An empty short code means there is nothing to derive, even when the long text is filled.
        // The code list is opened only past this point, so records without such fields do not
        // touch it.
        if (!shortField || !longField || shortField->asString().isEmpty())
            continue;
        TovrinCommonShare::OpenOrRefresh(codes);
        if (codes.locate(QStringLiteral("ParentCode;DescriptionLong"), {lookup.list, longField->asString()},
                         Engine::LocateOption::CaseInsensitive))
            shortField->setValue(codes.fieldValue(QStringLiteral("DescriptionShort")));
        else
            shortField->clear();
    }
}

void checkDateOrder(const QString &table, Engine::DataSet &record)
{
    for (const DateOrder &order : DateOrders) {
        if (table.compare(QLatin1String(order.table), Qt::CaseInsensitive) != 0)
            continue;
        const Engine::Field *start = record.findField(QLatin1String(order.start));
        const Engine::Field *finish = record.findField(QLatin1String(order.finish));
        // Both dates must be there to be compared, and equal dates pass: a leave from 10 May to 10
        // May is accepted, while a finish on 9 May throws "The FinishDate is before the
        // StartDate".
        if (start && finish && !start->isNull() && !finish->isNull() && finish->asDate() < start->asDate())
            throw Engine::ConversionError(QStringLiteral("The %1 is before the %2")
                                              .arg(finish->fieldName(), start->fieldName()));
    }
}

void mirrorNotes(const QString &table, Engine::DataSet &record)
{
    for (const auto &pair : MemoPairs) {
        if (table.compare(QLatin1String(pair[0]), Qt::CaseInsensitive) != 0)
            continue;
        Engine::Field *memo = record.findField(QLatin1String(pair[1]));
        // The copy is found by name alone: "Notes" is paired with "NotesPlain", "payNotes" with
        // "payNotesPlain". A table that lacks either field is left as it is.
        Engine::Field *plain = record.findField(QLatin1String(pair[1]) + QLatin1String("Plain"));
        if (!memo || !plain)
            continue;
        // The memo is asked first, so when both were changed its text wins and the plain one is
        // overwritten. Clearing the memo in an edit also clears the plain copy.
        if (changed(record, *memo))
            plain->setValue(memo->value());
        else if (changed(record, *plain))
            memo->setValue(plain->value());
    }
}

// The employee's derived fields: date parts, the termination flag.
void staffDates(Engine::DataSet &staff)
{
    // The prefix names both the source and the derived fields: "Hire" reads HireDate and is handed
    // on so that the parts of that date are written.
    for (const char *prefix : {"Birth", "Hire", "Terminate"}) {
        Engine::Field *date = staff.findField(QLatin1String(prefix) + QLatin1String("Date"));
        if (date && changed(staff, *date))
            TovrinCommonShare::ShareWriteYrMthDay(*date, QLatin1String(prefix));
    }
    const Engine::Field *terminate = staff.findField(QStringLiteral("TerminateDate"));
    // Set at every post, not just when the date changed, because it also depends on today. The
    // last day itself does not count as terminated: with today 10 May, a TerminateDate of 10 May
    // gives false, 9 May gives true and an empty one false.
    if (Engine::Field *flag = staff.findField(QStringLiteral("TerminateFlag")); flag && terminate)
        flag->setValue(!terminate->isNull() && terminate->asDate() < Clock::now().date());
}

// Replaces whatever FullName held. Surname "Lee", FirstName "Ann" and Title "Ms" give "Lee, Ann
// Ms"; the separators are written even where a part is empty.
void contactFullName(Engine::DataSet &contact)
{
    Engine::Field *fullName = contact.findField(QStringLiteral("FullName"));
    if (!fullName)
        return;
    fullName->setValue(contact.fieldValue(QStringLiteral("Surname")).toString() + QLatin1String(", ")
                       + contact.fieldValue(QStringLiteral("FirstName")).toString() + QLatin1Char(' ')
                       + contact.fieldValue(QStringLiteral("Title")).toString());
}

// "HD,AR" gives the long names of those body parts, in that order.
void bodyParts(TDMDLL &dm, Engine::DataSet &person)
{
    Engine::Field *shortParts = person.findField(QStringLiteral("BodyPartsShort"));
    Engine::Field *longParts = person.findField(QStringLiteral("BodyParts"));
    if (!shortParts || !longParts)
        return;
    Engine::DataSet &codes = dm.dataSet(QStringLiteral("TcomTableCode"));
    TovrinCommonShare::OpenOrRefresh(codes);
    QStringList names;
    // An empty short text gives no pieces, so the long names are emptied with it instead of
    // keeping those of an earlier save.
    for (const QString &piece : shortParts->asString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // The short codes belong to list 856. Each piece is searched just as it stands between the
        // commas, and one unknown piece fails the whole post before BodyParts is written.
        if (!codes.locate(QStringLiteral("ParentCode;DescriptionShort"), {856, piece}))
            throw Engine::NotFound(QStringLiteral("There is no Body part ") + piece);
        names << codes.fieldValue(QStringLiteral("DescriptionLong")).toString();
    }
    longParts->setValue(names.join(QLatin1Char(',')));
}

// Opens the look-up tables a rule reads that are not open yet (an open one keeps its place).
void openClosed(TDMDLL &dm, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        Engine::DataSet &lookup = dm.dataSet(QLatin1String(name));
        if (!lookup.isActive())
            lookup.open();
    }
}

// The victim's positions at the incident's occurrence (today without one), or a contact's job.
void positionAtTime(TDMDLL &dm, Engine::DataSet &person)
{
    const Engine::Field *contact = person.findField(QStringLiteral("ContactCode"));
    // Without a contact there is nobody to look up, and the position fields keep what they have.
    if (!contact || contact->isNull())
        return;
    Engine::DataSet &incident = dm.dataSet(QStringLiteral("TIncident"));
    // The date comes from the row TIncident stands on now, not from the victim's own IncidentCode.
    // A victim must therefore be posted while its incident is the current row, as the incident
    // export does by saving its people straight after the incident.
    const double date = incident.isActive() && !incident.isEmpty()
        ? TovrinCommonShare::DateNumber(*incident.fieldByName(QStringLiteral("OccurDate")))
        : TovrinCommonShare::EmptyDate();
    openClosed(dm, {"FPositionStaffWork", "FPositionWork", "TStaff", "TcomContact"});
    CustomDataShare::PositionAtTime(contact->asInteger(), person, dm.dataSet(QStringLiteral("FPositionStaffWork")), date,
                                    dm.dataSet(QStringLiteral("TStaff")), dm.dataSet(QStringLiteral("TcomContact")),
                                    dm.dataSet(QStringLiteral("FPositionWork")));
}

// The derived fields come first, then the checks, so the checks see the values that will be
// stored. The notes are mirrored last, so a refused record never gets that far.
void beforePost(TDMDLL &dm, const QString &table, Engine::DataSet &record)
{
    // The names come from the list in registerHandlers, spelled the same way, so an exact
    // comparison is enough here.
    if (table == QLatin1String("TcomContact") || table == QLatin1String("FContactLookup"))
        contactFullName(record);
    if (table == QLatin1String("TStaff"))
        staffDates(record);
    if (table == QLatin1String("TIncidentEmployee")) {
        positionAtTime(dm, record);
        bodyParts(dm, record);
    }
    fillLookupTexts(dm, table, record);
    checkCodes(dm, table, record);
    checkDateOrder(table, record);
    mirrorNotes(table, record);
}

// The address (phone) memo text of its parts.
void setMemo(Engine::DataSet &record, bool address)
{
    // The values travel as a plain list without names, so their position is what tells a street
    // from a suburb or an area code from a number. Reordering the parts would change the memo
    // text.
    QVariantList values;
    if (address) {
        for (const char *part : {"Street1", "Street2", "Suburb", "State", "PostCode", "Country"})
            values << record.fieldValue(QLatin1String(part));
        record.fieldByName(QStringLiteral("AddressMemo"))->setValue(TovrinCommonShare::ShareAddressArrayToString(QStringLiteral("Multi"), values));
    } else {
        for (const char *part : {"CountryCode", "AreaCode", "Number"})
            values << record.fieldValue(QLatin1String(part));
        record.fieldByName(QStringLiteral("PhoneMemo"))->setValue(TovrinCommonShare::SharePhoneArrayToString(values));
    }
}

// The employee whose contact owns this address (phone) set gets it in its flat field.
void copyIntoStaff(TDMDLL &dm, Engine::DataSet &record, bool address)
{
    const QString setField = address ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode");
    // The Code of an address or phone row names the set it belongs to, which rows of several types
    // share. Set 40 leads to the contact whose AddressCode is 40, say Code 7, and that one to the
    // employee whose ContactCode is 7.
    const QVariant set = record.fieldValue(QStringLiteral("Code"));
    Engine::DataSet &contacts = dm.dataSet(QStringLiteral("FContactLookup"));
    Engine::DataSet &staff = dm.dataSet(QStringLiteral("TStaff"));
    TovrinCommonShare::OpenOrRefresh(contacts);
    // A set that no contact owns, such as a company's, has no employee to update.
    if (!contacts.locate(setField, set))
        return;
    // An employee already being edited must not be moved to another row, so then the copy is made
    // only if the row under edit belongs to this contact. Otherwise the table is free and can be
    // searched.
    if (!staff.isEditing()) {
        TovrinCommonShare::OpenOrRefresh(staff);
        if (!staff.locate(QStringLiteral("ContactCode"), contacts.fieldValue(QStringLiteral("Code"))))
            return;
    } else if (staff.fieldValue(QStringLiteral("ContactCode")) != contacts.fieldValue(QStringLiteral("Code"))) {
        return;
    }
    if (address)
        CommonDataShare::AssignAddressFields(staff, record, set.toLongLong());
    else
        CommonDataShare::AssignPhoneFields(staff, record, set.toLongLong());
    // Posts the employee if the row is in edit by now, whether that edit began in the copy above
    // or was open before it. This post runs the TStaff rules of beforePost as well.
    if (staff.isEditing())
        staff.post();
}

// Runs as the row is appended, before its pairs are written. AssignPairsToTable skips the key, so
// the number drawn here stays.
void newKey(TDMDLL &dm, const QString &table, Engine::DataSet &record)
{
    for (const auto &rule : NewKeys) {
        if (table != QLatin1String(rule.table))
            continue;
        Engine::Field *code = record.fieldByName(QStringLiteral("Code"));
        // Null and 0 both count as having no code. A code already set is kept and no number is
        // drawn from the counter.
        if (code->isNull() || code->asInteger() == 0)
            code->setValue(dm.nextKey(rule.counter, QLatin1String(rule.file)));
    }
}

void parentFlag(Engine::DataSet &record)
{
    if (Engine::Field *flag = record.findField(QStringLiteral("ParentFlag")))
        flag->setValue(true);
}

// The field rules: a handler and the fields of one table whose change runs it.
struct FieldRule
{
    const char *handler;
    const char *table;
    std::vector<const char *> fields;
};

// The handler names must match those registered in registerHandlers letter for letter. The fields
// of one rule share one handler, which runs for whichever of them changed: a new Duration and a
// new DurationType both lead to the same calculation.
const FieldRule FieldRules[] = {
    {"TStaffNameChange", "TStaff", {"Surname", "PreferredName", "FirstName", "OtherNames", "Title"}},
    {"TStaffEmailChange", "TStaff", {"EmailAddress", "EmailAddress2"}},
    {"TStaffCompanyChange", "TStaff", {"CompanyCode"}},
    {"TStaffLeaveDurationChange", "TStaffLeave", {"Duration", "DurationType"}},
    {"TStaffLeaveCostChange", "TStaffLeave", {"Cost", "Contrib$", "Contrib%"}},
    {"TStaffEducationCostChange", "TStaffEducation", {"Cost", "Contrib$", "Contrib%"}},
    {"TIncidentActiveChange", "TIncident", {"OccurDate", "CloseDate"}},
};

} // namespace

void bindFieldEvents(TDMDLL &dm)
{
    for (const FieldRule &rule : FieldRules) {
        Engine::DataSet &table = dm.dataSet(QLatin1String(rule.table));
        for (const char *name : rule.fields) {
            // A field the table does not have is skipped, so such a rule simply stays unbound.
            if (Engine::Field *field = table.findField(QLatin1String(name)))
                dm.bindFieldEvent(*field, QStringLiteral("OnChange"), QLatin1String(rule.handler));
        }
    }
}

// The names are put together from table and event, so "TStaffLeave" gets "TStaffLeaveNewRecord",
// "TStaffLeaveAfterOpen" and "TStaffLeaveBeforePost". Most handlers keep a reference to the
// module, which must therefore outlive every call of them.
void registerHandlers(TDMDLL &dm)
{
    dm.registerFieldHandler(QStringLiteral("TStaffNameChange"), [&dm](Engine::Field &f) {
        Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
        TovrinCommonShare::OpenOrRefresh(contacts);
        CustomDataShare::BuildFullName(f, contacts, dm.dataSet(QStringLiteral("FPositionStaffWork")),
                                       dm.dataSet(QStringLiteral("FPositionWork")));
    });
    dm.registerFieldHandler(QStringLiteral("TStaffEmailChange"), [&dm](Engine::Field &f) {
        Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
        TovrinCommonShare::OpenOrRefresh(contacts);
        // The address goes to the employee's own contact, into the field of the same name as the
        // one that changed, so EmailAddress and EmailAddress2 need only one handler. With no such
        // contact nothing is copied.
        if (contacts.locate(QStringLiteral("Code"), f.dataSet()->fieldValue(QStringLiteral("ContactCode"))))
            CustomDataShare::SetCodeField(contacts, f.fieldName(), f.value());
    });
    dm.registerFieldHandler(QStringLiteral("TStaffCompanyChange"), [&dm](Engine::Field &f) {
        Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
        TovrinCommonShare::OpenOrRefresh(contacts);
        openClosed(dm, {"FcomRegistration", "FcomCompanyWork", "TcomAddress", "TcomPhone"});
        CustomDataShare::TStaffCompanyCodeChange(f, dm.dataSet(QStringLiteral("FcomRegistration")), contacts,
                                                 dm.dataSet(QStringLiteral("FcomCompanyWork")),
                                                 dm.table(QStringLiteral("TcomAddress")), dm.table(QStringLiteral("TcomPhone")),
                                                 true);
    });
    // The duration units the hours are reckoned in, read whenever the leave rows open.
    dm.registerHandler(QStringLiteral("TStaffLeaveAfterOpen"), [&dm](Engine::DataSet &) {
        Engine::DataSet &codes = dm.dataSet(QStringLiteral("TcomTableCode"));
        TovrinCommonShare::OpenOrRefresh(codes);
        // Limits the codes to list 352, the same list the DurationType of a leave row is checked
        // against. The filter object lives to the end of the handler, so the load below still runs
        // under it.
        RuleSupport::ScopedFilter units(codes, QStringLiteral("ParentCode = 352"));
        CustomDataShare::LoadCodeTableFloat(codes);
    });
    dm.registerFieldHandler(QStringLiteral("TStaffLeaveDurationChange"), [](Engine::Field &f) { CustomShare::DurationChange(f); });
    for (const char *name : {"TStaffLeaveCostChange", "TStaffEducationCostChange"})
        dm.registerFieldHandler(QLatin1String(name), [](Engine::Field &f) { CustomShare::CostContribChange(f); });
    // Runs for either date, and is given the names of both as well as the flag, so it does not
    // matter which of the two was written first.
    dm.registerFieldHandler(QStringLiteral("TIncidentActiveChange"), [](Engine::Field &f) {
        TovrinCommonShare::ShareDateActiveCheck(QStringLiteral("OccurDate"), QStringLiteral("CloseDate"),
                                                QStringLiteral("Active"), f);
    });

    // The checks, texts, date orders and memo pairs in the arrays above take effect for a table
    // only if its name is in this list. A new row in one of those arrays for another table needs
    // its name added here too.
    for (const char *name : {"TStaff", "TcomContact", "FContactLookup", "TStaffLeave", "TStaffEducation",
                             "TStaffPerformance", "TStaffEmergency", "TIncident", "TIncidentEmployee", "THazard"}) {
        const QString table = QLatin1String(name);
        // The table name is captured by value because the handler runs long after this loop has
        // ended.
        dm.registerHandler(table + QLatin1String("BeforePost"), [&dm, table](Engine::DataSet &d) { beforePost(dm, table, d); });
    }
    for (const auto &rule : NewKeys) {
        const QString table = QLatin1String(rule.table);
        dm.registerHandler(table + QLatin1String("NewRecord"), [&dm, table](Engine::DataSet &d) { newKey(dm, table, d); });
    }
    // The memo is made before the row is written so that it is stored with its parts. The copy
    // into the employee waits until after the post, so a row that was refused is not copied.
    for (const bool address : {true, false}) {
        const QString table = address ? QStringLiteral("TcomAddress") : QStringLiteral("TcomPhone");
        dm.registerHandler(table + QLatin1String("NewRecord"), [](Engine::DataSet &d) { parentFlag(d); });
        dm.registerHandler(table + QLatin1String("BeforePost"), [address](Engine::DataSet &d) { setMemo(d, address); });
        dm.registerHandler(table + QLatin1String("AfterPost"), [&dm, address](Engine::DataSet &d) { copyIntoStaff(dm, d, address); });
    }
}

} // namespace RecordRules
