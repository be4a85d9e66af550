/*
 * Turns education entries into review rows and writes the ticked ones back as additions, changes
 * or deletions. The define functions set up the memory tables from the field lists below, the
 * Build functions fill them from entries or query rows, and the commit functions carry them into
 * the education table inside a transaction. Field tags link the stages: writtenFields pairs up
 * just the fields tagged as written, so a change of tag changes what reaches the database. For
 * changes and deletions Code ties a review row to its entry, while additions draw new keys.
 */
#include "EducationBulk.h"

#include "EducationFields.h"
#include "ReviewModes.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "data/calc/CustomDataCalc.h"
#include "data/modules/CommonTables.h"
#include "processes/keys/KeyBlock.h"
#include "shared/custom/CustomShare.h"

#include <algorithm>

namespace EducationBulk {

using Engine::FieldKind;
using Engine::FieldType;

namespace {

// An education row as the entry table holds it.
const FieldDef EntryFields[] = {
    {"Code", FieldType::Float, 0, 0},           {"CourseCode", FieldType::Float, 0, 0},
    {"StaffCode", FieldType::Float, 0, 0},      {"StartDate", FieldType::Date, 0, 0},
    {"FinishDate", FieldType::Date, 0, 0},      {"Duration", FieldType::Float, 0, 0},
    {"DurationType", FieldType::String, 10, 0}, {"Category", FieldType::String, 30, 0},
    {"Cost", FieldType::Currency, 0, 0},        {"Contrib%", FieldType::Integer, 0, 0},
    {"Contrib$", FieldType::Currency, 0, 0},    {"AchieveDate", FieldType::Date, 0, 0},
    {"AchieveLevel", FieldType::String, 10, 0}, {"Score", FieldType::Integer, 0, 0},
    {"AttendFlag", FieldType::Boolean, 0, 0},   {"ExpiryDate", FieldType::Date, 0, 0},
    {"Notes", FieldType::Memo, 0, 0},           {"NotesPlain", FieldType::Memo, 0, 0},
    {"CompanyCode", FieldType::Float, 0, 0},    {"FacilitatorCode", FieldType::Float, 0, 0},
    {"LocationCode", FieldType::Integer, 0, 0}, {"AreaCode", FieldType::Integer, 0, 0},
    {"LinkingKey", FieldType::String, 50, 0},   {"Mandatory", FieldType::Boolean, 0, 0},
    {"PreferredDate", FieldType::Date, 0, 0},   {"RequestBy", FieldType::Integer, 0, 0},
    {"RequestDate", FieldType::Date, 0, 0},     {"RequestTime", FieldType::Time, 0, 0},
    {"RequestReason", FieldType::String, 100, 0}, {"ApprovedYes", FieldType::Boolean, 0, 0},
    {"ApprovedNo", FieldType::Boolean, 0, 0},   {"ApprovedBy", FieldType::Integer, 0, 0},
    {"ApprovedDate", FieldType::Date, 0, 0},    {"ApprovedTime", FieldType::Time, 0, 0},
    {"ApprovedReason", FieldType::String, 100, 0},
};

// The '@' fields of an education row.
const FieldDef EntryCalcFields[] = {
    {"@CourseDescription", FieldType::String, 60, 9},   {"@DurationCombined", FieldType::String, 10, 9},
    {"@FacilitatorName", FieldType::String, 100, 9},    {"@ContribCombined", FieldType::String, 15, 9},
    {"@CompanyName", FieldType::String, 40, 9},         {"@Area", FieldType::String, 50, 9},
    {"@AreaWithParents", FieldType::String, 250, 9},    {"@LocNameWithParents", FieldType::String, 250, 9},
    {"@RequestByName", FieldType::String, 50, 9},       {"@ApprovedByName", FieldType::String, 50, 9},
};

// The review rows; the tag says whether processing writes the field.
const FieldDef ItemFields[] = {
    {"Add", FieldType::Boolean, 0, TagTick},
    {"CourseCode", FieldType::Integer, 0, TagWritten},
    {"EmployeeName", FieldType::String, 60, TagNotWritten},
    {"Category", FieldType::String, 90, TagWritten},
    {"Score", FieldType::Integer, 0, TagWritten},
    {"FacilitatorCode", FieldType::Integer, 0, TagWritten},
    {"CompanyCode", FieldType::Integer, 0, TagWritten},
    {"StartDate", FieldType::Date, 0, TagWritten},
    {"FinishDate", FieldType::Date, 0, TagWritten},
    {"Duration", FieldType::Float, 0, TagWritten},
    {"DurationType", FieldType::String, 80, TagWritten},
    {"ExpiryDate", FieldType::Date, 0, TagWritten},
    {"Cost", FieldType::Currency, 0, TagWritten},
    {"Contrib%", FieldType::Integer, 0, TagWritten},
    {"Contrib$", FieldType::Currency, 0, TagWritten},
    {"AchieveDate", FieldType::Date, 0, TagWritten},
    {"AchieveLevel", FieldType::String, 80, TagWritten},
    {"AttendFlag", FieldType::Boolean, 0, TagWritten},
    {"StaffCode", FieldType::Integer, 0, TagWritten},
    {"AreaCode", FieldType::Integer, 0, TagWritten},
    {"LocationCode", FieldType::Integer, 0, TagWritten},
    {"Mandatory", FieldType::Boolean, 0, TagWritten},
    {"Notes", FieldType::Memo, 0, TagWritten},
    {"NotesPlain", FieldType::Memo, 0, TagWritten},
    {"PreferredDate", FieldType::Date, 0, TagWritten},
    {"RequestBy", FieldType::Integer, 0, TagWritten},
    {"RequestDate", FieldType::Date, 0, TagWritten},
    {"RequestTime", FieldType::Time, 0, TagWritten},
    {"RequestReason", FieldType::String, 100, TagWritten},
    {"ApprovedYes", FieldType::Boolean, 0, TagWritten},
    {"ApprovedNo", FieldType::Boolean, 0, TagWritten},
    {"ApprovedBy", FieldType::Integer, 0, TagWritten},
    {"ApprovedDate", FieldType::Date, 0, TagWritten},
    {"ApprovedTime", FieldType::Time, 0, TagWritten},
    {"ApprovedReason", FieldType::String, 100, TagWritten},
    {"Code", FieldType::Integer, 0, TagNotWritten},
};

// The modify rows besides the new values (named as in the entry table) and their old values.
const FieldDef ModifyFields[] = {
    {"Add", FieldType::Boolean, 0, TagTick},
    {"Code", FieldType::Integer, 0, TagNotWritten},
    {"StaffCode", FieldType::Integer, 0, TagNotWritten},
    {"EmployeeName", FieldType::String, 60, TagNotWritten},
    {"NotesPlain", FieldType::Memo, 0, TagWritten},
};

// The old value of a choice field, from the criteria query's row: a name or the value itself.
struct Original
{
    // The field added to the modify table. It is filled from the query column named in source, so
    // type has to suit that column unless code turns the value into a name.
    const char *orig;
    const char *source;
    FieldType type;
    int size;
    const char *code = nullptr; // a name: looked up by this code field
};
// A course code, for example, is shown in CourseDescriptionOrig as the name from its list, while
// ScoreOrig keeps the number itself. defineBulkModify tags these fields as not written, so they
// serve for comparison with the new values only.
const Original Originals[] = {
    {"CourseDescriptionOrig", "CourseCode", FieldType::String, 80, "CourseCode"},
    {"CategoryOrig", "Category", FieldType::String, 90},
    {"MandatoryOrig", "Mandatory", FieldType::Boolean, 0},
    {"ScoreOrig", "Score", FieldType::Integer, 0},
    {"FacilitatorDescriptionOrig", "FacilitatorCode", FieldType::String, 80, "FacilitatorCode"},
    {"CompanyDescriptionOrig", "CompanyCode", FieldType::String, 50, "CompanyCode"},
    {"StartDateOrig", "StartDate", FieldType::Date, 0},
    {"FinishDateOrig", "FinishDate", FieldType::Date, 0},
    {"DurationOrig", "Duration", FieldType::Float, 0},
    {"DurationTypeOrig", "DurationType", FieldType::String, 80},
    {"ExpiryDateOrig", "ExpiryDate", FieldType::Date, 0},
    {"CostOrig", "Cost", FieldType::Currency, 0},
    {"Contrib$Orig", "Contrib$", FieldType::Currency, 0},
    {"Contrib%Orig", "Contrib%", FieldType::Integer, 0},
    {"AchieveDateOrig", "AchieveDate", FieldType::Date, 0},
    {"AchieveLevelOrig", "AchieveLevel", FieldType::String, 80},
    {"AttendFlagOrig", "AttendFlag", FieldType::Boolean, 0},
    {"AreaNameOrig", "AreaCode", FieldType::String, 250, "AreaCode"},
    {"LocationNameOrig", "LocationCode", FieldType::String, 250, "LocationCode"},
    {"NotesOrig", "Notes", FieldType::Memo, 0},
};

// The names shown for codes: each looks its key field up in a list the caller binds.
struct LookupDef
{
    const char *name;
    const char *key;
    int size;
};
const LookupDef Lookups[] = {
    {"CourseDescription", "CourseCode", 80},       {"CategoryLookup", "Category", 90},
    {"FacilitatorDescription", "FacilitatorCode", 80}, {"CompanyDescription", "CompanyCode", 50},
    {"DurationTypeLookup", "DurationType", 80},    {"AchieveLevelLookup", "AchieveLevel", 80},
    {"AreaName", "AreaCode", 250},                 {"LocationName", "LocationCode", 250},
    {"ApprovedReasonLookup", "ApprovedReason", 100}, {"SkillDescription", "SkillCode", 80},
    {"TypeLookup", "Type", 30},                    {"AchieveMethodLookup", "AchieveMethod", 80},
    {"ReviewByName", "ReviewBy", 50},
};

} // namespace

// A name already in the table is left alone, so calling this twice adds nothing and the first
// definition wins.
void addFields(Engine::MemTable &table, const FieldDef *begin, const FieldDef *end, const QString &mode,
               FieldKind kind)
{
    for (const FieldDef *def = begin; def != end; ++def) {
        const QString name = ReviewModes::nameIn(mode, def->name);
        if (table.hasField(name))
            continue;
        // A field hidden in this mode is still added, but its tag keeps it out of writtenFields.
        const int tag = ReviewModes::hides(mode, name) ? TagNotWritten : def->tag;
        table.addField(name, def->type, def->size, kind)->setTag(tag);
    }
}

// Pairs are matched by name and keep the order of the items' fields; a field the target lacks is
// left out silently. The pairs hold field pointers, so they follow the current row of both sets:
// one list made before a loop serves each row.
FieldPairs writtenFields(Engine::DataSet &items, Engine::DataSet &target)
{
    FieldPairs pairs;
    for (int i = 0; i < items.fieldCount(); ++i) {
        Engine::Field *from = items.field(i);
        // Lookup fields are for display; their key field carries the value that is stored.
        if (from->tag() != TagWritten || from->fieldKind() != FieldKind::Data)
            continue;
        if (Engine::Field *to = target.findField(from->fieldName()))
            pairs.append(qMakePair(from, to));
    }
    return pairs;
}

// The handler is moved aside, so rows appended while this object lives do not trigger it. The set
// must outlive the object, as the destructor puts the handler back through the reference.
NewRecordHeld::NewRecordHeld(Engine::DataSet &set) : m_set(set), m_kept(std::move(set.onNewRecord))
{
    m_set.onNewRecord = nullptr;
}

NewRecordHeld::~NewRecordHeld()
{
    m_set.onNewRecord = std::move(m_kept);
}

// Tied to a scope so that an exception in a fill loop still switches the controls on again.
ControlsHeld::ControlsHeld(Engine::DataSet &set) : m_set(set)
{
    m_set.disableControls();
}

ControlsHeld::~ControlsHeld()
{
    m_set.enableControls();
}

// The key fields have to be in the table first: without SkillCode, for example, no
// SkillDescription is added.
void addLookupFields(Engine::MemTable &table)
{
    for (const LookupDef &def : Lookups) {
        const QString name = QLatin1String(def.name);
        if (table.hasField(name) || !table.hasField(QLatin1String(def.key)))
            continue;
        Engine::Field *field = table.addField(name, FieldType::String, def.size, FieldKind::Lookup);
        field->setTag(TagNotWritten);
        // Only the key is set here; the list to look it up in comes later from bindLookups.
        field->keyFields = QLatin1String(def.key);
    }
}

namespace {

template<size_t N>
void addFields(Engine::MemTable &table, const FieldDef (&defs)[N], FieldKind kind = FieldKind::Data,
               const QString &mode = QString())
{
    // The qualified name reaches the pointer version above, not this template again. The two take
    // mode and kind in opposite order.
    EducationBulk::addFields(table, defs, defs + N, mode, kind);
}

bool isEmptyValue(const QVariant &value)
{
    // Zero and false are values, not empty; only null, invalid and the empty string count.
    return value.isNull() || !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isEmpty());
}

bool isDate(FieldType type)
{
    return type == FieldType::Date || type == FieldType::DateTime;
}

// A column in the dialect, quoted so that names with '$' and '%' stay one name.
QString column(const QString &name)
{
    // Contrib% becomes ed."Contrib%"; ed is the alias criteriaStatement gives the Education table.
    return QStringLiteral("ed.\"") + name + QLatin1Char('"');
}

// The condition of one criteria field; its value, when it has one, goes into params.
QString condition(const Engine::Field &field, QVariantMap &params)
{
    const QString name = column(field.fieldName());
    // The size of the map numbers the parameters: the first value is P0, the next P1. A condition
    // without a value inserts nothing, so the names stay unique.
    const QString param = QStringLiteral("P") + QString::number(params.size());
    const FieldType type = field.dataType();
    const QVariant value = field.value();
    if (type == FieldType::Boolean) {
        // An untouched box reads as unticked: rows stored before the flag existed count as false.
        if (field.asBoolean()) {
            params.insert(param, true);
            return name + QStringLiteral(" = :") + param;
        }
        params.insert(param, false);
        return QStringLiteral("(") + name + QStringLiteral(" = :") + param + QStringLiteral(" or ") + name
               + QStringLiteral(" is null)");
    }
    // An empty criterion asks for entries without a value. A number or date can only be null
    // there, while a text may be null or an empty string.
    if (isEmptyValue(value)) {
        if (Engine::isNumericType(type) || isDate(type))
            return name + QStringLiteral(" is null");
        return QStringLiteral("(") + name + QStringLiteral(" is null or ") + name + QStringLiteral(" = '')");
    }
    if (Engine::isNumericType(type))
        params.insert(param, field.asFloat());
    else if (isDate(type))
        params.insert(param, field.asDate());
    else
        params.insert(param, field.asString());
    return name + QStringLiteral(" = :") + param;
}

void setValue(Engine::DataSet &set, const char *name, const QVariant &value)
{
    set.fieldByName(QLatin1String(name))->setValue(value);
}

// The bookmarks of the ticked rows, so that writing reads each row once.
QList<Engine::Bookmark> tickedRows(Engine::DataSet &items)
{
    QList<Engine::Bookmark> rows;
    Engine::Field *tick = items.fieldByName(QStringLiteral("Add"));
    for (const Engine::RowValues &row : items.columnValuesWithBookmarks({tick}))
        if (row.values.at(0).toBool())
            rows << row.bookmark;
    return rows;
}

// The name a code stands for in its list; null without a list or a match.
QVariant nameOf(const LookupResolver &resolve, const char *codeField, const QVariant &code)
{
    if (!resolve || code.isNull())
        return {};
    const LookupSource source = resolve(QLatin1String(codeField));
    if (!source.dataSet || !source.dataSet->isActive())
        return {};
    const QVariantList found = source.dataSet->lookup(source.keyField, {code}, source.resultField);
    return found.isEmpty() ? QVariant() : found.first();
}

} // namespace

