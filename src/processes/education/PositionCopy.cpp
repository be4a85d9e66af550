/*
 * Turns a position's education and skill items into review rows for chosen targets, then writes
 * the ticked rows to the database. The review table is defined for a mode first, then a build step
 * crosses the source items with the targets, reading each item from the current row of one query.
 * The commit step reads ticks and edits back from the review table, draws keys for the new rows
 * and writes inside one transaction. The mode string decides field names, tables and key counters,
 * so each step needs the same mode.
 */
#include "PositionCopy.h"

#include "ReviewModes.h"

#include "engine/Database.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "processes/keys/KeyBlock.h"
#include "processes/selectors/SelectionList.h"

namespace PositionCopy {

using Engine::FieldKind;
using Engine::FieldType;
using EducationBulk::Employee;
using EducationBulk::FieldDef;
using EducationBulk::TagNotWritten;
using EducationBulk::TagWritten;

namespace {

// Add, EmployeeName and Upd are tagged as not written: Add is the tick, EmployeeName is for
// showing, and Upd tells commitItems whether to edit a stored row or append one.
const FieldDef SkillFields[] = {
    {"Add", FieldType::Boolean, 0, TagNotWritten},   {"StaffCode", FieldType::Integer, 0, TagWritten},
    {"EmployeeName", FieldType::String, 50, TagNotWritten}, {"SkillCode", FieldType::Integer, 0, TagWritten},
    {"Type", FieldType::String, 30, TagWritten},     {"Category", FieldType::String, 80, TagWritten},
    {"AchieveCurrent", FieldType::Integer, 0, TagWritten}, {"AchievePercent", FieldType::Integer, 0, TagWritten},
    {"AchieveDate", FieldType::Date, 0, TagWritten}, {"AchieveMethod", FieldType::String, 80, TagWritten},
    {"RequiredCurrent", FieldType::Integer, 0, TagWritten}, {"RequiredPercent", FieldType::Integer, 0, TagWritten},
    {"ReviewDate", FieldType::Date, 0, TagWritten},  {"ReviewBy", FieldType::Integer, 0, TagWritten},
    {"Mandatory", FieldType::Boolean, 0, TagWritten}, {"NotesPlain", FieldType::Memo, 0, TagWritten},
    {"Notes", FieldType::Memo, 0, TagWritten},       {"Upd", FieldType::Boolean, 0, TagNotWritten},
};

// The values an education item brings from the position.
const char *const EducationCopied[] = {"Category", "Mandatory", "Score", "FacilitatorCode", "CompanyCode",
                                       "Duration", "DurationType", "Cost", "Contrib%", "Contrib$",
                                       "AreaCode", "LocationCode", "Notes", "NotesPlain"};

// What an update keeps when the review row leaves it empty.
const char *const SkillKeptOnUpdate[] = {"AchieveDate", "AchieveMethod", "ReviewDate", "ReviewBy"};

void setValue(Engine::DataSet &set, const QString &name, const QVariant &value)
{
    set.fieldByName(name)->setValue(value);
}

QVariant valueOf(Engine::DataSet &set, const char *name)
{
    return set.fieldByName(QLatin1String(name))->value();
}

void prepare(Engine::Query &query, Engine::Database &database, const QString &sql)
{
    query.setDatabase(&database);
    query.setSql(sql);
}

// The source rows by code.
QHash<qint64, Engine::Bookmark> bookmarksByCode(Engine::Query &query)
{
    QHash<qint64, Engine::Bookmark> found;
    for (const Engine::RowValues &row : query.columnValuesWithBookmarks({query.fieldByName(QStringLiteral("Code"))}))
        found.insert(row.values.at(0).toLongLong(), row.bookmark);
    return found;
}

// A held skill: its row and the values an update keeps.
struct HeldSkill
{
    // The level is AchieveCurrent for an employee and RequiredNbr for a position; the other
    // members are filled for employees only.
    qint64 level = 0;
    QDate achieved;
    QString method;
    QDate review;
    QVariant reviewer;
};
using HeldSkills = QHash<QPair<qint64, qint64>, HeldSkill>;

// Reads the table once into a hash keyed by target code and skill code, so each later check is a
// lookup. Both queries put target, skill and level first, in that order; where a pair occurs in
// several rows, the last one read stays.
HeldSkills heldSkills(Engine::Database &database, bool toPositions)
{
    Engine::Query query;
    prepare(query, database, toPositions ? QStringLiteral("select PositionCode, SkillCode, RequiredNbr "
                                                                        "from PositionSkill where Code > 0")
                                                       : QStringLiteral("select StaffCode, SkillCode, AchieveCurrent, "
                                                                        "AchieveDate, AchieveMethod, ReviewDate, "
                                                                        "ReviewBy from Skill"));
    query.open();
    HeldSkills held;
    QList<Engine::Field *> fields;
    for (int i = 0; i < query.fieldCount(); ++i)
        fields << query.field(i);
    for (const QVariantList &row : query.columnValues(fields)) {
        HeldSkill skill;
        skill.level = row.at(2).toLongLong();
        // Only the employee query has columns 3 to 6. A null level became 0 through toLongLong, so
        // it counts as lower than any positive requirement.
        if (!toPositions)
            skill = {skill.level, row.at(3).toDate(), row.at(4).toString(), row.at(5).toDate(), row.at(6)};
        held.insert({row.at(0).toLongLong(), row.at(1).toLongLong()}, skill);
    }
    return held;
}

// No date or result is looked at: a course counts as held as soon as a row for it exists.
QSet<QPair<qint64, qint64>> heldCourses(Engine::Database &database, bool toPositions)
{
    Engine::Query query;
    prepare(query, database, toPositions
                                               ? QStringLiteral("select PositionCode, CourseCode from PositionEducation "
                                                                "where Code > 0")
                                               : QStringLiteral("select StaffCode, CourseCode from Education"));
    query.open();
    QSet<QPair<qint64, qint64>> held;
    for (const QVariantList &row : query.columnValues({query.field(0), query.field(1)}))
        held.insert({row.at(0).toLongLong(), row.at(1).toLongLong()});
    return held;
}

QList<qint64> codesOf(const QList<Item> &items)
{
    QList<qint64> codes;
    for (const Item &item : items)
        codes << item.code;
    return codes;
}

// The target's columns of a review row.
void setTarget(Engine::MemTable &items, const QString &mode, const Employee &target)
{
    // With "PE" or "PS" these calls fill PositionCode and Position, and target holds a position's
    // code and description instead of an employee's.
    setValue(items, ReviewModes::nameIn(mode, "StaffCode"), target.code);
    setValue(items, ReviewModes::nameIn(mode, "EmployeeName"), target.name);
}

// Runs build over every source row found by its item code, for every target.
template<typename Build>
int forEachItem(Engine::MemTable &items, Engine::Query &source, const QList<Item> &list,
                const QList<Employee> &targets, Build build)
{
    source.open();
    const QHash<qint64, Engine::Bookmark> rows = bookmarksByCode(source);
    int added = 0;
    {
        // The block ends the life of held before items.first() moves the cursor. Rows come out
        // target by target, with the items in list order within each.
        const EducationBulk::ControlsHeld held(items);
        for (const Employee &target : targets)
            for (const Item &item : list) {
                // A code of 0 or below, or one the query did not return, adds nothing and is not
                // counted.
                if (item.code <= 0 || !rows.contains(item.code))
                    continue;
                // Has to come before build, which reads its values from the source's current row.
                source.gotoBookmark(rows.value(item.code));
                added += build(item.ticked, target) ? 1 : 0;
            }
    }
    items.first();
    return added;
}

QString inList(const QList<qint64> &codes)
{
    QStringList texts;
    for (qint64 code : codes)
        texts << QString::number(code);
    // An empty list becomes "0" because "in ()" is not standard SQL; codes 5 and 9 give "5,9".
    return texts.isEmpty() ? QStringLiteral("0") : texts.join(QLatin1Char(','));
}

} // namespace

QString modeOf(Kind kind, bool toPositions)
{
    if (kind == Kind::Education)
        return toPositions ? QStringLiteral("PE") : QStringLiteral("E");
    return toPositions ? QStringLiteral("PS") : QStringLiteral("S");
}

// Can be called again for another mode: the table is closed, stripped of its fields, defined
// afresh and opened.
void defineSkillItems(Engine::MemTable &items, const QString &mode)
{
    if (items.isActive())
        items.close();
    while (items.fieldCount() > 0)
        items.removeField(items.field(0)->fieldName());
    items.setName(QStringLiteral("memSkillItemPick"));
    EducationBulk::addFields(items, std::begin(SkillFields), std::end(SkillFields), mode);
    EducationBulk::addLookupFields(items);
    items.open();
}

QList<Item> itemsOf(Engine::DataSet &selector, const QString &codePrefix)
{
    QList<Engine::Field *> fields;
    // A selector row carries three items side by side, and tick and code alternate in the field
    // list. Item n, counted from 0, has its tick at 2n and its code at 2n + 1, so the third uses 4
    // and 5. A place whose code is 0 or less is left out.
    for (int column = 1; column <= 3; ++column)
        fields << selector.fieldByName(SelectionList::tickField(column))
               << selector.fieldByName(codePrefix + QString::number(column));
    QList<Item> items;
    for (const QVariantList &row : selector.columnValues(fields))
        for (int column = 0; column < 3; ++column)
            if (row.at(2 * column + 1).toLongLong() > 0)
                items.append({row.at(2 * column + 1).toLongLong(), row.at(2 * column).toBool()});
    return items;
}

// A holding leads to an employee through the contact code that PositionStaff and Staff share. The
// pairs go into a hash first, so the result can follow the caller's order and not the query's.
QList<Employee> employeesOfHoldings(Engine::Database &database, const QList<qint64> &holdings)
{
    Engine::Query query;
    prepare(query, database, QStringLiteral("select p.Code, s.Code StaffCode, s.FullName from "
                                                          "PositionStaff p join Staff s on p.ContactCode = s.ContactCode"));
    query.open();
    QHash<qint64, Employee> byHolding;
    for (const QVariantList &row : query.columnValues({query.field(0), query.field(1), query.field(2)}))
        byHolding.insert(row.at(0).toLongLong(), {row.at(1).toLongLong(), row.at(2).toString()});
    QList<Employee> found;
    for (qint64 holding : holdings)
        if (byHolding.contains(holding))
            found << byHolding.value(holding);
    return found;
}

// Puts a position into the Employee type, with the description as its name, so the build functions
// take people and positions alike.
QList<Employee> positionsOf(Engine::Database &database, const QList<qint64> &positions)
{
    Engine::Query query;
    prepare(query, database, QStringLiteral("select Code, Description from Position"));
    query.open();
    QHash<qint64, QString> names;
    for (const QVariantList &row : query.columnValues({query.field(0), query.field(1)}))
        names.insert(row.at(0).toLongLong(), row.at(1).toString());
    QList<Employee> found;
    for (qint64 code : positions)
        if (names.contains(code))
            found.append({code, names.value(code)});
    return found;
}

// Invalid dates and an empty level leave the row as it is, but the attended flag is set either
// way, so false replaces whatever the row had. The row must already be in append or edit.
void ApplyEducAutoEnter(Engine::DataSet &items, const EducationValues &values)
{
    const QList<QPair<const char *, QDate>> dates{{"StartDate", values.start}, {"FinishDate", values.finish},
                                                  {"AchieveDate", values.achieve}, {"ExpiryDate", values.expiry}};
    for (const auto &[name, date] : dates)
        if (date.isValid())
            setValue(items, QLatin1String(name), date);
    if (!values.level.isEmpty())
        setValue(items, QStringLiteral("AchieveLevel"), values.level);
    setValue(items, QStringLiteral("AttendFlag"), values.attended);
}

// A reviewer of 0 counts as not entered. BuildSkillItems calls this before it fills in held
// values, so whatever is entered here wins.
void ApplySkillAutoEnter(Engine::DataSet &items, const SkillValues &values)
{
    if (values.achieved.isValid())
        setValue(items, QStringLiteral("AchieveDate"), values.achieved);
    if (!values.method.isEmpty())
        setValue(items, QStringLiteral("AchieveMethod"), values.method);
    if (values.review.isValid())
        setValue(items, QStringLiteral("ReviewDate"), values.review);
    if (values.reviewer > 0)
        setValue(items, QStringLiteral("ReviewBy"), values.reviewer);
}

// With notPresent off, the query for held courses is skipped and a course already held gets
// another row. The lambda reads rows at the record forEachItem moved to, and returns false for a
// skipped item to keep it out of the count.
int BuildEducItems(Engine::MemTable &items, Engine::Database &database, const QString &mode, const QList<Item> &source,
                   const QList<Employee> &targets, const Options &options, const EducationValues &values)
{
    const bool toPositions = ReviewModes::toPositions(mode);
    const QSet<QPair<qint64, qint64>> held =
        options.notPresent ? heldCourses(database, toPositions) : QSet<QPair<qint64, qint64>>();
    Engine::Query rows;
    prepare(rows, database, QStringLiteral("select * from PositionEducation where Code in (")
                                              + inList(codesOf(source)) + QLatin1Char(')'));
    return forEachItem(items, rows, source, targets, [&](bool ticked, const Employee &target) {
        const qint64 course = valueOf(rows, "CourseCode").toLongLong();
        if (options.notPresent && held.contains({target.code, course}))
            return false;
        items.append();
        setValue(items, QStringLiteral("Add"), ticked);
        setValue(items, QStringLiteral("CourseCode"), course);
        setTarget(items, mode, target);
        for (const char *name : EducationCopied)
            setValue(items, QLatin1String(name), valueOf(rows, name));
        // Applied after the copied values and for employees only, because mode "PE" hides the
        // dates, level and attendance it sets.
        if (!toPositions && options.autoEnter)
            ApplyEducAutoEnter(items, values);
        items.post();
        return true;
    });
}

int BuildSkillItems(Engine::MemTable &items, Engine::Database &database, const QString &mode, const QList<Item> &source,
                    const QList<Employee> &targets, const Options &options, const SkillValues &values)
{
    const bool toPositions = ReviewModes::toPositions(mode);
    // Either option needs to know what is held. With both off the hash stays empty, no query for
    // it runs and each item found becomes a new row.
    const bool decide = options.notPresent || options.higher;
    const HeldSkills held = decide ? heldSkills(database, toPositions) : HeldSkills();
    Engine::Query rows;
    prepare(rows, database, QStringLiteral("select * from PositionSkill where Code in (")
                                              + inList(codesOf(source)) + QLatin1Char(')'));
    return forEachItem(items, rows, source, targets, [&](bool ticked, const Employee &target) {
        const qint64 skill = valueOf(rows, "SkillCode").toLongLong();
        const qint64 required = valueOf(rows, "RequiredNbr").toLongLong();
        const auto found = held.constFind({target.code, skill});
        bool update = false;
        // A held skill is dropped unless higher is set and the held level is below the required
        // one. With higher set and a requirement of 3, a held level of 2 gives an update row,
        // while 3 or 4 gives none. A skill not held gets a new row.
        if (decide && found != held.cend()) {
            if (!options.higher || found->level >= required)
                return false;
            update = true;
        }
        items.append();
        setValue(items, QStringLiteral("Add"), ticked);
        setValue(items, QStringLiteral("Upd"), update);
        setValue(items, QStringLiteral("SkillCode"), skill);
        setTarget(items, mode, target);
        setValue(items, ReviewModes::nameIn(mode, "RequiredCurrent"), required);
        for (const char *name : {"Type", "Category", "Mandatory", "Notes", "NotesPlain"})
            setValue(items, QLatin1String(name), valueOf(rows, name));
        // A copy to an employee enters the requirement as achieved: a required level of 3 at 60
        // percent gives a current level of 3 and 60 percent. A position gets the requirement
        // alone.
        if (!toPositions) {
            setValue(items, QStringLiteral("AchieveCurrent"), required);
            setValue(items, QStringLiteral("AchievePercent"), valueOf(rows, "RequiredPercent"));
        }
        setValue(items, QStringLiteral("RequiredPercent"), valueOf(rows, "RequiredPercent"));
        if (!toPositions && options.autoEnter)
            ApplySkillAutoEnter(items, values);
        // Runs after the auto-enter step, since it fills only fields that are still null: an
        // entered achieve date stays, while an empty review date takes the held one.
        if (update && !toPositions) {
            // An update keeps what is held where nothing was entered.
            const QList<QPair<const char *, QVariant>> kept{
                {"AchieveDate", found->achieved}, {"AchieveMethod", found->method},
                {"ReviewDate", found->review}, {"ReviewBy", found->reviewer}};
            for (const auto &[name, value] : kept)
                if (items.fieldByName(QLatin1String(name))->isNull() && !value.isNull())
                    setValue(items, QLatin1String(name), value);
        }
        items.post();
        return true;
    });
}

int commitItems(const Cursors &cursors, Engine::MemTable &items, const QString &mode)
{
    if (items.isEditing())
        items.post();
    const bool skills = mode == QLatin1String("S") || mode == QLatin1String("PS");
    const bool toPositions = ReviewModes::toPositions(mode);
    const QString targetCode = ReviewModes::nameIn(mode, "StaffCode");
    QList<Engine::Bookmark> rows;
    int newRows = 0;
    Engine::Field *tick = items.fieldByName(QStringLiteral("Add"));
    // findField is used because a table may lack Upd; then each ticked row is new and the second
    // value is not read.
    Engine::Field *upd = items.findField(QStringLiteral("Upd"));
    QList<Engine::Field *> read{tick};
    if (upd)
        read << upd;
    for (const Engine::RowValues &row : items.columnValuesWithBookmarks(read)) {
        if (!row.values.at(0).toBool())
            continue;
        rows << row.bookmark;
        // Counts the rows that need a key: of 5 ticked rows with 2 marked Upd, 3 are new.
        newRows += upd && row.values.at(1).toBool() ? 0 : 1;
    }
    if (rows.isEmpty())
        return 0;
    const int counter = skills ? (toPositions ? PositionSkillCounter : SkillCounter)
                               : (toPositions ? PositionEducationCounter : EducationBulk::EducationCounter);
    const QString table = skills ? (toPositions ? QStringLiteral("PositionSkill") : QStringLiteral("Skill"))
                                 : (toPositions ? QStringLiteral("PositionEducation") : QStringLiteral("Education"));
    // Drawn before the transaction scope below is created. The count has to match the append
    // branch exactly, because each appended row takes one key through keys.at(drawn++).
    const QList<qint64> keys =
        KeyBlock::draw({cursors.database, cursors.checkKey, cursors.counters}, counter, table, newRows);
    const EducationBulk::FieldPairs copied = EducationBulk::writtenFields(items, cursors.target);
    Engine::DataSet &target = cursors.target;
    // Declared before unit, so it is destroyed after it, on the normal path and on an exception
    // alike.
    const EducationBulk::NewRecordHeld held(target);
    Engine::TransactionScope unit(&cursors.database, {&target});
    int written = 0, drawn = 0;
    for (const Engine::Bookmark &row : std::as_const(rows)) {
        items.gotoBookmark(row);
        const bool update = upd && upd->asBoolean();
        if (update) {
            // The stored row is found by target and skill, not by Code; for "PS" the key fields
            // are PositionCode and SkillCode. A row passed over here is missing from the returned
            // count.
            if (!target.locate(targetCode + QStringLiteral(";SkillCode"),
                               {items.fieldValue(targetCode), items.fieldValue(QStringLiteral("SkillCode"))}))
                continue;
            target.edit();
        } else {
            target.append();
            target.fieldByName(QStringLiteral("Code"))->setValue(keys.at(drawn++));
        }
        for (const auto &[from, to] : copied) {
            // BuildSkillItems already put held values into an employee's update row, so this
            // matters when one is cleared in review: the null is not written over the stored
            // value. Other fields are copied even when null.
            const bool kept = update && from->isNull()
                              && std::any_of(std::begin(SkillKeptOnUpdate), std::end(SkillKeptOnUpdate),
                                             [&](const char *name) { return from->fieldName() == QLatin1String(name); });
            if (!kept)
                to->setValue(from->value());
        }
        target.post();
        ++written;
    }
    unit.commit();
    return written;
}

QString resultText(Kind kind, int count)
{
    if (kind == Kind::Skills && count == 1)
        return QStringLiteral("1 entry has been created or modified. Please exit now.");
    return QString::number(count) + QStringLiteral(" entries have been created or modified. Please exit now.");
}

// With autoEnter the text comes in three parts; without it the whole question is in first and the
// other two are empty. Four skills for Clerk give "4 Skill entries will be created for Clerk."
QuickText quickRunText(Kind kind, int count, const QString &name, bool autoEnter)
{
    const QString word = kind == Kind::Education ? QStringLiteral(" Educ/Train entries will be created for ")
                                                 : QStringLiteral(" Skill entries will be created for ");
    const QString line = QString::number(count) + word + name + QLatin1Char('.');
    if (autoEnter)
        return {QStringLiteral("\r\n") + line, QStringLiteral("\r\nAdd following details to each entry"),
                QStringLiteral("Are you sure you wish to continue?\r\n")};
    return {line + QStringLiteral("\r\n\r\nAre you sure you wish to continue?"), QString(), QString()};
}

} // namespace PositionCopy
