/*
 * Decides what a lookup combo offers from the table and field it is bound to. lookupTarget() tries
 * four sources in a fixed order and takes the first match: the rows for one exact table and field,
 * the catalogue's code-list columns, the fields that mean the same on any table, and the contact
 * fields. The order matters because a general row would otherwise hide a special case, as with
 * ContactCode, a contact in general but an employee on PositionStaff. Names are compared without
 * regard to case, and an unknown field gives a target of kind None.
 */
#include "LookupTargets.h"

#include "shared/catalogue/CodeLists.h"

#include <QHash>

namespace RecordForms {

namespace {

// One row of the fixed tables. It holds pointers to literals, which made() turns into the strings
// of a LookupTarget.
struct Target
{
    const char *field; // "Table.Field" or a field of any table
    LookupKind kind;
    const char *dataSet;
    // The cursor's field whose value the bound field stores. The two country fields of Staff use
    // Name here, so they store the country's name and not a code.
    const char *key;
    const char *display;
};

// Fields of one table that look up something else than the same field elsewhere.
const Target TableFields[] = {
    {"PositionStaff.ContactCode", LookupKind::Staff, "FContactStaffLookup", "Code", "FullName"},
    {"PositionSuccessor.ContactCode", LookupKind::Staff, "FContactStaffLookup", "Code", "FullName"},
    {"Area.ParentCode", LookupKind::Area, "FAreaLookup", "Code", "Name"},
    {"Committee.ParentCode", LookupKind::Committee, "FCommitteeLookup", "Code", "Name"},
    {"Location.ParentCode", LookupKind::Location, "FLocationLookup", "Code", "Name"},
    {"Position.ParentCode", LookupKind::Position, "FPositionLookup", "Code", "Description"},
    {"Position.AscoCode", LookupKind::Occupation, "QAsco_", "Code", "Description"},
    {"Prescription.ReviewedByCode", LookupKind::Contact, "QReviewedBy", "Code", "FullName"},
    {"Prescription.PrescribedByCode", LookupKind::Contact, "QPrescribedBy", "Code", "FullName"},
    {"Prescription.SignedByCode", LookupKind::Contact, "QSignedBy", "Code", "FullName"},
    {"Staff.ResidencyCountry", LookupKind::Country, "QcomCountry", "Name", "Name"},
    {"Staff.BirthCountry", LookupKind::Country, "QcomCountry", "Name", "Name"},
    {"Staff.PayrollKey", LookupKind::None, "", "", ""},
    // The employee's employer is one of the registered companies.
    {"Staff.CompanyCode", LookupKind::Registration, "FcomRegistration", "CompanyCode", "CompanyName"},
};

// Fields that look up the same kind of entry on whichever table they stand.
const Target Fields[] = {
    {"CompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"PerformedByCompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"PerformedCompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"SupplierCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"IncumbentCompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"ReportByCompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"ActionByCompanyCode", LookupKind::Company, "FcomCompanyWork", "Code", "Name"},
    {"AreaCode", LookupKind::Area, "FAreaLookup", "Code", "Name"},
    {"LocationCode", LookupKind::Location, "FLocationLookup", "Code", "Name"},
    {"EquipmentCode", LookupKind::Equipment, "FEquipmentLookup", "Code", "Description"},
    {"HazardCode", LookupKind::Hazard, "FHazardLookup", "Code", "Description"},
};

// Fields that hold a contact.
const char *const ContactFields[] = {
    "ContactCode",  "SpouseCode",   "FacilitatorCode", "PerformedBy",   "PerformBy",    "SupplierContactCode",
    "CompanyContactCode", "ClaimContact", "Incumbent", "ReportBy",      "ActionBy",     "FollowUpBy",
    "FollowBy",     "ReviewBy",     "WitnessCode",     "Witness2Code",  "NotifyBy",     "ManagedBy",
    "ManagedBy2",   "ManagedBy3",   "AssignTo",        "ReportTo",      "CloseBy",      "CoordinatorCode",
    "RTWCoordinatorCode", "Coordinator",
};

// The list number is 0 because the fixed rows name no code list.
LookupTarget made(const Target &target)
{
    return {target.kind, QLatin1String(target.dataSet), QLatin1String(target.key), QLatin1String(target.display), 0};
}

// The cursor of a code list that the record windows' modules hold.
const Catalogue::CodeListCursor *listCursor(int list)
{
    // The first cursor outside TCommonTables wins at once, and the first one inside it is only
    // remembered. A list held by TCommonTables and then by another module therefore gets the other
    // module's cursor.
    const Catalogue::CodeListCursor *common = nullptr;
    for (const Catalogue::CodeListCursor *cursor : Catalogue::cursorsOfList(list)) {
        if (qstrcmp(cursor->module, "TCommonTables") != 0)
            return cursor;
        if (!common)
            common = cursor;
    }
    // Null when the catalogue has no cursor for the list; lookupTarget() then passes over the
    // column.
    return common;
}

// The code-list columns by upper-case "Table.Column", in catalogue order: every control of a
// form asks, and the catalogue has hundreds of columns.
const QHash<QString, QList<const Catalogue::CodeListColumn *>> &codeListColumnIndex()
{
    // Built at the first call and kept. It holds addresses of the catalogue's columns, so those
    // must stay in place as long as the index is used.
    static const auto index = [] {
        QHash<QString, QList<const Catalogue::CodeListColumn *>> made;
        for (const Catalogue::CodeListColumn &column : Catalogue::codeListColumns())
            made[QString::fromLatin1(column.column).toUpper()] << &column;
        return made;
    }();
    return index;
}

} // namespace

LookupTarget lookupTarget(const QString &table, const QString &field)
{
    const QString qualified = table + QLatin1Char('.') + field;
    // The Staff.PayrollKey row has kind None on purpose of the search order: matching it ends the
    // search, so no later step can make a lookup of that field.
    for (const Target &target : TableFields)
        if (qualified.compare(QLatin1String(target.field), Qt::CaseInsensitive) == 0)
            return made(target);
    // A column can be listed more than once. The first entry whose list has a cursor is taken;
    // when none has, the search goes on with the general fields.
    for (const Catalogue::CodeListColumn *listed : codeListColumnIndex().value(qualified.toUpper())) {
        const Catalogue::CodeListColumn &column = *listed;
        const Catalogue::CodeListCursor *cursor = listCursor(column.list);
        if (!cursor)
            continue;
        // Code is the stored field unless the column's storage says otherwise. A ByShortText
        // column, for example, ends with DescriptionShort as its key while DescriptionLong is
        // still the column shown.
        LookupTarget target{LookupKind::CodeList, QLatin1String(cursor->name), QStringLiteral("Code"),
                            QStringLiteral("DescriptionLong"), column.list};
        if (column.storage == Catalogue::Storage::ByLongText)
            target.keyField = QStringLiteral("DescriptionLong");
        else if (column.storage == Catalogue::Storage::ByShortText)
            target.keyField = QStringLiteral("DescriptionShort");
        return target;
    }
    for (const Target &target : Fields)
        if (field.compare(QLatin1String(target.field), Qt::CaseInsensitive) == 0)
            return made(target);
    for (const char *contact : ContactFields)
        if (field.compare(QLatin1String(contact), Qt::CaseInsensitive) == 0)
            return {LookupKind::Contact, QStringLiteral("FcomContactLookup"), QStringLiteral("Code"),
                    QStringLiteral("FullName"), 0};
    return {};
}

} // namespace RecordForms