// The match is exact: "a" or an empty text gives None.
Mode modeOf(const QString &text)
{
    if (text == QLatin1String("A"))
        return Mode::Add;
    if (text == QLatin1String("M"))
        return Mode::Modify;
    if (text == QLatin1String("D"))
        return Mode::Delete;
    return Mode::None;
}

void defineEntryTable(Engine::MemTable &entries)
{
    if (entries.isActive())
        entries.close();
    entries.setName(QStringLiteral("memEducation"));
    addFields(entries, EntryFields);
    addFields(entries, EntryCalcFields, FieldKind::Calculated);
    for (int level = 1; level <= 10; ++level) {
        const QString name = QStringLiteral("@LocLevelDescription") + QString::number(level);
        if (!entries.hasField(name))
            entries.addField(name, FieldType::String, 50, FieldKind::Calculated)->setTag(TagNotWritten);
    }
    entries.fieldByName(QStringLiteral("Code"))->setRequired(true);
    entries.onCalcFields = [](Engine::DataSet &row) { CustomDataCalc::TStaffEducationCalcFields(row); };
    // Without contacts, the rule that fills the company from the facilitator is not attached here.
    attachRules(entries, nullptr);
    // The tag is the counter appendEntry takes its codes from; from 0 the first entry gets Code 1.
    entries.setTag(0);
    entries.open();
}

