#pragma once

#include <QString>
#include <QStringList>

class DataModule;
class MemIniFile;
class TtvnDBISAMTable;

namespace Engine {
class DataSet;
class Table;
}

// Record rules of the common data that both deliverables compile.
namespace CommonDataShare {

// The creation stamp, run from a table's new-record hook: CreatedBy gets the logged-in user's
// code and CreatedByEmployee the linked employee's name when they are known, CreatedWhen the
// time; a table without these fields is left alone.
void StampNewRecord(Engine::DataSet &table);

enum KeyMode { ReadKey = 1, NextKey = 2, SetKey = 3 };

// Reads (mode 1), advances (mode 2) or sets (mode 3) the key counter counterCode in the
// counter dataset (an open dataset over TableCode.DAT). In mode 2 with a table name, the check
// cursor is pointed at that table and codes already in use there are skipped; the counter
// always ends at the key handed out. Result: the key; -1 for a counter without a row or an
// unknown mode; -2 after a failure. Unless silent, failures raise a ShareError whose text
// begins "(C2) ". A locked counter row is waited for through the session's lock retries.
qint64 GetUniqueKey(Engine::Table &checkCursor, Engine::DataSet &counters, qint64 counterCode,
                    const QString &tableName, const QString &databaseName, const QString &sessionName,
                    int mode, qint64 stepOrValue, bool silent);

// Attempts at putting a locked counter row into edit before a draw gives up.
constexpr int CounterEditAttempts = 100;

// The two cursors every key draw needs: the check cursor, which the generator points at the
// numbered table, and an open dataset over TableCode.DAT.
struct KeyCursors
{
    Engine::Table &checkKey;
    Engine::DataSet &tableCode;
};

// What a new contact is written into. The visible-contacts list is the common data module's
// memContact; nullptr where there is none (the web library).
struct ContactCursors
{
    Engine::Table &contact;
    Engine::DataSet &company;
    KeyCursors keys;
    Engine::Table &address;
    Engine::Table &phone;
    Engine::DataSet *visibleContacts = nullptr;
    MemIniFile &options; // the options store
};

// Address and phone types of the sets (rows of Address.DAT and Phone.DAT).
enum SetType {
    BusinessAddress = 100,
    HomeAddress = 101,
    PhysicalAddress = 110,
    PostalAddress = 111,
    BusinessPhone = 105,
    HomePhone = 106,
    MobilePhone = 107,
    SwitchPhone = 115,
    FaxPhone = 116,
};

// A new contact of the type with its name ("Surname,FirstName,Title", each part trimmed, empty
// parts keep their place) and company. The contact, address-set and phone-set codes are drawn
// first; the contact row and, when bioAddress is 1, its copies of the company's street address
// and switchboard phone are then written in one transaction, so a failure leaves nothing. The
// row of the visible-contacts list is added after the commit, only for a user who sees
// subordinates only and while the list is open. Result: the code; the generator's value (0 or
// less) when no contact code could be drawn; -2 when the row could not be completed (silent).
// Not silent, a failure raises "(PRG) CommonDataShare.ContactNewEntryShare" with the cause.
qint64 ContactNewEntryShare(const QString &contactType, const QString &name, qint64 companyCode,
                            const ContactCursors &cursors, bool silent, bool visibleList);
// A new company that is its own parent, with new address and phone sets. Errors reach the
// caller; the result is the generator's value (0 or less) when no code could be drawn, and then
// no row is added.
qint64 CompanyNewEntryShare(const QString &companyName, Engine::Table &company, const KeyCursors &keys);
// Draw only: the code of a new address set (phone set). Silent, a failure gives -1.
qint64 AddressNewEntryShare(const KeyCursors &keys, bool silent);
qint64 PhoneNewEntryShare(const KeyCursors &keys, bool silent);

// Copies the address (phone) of the source set and type into the destination set and type,
// adding the destination row when it is missing; Notes only with copyNotes. Without a source row
// the destination is left alone. A failure cancels the destination's edit and, unless silent,
// raises "(PRG) CommonDataShare.DuplicateAddress" (DuplicatePhone) with the cause.
void DuplicateAddress(Engine::Table &address, qint64 sourceCode, int sourceType, qint64 destinationCode,
                      int destinationType, bool copyNotes, bool silent);
void DuplicatePhone(Engine::Table &phone, qint64 sourceCode, int sourceType, qint64 destinationCode,
                    int destinationType, bool copyNotes, bool silent);
// The fields those copies write (Notes apart), in their order.
const QStringList &AddressCopyFields();
const QStringList &PhoneCopyFields();

// Writes the address (phone) of the set whose type is that of the address (phone) table's current
// row into the record's flat display field of that type (AddressBusiness ...), as one line. A
// type without a flat field changes nothing; a set without a row of the type empties the field.
// The record is put into edit and not posted. Errors reach the caller.
void AssignAddressFields(Engine::DataSet &record, Engine::DataSet &address, qint64 addressCode);
void AssignPhoneFields(Engine::DataSet &record, Engine::DataSet &phone, qint64 phoneCode);

// "Victoria" gives "VIC" ...; names compare exactly, anything else comes back unchanged.
QString StateAbbreviation(const QString &stateName);

// Prepares a data module's tables before they are opened, in component order: every table-class
// table gets a field for each stored column it lacks (labels "Created By", "Created By Employee",
// "Created When" for the stamp) and is left closed, except the leave-export table and tables
// without a name; every table-class table gets StampNewRecord as its NewRecordHook. A failure
// raises "(PRG) CommonDataShare.RefreshDatasets: <component>" with the cause; the components
// after it are not prepared. The web library does not call it.
void RefreshDatasets(DataModule &module);
// One table: nothing when it has no fields at all (it makes its own when it opens).
void AddMissingFields(TtvnDBISAMTable &table);

} // namespace CommonDataShare
