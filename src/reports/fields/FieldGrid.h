#pragma once

#include "engine/MemTable.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Engine {
class DataSet;
class Field;
}

// The report's field grid TTempReportFields: one row per field of the data set, on which the
// user sets what is shown, sorted, grouped, totalled and page-broken and up to two criteria, with
// the sort and group lists the run reads. Widget-free; the screen shows the table.
class ReportFieldGrid
{
public:
    // The text that leaves a row's value unchanged in SetFieldOptions.
    static inline const QString Keep = QStringLiteral("\r\r\r");

    ReportFieldGrid();
    ReportFieldGrid(const ReportFieldGrid &) = delete;
    ReportFieldGrid &operator=(const ReportFieldGrid &) = delete;

    Engine::MemTable &table() { return m_table; }
    QStringList &sortList() { return m_sortList; }
    QStringList &groupList() { return m_groupList; }
    QStringList &tableFieldList() { return m_tableFieldList; }
    QStringList &calcFieldList() { return m_calcFieldList; }
    // "name\twidth\tlabel" of every field the "Entry View" dialog shows.
    const QStringList &entryViewFields() const { return m_entryViewFields; }

    // TableDisable/TableEnable: nested scopes; the outermost disables the table's controls and
    // at its end enables them and goes back to the row that had the focus.
    class Guard
    {
    public:
        explicit Guard(ReportFieldGrid &grid);
        ~Guard();
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;

    private:
        ReportFieldGrid &m_grid;
    };

    // Caption of a field (its label, or the user's alias) and the table file it comes from.
    using LabelOf = std::function<QString(const Engine::Field &)>;
    using TableNameOf = std::function<QString(const Engine::Field &)>;
    // One row per field of the report table with Tag 0 to 3, in field order. Rows made to be given
    // a report's settings at once come without any (as ClearFields leaves them).
    void GridInitialize(Engine::DataSet &repTable, const LabelOf &labelOf, const TableNameOf &tableNameOf,
                        bool withoutSettings = false);
    // A checklist row, shown from the start.
    void ReportFieldAdd(const QString &name, const QString &fieldName, int width, const QString &tableName,
                        const QString &letter);
    // Nine rows for each of the checklist's questions.
    void QuestionFieldsAdd(int questionCount);
    void ClearFields();

    // Sets one row's options (field name in any case; nothing without such a row). Order: above 0
    // sets, 0 clears, below 0 keeps; sort order below 1 unsorts; Booleans: a null variant keeps
    // the value; texts: Keep keeps, empty clears.
    void SetFieldOptions(const QString &fieldName, int order, int sortOrder, const QVariant &display,
                         const QVariant &total, const QVariant &group, const QVariant &pageBreak,
                         const QString &op1, const QString &criteria1, const QString &andOr, const QString &op2,
                         const QString &criteria2);

    // The current row's moves (Tag 1 top, 2 up, 3 down, 4 bottom).
    void MoveRow(int tag);
    // A sort order typed on the current row (text that is no number counts 0).
    void SortOrderTyped(const QVariant &value);
    // The Group and Break toggles of the current row.
    void AssignSortForGroup(bool on);
    void AssignGroupForPageBreak(bool value);
    // Grouped fields lead the sort in group order; every row's SortOrder follows the sort list.
    void CompactSortOrder();

    // The operator line chosen for "Op1" or "Op2" of the current row; the blank line clears the
    // second criterion (and for Op1 the first). Returns the operator to keep.
    QString RepCriteriaClearLine(const QString &line, const QString &column);

    // Every row's values changed at once, in field order, in the table's current order (a bulk
    // edit without the per-row posts); the row with the focus keeps it. The change says whether
    // it changed the row: when none changed, nothing is written.
    void rewriteRows(const std::function<bool(QVariantList &row)> &change);

    // A row is in use when shown, sorted, totalled, grouped or given an operator.
    bool rowInUse();

private:
    Engine::Field *field(const char *name) { return m_table.fieldByName(QLatin1String(name)); }
    // A new row's values, in field order, under the next row code.
    QVariantList newRow(const QString &name, const QString &fieldName, const QString &letter, int width,
                        const QString &tableName, bool display, bool defWidth);
    void editRow();
    void unsortCurrent(bool ungroup);
    void setSortOrder(int value);

    Engine::MemTable m_table;
    QStringList m_sortList;
    QStringList m_groupList;
    QStringList m_tableFieldList;
    QStringList m_calcFieldList;
    QStringList m_entryViewFields;
    int m_rowCount = 0;
    int m_guardDepth = 0;
    QVariant m_guardOrder;
    bool m_reorderBusy = false;
};