void defineItemPick(Engine::MemTable &items, const QString &mode)
{
    if (items.isActive())
        items.close();
    // A table used in another mode before is made again under this mode's names.
    while (items.fieldCount() > 0)
        items.removeField(items.field(0)->fieldName());
    items.setName(QStringLiteral("memEducItemPick"));
    // Data fields come before the lookups, since addLookupFields tests for the keys.
    addFields(items, ItemFields, FieldKind::Data, mode);
    addLookupFields(items);
    items.open();
}

void defineBulkModify(Engine::MemTable &modify)
{
    if (modify.isActive())
        modify.close();
    modify.setName(QStringLiteral("memEducBulkModify"));
    addFields(modify, ModifyFields);
    // Choices that ModifyFields already covers are skipped. Type and size of the others come from
    // ItemFields, so a new choice needs its definition there as well.
    for (const EducationFields::Choice &choice : EducationFields::choices()) {
        const QString name = QLatin1String(choice.field);
        if (modify.hasField(name))
            continue;
        const FieldDef *def = std::find_if(std::begin(ItemFields), std::end(ItemFields), [&](const FieldDef &item) {
            return name == QLatin1String(item.name);
        });
        modify.addField(name, def->type, def->size)->setTag(TagWritten);
    }
    for (const Original &original : Originals)
        if (!modify.hasField(QLatin1String(original.orig)))
            modify.addField(QLatin1String(original.orig), original.type, original.size)->setTag(TagNotWritten);
    addLookupFields(modify);
    modify.open();
}

