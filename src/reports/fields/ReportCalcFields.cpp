/*
 * Adds calculated fields to a report table and fills them for each row. AddNewCalcFields comes
 * first: it creates the fields and notes in the context which names were copied from each related
 * component. repTableCalcFields then works on the current row, running the question fields, the
 * routines listed for the data set number and finally CalcCommonFields, which adds counters,
 * address and skill blocks and the values of related rows. Both halves read the same table entry,
 * so the fields made and the fields filled are described in one place. Fields that the report
 * table lacks are passed over.
 */
#include "ReportCalcFields.h"

#include "ReportFields.h"

#include "reports/catalogue/ReportErrors.h"

#include "data/calc/CalcSources.h"
#include "data/calc/ContactCalc.h"
#include "data/calc/CustomDataCalc.h"
#include "data/modules/CustomTables.h"
#include "data/modules/CustomTables1.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/FieldDefinitions.h"
#include "foundation/TextHelpers.h"
#include "platform/Clock.h"

#include <algorithm>

namespace ReportCustom {

namespace {

using Routine = void (*)(Engine::DataSet &);
namespace C = CustomDataCalc;

// Direct means the key field holds the Code of the related row itself. StaffOfContact means it
// holds a contact, so the staff row has to be found from that contact before its fields can be
// read.
enum class Key { Direct, StaffOfContact };

// A related row copied into the row: the copied fields of that component, the look-up cursor
// and the row's field that names the related row.
struct LookupStep
{
    // Must be spelt as in the entry's copies list: it is the key under which AddNewCalcFields
    // stored the copied names, and a step without such an entry is skipped.
    const char *copied;
    const char *source;
    const char *keyField;
    Key key = Key::Direct;
};

// Bit flags, so each value is a power of two and an entry can combine several: Fte | PositionEquiv
// is 24, and each is tested on its own with &.
enum Extra { None = 0, CompanyBlocks = 1, ContactBlocks = 2, EmergencyContacts = 4, PositionEquiv = 8, Fte = 16,
             SkillFields = 32 };

// One entry ties together what is created (copies, extras) and what is filled (routines, lookups)
// for its data set numbers. A component in copies needs a matching lookup step if its fields are
// to be filled by look-up.
struct CalcDataSet
{
    QList<int> numbers;
    QList<const char *> copies; // related components whose fields are copied, in order
    int extras;
    QList<Routine> routines;
    QList<LookupStep> lookups;
};

const LookupStep StaffBy(const char *key) { return {"TStaff", "FStaff", key}; }
const LookupStep AreaStep{"TArea", "FAreaLookup", "AreaCode"};
const LookupStep HazardStep{"THazard", "FHazardLookup", "HazardCode"};
const LookupStep EquipmentStep{"TEquipment", "FEquipmentLookup", "EquipmentCode"};
const LookupStep IncidentStep{"TIncident", "FIncidentLookup", "IncidentCode"};
const LookupStep PositionStep{"TPosition", "FPositionLookup", "PositionCode"};
const LookupStep CommitteeStep{"TCommittee", "FCommitteeLookup", "CommitteeCode"};
// The incident people are contacts: their staff row is found from the contact.
const LookupStep StaffOfContact{"TStaff", "FStaff", "ContactCode", Key::StaffOfContact};
const LookupStep ContactStep{"TcomContact", "FcomContact", "ContactCode"};

const QList<CalcDataSet> &calcDataSets()
{
    // Built on the first call and kept. The search takes the first entry that holds a number, so a
    // number should stand in one entry. Routines and look-ups run in the order written. To add a
    // data set, name its related components in copies and give each look-up step the row's own key
    // field, such as "StaffCode" or "Code" for staff.
    static const QList<CalcDataSet> table = {
        {{40}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffIssueCalcFields}, {StaffBy("StaffCode")}},
        {{50}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffRemunerationCalcFields}, {StaffBy("StaffCode")}},
        {{450}, {}, CompanyBlocks, {}, {}},
        {{460}, {"TcomCompany"}, None, {CommonDataCalc::TcomContactCalcFields}, {{"TcomCompany", "TcomCompany", "CompanyCode"}}},
        {{500}, {}, ContactBlocks | EmergencyContacts, {C::TStaffCalcFields}, {}},
        {{600, 605, 610}, {"TStaff"}, None, {C::TStaffCalcFields}, {StaffBy("Code")}},
        {{615}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffChildrenCalcFields}, {StaffBy("Code")}},
        {{620}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffEmergencyConCalcFields}, {StaffBy("Code")}},
        {{700}, {}, ContactBlocks | EmergencyContacts, {C::TStaffCalcFields}, {}},
        {{710}, {"TStaff"}, None, {C::TStaffCalcFields, C::TMedicalCalcFields}, {StaffBy("StaffCode")}},
        {{720}, {"TStaff"}, None, {C::TStaffCalcFields}, {StaffBy("StaffCode")}},
        {{730}, {"TStaff"}, None, {C::TStaffCalcFields, C::TMedicalHistoryCalcFields}, {StaffBy("StaffCode")}},
        {{740, 750}, {"TStaff"}, None, {C::TStaffCalcFields, C::TPrescriptionCalcFields}, {StaffBy("StaffCode")}},
        {{810}, {"TStaff"}, None, {C::TStaffLeaveAccrualCalcFields}, {StaffBy("StaffCode")}},
        {{820}, {"TStaff"}, None, {C::TStaffLeaveCalcFields}, {StaffBy("StaffCode")}},
        {{1000}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffEducationCalcFields}, {StaffBy("StaffCode")}},
        {{1100}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffEmploymentCalcFields}, {StaffBy("StaffCode")}},
        {{1200}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffPerformanceCalcFields}, {StaffBy("StaffCode")}},
        {{1300}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffMembershipCalcFields}, {StaffBy("StaffCode")}},
        {{1400}, {"TStaff"}, None, {C::TStaffCalcFields, C::TStaffSkillCalcFields}, {StaffBy("StaffCode")}},
        {{4000}, {}, None, {C::TLocationCalcFields}, {}},
        {{4100}, {"TLocation"}, None, {C::TLocationPolicyCalcFields}, {{"TLocation", "FLocationLookup", "LocationCode"}}},
        {{5000}, {}, None, {C::TPositionCalcFields}, {}},
        {{5100}, {"TPosition"}, PositionEquiv, {C::TPositionSkillCalcFields}, {PositionStep}},
        {{5200}, {"TPosition", "TStaff"}, Fte | PositionEquiv, {C::TStaffCalcFields, C::TPositionStaffCalcFields},
         {PositionStep}},
        {{5300}, {"TPosition"}, SkillFields | PositionEquiv, {C::FPositionSuccessorCalcFields}, {PositionStep}},
        {{5400}, {"TPosition"}, PositionEquiv, {C::TPositionEducationCalcFields}, {PositionStep}},
        {{6000}, {"TArea", "TEquipment"}, None, {C::THazardCalcFields}, {AreaStep, EquipmentStep}},
        {{6010}, {"THazard"}, None, {C::THazardCalcFields, C::THazardActionCalcFields}, {HazardStep}},
        {{6100}, {"THazard", "TArea", "TEquipment"}, None, {C::TIncidentCalcFields}, {AreaStep, HazardStep, EquipmentStep}},
        {{6110}, {"TIncident", "THazard", "TcomContact"}, None, {C::TStaffCalcFields, C::TIncidentActionCalcFields},
         {IncidentStep, HazardStep, StaffOfContact, ContactStep}},
        {{6120}, {"TIncident", "THazard", "TcomContact"}, None, {C::TStaffCalcFields, C::TIncidentCompensationCalcFields},
         {IncidentStep, HazardStep, StaffOfContact, ContactStep}},
        {{6130}, {"TIncident", "THazard", "TcomContact"}, None, {C::TStaffCalcFields, C::TIncidentEmployeeCalcFields},
         {IncidentStep, HazardStep, StaffOfContact, ContactStep}},
        {{6140}, {"TIncident", "THazard", "TcomContact"}, None, {C::TStaffCalcFields, C::TIncidentRTWCalcFields},
         {IncidentStep, HazardStep, StaffOfContact, ContactStep}},
        {{6200}, {"TArea"}, None, {C::TEquipmentCalcFields}, {AreaStep}},
        {{6210}, {"TEquipment", "TArea"}, None, {C::TEquipmentHistoryCalcFields}, {EquipmentStep, AreaStep}},
        {{6300}, {"TArea"}, None, {C::TCommitteeCalcFields}, {AreaStep}},
        {{6310}, {"TCommittee"}, None, {C::TCommitteeMeetingCalcFields}, {CommitteeStep}},
        {{6320}, {"TCommittee"}, None, {C::TCommitteeAuditCalcFields}, {CommitteeStep}},
        {{6330}, {"TCommittee"}, None, {C::TCommitteeIssueCalcFields}, {CommitteeStep}},
        {{6340}, {"TCommittee", "TStaff"}, None, {C::TCommitteePositionCalcFields}, {CommitteeStep, StaffBy("Incumbent")}},
        {{6400}, {}, None, {C::TAreaCalcFields}, {}},
        {{6410}, {"TArea"}, None, {C::TAreaGuidelineCalcFields}, {AreaStep}},
        {{6420}, {"TArea", "TStaff"}, None, {C::TAreaContactCalcFields}, {AreaStep, StaffOfContact}},
        {{6430}, {"TArea"}, None, {C::TAreaTimesheetCalcFields}, {AreaStep}},
    };
    return table;
}

