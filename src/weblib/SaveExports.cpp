/*
 * Carries out a save request from its pairs text: finds the record by its Code or creates one,
 * writes the pairs, posts it and then saves the sub-records that came along. The differences
 * between the exports lie in the Exports array and in two switches, one for creating and one for
 * sub-records, so save() is a single path for them all. The main record is posted first because
 * the sub-records hang on codes read from it. A failure cancels the pending edits and comes back
 * as message text in place of a result.
 */
#include "SaveExports.h"

#include "EmployeeExports.h"
#include "PairWriter.h"
#include "TDMDLL.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/TransactionScope.h"
#include "shared/CommonDataShare.h"
#include "shared/DataSetShare.h"
#include "shared/NameFormat.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/CustomDataShare.h"
#include "shared/custom/CustomShare.h"
#include "shared/custom/RuleSupport.h"

#include <QStringList>
#include <vector>

namespace SaveExports {

namespace {

// How a request without a Code gets its row. History and Case draw a number from the export's
// counter and file; the other three leave the numbering to the routine that creates the record.
enum class Create { Employee, Contact, Company, History, Case };
enum SubRecordKinds { None = 0, Addresses = 1, Phones = 2, Emergencies = 4, IncidentEmployees = 8 };

// One export: its table, how a record is created, the word of its not-found message, what it
// saves besides the record, whether it is one transaction, and the tables it opens first.
struct SaveExport
{
    Export which;
    const char *table;
    Create create;
    int counter; // the key counter of History and Case records
    const char *file;
    // Passed on to AppendCaseEntry; of the exports here only Hazard (6) and Incident (7) have one.
    int caseKind;
    const char *recordWord;
    int subRecords;
    bool transaction;
    // Opened or refreshed in this order before the transaction begins and before the record is
    // searched.
    std::vector<const char *> opened;
    // The tables whose pending edit is cancelled when the save fails. They are also handed to the
    // transaction scope.
    std::vector<const char *> cancelled;
};

const SaveExport Exports[] = {
    {Export::Employee, "TStaff", Create::Employee, 301, "Staff.DAT", 0, "Employee", Addresses | Phones | Emergencies, true,
     {"FcomCompanyWork", "FContactLookup", "TcomTableCode", "TcomAddress", "TcomPhone", "TcomContact", "FPositionWork",
      "FPositionStaffWork", "TLocation", "TStaff"},
     {"TStaff", "TcomAddress", "TcomPhone", "TStaffEmergency"}},
    {Export::Contact, "TcomContact", Create::Contact, 0, "Contact.DAT", 0, "Contact", Addresses | Phones, true,
     {"TcomTableCode", "TcomContact", "FcomCompanyWork", "FContactLookup", "TcomAddress", "TcomPhone"},
     {"TcomContact", "TcomAddress", "TcomPhone"}},
    {Export::Company, "FcomCompanyWork", Create::Company, 0, "Company.DAT", 0, "Contact", Addresses | Phones, true,
     {"TcomTableCode", "FcomCompanyWork", "TcomAddress", "TcomPhone"}, {"FcomCompanyWork", "TcomAddress", "TcomPhone"}},
    {Export::Education, "TStaffEducation", Create::History, 302, "Education.DAT", 0, "Education", None, false,
     {"TStaffEducation", "TcomTableCode", "TStaff", "FcomCompanyWork", "TcomContact", "TLocation", "TArea", "QUserList"},
     {"TStaffEducation"}},
    {Export::Performance, "TStaffPerformance", Create::History, 304, "Performance.DAT", 0, "Performance", None, false,
     {"TStaffPerformance", "TcomTableCode", "TStaff", "TArea", "TEquipment", "FContactStaffLookup"}, {"TStaffPerformance"}},
    {Export::Hazard, "THazard", Create::Case, 821, "Hazard.DAT", 6, "Hazard", None, false,
     {"THazard", "TcomTableCode", "TArea", "TEquipment", "FContactStaffLookup", "TcomContact"}, {"THazard"}},
    {Export::Incident, "TIncident", Create::Case, 822, "Incident.DAT", 7, "Incident", IncidentEmployees, true,
     {"TIncident", "TcomTableCode", "TArea", "TEquipment", "THazard", "FContactStaffLookup", "TcomContact"},
     {"TIncident", "TIncidentEmployee"}},
};

const SaveExport &exportOf(Export which)
{
    for (const SaveExport &e : Exports) {
        if (e.which == which)
            return e;
    }
    throw Engine::NotFound(QStringLiteral("Unknown save export"));
}

QString text(const char *name)
{
    return QLatin1String(name);
}

[[noreturn]] void notFound(const QString &word, qint64 code)
{
    throw Engine::NotFound(QStringLiteral("%1 record \"Code = %2\" is not found").arg(word).arg(code));
}

// The contact of the program user the call names (its User pair, else the last web user).
qint64 requesterContact(TDMDLL &dm, const QString &pairs)
{
    // The loop does not stop at the first match, so a later User pair wins. An empty one also
    // replaces the last web user, and the answer is then 0.
    QString user = dm.currentUserCode;
    for (const QString &word : pairs.split(QLatin1Char('~'), Qt::SkipEmptyParts)) {
        if (word.section(QLatin1Char('^'), 0, 0).compare(QLatin1String("User"), Qt::CaseInsensitive) == 0)
            user = word.section(QLatin1Char('^'), 1);
    }
    if (user.isEmpty())
        return 0;
    Engine::DataSet &users = dm.dataSet(QStringLiteral("QUserList"));
    TovrinCommonShare::OpenOrRefresh(users);
    // 0 means no known requester: either there is no user name or the user list does not hold it.
    // The save goes on without one.
    if (!users.locate(QStringLiteral("Code"), QVariant(user), Engine::LocateOption::CaseInsensitive))
        return 0;
    return users.fieldValue(QStringLiteral("ContactCode")).toLongLong();
}

// Each entry edits the owner's row of its type, or appends one.
void SaveSubRecords(Engine::DataSet &table, const QVariant &ownerCode, const QStringList &entries, const QString &kindWord)
{
    // Returning early keeps a save without such entries from opening or refreshing the table.
    if (entries.isEmpty())
        return;
    TovrinCommonShare::OpenOrRefresh(table);
    for (const QString &entry : entries) {
        try {
            const qint64 type = PairWriter::GetPairValueInt(QStringLiteral("Type"), entry);
            if (type == -1)
                throw Engine::NotFound(QStringLiteral("\"%1 Type\" field is not found").arg(kindWord));
            // Owner and type together identify a row, so an owner has one row per type here. For
            // owner 40 the entry "Type^2~Number^555" edits the row with Code 40 and Type 2, or
            // appends it if there is none.
            if (table.locate(QStringLiteral("Code;Type"), {ownerCode, type})) {
                table.edit();
            } else {
                table.append();
                table.fieldByName(QStringLiteral("Code"))->setValue(ownerCode);
                table.fieldByName(QStringLiteral("Type"))->setValue(type);
            }
            // Type is named as the key and so skipped: the row found has it already, and a new row
            // was given it just above.
            PairWriter::AssignPairsToTable(QStringLiteral("Type"), entry, table, nullptr);
            table.post();
        } catch (...) {
            // AssignPairsToTable cancels only its own failures. This also covers a post refused by
            // a check or by the database, and the exception goes on so that the whole save fails.
            TDMDLL::CancelPendingEdit(table);
            throw;
        }
    }
}

void saveAddressesAndPhones(TDMDLL &dm, const QVariant &addressSet, const QVariant &phoneSet,
                            const PairWriter::SubRecords &subs)
{
    SaveSubRecords(dm.dataSet(QStringLiteral("TcomAddress")), addressSet, subs.address, QStringLiteral("Address"));
    SaveSubRecords(dm.dataSet(QStringLiteral("TcomPhone")), phoneSet, subs.phone, QStringLiteral("Phone"));
}

// The emergency type posted last takes the first free one of the staff row's two slots.
void saveEmergencies(TDMDLL &dm, Engine::DataSet &staff, const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    Engine::DataSet &emergency = dm.dataSet(QStringLiteral("TStaffEmergency"));
    SaveSubRecords(emergency, staff.fieldValue(QStringLiteral("Code")), entries, QStringLiteral("Emergency"));
    // The table still stands on the row posted last, so this is the type of the last entry. With
    // entries of type 4 and then 5 and both slots empty, only 5 takes a slot.
    const qint64 type = emergency.fieldValue(QStringLiteral("Type")).toLongLong();
    Engine::Field *first = staff.fieldByName(QStringLiteral("SetEmergencyType1"));
    Engine::Field *second = staff.fieldByName(QStringLiteral("SetEmergencyType2"));
    if (type <= 0 || type == first->asInteger() || type == second->asInteger())
        return;
    // With slots 3 and 0, a last type of 5 goes into the second. When both are filled they stay as
    // they are.
    Engine::Field *slot = first->asInteger() == 0 ? first : second->asInteger() == 0 ? second : nullptr;
    if (!slot)
        return;
    // save() has already posted the employee, so the row must be put into edit again for the slot.
    staff.edit();
    slot->setValue(type);
    staff.post();
}

void saveEmployeeSubRecords(TDMDLL &dm, Engine::DataSet &staff, const PairWriter::SubRecords &subs)
{
    Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
    TovrinCommonShare::OpenOrRefresh(contacts);
    // The codes of the address and phone sets are read from the employee's contact, not from the
    // staff row. Without that contact both kinds are passed over, while the emergencies, which
    // hang on the employee's own Code, are still saved.
    if (contacts.locate(QStringLiteral("Code"), staff.fieldValue(QStringLiteral("ContactCode"))))
        saveAddressesAndPhones(dm, contacts.fieldValue(QStringLiteral("AddressCode")),
                               contacts.fieldValue(QStringLiteral("PhoneCode")), subs);
    saveEmergencies(dm, staff, subs.emergency);
}

// The victims of the incident: the full names of its people's contacts.
void refreshVictimNames(TDMDLL &dm, Engine::DataSet &incident)
{
    Engine::DataSet &people = dm.dataSet(QStringLiteral("TIncidentEmployee"));
    Engine::DataSet &contacts = dm.dataSet(QStringLiteral("TcomContact"));
    Engine::DataSet &companies = dm.dataSet(QStringLiteral("FcomCompanyWork"));
    TovrinCommonShare::OpenOrRefresh(contacts);
    TovrinCommonShare::OpenOrRefresh(companies);
    // Leaves only this incident's people visible until the function returns, so the names of other
    // incidents' victims stay out.
    RuleSupport::ScopedFilter ofIncident(
        people, QStringLiteral("IncidentCode = %1").arg(incident.fieldValue(QStringLiteral("Code")).toLongLong()));
    CustomDataShare::RefreshVictimNames(people, incident, contacts, companies);
}

void saveIncidentEmployees(TDMDLL &dm, Engine::DataSet &incident, const QStringList &entries)
{
    if (entries.isEmpty())
        return;
    Engine::DataSet &people = dm.dataSet(QStringLiteral("TIncidentEmployee"));
    for (const char *name : {"TIncidentEmployee", "FPositionStaffWork", "FPositionWork", "TStaff"})
        TovrinCommonShare::OpenOrRefresh(dm.dataSet(QLatin1String(name)));
    const QString incidentCode = incident.fieldValue(QStringLiteral("Code")).toString();
    for (const QString &entry : entries) {
        const qint64 code = PairWriter::GetPairValueInt(QStringLiteral("Code"), entry);
        // A missing Code gives -1 and is treated like 0: a new person is appended and numbered by
        // the table's NewRecord rule. A positive Code must exist.
        if (code <= 0) {
            people.append();
        } else {
            if (!people.locate(QStringLiteral("Code"), QVariant(code)))
                notFound(QStringLiteral("Incident Employee"), code);
            people.edit();
        }
        // The link to the incident is written as one more pair in front. For incident 15 the entry
        // "Code^0~ContactCode^7" becomes "IncidentCode^15~Code^0~ContactCode^7", of which Code is
        // skipped as the key.
        PairWriter::AssignPairsToTable(QStringLiteral("Code"), QStringLiteral("IncidentCode^") + incidentCode
                                                                   + QLatin1Char('~') + entry, people, nullptr);
        people.post();
    }
    // Waits until the last person is posted, so that the names are built from the full set.
    refreshVictimNames(dm, incident);
}

// Draws and appends the new record, left in insert or edit; returns the export's result.
QString createRecord(TDMDLL &dm, const SaveExport &e, Engine::DataSet &table, const QString &pairs, QString &caseCode)
{
    switch (e.create) {
    case Create::Employee:
        return QStringLiteral("Code^%1").arg(EmployeeExports::NewEmployee(dm));
    case Create::Contact: {
        const qint64 code = CommonDataShare::ContactNewEntryShare(QStringLiteral("HROther"), QString(), dm.companyCode(),
                                                                  dm.contactCursors(), false, false);
        // The new contact is created through other cursors, so the row has to be found in this
        // table before it can be edited.
        if (code <= 0 || !table.locate(QStringLiteral("Code"), QVariant(code)))
            throw Engine::EngineError(QStringLiteral("Cannot create the contact"));
        table.edit();
        return QStringLiteral("Code^%1").arg(code);
    }
    case Create::Company: {
        const qint64 code = CommonDataShare::CompanyNewEntryShare(QString(), dm.table(QStringLiteral("FcomCompanyWork")),
                                                                  dm.keyCursors());
        if (code <= 0)
            throw Engine::EngineError(QStringLiteral("Cannot create the company"));
        // If the table is already in edit it is taken to stand on the new company. Searching then
        // would move it off that row, so it is searched only when no edit is open.
        if (!table.isEditing()) {
            if (!table.locate(QStringLiteral("Code"), QVariant(code)))
                throw Engine::EngineError(QStringLiteral("Cannot create the company"));
            table.edit();
        }
        return QStringLiteral("Code^%1").arg(code);
    }
    case Create::History: {
        const qint64 key = dm.nextKey(e.counter, text(e.file));
        // Only Education (counter 302) records who asked for it; Performance is appended with 0.
        const qint64 requester = e.counter == 302 ? requesterContact(dm, pairs) : 0;
        CustomShare::AppendHistoryEntry(key, 0, e.counter, table, requester);
        return {};
    }
    case Create::Case: {
        const qint64 key = dm.nextKey(e.counter, text(e.file));
        CustomShare::AppendCaseEntry(e.caseKind, table, dm.dataSet(QStringLiteral("TcomTableCode")), key);
        // Kept aside because the pairs written later may blank the field; save() then puts it
        // back.
        caseCode = table.fieldValue(QStringLiteral("CaseCode")).toString();
        return caseCode.isEmpty() ? QString()
                                  : QStringLiteral("CaseCode^%1").arg(TovrinCommonShare::DigitsToInt(caseCode));
    }
    }
    return {};
}

void saveSubRecords(TDMDLL &dm, const SaveExport &e, Engine::DataSet &table, const PairWriter::SubRecords &subs)
{
    // Only the kinds an export handles are saved. Sub-record words of another kind, such as an
    // emergency sent with a contact, are collected but go no further.
    switch (e.which) {
    case Export::Employee:
        saveEmployeeSubRecords(dm, table, subs);
        break;
    case Export::Contact:
    case Export::Company:
        saveAddressesAndPhones(dm, table.fieldValue(QStringLiteral("AddressCode")),
                               table.fieldValue(QStringLiteral("PhoneCode")), subs);
        break;
    case Export::Incident:
        saveIncidentEmployees(dm, table, subs.incidentEmployee);
        break;
    default:
        break;
    }
}

} // namespace

// A new record answers with its code, such as "Code^12" or a "CaseCode^" text; an edit, or a new
// Education or Performance record, answers with empty text. Error messages come back through the
// same string.
QString save(TDMDLL &dm, Export which, const QString &pairs)
{
    if (!dm.connected())
        return QStringLiteral("Cannot connect to DB");
    const SaveExport &e = exportOf(which);
    Engine::DataSet &table = dm.dataSet(text(e.table));
    QList<Engine::DataSet *> touched;
    for (const char *name : e.cancelled)
        touched << &dm.dataSet(text(name));
    try {
        // Read first, so a Code that is no integer fails before a table is opened or a number
        // drawn.
        const qint64 code = PairWriter::GetPairValueInt(QStringLiteral("Code"), pairs);
        for (const char *name : e.opened)
            TovrinCommonShare::OpenOrRefresh(dm.dataSet(text(name)));
        // Exports that save a single record pass no database, so they run without a transaction of
        // their own.
        Engine::TransactionScope unit(e.transaction ? dm.database() : nullptr, touched);
        QString result;
        QString caseCode;
        if (code == -1) {
            result = createRecord(dm, e, table, pairs, caseCode);
        } else {
            // Only a missing Code (or -1) creates a record. "Code^0" is searched like other codes
            // and ends in the not-found message unless such a row exists.
            if (!table.locate(QStringLiteral("Code"), QVariant(code)))
                notFound(text(e.recordWord), code);
            table.edit();
        }
        PairWriter::SubRecords subs;
        PairWriter::AssignPairsToTable(QStringLiteral("Code"), pairs, table, &subs);
        // Pairs holding "CaseCode^" with no value would leave a new case without its code, so the
        // one drawn at creation is set again. In an edit caseCode is empty and nothing is
        // restored.
        if (!caseCode.isEmpty() && table.fieldValue(QStringLiteral("CaseCode")).toString().isEmpty())
            table.fieldByName(QStringLiteral("CaseCode"))->setValue(caseCode);
        table.post();
        saveSubRecords(dm, e, table, subs);
        // Comes after the sub-records, so in a transaction a failure in one of them keeps the main
        // record from being committed as well.
        unit.commit();
        return result;
    } catch (const std::exception &error) {
        // The transaction scope was left before this handler began, so these cancels come after
        // its own end. They also cover failures from before it was set up.
        for (Engine::DataSet *dataSet : touched)
            TDMDLL::CancelPendingEdit(*dataSet);
        return QString::fromUtf8(error.what());
    }
}

} // namespace SaveExports
