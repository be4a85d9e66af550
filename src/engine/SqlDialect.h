#pragma once

#include "Types.h"

#include <QString>
#include <QStringList>

namespace Engine {

// A translated expression with what the translator inferred about it.
struct SqlExpr
{
    QString sql;
    FieldType type = FieldType::Unknown;
    int size = 0;            // text size, when known
    bool aggregate = false;  // contains an aggregate function
    bool runningSum = false; // contains RUNSUM, an aggregate only where rows are grouped
    bool literal = false;    // a constant written in the statement
    QStringList columns;     // the column references it reads, as written out
};

// Where the back ends differ. The translator parses the dialect once and asks its SqlDialect
// how each construct is spelled; SqlTranslatorSqlite and SqlTranslatorPostgres supply them.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;
    virtual Backend backend() const = 0;

    virtual QString booleanLiteral(bool value) const = 0;
    virtual QString memorySchema() const = 0;
    virtual QString createTable(bool memory) const = 0; // "CREATE TABLE" or its temporary form
    virtual QString currentDate() const = 0;
    virtual QString currentTime() const = 0;
    virtual QString currentTimestamp() const = 0;

    // part: YEAR, MONTH, DAY, WEEK, HOUR, MINUTE, SECOND; the result is an integer.
    virtual QString extract(const QString &part, const SqlExpr &value) const = 0;
    virtual QString position(const SqlExpr &needle, const SqlExpr &haystack) const = 0;
    virtual QString substring(const SqlExpr &value, const SqlExpr &from, const SqlExpr *count) const = 0;
    // The dialect's CAST: INTEGER truncates, CHAR(n) does not pad, DECIMAL(p,s) rounds to s.
    virtual QString cast(const SqlExpr &value, FieldType type, int size, int scale) const = 0;
    // Division always yields a fraction.
    virtual QString divide(const SqlExpr &a, const SqlExpr &b) const = 0;
    // Days between two dates, and a date moved by a number of days.
    virtual QString dateDifference(const SqlExpr &a, const SqlExpr &b) const = 0;
    virtual QString dateShift(const SqlExpr &date, bool forward, const SqlExpr &days) const = 0;
    // Halves round away from zero on both back ends.
    virtual QString round(const SqlExpr &value, const SqlExpr *digits) const = 0;
    // UPPER or LOWER of a text operand, with the engine's case mapping (TextRules).
    virtual QString caseMapping(bool upper, const QString &text) const = 0;
    // Text operand for LIKE, UPPER and the like.
    virtual QString asText(const SqlExpr &value) const = 0;

    // Text orders by code point on both back ends, whatever the server's locale.
    virtual QString textOrder(const QString &sql) const = 0;

    // PostgreSQL refuses select-list columns that are neither grouped nor aggregated; the
    // dialect takes the value of one row of the group.
    virtual bool needsGroupedColumns() const = 0;
    virtual QString anyValue(const QString &sql) const = 0;

    // DDL.
    virtual QString columnType(FieldType type, int size, int scale) const = 0;
    virtual QString caseInsensitive(const QString &quotedColumn) const = 0;
    virtual QString defaultTimestamp() const = 0;
};

} // namespace Engine