// Null for a number not in the table; such a data set still gets the four common fields and their
// values, but no copies, blocks or routines.
const CalcDataSet *calcDataSetOf(int number)
{
    for (const CalcDataSet &set : calcDataSets())
        if (set.numbers.contains(number))
            return &set;
    return nullptr;
}

// The report-only fields: name, type, alignment (0 left, 1 right, 2 centre), Tag, size, width, label.
struct ReportOnlyField
{
    const char *name;
    Engine::FieldType type;
    int alignment, tag, size, width;
    const char *label;
};
using T = Engine::FieldType;
// Set to 1 on each row, so a sum over it counts rows.
const ReportOnlyField Counter{"@counter", T::Integer, 1, 0, 0, 5, "Count"};
const ReportOnlyField NowDate{"@nowdate", T::Date, 0, 0, 0, 15, "Now Date"};
const ReportOnlyField NowTime{"@nowtime", T::Time, 0, 0, 0, 15, "Now Time"};
const ReportOnlyField CodeCalc{"@codeCalc", T::Integer, 1, 0, 0, 6, "CodeCalc"};
// Tag 2 on a string makes typeLetter answer "M", so the grid lets such a block be shown but not
// sorted, grouped or totalled. The skill blocks below carry the same tag.
const ReportOnlyField EmergContacts{"@RPO_EmergContAddPh", T::String, 0, 2, 1500, 140, "Emerg Contacts"};
const ReportOnlyField FteField{"@RPO_FTE", T::Float, 1, 0, 0, 0, "FT Equiv"};
const ReportOnlyField EquivField{"@RPO_PositionEquiv", T::Float, 1, 0, 0, 0, "Pos F/T%"};
const ReportOnlyField SkillSet{"@RPO_SkillSet", T::String, 0, 2, 1700, 40, "Skill Set"};
const ReportOnlyField SkillRqd{"@RPO_SkillRqd", T::String, 2, 2, 320, 8, "Skill Reqd"};
const ReportOnlyField SkillAtt{"@RPO_SkillAtt", T::String, 2, 2, 320, 8, "Skill Attain"};
const ReportOnlyField SkillGap{"@RPO_SkillGap", T::String, 2, 2, 320, 8, "Skill Gap"};

