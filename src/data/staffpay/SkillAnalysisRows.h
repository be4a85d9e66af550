#pragma once

// The employees' skill rows as a skill analysis pass reads and rewrites them: read once with only
// the columns the pass uses, and the rows whose derived columns change written as one set past
// the work cursor (their record locks taken together, the UPDATEs in one transaction). A row
// another cursor or program holds goes through the work cursor, which waits for it and asks its
// edit-error handlers; a row they give up on is passed over.

#include "SkillAnalysis.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>

namespace Engine {
class DataSet;
class Table;
} // namespace Engine

namespace StaffPay {

// RequiredCurrent, RequiredPercent, GapCurrent and GapPercent, in that order.
using SkillFigures = std::array<qint64, 4>;

// The derived columns of a row that achieves achieved and achievedPercent of what is required;
// the gaps are never below 0.
SkillFigures figuresOf(const Requirement &required, qint64 achieved, qint64 achievedPercent);

// Sets the current row's derived columns to the figures, putting it into edit, when any of them
// differs; false when the row holds them already.
bool assignFigures(Engine::DataSet &row, const SkillFigures &figures);

// The table behind a work cursor with only the given columns and no events, filtered when a
// filter is given: its rows are read and positioned on without the work cursor's other columns,
// and without moving it. None when the work cursor is no stored table.
std::unique_ptr<Engine::Table> narrowTable(Engine::DataSet &work, const QStringList &columns,
                                           const QString &filter = QString());

// One skill row as the pass reads it.
struct SkillRow
{
    qint64 code = 0;
    qint64 staffCode = 0;
    qint64 achieved = 0;
    qint64 achievedPercent = 0;
    std::optional<SkillFigures> stored; // the derived columns as stored; none when one is empty
};

// A row with the requirement it is to show.
struct SkillTarget
{
    SkillRow row;
    Requirement required;
};

class SkillAnalysisRows
{
public:
    explicit SkillAnalysisRows(Engine::DataSet &work); // FStaffSkillWork
    ~SkillAnalysisRows();
    SkillAnalysisRows(const SkillAnalysisRows &) = delete;
    SkillAnalysisRows &operator=(const SkillAnalysisRows &) = delete;

    // The rows for the skill (of the one employee when staffCode is 1 or more), the first row of
    // each employee.
    QList<SkillRow> rowsOf(qint64 skillCode, qint64 staffCode);
    // Gives the rows their requirements; only rows whose derived columns change are written.
    void store(qint64 skillCode, const QList<SkillTarget> &targets);

private:
    struct Change
    {
        SkillRow row;
        SkillFigures figures;
    };

    bool makeNarrow();
    QList<QVariantList> storedRows(qint64 skillCode, qint64 staffCode);
    QList<Change> writeAsSet(const QList<Change> &changes);
    void writeThroughCursor(qint64 skillCode, const QList<Change> &changes);

    Engine::DataSet &m_work;
    std::unique_ptr<Engine::Table> m_narrow; // the same table with the pass's columns, made to write
};

} // namespace StaffPay
