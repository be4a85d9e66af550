/*
 * Carries address and phone changes of a company or location on to the records that show them, and
 * fills or empties an employee's business rows. A pass starts from a changed set row, walks the
 * location tree to find who inherits, rewrites those locations' flat columns and, as the
 * bioAddress option says, copies the row into contacts' business rows and then employees' flat
 * copies. Address and phone share one path, told apart by a SetKind entry. The passes move shared
 * work cursors freely, so a step must locate its row again after calling another. Creating a
 * company's first location and renaming it stand apart from this.
 */
#include "ContactAssociations.h"

#include "AddressPhoneSets.h"
#include "EmployeeFlatCopies.h"

#include "data/associations/RowSetWriter.h"
#include "data/trees/OrganisationTrees.h"
#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/GuardedUnit.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/KeyGenerator.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "platform/TreeService.h"
#include "shared/CommonDataShare.h"
#include "shared/NameFormat.h"
#include "shared/OptionValues.h"

#include <QSet>

#include <algorithm>
#include <optional>
#include <utility>

namespace ContactAssociations {

namespace {

// What differs between the address and the phone side of a pass.
struct SetKind
{
    const char *word;
    const char *setField;
    int mainType;     // the owner's street address or switchboard phone
    int businessType; // what a contact keeps of it
    int otherLocationType;
    bool address;
    const char *businessFlat; // the staff row's flat copy of the business row
};

// Address is entry 0 and phone entry 1; some routines below pick an entry by that index, so the
// order must not change.
const SetKind setKinds[] = {
    {"Address", "AddressCode", CommonDataShare::PhysicalAddress, CommonDataShare::BusinessAddress,
     CommonDataShare::PostalAddress, true, "AddressBusiness"},
    {"Phone", "PhoneCode", CommonDataShare::SwitchPhone, CommonDataShare::BusinessPhone, CommonDataShare::FaxPhone,
     false, "PhoneBusiness"},
};

// The word must match exactly, case included; an unknown word gives nullptr, on which the callers
// return without doing anything.
const SetKind *setKind(const QString &word)
{
    for (const SetKind &kind : setKinds)
        if (word == QLatin1String(kind.word))
            return &kind;
    return nullptr;
}

const QString Code = QStringLiteral("Code");

Engine::Table &setTable(const Cursors &cursors, const SetKind &kind)
{
    return kind.address ? cursors.addresses : cursors.phones;
}

// 0 or less turns off the default for a new assignment. 1 makes the company's set the source for
// its people; 2 makes the set that applies at the location of a person's position the source for
// employees, and the company's set the source for its other contacts.
qint64 bioAddress()
{
    return OptionValues::integer(QStringLiteral("bioAddress"));
}

// Gives 0 for a key that is not positive, for a missing row and for a null field, so callers test
// for "> 0" and need not tell these apart.
qint64 lookupCode(Engine::DataSet &dataSet, const QString &keyField, qint64 key, const QString &field)
{
    if (key <= 0)
        return 0;
    const QVariantList found = dataSet.lookup(keyField, {key}, field);
    return found.isEmpty() ? 0 : found.first().toLongLong();
}

// The destination row is of the business type whatever type the source has: a company's street
// address becomes the contact's business address.
void copySetRow(const Cursors &cursors, const SetKind &kind, qint64 source, int sourceType, qint64 destination)
{
    if (kind.address)
        CommonDataShare::DuplicateAddress(cursors.addresses, source, sourceType, destination, kind.businessType,
                                          false, false);
    else
        CommonDataShare::DuplicatePhone(cursors.phones, source, sourceType, destination, kind.businessType, false,
                                        false);
}

// Writes the set's row of the type into the record's flat column and posts the record.
void saveFlat(Engine::DataSet &record, Engine::Table &set, const SetKind &kind, qint64 setCode, int type)
{
    if (!CommonData::locateSetRow(set, setCode, type))
        return; // no row of the type: the flat column keeps what it has
    if (kind.address)
        CommonDataShare::AssignAddressFields(record, set, setCode);
    else
        CommonDataShare::AssignPhoneFields(record, set, setCode);
    // Posts only when the record is being edited at this point; otherwise there is nothing to
    // post.
    if (record.isEditing())
        record.post();
}

// The employee's flat copy of the contact's business row, when the contact is an employee.
void saveStaffFlat(const Cursors &cursors, const SetKind &kind, qint64 contactCode, qint64 contactSet)
{
    // Moves the staff cursor to the employee of the contact. A contact without a staff row is left
    // out quietly, as not every contact is an employee.
    if (contactCode > 0 && cursors.staff.locate(QStringLiteral("ContactCode"), contactCode))
        saveFlat(cursors.staff, setTable(cursors, kind), kind, contactSet, kind.businessType);
}

// One unit of work over the program's connections, or a part of the caller's.
bool runAtomically(const Cursors &cursors, const QString &where, const std::function<void()> &pass)
{
    // The unit is opened on the database of the address cursor. The list names the cursors the
    // passes move or write through; companies is only looked up and is not among them.
    return TovrinCommon::GuardedUnit(where, cursors.addresses.database(),
                                     {&cursors.staff, &cursors.locations, &cursors.positions, &cursors.assignments,
                                      &cursors.contacts, &cursors.addresses, &cursors.phones},
                                     pass);
}

// The keys of the rows the filter selects, taken before any of them is changed.
QList<qint64> keysUnder(Engine::DataSet &dataSet, const QString &filter, const QString &keyField)
{
    // The keys are collected first because a change made while looping could move a row out of the
    // filter and upset the position.
    TovrinCommon::ScopedFilter scope(dataSet, filter);
    QList<qint64> keys;
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        keys.append(dataSet.fieldByName(keyField)->asInteger());
    return keys;
}

// The location tree as the work cursor holds it.
// The locations' codes, parents and sets of one kind, read in one statement of those columns,
// without moving the cursor.
struct LocationSets
{
    QList<TreeService::Node> nodes;
    // A null set field is stored as 0, which the readers take as "no set of its own".
    QHash<qint64, qint64> sets; // by location
};

// Reading all rows in one go spares a locate per location later on. A null parent comes back as 0.
LocationSets locationSets(Engine::DataSet &locations, const QString &setField)
{
    LocationSets found;
    const QList<QVariantList> rows = locations.columnValues(
        {locations.fieldByName(Code), locations.fieldByName(QStringLiteral("ParentCode")), locations.fieldByName(setField)});
    found.nodes.reserve(rows.size());
    for (const QVariantList &row : rows) {
        const qint64 code = row.at(0).toLongLong();
        found.nodes.append({code, row.at(1).toLongLong()});
        found.sets.insert(code, row.at(2).toLongLong());
    }
    return found;
}

// The location and those of its descendants whose row of the type is the one that applies to it.
QList<qint64> inheritingLocations(const Cursors &cursors, const SetKind &kind, qint64 start, int type)
{
    Engine::Table &set = setTable(cursors, kind);
    const QString field = QLatin1String(kind.setField);
    // When the start inherits too, this owner is one of its ancestors, and the locations reached
    // are those below the start that draw on the same ancestor.
    const qint64 owner = CommonData::findApplicableSet(cursors.locations, set, start, type, field).ownerCode;
    QList<qint64> reached;
    const LocationSets locations = locationSets(cursors.locations, field);
    const TreeService tree(locations.nodes);
    // Example: 10 owns its row, its child 11 carries ParentFlag, its child 12 does not and 13
    // below 12 does. The walks end at 10, 10, 12 and 12, so starting from 10 only 10 and 11 are
    // reached; 13 follows 12 and must not get 10's text.
    for (qint64 location : QList<qint64>{start} + tree.collectNodeKeys(start)) {
        // A location without a set of its own has none to inherit through: its own applies.
        if (locations.sets.value(location) <= 0) {
            // The walk would stop at such a location as well, so testing it directly gives the
            // same answer without reading the set. It can equal the owner only when it is the
            // start itself.
            if (location == owner)
                reached.append(location);
            continue;
        }
        if (CommonData::findApplicableSet(cursors.locations, set, location, type, field).ownerCode == owner)
            reached.append(location);
    }
    return reached;
}

// The company's level-1 location: where a company's sets sit in the structure.
qint64 companyLocation(Engine::DataSet &locations, qint64 companyCode)
{
    // Gives 0 when the company has no level-1 row, which callers take as "not in the structure".
    const QVariantList found =
        locations.lookup(QStringLiteral("CompanyCode;Level"), {companyCode, 1}, Code);
    return found.isEmpty() ? 0 : found.first().toLongLong();
}

// Writes the owner's row into the flat column of each location reached. The text is read from the
// owner's set, not the start's, so a location whose own row is flagged as inheriting gets its
// ancestor's text.
void refreshLocations(const Cursors &cursors, const SetKind &kind, qint64 start, int type)
{
    Engine::Table &set = setTable(cursors, kind);
    const QString field = QLatin1String(kind.setField);
    const qint64 owner = CommonData::findApplicableSet(cursors.locations, set, start, type, field).ownerCode;
    const qint64 ownerSet = lookupCode(cursors.locations, Code, owner, field);
    for (qint64 location : inheritingLocations(cursors, kind, start, type)) {
        // The walks above have moved the cursor, so the location is found afresh before its row is
        // written; one that can no longer be found is skipped.
        if (!cursors.locations.locate(Code, location))
            continue;
        saveFlat(cursors.locations, set, kind, ownerSet, type);
    }
}

// The sets whose business row the writer now holds, read past the cursor in one statement over
// the codes' span and locked, those of other sets in the span left alone.
QSet<qint64> lockedBusinessRows(Associations::RowSetWriter &writer, const SetKind &kind, const QList<qint64> &sets)
{
    QSet<qint64> locked;
    // An empty result sends each row through the set cursor. The test for no sets must stay ahead
    // of the minimum and maximum below, which can't be taken of an empty list.
    if (sets.isEmpty() || !writer.usable())
        return locked;
    const QSet<qint64> wanted(sets.cbegin(), sets.cend());
    // Example: sets 40, 12 and 25 give the span 12 to 40. A business row of set 13 lies inside it,
    // but the predicate turns it down, so it is not locked.
    const auto [low, high] = std::minmax_element(sets.cbegin(), sets.cend());
    const QList<Associations::RowSetWriter::Match> span{{QStringLiteral("Type"), QStringLiteral("="), kind.businessType},
                                                        {Code, QStringLiteral(">="), *low},
                                                        {Code, QStringLiteral("<="), *high}};
    for (const Associations::RowSetWriter::StoredRow &row : writer.lockRowsWhere(
             {Code}, span, [&](const QVariantList &values) { return wanted.contains(values.at(0).toLongLong()); }))
        if (row.locked)
            locked.insert(row.values.at(0).toLongLong());
    return locked;
}

// The source row copied into the business row of each contact's set, then the employees' flat
// copies. The business rows nothing else holds are written as a set; a row another holds, or a
// set without a business row, goes through the set cursor (which waits, reports or appends).
void copyToContacts(const Cursors &cursors, const SetKind &kind, qint64 sourceSet, int type,
                    const QList<QPair<qint64, qint64>> &contactSets)
{
    Engine::Table &set = setTable(cursors, kind);
    const QStringList &fields = kind.address ? CommonDataShare::AddressCopyFields() : CommonDataShare::PhoneCopyFields();
    // The whole source row is read once, ahead of the writing, and is then the same for all
    // contacts.
    const QVariantList source = set.lookup(QStringLiteral("Code;Type"), {sourceSet, type}, fields.join(QLatin1Char(';')));
    if (source.isEmpty())
        return; // nothing to copy: every contact keeps what it has
    QVariantList values;
    // Values go on as text, so a null in the source arrives as an empty string.
    for (const QVariant &value : source)
        values << value.toString();
    QList<qint64> sets;
    for (const auto &[contact, contactSet] : contactSets)
        sets << contactSet;
    {
        Associations::RowSetWriter writer(set, {Code, QStringLiteral("Type")}, fields);
        const QSet<qint64> locked = lockedBusinessRows(writer, kind, sets);
        QList<qint64> throughCursor;
        // The write is tried only for a locked row. A row that isn't locked and one whose write
        // returns false both land in throughCursor, so no set is dropped.
        for (qint64 contactSet : std::as_const(sets))
            if (!locked.contains(contactSet) || !writer.write({contactSet, kind.businessType}, values))
                throughCursor << contactSet;
        // The writer is finished before the cursor copies begin, and its block closes before the
        // flat copies, so that the two ways of writing the same table do not overlap.
        writer.finish();
        for (qint64 contactSet : std::as_const(throughCursor))
            copySetRow(cursors, kind, sourceSet, type, contactSet);
    }
    // Every business row now holds the source's text: so does each employee's flat copy.
    const FlatCopy copy{QLatin1String(kind.businessFlat),
                        kind.address ? TovrinCommonShare::ShareAddressArrayToString(QStringLiteral("Single"), values.mid(0, 6))
                                     : TovrinCommonShare::SharePhoneArrayToString(values.mid(0, 3)),
                        !kind.address};
    // Returns the contacts whose flat copy was not written here. For these the loop below goes
    // through the staff cursor and reads the business row just stored, which is why the set rows
    // have to be complete by now.
    const QList<qint64> left = writeEmployeeFlats(cursors.staff, cursors.contacts, cursors.phones, contactSets, copy);
    const QSet<qint64> throughCursor(left.cbegin(), left.cend());
    for (const auto &[contact, contactSet] : contactSets)
        if (throughCursor.contains(contact))
            saveStaffFlat(cursors, kind, contact, contactSet);
}

using Match = Associations::StoredTable::Match;

// The columns of the rows that meet numeric conditions, read in one statement of those columns:
// past the cursor where it is a stored table (as its own filter, which the conditions replace,
// would not matter), else through its filter.
QList<QVariantList> rowsWhere(Engine::DataSet &dataSet, const QStringList &columns, const QList<Match> &where)
{
    // A dataset that is no table gives a null database and an empty name, and the filter further
    // down is used.
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    Associations::StoredTable stored(table ? table->database() : nullptr, table ? table->tableName() : QString());
    QList<QVariantList> rows;
    if (stored.isStored()) {
        for (Associations::StoredTable::Row &row : stored.select(columns, where))
            rows.append(std::move(row.values));
        return rows;
    }
    QStringList terms;
    // The values are put in without quotes, which suits numbers only. A span gives, for instance,
    // "(PositionCode >= 4) and (PositionCode <= 9)".
    for (const Match &match : where)
        terms << QStringLiteral("(%1 %2 %3)").arg(match.column, match.comparison, match.value.toString());
    TovrinCommon::ScopedFilter scope(dataSet, terms.join(QStringLiteral(" and ")));
    QList<Engine::Field *> fields;
    for (const QString &column : columns)
        fields << dataSet.fieldByName(column);
    return dataSet.columnValues(fields);
}

// The codes must not be empty, as the smallest and largest are read straight away; callers return
// before that. Codes 7, 3 and 9 give 3 to 9, so rows with code 5 come back too and the caller has
// to sort them out.
QList<Match> spanOf(const QString &column, const QList<qint64> &codes)
{
    const auto [low, high] = std::minmax_element(codes.cbegin(), codes.cend());
    return {{column, QStringLiteral(">="), *low}, {column, QStringLiteral("<="), *high}};
}

// The company's contacts (with otherContactsOnly those who are no employee) with their sets of
// the kind, those without one left out.
QList<QPair<qint64, qint64>> contactSetsOf(const Cursors &cursors, const SetKind &kind, qint64 companyCode,
                                           bool otherContactsOnly)
{
    const QStringList columns{Code, QLatin1String(kind.setField)};
    QList<QVariantList> rows;
    if (otherContactsOnly) {
        // The test on Type compares text, which the numeric conditions of rowsWhere can't express,
        // so this case goes through a filter on the contacts cursor.
        TovrinCommon::ScopedFilter scope(
            cursors.contacts, QStringLiteral("(CompanyCode = %1) and (Type <> 'HRStaff')").arg(companyCode));
        rows = cursors.contacts.columnValues({cursors.contacts.fieldByName(columns.at(0)),
                                              cursors.contacts.fieldByName(columns.at(1))});
    } else {
        rows = rowsWhere(cursors.contacts, columns, {{QStringLiteral("CompanyCode"), QStringLiteral("="), companyCode}});
    }
    QList<QPair<qint64, qint64>> found;
    // The left-out contacts matter: without this test a contact with set code 0 would be handed on
    // as a target for the copy.
    for (const QVariantList &row : std::as_const(rows))
        if (const qint64 contactSet = row.at(1).toLongLong(); contactSet > 0) // none of this kind: it keeps none
            found.append({row.at(0).toLongLong(), contactSet});
    return found;
}

void reachContacts(const Cursors &cursors, const SetKind &kind, qint64 companyCode, qint64 sourceSet, int type,
                   bool otherContactsOnly)
{
    copyToContacts(cursors, kind, sourceSet, type, contactSetsOf(cursors, kind, companyCode, otherContactsOnly));
}

// The current holders of the positions at the locations, location by location and position by
// position, each with its contact's set of the kind (those without one left out). The holdings
// and the contacts' sets are read once for all the positions, over their codes' spans.
QList<QPair<qint64, qint64>> holdersAt(const Cursors &cursors, const SetKind &kind, const QList<qint64> &locations)
{
    QList<qint64> positions;
    // Positions are gathered per location in the order given, and that order carries through to
    // the result.
    for (qint64 location : locations)
        positions += keysUnder(cursors.positions, QStringLiteral("LocationCode = %1").arg(location), Code);
    if (positions.isEmpty())
        return {};
    QHash<qint64, QList<qint64>> holdersOf;
    // The span brings in holdings of positions in between: with positions 4 and 9 a holding of 6
    // is read as well, and is dropped because it is not wanted.
    const QSet<qint64> wanted(positions.cbegin(), positions.cend());
    QList<qint64> contacts;
    const QString positionCode = QStringLiteral("PositionCode");
    for (const QVariantList &row : rowsWhere(cursors.assignments, {positionCode, QStringLiteral("ContactCode"), QStringLiteral("Finish")},
                                             spanOf(positionCode, positions))) {
        const qint64 position = row.at(0).toLongLong();
        // A holding with a finish date has ended.
        if (wanted.contains(position) && (row.at(2).isNull() || row.at(2).toString().isEmpty())) {
            // A position can have several current holders, and a contact can hold several
            // positions; such a contact then appears once per holding.
            holdersOf[position].append(row.at(1).toLongLong());
            contacts << row.at(1).toLongLong();
        }
    }
    if (contacts.isEmpty())
        return {};
    QHash<qint64, qint64> setOf;
    // Contacts inside the span who hold none of the positions are loaded too but never looked up.
    // A holder missing here reads as set 0 and is left out.
    for (const QVariantList &row : rowsWhere(cursors.contacts, {Code, QLatin1String(kind.setField)}, spanOf(Code, contacts)))
        setOf.insert(row.at(0).toLongLong(), row.at(1).toLongLong());
    QList<QPair<qint64, qint64>> found;
    for (qint64 position : std::as_const(positions))
        for (qint64 contact : holdersOf.value(position))
            if (const qint64 contactSet = setOf.value(contact); contactSet > 0)
                found.append({contact, contactSet});
    return found;
}

// Goes from the start to the locations that inherit with it, then to their positions, the current
// holders and finally the holders' business rows. The text copied is that of sourceSet.
void reachAssignees(const Cursors &cursors, const SetKind &kind, qint64 start, qint64 sourceSet, int type)
{
    copyToContacts(cursors, kind, sourceSet, type, holdersAt(cursors, kind, inheritingLocations(cursors, kind, start, type)));
}

} // namespace

// Gives 0 alike for an inactive dataset, a contact who is no employee and a failing lookup;
// exceptions do not get out.
qint64 findStaffFromContact(Engine::DataSet &staff, qint64 contactCode)
{
    try {
        if (!staff.isActive())
            return 0;
        return lookupCode(staff, QStringLiteral("ContactCode"), contactCode, Code);
    } catch (...) {
        return 0;
    }
}

// The reverse of findStaffFromContact, with the same 0 for whatever can't be found.
qint64 findContactFromStaff(Engine::DataSet &staff, qint64 staffCode)
{
    try {
        if (!staff.isActive())
            return 0;
        return lookupCode(staff, Code, staffCode, QStringLiteral("ContactCode"));
    } catch (...) {
        return 0;
    }
}

// Gives an employee the business address or phone that goes with the company or position. The
// option and the word are tested before the unit begins, so that nothing is opened when the
// feature is off.
void assignEmpDefaultCompany(const Cursors &cursors, const QString &kindWord, qint64 staffCode, qint64 positionCode)
{
    const qint64 option = bioAddress();
    const SetKind *kind = setKind(kindWord);
    if (option <= 0 || !kind)
        return;
    runAtomically(cursors, QStringLiteral("CustomData.AssignEmpDefaultCompany"), [&] {
        for (Engine::DataSet *dataSet : {&cursors.staff, &cursors.locations, &cursors.positions})
            TovrinCommon::OpenOrRefresh(*dataSet);
        const QString field = QLatin1String(kind->setField);
        if (!cursors.staff.locate(Code, staffCode))
            return;
        const qint64 contact = cursors.staff.fieldByName(QStringLiteral("ContactCode"))->asInteger();
        qint64 source = 0;
        // Option 1 takes the company's set and ignores the position. Other positive values go from
        // the position to its location and on to the set that applies there, which may be an
        // ancestor's. A position without a location leaves source at 0.
        if (option == 1) {
            const qint64 company = cursors.staff.fieldByName(QStringLiteral("CompanyCode"))->asInteger();
            source = lookupCode(cursors.companies, Code, company, field);
        } else {
            const qint64 location = lookupCode(cursors.positions, Code, positionCode, QStringLiteral("LocationCode"));
            if (location > 0)
                source = CommonData::findApplicableSet(cursors.locations, setTable(cursors, *kind), location,
                                                       kind->mainType, field)
                             .setCode;
        }
        const qint64 contactSet = lookupCode(cursors.contacts, Code, contact, field);
        // Both ends must exist. A contact without a set of this kind is not given one here, and
        // the business row stays as it was.
        if (source <= 0 || contactSet <= 0)
            return;
        copySetRow(cursors, *kind, source, kind->mainType, contactSet);
        // Comes after the copy because the flat column is filled from the contact's business row.
        saveStaffFlat(cursors, *kind, contact, contactSet);
    });
}

// Undoes what assignEmpDefaultCompany writes, for phone and address together and whatever the
// option is. An employee without a contact ends it before a unit is begun.
void assignEmpDefaultClear(const Cursors &cursors, qint64 staffCode)
{
    const qint64 contact = findContactFromStaff(cursors.staff, staffCode);
    if (contact <= 0)
        return;
    struct Clearing
    {
        const SetKind &kind;
        QStringList emptied;
        QStringList nulled;
    };
    // Fields under emptied get an empty string, those under nulled become null; the phone text is
    // among the first and the address text among the second.
    const Clearing clearings[] = {
        {setKinds[1],
         {QStringLiteral("CountryCode"), QStringLiteral("AreaCode"), QStringLiteral("Number"), QStringLiteral("PhoneMemo")},
         {QStringLiteral("Notes")}},
        {setKinds[0],
         {QStringLiteral("Street1"), QStringLiteral("Street2"), QStringLiteral("Suburb"), QStringLiteral("State"),
          QStringLiteral("PostCode"), QStringLiteral("Country")},
         {QStringLiteral("AddressMemo"), QStringLiteral("Notes")}},
    };
    runAtomically(cursors, QStringLiteral("CustomData.AssignEmpDefaultClear"), [&] {
        for (const Clearing &clearing : clearings) {
            const qint64 contactSet =
                lookupCode(cursors.contacts, Code, contact, QLatin1String(clearing.kind.setField));
            Engine::Table &set = setTable(cursors, clearing.kind);
            // The business row is the one the copy wrote.
            if (contactSet <= 0 || !CommonData::locateSetRow(set, contactSet, clearing.kind.businessType))
                continue;
            set.edit();
            for (const QString &field : clearing.emptied)
                set.fieldByName(field)->setAsString(QString());
            for (const QString &field : clearing.nulled)
                set.fieldByName(field)->clear();
            set.post();
            // After the post, so that the employee's flat copy is taken from the emptied row.
            saveStaffFlat(cursors, clearing.kind, contact, contactSet);
        }
    });
}

// Returns true when there is nothing to do, such as an unknown word or owner or a code that is not
// positive. Otherwise it gives the outcome of the unit, so false means that the pass failed.
bool associatedPhoneAddress(const Cursors &cursors, Engine::DataSet &changedSet, const QString &kindWord,
                            const QString &owner, qint64 code)
{
    const SetKind *kind = setKind(kindWord);
    const bool company = owner == QLatin1String("Company");
    if (!kind || code <= 0 || (!company && owner != QLatin1String("Location")))
        return true;
    return runAtomically(cursors, QStringLiteral("CustomData.AssociatedPhoneAddress"), [&] {
        if (!changedSet.isActive() || changedSet.isEmpty())
            return;
        // Type and set code are taken before anything else moves, since changedSet can be the very
        // address or phone cursor that the steps below position elsewhere.
        const int type = int(changedSet.fieldByName(QStringLiteral("Type"))->asInteger());
        const qint64 sourceSet = changedSet.fieldByName(Code)->asInteger();
        const bool main = type == kind->mainType;
        // Only the owner's main type and its other location type have followers. The second kind
        // reaches the locations' flat columns but no contacts.
        if (!main && type != kind->otherLocationType)
            return;
        for (Engine::DataSet *dataSet : {&cursors.staff, &cursors.locations, &cursors.positions, &cursors.assignments,
                                         &cursors.contacts})
            TovrinCommon::OpenOrRefresh(*dataSet);

        // A company is entered into the tree at its level-1 location. Without one, start is 0: the
        // steps over the structure are skipped, but the company's contacts can still be reached.
        const qint64 start = company ? companyLocation(cursors.locations, code) : code;
        if (start > 0)
            refreshLocations(cursors, *kind, start, type);
        const qint64 option = bioAddress();
        // Under option 1 all the company's contacts take the row. Under option 2 those who are no
        // employee take it here, and employees get theirs below through the positions they hold. A
        // change at a location reaches contacts only by that second way.
        if (main && company && (option == 1 || option == 2))
            reachContacts(cursors, *kind, code, sourceSet, type, option == 2);
        if (main && option == 2 && start > 0)
            reachAssignees(cursors, *kind, start, sourceSet, type);
    });
}

void locationAddressPhoneUpdateCheck(Engine::DataSet &dataSet, LocationMarks &marks, const Cursors &cursors)
{
    const AppState &state = AppState::instance();
    // Nothing is passed on while the program starts, while no record window is open or for a
    // dataset other than TLocation. The marks stay set in these cases.
    if (state.starting || state.openRecordWindows <= 0
        || dataSet.name().compare(QLatin1String("TLocation"), Qt::CaseInsensitive) != 0)
        return;
    struct Marked
    {
        bool marked;
        const SetKind &kind;
        Engine::Table &set;
    };
    const Marked marked[] = {{marks.addressChanged, setKinds[0], cursors.addresses},
                             {marks.phoneChanged, setKinds[1], cursors.phones}};
    bool passed = true;
    TovrinCommon::Guarded(QStringLiteral("CustomData.LocationAddressPhoneUpdateCheck"), [&] {
        // A level-1 location stands for its company, so its change is passed on under the
        // company's code and can reach the company's contacts; lower ones go under their own code.
        const bool company = dataSet.fieldByName(QStringLiteral("Level"))->asInteger() == 1;
        const qint64 owner = dataSet.fieldByName(company ? QStringLiteral("CompanyCode") : Code)->asInteger();
        for (const Marked &entry : marked) {
            if (!entry.marked)
                continue;
            const qint64 setCode = dataSet.fieldByName(QLatin1String(entry.kind.setField))->asInteger();
            // A mark tells that the kind changed but not which row, so both types are passed on.
            for (int type : {entry.kind.mainType, entry.kind.otherLocationType}) {
                // The pass reads the changed row from the work cursor, so no screen cursor moves.
                if (setCode > 0 && CommonData::locateSetRow(entry.set, setCode, type))
                    passed = associatedPhoneAddress(cursors, entry.set, QLatin1String(entry.kind.word),
                                                    company ? QStringLiteral("Company") : QStringLiteral("Location"),
                                                    owner)
                             && passed;
            }
        }
        // The marks are cleared only when all passes succeeded. Each pass runs even after one has
        // failed, since the call stands ahead of "&& passed". A failure or an exception keeps the
        // marks, and the next call passes everything on again.
        if (passed)
            marks = LocationMarks();
    });
}

// Creates the level-1 location of a company. Returns its code, 0 when the company has no code,
// already has a location or no key could be had, and -1 when a step failed.
qint64 addNewRegistration(Engine::DataSet &company, Engine::DataSet &locations, const CommonDataShare::KeyCursors &keys)
{
    qint64 result = 0;
    const bool done = TovrinCommon::Guarded(QStringLiteral("CustomData.AddNewRegistration"), [&] {
        TovrinCommon::OpenOrRefresh(locations);
        const qint64 companyCode = company.fieldByName(Code)->asInteger();
        if (companyCode <= 0 || !locations.lookup(QStringLiteral("CompanyCode"), {companyCode}, Code).isEmpty())
            return;
        const qint64 location = TovrinCommon::NextKey(keys.checkKey, keys.tableCode, 310, QStringLiteral("Location"),
                                                      QStringLiteral("DBCustom"), QStringLiteral("sesDBCustom"),
                                                      CommonDataShare::NextKey, 1, false);
        if (location <= 0)
            return;
        const QString name = company.fieldByName(QStringLiteral("Name"))->asString();
        // The location takes over the company's set codes instead of getting its own, so both read
        // the same address and phone rows. Level1 holds the location's own code, as it is the top
        // of its branch.
        const QList<QPair<QString, QVariant>> values{
            {Code, location},
            {QStringLiteral("Level"), 1},
            {QStringLiteral("CompanyCode"), companyCode},
            {QStringLiteral("ParentCompanyCode"), companyCode},
            {QStringLiteral("Name"), name},
            {QStringLiteral("NameWithParents"), name},
            {QStringLiteral("ProtectedFlag"), true},
            {QStringLiteral("AddressCode"), company.fieldByName(QStringLiteral("AddressCode"))->value()},
            {QStringLiteral("PhoneCode"), company.fieldByName(QStringLiteral("PhoneCode"))->value()},
            {QStringLiteral("SetAddress1"), CommonDataShare::PhysicalAddress},
            {QStringLiteral("SetAddress2"), CommonDataShare::PostalAddress},
            {QStringLiteral("SetPhone1"), CommonDataShare::SwitchPhone},
            {QStringLiteral("SetPhone2"), CommonDataShare::FaxPhone},
            {QStringLiteral("Created"), Clock::today()},
            {QStringLiteral("Level1"), location},
        };
        locations.append();
        try {
            for (const auto &[field, value] : values)
                locations.fieldByName(field)->setValue(value);
            // The columns for levels 2 to 10 are set to 0, as there is nothing between this row
            // and the top.
            for (int level = 2; level <= CommonData::MaxTreeLevels; ++level)
                locations.fieldByName(QStringLiteral("Level%1").arg(level))->setAsInteger(0);
            locations.post();
        } catch (...) {
            // Takes back the half-filled row, so that the cursor is not left in an append; the
            // exception then goes on to be reported.
            locations.cancel();
            throw;
        }
        // Set only after the post, so a code is returned only for a stored row.
        result = location;
    });
    return done ? result : -1;
}

// Renames the company's level-1 location. A company without one also gives true, as there is
// nothing to rename; false means that a step failed.
bool changeCompanyName(Engine::DataSet &locations, qint64 companyCode, const QString &name,
                       const OrganisationTrees::TreeCursors &treeCursors)
{
    return TovrinCommon::Guarded(QStringLiteral("ChangeCompanyName"), [&] {
        TovrinCommon::OpenOrRefresh(locations);
        const qint64 location = companyLocation(locations, companyCode);
        if (location <= 0 || !locations.locate(Code, location))
            return;
        locations.edit();
        try {
            // The rename rule runs once, here, whatever the cursor's own change handler is.
            Engine::Field *field = locations.fieldByName(QStringLiteral("Name"));
            // The handler is taken off so that setting the name doesn't fire it, and is put back
            // on both ways out. Losing it on an exception would leave later edits of this field
            // without their rule.
            const auto ownHandler = std::exchange(field->onChange, nullptr);
            try {
                field->setAsString(name);
            } catch (...) {
                field->onChange = ownHandler;
                throw;
            }
            field->onChange = ownHandler;
            // Runs between setting the name and the post, while the row is still being edited, so
            // that what the rule changes in this row is stored with it.
            OrganisationTrees::TreeNameChange(*field, treeCursors);
            locations.post();
        } catch (...) {
            // The error may come when the row is no longer being edited, so the state is tested
            // before cancelling.
            if (locations.isEditing())
                locations.cancel();
            throw;
        }
    });
}

} // namespace ContactAssociations