void create(Engine::DataSet &repTable, const QString &repFile, const ReportOnlyField &f)
{
    TovrinCommon::CreateField(Engine::FieldKind::Calculated, int(f.type), repFile, true, repTable, false, false,
                              f.alignment, f.tag, f.size, f.width, QLatin1String(f.label), QLatin1String(f.name));
}

// A missing field is no error, so one routine can serve report tables with different sets of
// fields.
void setWhereHas(Engine::DataSet &dataSet, const char *name, const QVariant &value)
{
    if (Engine::Field *field = dataSet.findField(QLatin1String(name)))
        field->setValue(value);
}

QString descriptionOf(const QString &list, const QVariant &code)
{
    return CalcSources::lookupValue(list, QStringLiteral("Code"), {code}, QStringLiteral("DescriptionLong")).toString();
}

// The rows of a shared table whose Code is the set's number, read without moving it.
QList<QVariantList> setRows(const ReportTables::ComponentOf &componentOf, const char *table, const QVariant &code,
                            const QStringList &fields)
{
    QList<QVariantList> rows;
    Engine::DataSet *set = componentOf ? componentOf(QLatin1String(table)) : nullptr;
    if (!set || !set->isActive() || code.isNull())
        return rows;
    // Code is read as the first column for the comparison and cut off again by mid(1), so callers
    // find their own first field at index 0.
    QList<Engine::Field *> wanted{set->fieldByName(QStringLiteral("Code"))};
    for (const QString &name : fields)
        wanted << set->fieldByName(name);
    // The second comparison, as whole numbers, lets a code match when it comes in another type
    // than the column.
    for (const QVariantList &row : set->columnValues(wanted))
        if (row.first() == code || row.first().toLongLong() == code.toLongLong())
            rows << row.mid(1);
    return rows;
}

