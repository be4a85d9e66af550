#include "SkillAnalysisRows.h"

#include "data/associations/RowSetWriter.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "shared/custom/RuleSupport.h"

#include <QHash>

#include <algorithm>

namespace StaffPay {

namespace {

const QString Code = QStringLiteral("Code");
const QString StaffCode = QStringLiteral("StaffCode");
const QString SkillCode = QStringLiteral("SkillCode");

const QStringList &derivedColumns()
{
    static const QStringList columns{QStringLiteral("RequiredCurrent"), QStringLiteral("RequiredPercent"),
                                     QStringLiteral("GapCurrent"), QStringLiteral("GapPercent")};
    return columns;
}

// What a pass reads of a row: its key, its employee, the achievements, the derived columns and
// the skill.
constexpr int FirstDerived = 4;
constexpr int SkillSlot = 8;
const QStringList &readColumns()
{
    static const QStringList columns = QStringList{Code, StaffCode, QStringLiteral("AchieveCurrent"),
                                                   QStringLiteral("AchievePercent")}
                                       + derivedColumns() + QStringList{SkillCode};
    return columns;
}

// The figures of values from first on; none when one of them is empty.
std::optional<SkillFigures> figuresIn(const QVariantList &values, qsizetype first)
{
    SkillFigures figures;
    for (size_t i = 0; i < figures.size(); ++i) {
        const QVariant &value = values.at(first + qsizetype(i));
        if (value.isNull())
            return std::nullopt;
        figures[i] = value.toLongLong();
    }
    return figures;
}

// The writer's cursor, whose locates read far less than the work cursor's. None when a post
// through the work cursor would run more than the write (events, hooks, handlers of the derived
// columns): then every row goes through it.
std::unique_ptr<Engine::Table> narrowCursor(Engine::DataSet &work)
{
    auto *table = dynamic_cast<Engine::Table *>(&work);
    if (!table || !Associations::RowSetWriter(*table, {Code}, derivedColumns()).usable())
        return {};
    return narrowTable(work, readColumns());
}

} // namespace

std::unique_ptr<Engine::Table> narrowTable(Engine::DataSet &work, const QStringList &columns, const QString &filter)
{
    auto *table = dynamic_cast<Engine::Table *>(&work);
    if (!table || !table->database())
        return {};
    auto narrow = std::make_unique<Engine::Table>();
    narrow->setDatabase(table->database());
    narrow->setTableName(table->tableName());
    for (const QString &name : columns) {
        const Engine::Field *field = work.fieldByName(name);
        narrow->addField(field->fieldName(), field->dataType(), field->size());
    }
    if (!filter.isEmpty()) {
        narrow->setFilter(filter);
        narrow->setFiltered(true);
    }
    narrow->open();
    return narrow;
}

SkillFigures figuresOf(const Requirement &required, qint64 achieved, qint64 achievedPercent)
{
    return {required.number, required.percent, std::max<qint64>(0, required.number - achieved),
            std::max<qint64>(0, required.percent - achievedPercent)};
}

bool assignFigures(Engine::DataSet &row, const SkillFigures &figures)
{
    const QList<Engine::Field *> fields = RuleSupport::requireFields(row, derivedColumns());
    QVariantList stored;
    for (const Engine::Field *field : fields)
        stored.append(field->isNull() ? QVariant() : QVariant(field->asInteger()));
    if (figuresIn(stored, 0) == figures)
        return false;
    RuleSupport::beginEdit(row);
    for (size_t i = 0; i < figures.size(); ++i)
        fields.at(qsizetype(i))->setAsInteger(figures[i]);
    return true;
}

SkillAnalysisRows::SkillAnalysisRows(Engine::DataSet &work)
    : m_work(work)
{
}

SkillAnalysisRows::~SkillAnalysisRows() = default;

bool SkillAnalysisRows::makeNarrow()
{
    if (!m_narrow)
        m_narrow = narrowCursor(m_work);
    return m_narrow != nullptr;
}

// Past the work cursor where it can be, as the back end gives them: the cursor would convert
// every value of thousands of rows. Those of the employee, or of the skill, so that one stored
// column picks them; the caller sorts out the rest.
QList<QVariantList> SkillAnalysisRows::storedRows(qint64 skillCode, qint64 staffCode)
{
    if (makeNarrow()) {
        Associations::RowSetWriter reader(*m_narrow, {Code}, derivedColumns());
        if (reader.usable())
            return staffCode >= 1 ? reader.storedRows(readColumns(), StaffCode, staffCode)
                                  : reader.storedRows(readColumns(), SkillCode, skillCode);
    }
    const RuleSupport::ScopedFilter bySkill(m_work, QStringLiteral("SkillCode = %1").arg(skillCode));
    return RuleSupport::readRows(m_work, readColumns());
}

QList<SkillRow> SkillAnalysisRows::rowsOf(qint64 skillCode, qint64 staffCode)
{
    QHash<qint64, SkillRow> first; // by employee: the row of the lowest code, the cursor's first
    for (QVariantList &row : storedRows(skillCode, staffCode)) {
        const qint64 employee = row.at(1).toLongLong();
        if (row.at(SkillSlot).toLongLong() != skillCode || (staffCode >= 1 && employee != staffCode))
            continue;
        const qint64 code = row.at(0).toLongLong();
        const auto found = first.constFind(employee);
        if (found != first.constEnd() && found->code < code)
            continue;
        first.insert(employee,
                     {code, employee, row.at(2).toLongLong(), row.at(3).toLongLong(), figuresIn(row, FirstDerived)});
    }
    QList<SkillRow> rows = first.values();
    std::sort(rows.begin(), rows.end(), [](const SkillRow &a, const SkillRow &b) { return a.code < b.code; });
    return rows;
}

void SkillAnalysisRows::store(qint64 skillCode, const QList<SkillTarget> &targets)
{
    QList<Change> changes;
    for (const SkillTarget &target : targets) {
        const SkillFigures figures = figuresOf(target.required, target.row.achieved, target.row.achievedPercent);
        if (target.row.stored != figures)
            changes.append({target.row, figures});
    }
    if (changes.isEmpty())
        return;
    const QList<Change> rest = writeAsSet(changes);
    if (rest.size() < changes.size() && m_work.isActive() && !m_work.isEditing())
        m_work.refresh(); // it shows the rows written past it
    writeThroughCursor(skillCode, rest);
}

// The rows written as one unit; those the writer could not lock come back. A row gone since it
// was read is left, as the work cursor would not find it.
QList<SkillAnalysisRows::Change> SkillAnalysisRows::writeAsSet(const QList<Change> &changes)
{
    if (!makeNarrow())
        return changes;
    Associations::RowSetWriter writer(*m_narrow, {Code}, derivedColumns());
    if (!writer.usable())
        return changes;
    QList<Engine::Bookmark> rows(changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i)
        if (m_narrow->locate(Code, changes.at(i).row.code))
            rows[i] = m_narrow->bookmark();
    writer.lockAll(rows);
    QList<Change> rest;
    Engine::TransactionScope unit(m_narrow->database(), {m_narrow.get()});
    for (qsizetype i = 0; i < changes.size(); ++i) {
        const Change &change = changes.at(i);
        const SkillFigures &f = change.figures;
        if (!rows.at(i).isValid())
            continue;
        if (!writer.isLocked(rows.at(i)) || !writer.write({change.row.code}, {f[0], f[1], f[2], f[3]}))
            rest.append(change);
    }
    unit.commit();
    writer.finish();
    return rest;
}

// Each row through the work cursor, outside any transaction of the pass, as its edit-error
// handlers may ask; a row that fails is passed over.
void SkillAnalysisRows::writeThroughCursor(qint64 skillCode, const QList<Change> &changes)
{
    if (changes.isEmpty())
        return;
    const RuleSupport::ScopedFilter bySkill(m_work, QStringLiteral("SkillCode = %1").arg(skillCode));
    for (const Change &change : changes) {
        try {
            if (m_work.locate(Code, change.row.code) && assignFigures(m_work, change.figures))
                m_work.post();
        } catch (...) {
            if (m_work.isEditing())
                m_work.cancel();
        }
    }
}

} // namespace StaffPay