// Joins the display fields made by addLookupFields to their lists. resolve is called with the key
// field, once for each lookup field found, and has to hold a function. The lists are kept as
// pointers and must stay alive as long as the table uses them.
void bindLookups(Engine::DataSet &table, const LookupResolver &resolve)
{
    for (const LookupDef &def : Lookups) {
        Engine::Field *field = table.findField(QLatin1String(def.name));
        if (!field || !field->isLookup())
            continue;
        const LookupSource source = resolve(QLatin1String(def.key));
        field->lookupDataSet = source.dataSet;
        field->lookupKeyFields = source.keyField;
        field->lookupResultField = source.resultField;
    }
}

// Each rule is attached only where its field exists, so the same call suits tables with different
// fields.
void attachRules(Engine::DataSet &table, Engine::DataSet *contacts)
{
    if (Engine::Field *notes = table.findField(QStringLiteral("Notes")))
        notes->onChange = [](Engine::Field &field) { TCommonTables::SaveMemoToPlainChange(field); };
    for (const char *name : {"Cost", "Contrib%", "Contrib$"})
        if (Engine::Field *money = table.findField(QLatin1String(name)))
            money->onChange = [](Engine::Field &field) { CustomShare::CostContribChange(field); };
    Engine::Field *facilitator = table.findField(QStringLiteral("FacilitatorCode"));
    if (!facilitator || !contacts || !table.hasField(QStringLiteral("CompanyCode")))
        return;
    // contacts is captured as a pointer and has to outlive the handler. A cleared facilitator, a
    // closed list, or a contact without a company code above 0 leaves the company as it was.
    facilitator->onChange = [contacts](Engine::Field &field) {
        if (field.isNull() || !contacts->isActive())
            return;
        const QVariantList company =
            contacts->lookup(QStringLiteral("Code"), {field.value()}, QStringLiteral("CompanyCode"));
        if (!company.isEmpty() && company.first().toLongLong() > 0)
            field.dataSet()->fieldByName(QStringLiteral("CompanyCode"))->setValue(company.first());
    };
}