// Type must stay first: callers look up its description from first(), and addressText and
// phoneText drop it with mid(1). The rest goes to the formatter in this order.
const QStringList AddressFields = {"Type", "Street1", "Street2", "Suburb", "State", "PostCode", "Country"};
const QStringList PhoneFields = {"Type", "CountryCode", "AreaCode", "Number"};

QString addressText(const QVariantList &row)
{
    return TovrinCommon::AddressArrayToString(QStringLiteral("Single"), row.mid(1));
}

QString phoneText(const QVariantList &row)
{
    return TovrinCommon::PhoneArrayToString(row.mid(1));
}

// One "type: text" line per row of the owner row's set; a failing row is skipped.
void allOfSet(Engine::DataSet &dataSet, const QString &locateField, const QString &keyField, const QString &typeList,
              const QString &ownerSource, const QString &targetField, const ReportTables::ComponentOf &componentOf,
              bool addresses)
{
    // Works in two hops: the row's key finds the owner, the owner's set code finds the address or
    // phone rows. If the key is 7 and owner 7 has AddressCode 31, each TcomAddress row with Code
    // 31 gives a line. Without the key or target field nothing is looked up.
    Engine::Field *key = dataSet.findField(keyField);
    Engine::Field *target = dataSet.findField(targetField);
    if (!key || !target)
        return;
    const QVariant setCode = CalcSources::lookupValue(ownerSource, locateField, {key->asInteger()},
                                                      addresses ? QStringLiteral("AddressCode") : QStringLiteral("PhoneCode"));
    // An owner without a set leaves the target as it was, while a set without rows writes an empty
    // text below.
    if (setCode.isNull())
        return;
    QStringList lines;
    for (const QVariantList &row : setRows(componentOf, addresses ? "TcomAddress" : "TcomPhone", setCode,
                                           addresses ? AddressFields : PhoneFields)) {
        try {
            lines << descriptionOf(typeList, row.first()) + QStringLiteral(": ") + (addresses ? addressText(row) : phoneText(row));
        } catch (...) {
        }
    }
    target->setAsString(lines.join(QLatin1Char('\r')));
}

// The employee of a contact: the staff row whose ContactCode it is.
qint64 staffOfContact(const Engine::Field *contact)
{
    // 0 stands for no employee. CalcCommonFields tests for it before looking anything up.
    if (!contact || contact->isNull())
        return 0;
    if (TCustomTables *custom = TCustomTables::instance())
        return custom->FindStaffFromContact(contact->asInteger());
    // Used when the custom tables module has no instance. A contact without a staff row gives a
    // null value, which becomes 0 here.
    return CalcSources::lookupValue(QStringLiteral("FStaff"), QStringLiteral("ContactCode"), {contact->asInteger()},
                                    QStringLiteral("Code"), CalcSources::Opening::OpenFirst)
        .toLongLong();
}

} // namespace

// Run this before any row is calculated, since CalcCommonFields fills just the fields noted in
// copiedFields. The map is emptied first so that names from an earlier data set cannot be filled
// by mistake.
void AddNewCalcFields(Engine::DataSet &repTable, const QString &repFile, CalcContext &context)
{
    Guarded(QStringLiteral("AddNewCalcFields"), [&] {
        context.copiedFields.clear();
        if (const CalcDataSet *set = calcDataSetOf(context.dataSet)) {
            for (const char *component : set->copies) {
                // A component that cannot be found gets no fields and no entry in copiedFields, so
                // its look-up step is later skipped as well.
                Engine::DataSet *source = context.componentOf ? context.componentOf(QLatin1String(component)) : nullptr;
                if (!source)
                    continue;
                QString file;
                if (auto *table = dynamic_cast<Engine::Table *>(source))
                    file = table->tableName();
                // The copied names come back as one text separated by ';' and are stored as a list
                // under the component's name.
                const QString copied = ReportFields::CopyFields(repTable, repFile, *source, file, context.dataSet);
                context.copiedFields[QLatin1String(component)] = copied.split(QLatin1Char(';'), Qt::SkipEmptyParts);
                // Created inside the loop, so for data set 5200 it follows the position fields and
                // comes before the staff fields. Without the TPosition component there is no such
                // field, and repPositionCalcFields checks for it before writing.
                if (QLatin1String(component) == QLatin1String("TPosition")) {
                    if (set->extras & Fte)
                        create(repTable, repFile, FteField);
                }
            }
            if (set->extras & CompanyBlocks)
                ReportFields::CreateAddressPhoneFld(repTable, QStringLiteral("@RPO_CompanyAddressAll"),
                                                    QStringLiteral("@RPO_CompanyPhoneAll"));
            if (set->extras & ContactBlocks)
                ReportFields::CreateAddressPhoneFld(repTable, QStringLiteral("@RPO_ContOthAdd"), QStringLiteral("@RPO_ContOthPhn"));
            if (set->extras & EmergencyContacts)
                create(repTable, repFile, EmergContacts);
            if (set->extras & SkillFields)
                for (const ReportOnlyField &f : {SkillSet, SkillRqd, SkillAtt, SkillGap})
                    create(repTable, repFile, f);
            if (set->extras & PositionEquiv)
                create(repTable, repFile, EquivField);
        }
        // Outside the table look-up, so these are made for any data set number.
        for (const ReportOnlyField &f : {Counter, NowDate, NowTime, CodeCalc})
            create(repTable, repFile, f);
    });
}

