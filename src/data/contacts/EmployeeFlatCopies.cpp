#include "EmployeeFlatCopies.h"

#include "data/associations/RowSetWriter.h"
#include "data/posting/RowSetPass.h"
#include "data/staff/StaffWork.h"
#include "engine/Table.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace ContactAssociations {

namespace {

const QString Code = QStringLiteral("Code");
const QString ContactCode = QStringLiteral("ContactCode");

using Match = Associations::StoredTable::Match;

// The conditions of a span of codes: one short statement, where a long list of codes costs more
// to bind than the rows cost to read.
QList<Match> spanOf(const QString &column, const QList<qint64> &codes)
{
    const auto [low, high] = std::minmax_element(codes.cbegin(), codes.cend());
    return {{column, QStringLiteral(">="), *low}, {column, QStringLiteral("<="), *high}};
}

// The stored table behind a cursor, or none.
std::unique_ptr<Associations::StoredTable> storedOf(Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<Engine::Table *>(&dataSet);
    if (!table)
        return {};
    auto stored = std::make_unique<Associations::StoredTable>(table->database(), table->tableName());
    return stored->isStored() ? std::move(stored) : nullptr;
}

// Those of the contacts that some staff row names, found in one statement; all of them where
// the staff cursor is no stored table (its locate then decides).
QList<qint64> employedAmong(Engine::DataSet &staff, const QList<qint64> &contacts)
{
    const auto stored = storedOf(staff);
    if (!stored)
        return contacts;
    const QSet<qint64> wanted(contacts.cbegin(), contacts.cend());
    QSet<qint64> found;
    for (const Associations::StoredTable::Row &row : stored->select({ContactCode}, spanOf(ContactCode, contacts)))
        if (wanted.contains(row.values.at(0).toLongLong()))
            found.insert(row.values.at(0).toLongLong());
    QList<qint64> employed;
    for (qint64 contact : contacts)
        if (found.contains(contact))
            employed << contact;
    return employed;
}

// The contacts' phone sets, read in one statement.
QHash<qint64, qint64> phoneSetsOf(Engine::DataSet &contacts, const QList<qint64> &codes)
{
    QHash<qint64, qint64> sets;
    if (codes.isEmpty())
        return sets;
    if (const auto stored = storedOf(contacts)) {
        const QSet<qint64> wanted(codes.cbegin(), codes.cend());
        for (const Associations::StoredTable::Row &row : stored->select({Code, QStringLiteral("PhoneCode")}, spanOf(Code, codes)))
            if (wanted.contains(row.values.at(0).toLongLong()))
                sets.insert(row.values.at(0).toLongLong(), row.values.at(1).toLongLong());
        return sets;
    }
    for (qint64 code : codes) {
        const QVariantList found = contacts.lookup(Code, {code}, QStringLiteral("PhoneCode"));
        sets.insert(code, found.isEmpty() ? 0 : found.first().toLongLong());
    }
    return sets;
}

// The rows of the types that the sets hold, as set code and type, read in one statement over
// the spans of the codes and the types.
QSet<QPair<qint64, int>> phoneRowsOf(Engine::DataSet &phones, const QList<qint64> &sets, const QList<int> &types)
{
    QSet<QPair<qint64, int>> held;
    const auto stored = storedOf(phones);
    if (sets.isEmpty() || types.isEmpty() || !stored)
        return held;
    const QSet<qint64> wanted(sets.cbegin(), sets.cend());
    const QSet<int> wantedTypes(types.cbegin(), types.cend());
    const QString type = QStringLiteral("Type");
    const auto [low, high] = std::minmax_element(types.cbegin(), types.cend());
    const QList<Match> where =
        spanOf(Code, sets) + QList<Match>{{type, QStringLiteral(">="), *low}, {type, QStringLiteral("<="), *high}};
    for (const Associations::StoredTable::Row &row : stored->select({Code, type}, where))
        if (wanted.contains(row.values.at(0).toLongLong()) && wantedTypes.contains(row.values.at(1).toInt()))
            held.insert({row.values.at(0).toLongLong(), row.values.at(1).toInt()});
    return held;
}

} // namespace