void appendEntry(Engine::MemTable &entries, qint64 requesterContactCode)
{
    // The counter goes up before the append and is not tied to the number of rows, so entries get
    // 1, 2, 3 and no code comes twice until defineEntryTable sets it back to 0.
    entries.setTag(entries.tag() + 1);
    entries.append();
    setValue(entries, "Code", entries.tag());
    CustomShare::ApprovalDefaults(entries, requesterContactCode);
}

// The result follows the order of codes, not of the staff table. Codes of 0 or below and codes
// without a staff row drop out; a repeated code comes back twice.
QList<Employee> employeesOf(Engine::DataSet &staff, const QList<qint64> &codes)
{
    QHash<qint64, QString> names;
    // One pass over two columns fills the hash, instead of one search of the table for each code.
    for (const QVariantList &row :
         staff.columnValues({staff.fieldByName(QStringLiteral("Code")), staff.fieldByName(QStringLiteral("FullName"))}))
        names.insert(row.at(0).toLongLong(), row.at(1).toString());
    QList<Employee> found;
    for (qint64 code : codes)
        if (code > 0 && names.contains(code))
            found.append({code, names.value(code)});
    return found;
}

// Reads the whole table once and filters here, so the statement does not grow with the number of
// employees. An employee without courses has no key in the result; the callers below read it with
// value(), which then gives an empty set.
HeldCourses heldCourses(Engine::Database &database, const QList<qint64> &staffCodes)
{
    const QSet<qint64> wanted(staffCodes.begin(), staffCodes.end());
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(QStringLiteral("select StaffCode, CourseCode from Education"));
    query.open();
    HeldCourses held;
    for (const QVariantList &row : query.columnValues({query.field(0), query.field(1)}))
        if (wanted.contains(row.at(0).toLongLong()))
            held[row.at(0).toLongLong()].insert(row.at(1).toLongLong());
    query.close();
    return held;
}