// Fills the row the data set stands on. The common part comes last, so where a routine and a
// look-up write the same field, the related row's value stays, unless it is null.
void repTableCalcFields(Engine::DataSet &dataSet, const CalcContext &context)
{
    Guarded(QStringLiteral("repTableCalcFields"), [&] {
        if (context.questionsShown)
            QuestionFieldsAssign(dataSet, context);
        if (const CalcDataSet *set = calcDataSetOf(context.dataSet))
            for (Routine routine : set->routines)
                routine(dataSet);
        CalcCommonFields(dataSet, context);
    });
}

void CalcCommonFields(Engine::DataSet &dataSet, const CalcContext &context)
{
    Guarded(QStringLiteral("CalcCommonFields"), [&] {
        // Read once, so that date and time belong to the same moment even when midnight passes
        // between the two writes.
        const QDateTime now = Clock::now();
        setWhereHas(dataSet, "@counter", 1);
        setWhereHas(dataSet, "@nowtime", now.time());
        setWhereHas(dataSet, "@nowdate", now.date());
        setWhereHas(dataSet, "@codeCalc", dataSet.recNo());
        const int number = context.dataSet;
        try {
            if (number == 450)
                repCompanyCalcFields(dataSet, context);
            else if (number == 500 || number == 700) // 700 has the same fields and spare tables
                repBiogCalcFields(dataSet, context);
        } catch (...) {
            // Passed over: the row shows without its blocks.
        }
        if (number >= 5100 && number <= 5400)
            repPositionCalcFields(dataSet, context);
        // The rest needs look-ups for each row, so it is done just when the context says the
        // selected page is shown.
        if (!context.selectedPageShown)
            return;
        if (const CalcDataSet *set = calcDataSetOf(number)) {
            // Each step fills the names noted for its component. Later steps can overwrite earlier
            // ones where the names are the same.
            for (const LookupStep &step : set->lookups) {
                const auto copied = context.copiedFields.find(QLatin1String(step.copied));
                if (copied == context.copiedFields.end())
                    continue;
                if (step.key == Key::Direct) {
                    AssignCalcFields(dataSet, QLatin1String(step.source), QLatin1String(step.keyField), copied->second);
                    continue;
                }
                // The contact is turned into a staff code once, and the copied fields are then
                // read one at a time by that code. With no employee, or no staff cursor, they are
                // left alone, as is any field whose value is null.
                const qint64 staff = staffOfContact(dataSet.findField(QLatin1String(step.keyField)));
                Engine::DataSet *staffRows = CalcSources::find(QLatin1String(step.source));
                if (staff > 0 && staffRows)
                    for (const QString &name : copied->second)
                        if (Engine::Field *field = dataSet.findField(name)) {
                            const QVariant value = CalcSources::lookupValue(QLatin1String(step.source),
                                                                            QStringLiteral("Code"), {staff}, name);
                            if (!value.isNull())
                                field->setValue(value);
                        }
            }
        }
    });
}

// Copies one related row into the current row with a single look-up. A null key, for instance a
// row with no area, ends it before the look-up, and the fields keep what they had.
void AssignCalcFields(Engine::DataSet &dataSet, const QString &lookupSource, const QString &keyField,
                      const QStringList &fieldList)
{
    Guarded(QStringLiteral("AssignCalcFields"), [&] {
        const Engine::Field *key = dataSet.findField(keyField);
        if (!key || key->isNull())
            return;
        QStringList names;
        QList<Engine::Field *> targets;
        // placeholder
        for (const QString &name : fieldList)
            if (Engine::Field *field = dataSet.findField(name); field && field->fieldKind() == Engine::FieldKind::Calculated) {
                // Names and targets grow together, so the position of a value in the result finds
                // its field. From X, Y, Z with Y missing in the row, "X;Z" is asked for and the
                // second value goes to Z. Fields that are not calculated are left out, so stored
                // data is not overwritten.
                names << name;
                targets << field;
            }
        if (names.isEmpty())
            return;
        const QVariantList values = CalcSources::lookup(lookupSource, QStringLiteral("Code"), {key->value()},
                                                        names.join(QLatin1Char(';')), CalcSources::Opening::OpenFirst);
        // Bounded by both sizes, so an empty result writes nothing.
        for (int i = 0; i < values.size() && i < targets.size(); ++i) {
            if (values.at(i).isNull())
                continue;
            // Caught for each field, so a value that one field refuses does not keep the others
            // from being filled.
            try {
                targets.at(i)->setValue(values.at(i));
            } catch (...) {
            }
        }
    });
}