QList<qint64> writeEmployeeFlats(Engine::DataSet &staff, Engine::DataSet &contacts, Engine::DataSet &phones,
                                 const QList<QPair<qint64, qint64>> &contactSets, const FlatCopy &copy)
{
    QList<qint64> wanted;
    QSet<qint64> seen;
    for (const auto &[contact, contactSet] : contactSets)
        if (contact > 0 && !seen.contains(contact)) {
            seen.insert(contact);
            wanted << contact;
        }
    if (wanted.isEmpty())
        return {};
    // A filtered or editing work cursor decides row by row what it finds.
    if (staff.isFiltered() || staff.isEditing())
        return employedAmong(staff, wanted);
    QStringList read{Code, ContactCode};
    for (const StaffWork::FlatPhone &flat : StaffWork::flatPhones())
        read << QLatin1String(flat.column);
    if (!read.contains(copy.column))
        read << copy.column;
    Posting::RowSetPass pass(staff, read, {copy.column});
    if (!pass.usable())
        return employedAmong(staff, wanted);

    // Each contact's staff rows, read from the work cursor in one statement of the columns and
    // the rows' identities: in its order, so the first is the one its locate would find.
    struct Employee
    {
        const Engine::RowValues *row = nullptr;
        int rows = 0;
    };
    QList<Engine::Field *> fields;
    for (const QString &column : std::as_const(read))
        fields << staff.fieldByName(column);
    const auto slotOf = [&read](const QString &column) { return int(read.indexOf(column)); };
    const int codeSlot = slotOf(Code), contactSlot = slotOf(ContactCode), copySlot = slotOf(copy.column);
    const QList<Engine::RowValues> rows = staff.columnValuesWithBookmarks(fields);
    QHash<qint64, Employee> employees;
    for (const Engine::RowValues &row : rows) {
        const qint64 contact = row.values.value(contactSlot).toLongLong();
        if (!seen.contains(contact))
            continue;
        Employee &employee = employees[contact];
        if (!employee.row)
            employee.row = &row;
        ++employee.rows;
    }

    // The phone sets the staff rows' posts would add rows to, and the rows they hold.
    QHash<qint64, qint64> phoneSets;
    if (copy.phone) {
        for (const auto &[contact, contactSet] : contactSets)
            phoneSets.insert(contact, contactSet);
    } else {
        phoneSets = phoneSetsOf(contacts, employees.keys());
    }
    // The flat phones a post could add a row for, each with its slot; a phone copy's own column
    // needs none, the pass having just written every set's business row.
    struct FlatSlot
    {
        int type;
        int slot;
    };
    QList<FlatSlot> flats;
    QList<int> types;
    for (const StaffWork::FlatPhone &flat : StaffWork::flatPhones()) {
        const QString column = QLatin1String(flat.column);
        if (copy.phone && column == copy.column)
            continue;
        flats.append({flat.type, slotOf(column)});
        types << flat.type;
    }
    const auto holdsFlatPhone = [&](const Engine::RowValues &row) {
        return std::any_of(flats.cbegin(), flats.cend(),
                           [&](const FlatSlot &flat) { return !row.values.value(flat.slot).toString().isEmpty(); });
    };
    QList<qint64> sets; // of the employees holding such a flat phone
    for (auto it = employees.cbegin(); it != employees.cend(); ++it)
        if (const qint64 set = phoneSets.value(it.key()); set > 0 && holdsFlatPhone(*it->row))
            sets << set;
    const QSet<QPair<qint64, int>> held = phoneRowsOf(phones, sets, types);
    const QVariant text = pass.stored(0, copy.text);
    const auto addsPhoneRow = [&](qint64 contact, const Engine::RowValues &row) {
        const qint64 set = phoneSets.value(contact);
        if (set <= 0)
            return false;
        for (const FlatSlot &flat : std::as_const(flats))
            if (!row.values.value(flat.slot).toString().isEmpty() && !held.contains({set, flat.type}))
                return true;
        return false;
    };

    QList<qint64> throughCursor;
    QList<Posting::RowSetPass::Change> changes;
    for (qint64 contact : std::as_const(wanted)) {
        const auto found = employees.constFind(contact);
        if (found == employees.cend())
            continue; // no employee: nothing to copy
        const Engine::RowValues &row = *found->row;
        if (found->rows > 1 || addsPhoneRow(contact, row))
            throughCursor << contact;
        else if (pass.stored(0, row.values.value(copySlot)) != text)
            changes.append({row.bookmark, row.values.value(codeSlot).toLongLong(), {copy.text}});
    }
    pass.write(changes);
    return throughCursor;
}

} // namespace ContactAssociations