// Adds and posts one review row from the source's current row; false means the employee already
// holds the course and nothing was added. A null held skips that test.
bool AddItemFromEntry(Engine::MemTable &items, Engine::DataSet &source, const Employee &employee,
                      const HeldCourses *held)
{
    const qint64 course = source.fieldByName(QStringLiteral("CourseCode"))->asInteger();
    if (held && held->value(employee.code).contains(course))
        return false;
    items.append();
    // These three are set before the copy below, which fills only empty fields, so the source's
    // StaffCode cannot replace the employee's.
    setValue(items, "Add", true);
    setValue(items, "StaffCode", employee.code);
    setValue(items, "EmployeeName", employee.name);
    for (int i = 0; i < source.fieldCount(); ++i) {
        Engine::Field *from = source.field(i);
        Engine::Field *to = items.findField(from->fieldName());
        // Only data fields are filled. Code comes along when the source has one, and the commit
        // functions for existing entries find them by it.
        if (to && to->fieldKind() == FieldKind::Data && to->isNull() && !from->isNull())
            to->setValue(from->value());
    }
    items.post();
    return true;
}

// Makes one row for each pairing of employee and entry, less the courses held: 3 employees and 2
// entries give 6 rows, or 5 when one employee already holds one of the courses. The rows are added
// to those already in items, and the returned number counts just the new ones.
int BuildBulkAddItems(Engine::MemTable &items, Engine::MemTable &entries, const QList<Employee> &employees,
                      const HeldCourses *held)
{
    if (!items.isActive())
        items.open();
    if (items.isEditing())
        items.post();
    // Each entry's review row once, in the review table's field order; the employees' rows are
    // copies of it, loaded in one go (40,000 rows are common).
    struct Entry
    {
        qint64 course;
        QVariantList values;
    };
    QList<Entry> made;
    // Matched once by name. Tags play no part here: a field that will not be written is still
    // filled for display.
    const FieldPairs pairs = [&] {
        FieldPairs found;
        for (int i = 0; i < entries.fieldCount(); ++i) {
            Engine::Field *from = entries.field(i);
            Engine::Field *to = items.findField(from->fieldName());
            if (to && to->fieldKind() == FieldKind::Data)
                found.append(qMakePair(from, to));
        }
        return found;
    }();
    {
        const ControlsHeld entriesHeld(entries);
        for (entries.first(); !entries.eof(); entries.next()) {
            QVariantList values(items.fieldCount());
            for (const auto &[from, to] : pairs)
                values[to->index()] = from->value();
            made.append({entries.fieldByName(QStringLiteral("CourseCode"))->asInteger(), values});
        }
        entries.first();
    }
    // Positions are looked up once, as values is a plain list in field order.
    const int tick = items.fieldByName(QStringLiteral("Add"))->index();
    const int staff = items.fieldByName(QStringLiteral("StaffCode"))->index();
    const int name = items.fieldByName(QStringLiteral("EmployeeName"))->index();
    QList<QVariantList> rows;
    rows.reserve(employees.size() * made.size());
    for (const Employee &employee : employees)
        for (const Entry &entry : std::as_const(made)) {
            if (held && held->value(employee.code).contains(entry.course))
                continue;
            QVariantList values = entry.values;
            values[tick] = true;
            // Overwrites what the entry supplied, so StaffCode is the employee's own even when the
            // entry carried one.
            values[staff] = employee.code;
            values[name] = employee.name;
            rows.append(std::move(values));
        }
    items.appendRows(rows);
    items.first();
    return int(rows.size());
}