void AddressAllCalc(Engine::DataSet &dataSet, const QString &locateField, const QString &keyField,
                    const QString &typeList, const QString &ownerSource, const QString &targetField,
                    const ReportTables::ComponentOf &componentOf)
{
    allOfSet(dataSet, locateField, keyField, typeList, ownerSource, targetField, componentOf, true);
}

void PhoneAllCalc(Engine::DataSet &dataSet, const QString &locateField, const QString &keyField,
                  const QString &typeList, const QString &ownerSource, const QString &targetField,
                  const ReportTables::ComponentOf &componentOf)
{
    allOfSet(dataSet, locateField, keyField, typeList, ownerSource, targetField, componentOf, false);
}

// The row is the company itself, so its own Code is the key; repBiogCalcFields goes through
// ContactCode instead. Addresses and phones use separate type lists for their descriptions.
void repCompanyCalcFields(Engine::DataSet &dataSet, const CalcContext &context)
{
    AddressAllCalc(dataSet, QStringLiteral("Code"), QStringLiteral("Code"), QStringLiteral("QcomAddressC"),
                   QStringLiteral("FcomCompanyWork"), QStringLiteral("@RPO_CompanyAddressAll"), context.componentOf);
    PhoneAllCalc(dataSet, QStringLiteral("Code"), QStringLiteral("Code"), QStringLiteral("QcomPhoneC"),
                 QStringLiteral("FcomCompanyWork"), QStringLiteral("@RPO_CompanyPhoneAll"), context.componentOf);
}

// Fills three blocks: other addresses and phones, emergency contacts, and the titles of current
// positions. Each checks for its own fields and tables, so one can be missing without stopping the
// next. The return value is the emergency contact text, empty when that block had nothing to do.
QString repBiogCalcFields(Engine::DataSet &dataSet, const CalcContext &context)
{
    QString text;
    Guarded(QStringLiteral("repBiogCalcFields"), [&] {
        AddressAllCalc(dataSet, QStringLiteral("Code"), QStringLiteral("ContactCode"), QStringLiteral("QcomAddress"),
                       QStringLiteral("FcomContactWork"), QStringLiteral("@RPO_ContOthAdd"), context.componentOf);
        PhoneAllCalc(dataSet, QStringLiteral("Code"), QStringLiteral("ContactCode"), QStringLiteral("QcomPhone"),
                     QStringLiteral("FcomContactWork"), QStringLiteral("@RPO_ContOthPhn"), context.componentOf);
        const Engine::Field *code = dataSet.findField(QStringLiteral("Code"));
        if (code && !code->isNull() && context.tables && context.tables->repTableOther2.isActive()) {
            // The two spare tables work as a pair: this one links a person's Code to contact codes
            // with a type, the other holds the contacts' names and set codes.
            Engine::DataSet &emergency = context.tables->repTableOther2;
            Engine::DataSet &contacts = context.tables->repTableOther;
            const QList<Engine::Field *> columns{emergency.fieldByName(QStringLiteral("Code")),
                                                 emergency.fieldByName(QStringLiteral("ContactCode")),
                                                 emergency.fieldByName(QStringLiteral("Type"))};
            for (const QVariantList &row : emergency.columnValues(columns)) {
                if (row.at(0).toLongLong() != code->asInteger())
                    continue;
                // With the contacts table closed the list is empty, just as for a contact not
                // found, and the link row is skipped.
                const QVariantList contact = contacts.isActive()
                    ? contacts.lookup(QStringLiteral("Code"), {row.at(1)}, QStringLiteral("FullName;AddressCode;PhoneCode"))
                    : QVariantList();
                if (contact.isEmpty())
                    continue;
                try {
                    const QString line = descriptionOf(QStringLiteral("QContType"), row.at(2)) + QStringLiteral(": ")
                                         + contact.at(0).toString();
                    text += (text.isEmpty() ? QString() : QStringLiteral("\r")) + line;
                } catch (...) {
                    // Leaves the whole contact out, so that its addresses and phones are not
                    // listed under the contact before it.
                    continue;
                }
                // Index 1 is AddressCode and index 2 PhoneCode, after the order of the look-up
                // above. Each contact thus gives its "type: name" line, then "(A)" lines, then
                // "(P)" lines; rows that format to nothing are dropped.
                for (const QVariantList &address : setRows(context.componentOf, "TcomAddress", contact.at(1), AddressFields))
                    if (const QString one = addressText(address); !one.isEmpty())
                        text += QStringLiteral("\r(A) ") + descriptionOf(QStringLiteral("QcomAddress"), address.first())
                                + QStringLiteral(": ") + one;
                for (const QVariantList &phone : setRows(context.componentOf, "TcomPhone", contact.at(2), PhoneFields))
                    if (const QString one = phoneText(phone); !one.isEmpty())
                        text += QStringLiteral("\r(P) ") + descriptionOf(QStringLiteral("QcomPhone"), phone.first())
                                + QStringLiteral(": ") + one;
            }
            setWhereHas(dataSet, "@RPO_EmergContAddPh", text);
        }
        Engine::Field *family = dataSet.findField(QStringLiteral("@RPO_PositionFamily"));
        const Engine::Field *codes = dataSet.findField(QStringLiteral("PositionCurrentCodes"));
        const Engine::Field *count = dataSet.findField(QStringLiteral("PositionCount"));
        if (family && codes && count && context.tables && context.tables->repTableOther3.isActive()) {
            QStringList lines;
            const QStringList list = codes->asString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // Bounded by both the count and the list: a count of 2 with "4;9;12" looks up 4 and 9,
            // and a count of 5 stops after 12.
            for (int i = 0; i < count->asInteger() && i < list.size(); ++i) {
                const QVariantList found = context.tables->repTableOther3.lookup(
                    QStringLiteral("Code"), {list.at(i).trimmed().toLongLong()}, QStringLiteral("Description"));
                if (!found.isEmpty()) // a position that is gone gives no line
                    lines << found.first().toString();
            }
            family->setAsString(lines.join(QLatin1Char('\r')));
        }
    });
    return text;
}

