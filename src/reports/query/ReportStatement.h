#pragma once

#include "reports/fields/Criteria.h"

#include "engine/Types.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace Engine {
class Field;
}
class ReportFieldGrid;

// Building a listing report's statement (UpdateReportProcessFile, steps 1 to 6 and 10): the
// select list over the data set's tables by alias letter, the joins, the criteria and the
// visibility condition, the sort and the row limit, and what the run and the layout read of it.
namespace ReportQuery {

// One row of the field grid, read once for the run.
struct GridRow
{
    QString fieldName, name, tableName, letter;
    int width = 0;
    int sortOrder = 0;
    bool display = false, total = false, group = false, pageBreak = false;
    QString defTitle, defFormat;
    int defWidth = 0;
};
QList<GridRow> gridRows(ReportFieldGrid &grid);
// The first row of that field name (any case), or nullptr.
const GridRow *findRow(const QList<GridRow> &rows, const QString &fieldName);

// One column of the run: the layout's column table.
struct Column
{
    QString fieldName;
    QString title;
    int groupLevel = 0;
};

// A field object the result gets: the source field to copy, the name and label it takes, and
// whether it is the computed '@' field (kind Calculated) or a column of the result.
struct ResultField
{
    const Engine::Field *source = nullptr;
    QString name;
    QString label;
    QString tableName;
    bool calculated = false;
};

struct StatementInput
{
    int dataSet = 0;
    QString baseFile;        // "Leave.DAT" as the report table holds it
    QStringList tableFields; // "TABLE.DAT^Field" entries
    QList<GridRow> grid;
    QList<ReportCriteria::Criterion> criteria;
    QString criteriaDescription;
    // The field object of an entry (table in upper case, field name); nullptr when none.
    std::function<const Engine::Field *(const QString &table, const QString &field)> fieldOf;
    // The user's alias of a label (table file, field name, label); the label when empty.
    std::function<QString(const QString &, const QString &, const QString &)> aliasOf;
    int rowLimit = 0;
    int mode = 0;            // 0 criteria, 1 the rows picked on the Selected page
    QString visibility;      // a condition on the base table (alias A), empty when unrestricted
};

struct ReportStatement
{
    QString first;           // the statement of the one pass, or the first of two
    QString second;          // "SELECT * FROM MEMORY memQuery" ...; empty in a one-pass run
    QVariantMap firstParameters;
    QVariantMap secondParameters;
    bool twoPass() const { return !second.isEmpty(); }

    QList<Column> columns;
    int groupCount = 0;
    QString sortDescription;
    QString groupDescription;
    QString summary;         // the footer line
    QList<ResultField> fields;
    // In a two-pass run: the value of each '@' field copied into its "calc_" column.
    QList<QPair<QString, QString>> calcCopies;
    bool identityPresent = false;
    bool hasSelectColumn = false;
};

// Builds the statement; Engine::EngineError for a criterion value that does not read.
ReportStatement UpdateReportStatement(const StatementInput &input);

// CalcFieldPlaceholder: "CAST(0 AS INTEGER) AS " and the like, by type letter.
QString CalcFieldPlaceholder(const QString &letter, int width);

} // namespace ReportQuery