// The values come from the current row of entries, so the caller must stand on the criteria row
// first. With Category ticked and filled and Score ticked but empty, the conditions are
// ed."Category" = :P0 and ed."Score" is null. With nothing ticked, all entries of the employees in
// Emp are selected.
Statement criteriaStatement(Engine::DataSet &entries, const QString &flags)
{
    Statement statement;
    QStringList conditions;
    for (const QString &name : EducationFields::tickedFields(flags))
        if (const Engine::Field *field = entries.findField(name))
            conditions << condition(*field, statement.params);
    statement.sql = QStringLiteral("select ed.* from Education ed join memory Emp e on ed.StaffCode = e.Code");
    if (!conditions.isEmpty())
        statement.sql += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    return statement;
}

void OpenCriteriaQuery(Engine::Query &query, Engine::MemTable &entries, const QString &flags)
{
    // Checked before the query is touched, so a failed call leaves the earlier result as it was.
    if (!entries.locate(QStringLiteral("Code"), CriteriaRow))
        throw Engine::EngineError(NoCriteriaText);
    openStatement(query, criteriaStatement(entries, flags));
}

void openStatement(Engine::Query &query, const Statement &statement)
{
    query.close();
    // The old parameters go first, since the new text may use P0 for another type or have fewer
    // values.
    query.clearParams();
    query.setSql(statement.sql);
    for (auto it = statement.params.cbegin(); it != statement.params.cend(); ++it)
        query.setParam(it.key(), it.value());
    query.open();
}

// Each query row becomes one ticked row holding the new values, the entry's Code and the old
// values for comparison. entries has to stay on the values row during the loop, as the new values
// are read from it for each row.
int BuildModifyList(Engine::MemTable &modify, Engine::Query &rows, Engine::MemTable &entries,
                    const QString &valueFlags, const QHash<qint64, QString> &names, const LookupResolver &resolve)
{
    if (!entries.locate(QStringLiteral("Code"), EntryValuesRow))
        throw Engine::EngineError(NoEntryValuesText);
    const QStringList fields = EducationFields::tickedFields(valueFlags);
    if (!modify.isActive())
        modify.open();
    int added = 0;
    {
        const ControlsHeld held(modify);
        for (rows.first(); !rows.eof(); rows.next()) {
            const qint64 staff = rows.fieldByName(QStringLiteral("StaffCode"))->asInteger();
            modify.append();
            setValue(modify, "Add", true);
            for (const QString &name : fields) {
                modify.fieldByName(name)->setValue(entries.fieldByName(name)->value());
                if (name == QLatin1String("Notes"))
                    setValue(modify, "NotesPlain", entries.fieldValue(QStringLiteral("NotesPlain")));
            }
            setValue(modify, "Code", rows.fieldValue(QStringLiteral("Code")));
            setValue(modify, "StaffCode", staff);
            // An unnamed employee keeps the row but without a name; BuildDeleteList leaves such
            // rows out.
            if (names.contains(staff))
                setValue(modify, "EmployeeName", names.value(staff));
            // A source with a code becomes the name from its list, or null when there is no match;
            // the others are copied as they are.
            for (const Original &original : Originals)
                if (const Engine::Field *from = rows.findField(QLatin1String(original.source)))
                    setValue(modify, original.orig, original.code ? nameOf(resolve, original.code, from->value())
                                                                  : from->value());
            modify.post();
            ++added;
        }
    }
    modify.first();
    return added;
}