// Writes the position's equivalence, for 5200 the full-time equivalent, and for 5300 the four
// skill columns. CalcCommonFields calls it for 5100 to 5400; the test for 5000 covers other
// callers.
void repPositionCalcFields(Engine::DataSet &dataSet, const CalcContext &context)
{
    Guarded(QStringLiteral("repPositionCalcFields"), [&] {
        if (context.dataSet == 5000)
            return;
        const Engine::Field *position = dataSet.findField(QStringLiteral("PositionCode"));
        // Stays 0 when the row names no position, which makes the full-time equivalent below 0
        // too.
        double equivalence = 0;
        if (position && position->asInteger() > 0) {
            equivalence = CalcSources::lookupValue(QStringLiteral("FPositionLookup"), QStringLiteral("Code"),
                                                   {position->asInteger()}, QStringLiteral("Equivalence"),
                                                   CalcSources::Opening::OpenFirst)
                              .toDouble();
            setWhereHas(dataSet, "@RPO_PositionEquiv", equivalence);
        }
        if (context.dataSet == 5200) {
            const Engine::Field *ratio = dataSet.findField(QStringLiteral("Ratio"));
            // Both figures are percentages: a Ratio of 50 in a position with Equivalence 80 gives
            // 0.5 * 0.8 = 0.4.
            if (ratio && dataSet.findField(QStringLiteral("@RPO_FTE")))
                setWhereHas(dataSet, "@RPO_FTE", ratio->asFloat() / 100.0 * (equivalence / 100.0));
        }
        if (context.dataSet != 5300 || !position || !context.tables || !context.tables->repTableOther.isActive())
            return;
        const qint64 staff = staffOfContact(dataSet.findField(QStringLiteral("ContactCode")));
        Engine::DataSet &skills = context.tables->repTableOther;
        const QList<Engine::Field *> columns{skills.fieldByName(QStringLiteral("PositionCode")),
                                             skills.fieldByName(QStringLiteral("SkillCode")),
                                             skills.fieldByName(QStringLiteral("RequiredNbr")),
                                             skills.fieldByName(QStringLiteral("RequiredPercent"))};
        // Up to 15 significant digits without trailing zeros, so 2.0 shows as "2" and 2.5 as
        // "2.5".
        const auto number = [](double value) { return QString::number(value, 'g', 15); };
        QStringList set, required, attained, gap;
        for (const QVariantList &row : skills.columnValues(columns)) {
            // The table is read whole for each row, so rows of other positions are dropped here,
            // along with those that name no skill.
            if (row.at(0).toLongLong() != position->asInteger() || row.at(1).toLongLong() <= 0)
                continue;
            const double r = row.at(2).toDouble(), rp = row.at(3).toDouble();
            const QString description = descriptionOf(QStringLiteral("QSkillType"), row.at(1));
            const QVariantList held = CalcSources::lookup(QStringLiteral("FStaffSkillWork"), QStringLiteral("StaffCode;SkillCode"),
                                                          {staff, row.at(1)}, QStringLiteral("AchieveCurrent;AchievePercent"),
                                                          CalcSources::Opening::OpenFirst);
            // value() gives a null for an index past the end, so a skill the person has no row for
            // counts as 0 and 0%.
            const double a = held.value(0).toDouble(), ap = held.value(1).toDouble();
            // One entry goes into each of the four lists per skill, so line n is the same skill in
            // all four columns. Any skip has to come before this point.
            set << (description.isEmpty() ? QStringLiteral(" ") : description);
            required << number(r) + QLatin1Char('/') + number(rp) + QLatin1Char('%');
            attained << number(a) + QLatin1Char('/') + number(ap) + QLatin1Char('%');
            // Cut at 0, so a surplus is not shown as a negative gap: 3/80% required against 2/90%
            // attained gives "1/0%".
            gap << number(std::max(r - a, 0.0)) + QLatin1Char('/') + number(std::max(rp - ap, 0.0)) + QLatin1Char('%');
        }
        const QString cr = QStringLiteral("\r");
        setWhereHas(dataSet, "@RPO_SkillSet", set.join(cr));
        setWhereHas(dataSet, "@RPO_SkillRqd", required.join(cr));
        setWhereHas(dataSet, "@RPO_SkillAtt", attained.join(cr));
        setWhereHas(dataSet, "@RPO_SkillGap", gap.join(cr));
    });
}