int BuildDeleteList(Engine::MemTable &items, Engine::Query &rows, const QHash<qint64, QString> &names)
{
    int added = 0;
    {
        const ControlsHeld held(items);
        for (rows.first(); !rows.eof(); rows.next()) {
            const qint64 staff = rows.fieldByName(QStringLiteral("StaffCode"))->asInteger();
            if (!names.contains(staff))
                continue;
            // Deleting never asks whether the course is held: the rows are the held ones.
            added += AddItemFromEntry(items, rows, {staff, names.value(staff)}, nullptr) ? 1 : 0;
        }
    }
    items.first();
    return added;
}

int tickedCount(Engine::DataSet &items)
{
    return int(tickedRows(items).size());
}

// Copies the ticked rows in as new entries and returns how many. The rows are read first, then one
// key is drawn for each, then all are appended in one transaction, so the memory table's cursor
// takes no part in the writing.
int commitAdd(const Cursors &cursors, Engine::MemTable &items)
{
    if (items.isEditing())
        items.post();
    const FieldPairs copied = writtenFields(items, cursors.education);
    // The ticked rows' written values, read in one pass.
    QList<Engine::Field *> read{items.fieldByName(QStringLiteral("Add"))};
    // Add sits at position 0, so the value for copied[i] is at i + 1 below.
    for (const auto &pair : copied)
        read << pair.first;
    QList<QVariantList> rows;
    for (QVariantList &row : items.columnValues(read))
        if (row.at(0).toBool())
            rows.append(std::move(row));
    // Leaves before any key is drawn, so an empty run uses up none.
    if (rows.isEmpty())
        return 0;
    const QList<qint64> keys =
        KeyBlock::draw({cursors.database, cursors.checkKey, cursors.counters}, EducationCounter,
                       QStringLiteral("Education"), int(rows.size()));
    // Declared before the transaction scope and therefore released after it: the handler and the
    // controls come back when that scope has ended.
    const NewRecordHeld held(cursors.education);
    const ControlsHeld shown(cursors.education);
    Engine::TransactionScope unit(&cursors.database, {&cursors.education});
    Engine::Field *code = cursors.education.fieldByName(QStringLiteral("Code"));
    int written = 0;
    for (const QVariantList &row : std::as_const(rows)) {
        cursors.education.append();
        // written doubles as the position in keys, so it must go up once for each appended row.
        code->setValue(keys.at(written));
        // A new row is empty: only the values there are need writing.
        for (int i = 0; i < copied.size(); ++i)
            if (const QVariant &value = row.at(i + 1); !value.isNull())
                copied.at(i).second->setValue(value);
        cursors.education.post();
        ++written;
    }
    unit.commit();
    return written;
}

// Writes the chosen fields of each ticked row, empty values included, so an empty new value clears
// the field in the entry. The count takes in each entry found, whether or not its values changed.
int commitModify(const Cursors &cursors, Engine::MemTable &modify, const QString &valueFlags)
{
    QStringList fields = EducationFields::tickedFields(valueFlags);
    // The plain text has to follow the notes, or the two could differ in the entry.
    if (fields.contains(QLatin1String("Notes")))
        fields << QStringLiteral("NotesPlain");
    const QList<Engine::Bookmark> rows = tickedRows(modify);
    Engine::TransactionScope unit(&cursors.database, {&cursors.education});
    int written = 0;
    for (const Engine::Bookmark &row : rows) {
        modify.gotoBookmark(row);
        // An entry gone since the list was built is passed over and not counted.
        if (!cursors.education.locate(QStringLiteral("Code"), modify.fieldValue(QStringLiteral("Code"))))
            continue;
        cursors.education.edit();
        for (const QString &name : std::as_const(fields))
            cursors.education.fieldByName(name)->setValue(modify.fieldValue(name));
        cursors.education.post();
        ++written;
    }
    unit.commit();
    return written;
}

// Finds the entry of each ticked row by Code and deletes it. The review rows themselves stay in
// the memory table, so the bookmarks taken at the start still fit while the entries go.
int commitDelete(const Cursors &cursors, Engine::MemTable &items)
{
    const QList<Engine::Bookmark> rows = tickedRows(items);
    Engine::TransactionScope unit(&cursors.database, {&cursors.education});
    int written = 0;
    for (const Engine::Bookmark &row : rows) {
        items.gotoBookmark(row);
        if (!cursors.education.locate(QStringLiteral("Code"), items.fieldValue(QStringLiteral("Code"))))
            continue;
        cursors.education.deleteRecord();
        ++written;
    }
    unit.commit();
    return written;
}

} // namespace EducationBulk