// Opens the questions for the current row's Code, reads them into memory once and deals them out
// to the numbered question fields. Without a Code field, or without a way to open the questions,
// nothing is written.
void QuestionFieldsAssign(Engine::DataSet &dataSet, const CalcContext &context)
{
    Guarded(QStringLiteral("QuestionFieldsAssign"), [&] {
        const Engine::Field *code = dataSet.findField(QStringLiteral("Code"));
        if (!code)
            return;
        // The context's own opener goes first and the module is the fallback. Either has to run
        // before qryQuestions is read, so that the query holds this row's questions.
        if (context.openQuestions)
            context.openQuestions(context.formCode, context.tabCode, code->asInteger());
        else if (TCustomTables1 *module = TCustomTables1::instance())
            module->OpenQuestions(context.formCode, context.tabCode, code->asInteger());
        else
            return;
        Engine::DataSet *questions = context.componentOf ? context.componentOf(QStringLiteral("qryQuestions")) : nullptr;
        if (!questions || !questions->isActive())
            return;
        const QList<Engine::RowValues> rows = questions->rowsAt(1, questions->recordCount());
        for (int i = 0; i < dataSet.fieldCount(); ++i) {
            Engine::Field *field = dataSet.field(i);
            const QString name = field->fieldName();
            const qsizetype underscore = name.indexOf(QLatin1Char('_'));
            // Takes fields by name and origin together, so other '@' fields with an underscore,
            // such as "@RPO_FTE", are left alone unless their origin starts with QUESTIONS.
            if (!name.startsWith(QLatin1Char('@')) || underscore < 0
                || field->origin().section(QLatin1Char('.'), 0, 0).compare(QLatin1String("QUESTIONS"), Qt::CaseInsensitive) != 0)
                continue;
            // Splits at the first underscore: "@Yes_3" has it at 4, so n is 3 and the column is
            // mid(1, 3), "Yes".
            const int n = name.mid(underscore + 1).toInt();
            const QString column = name.mid(1, underscore - 1);
            const qsizetype at = questions->fieldNames().indexOf(column);
            // The test for no rows must come before the clamp, whose upper bound would otherwise
            // be -1, below its lower one. With two rows, "@Yes_5" clamps index 4 to 1 and so shows
            // the second row's value.
            if (rows.isEmpty() || at < 0)
                continue;
            // The query stops at its last row.
            const Engine::RowValues &row = rows.at(std::clamp(n - 1, 0, int(rows.size()) - 1));
            field->setAsString(row.values.value(at).toString());
        }
    });
}

} // namespace ReportCustom
