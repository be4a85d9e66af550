/*
 * Writes the pieces of SQL that are particular to PostgreSQL: literals, casts, date arithmetic,
 * text functions and column types. The dialect holds no state; its methods take SQL fragments,
 * some with the type known for them, and return a new fragment without running anything. asText()
 * is the shared step for methods that need text operands. The factory at the end wraps the dialect
 * in a translator, which owns it from then on.
 */
#include "SqlDialect.h"
#include "SqlTranslator.h"
#include "TextRules.h"

namespace Engine {

namespace {

// PostgreSQL types strictly: dates are dates, casts to integer round, CHAR(n) pads and
// ungrouped select-list columns are refused, so each of those is spelled out.
class PostgresDialect : public SqlDialect
{
public:
    Backend backend() const override { return Backend::PostgreSQL; }
    QString booleanLiteral(bool value) const override { return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }
    // pg_temp is PostgreSQL's alias for the session's own temporary schema, so these tables belong
    // to one connection and go when it ends.
    QString memorySchema() const override { return QStringLiteral("pg_temp"); }
    QString createTable(bool memory) const override
    {
        return memory ? QStringLiteral("CREATE TEMPORARY TABLE") : QStringLiteral("CREATE TABLE");
    }
    QString currentDate() const override { return QStringLiteral("CURRENT_DATE"); }
    // The LOCAL forms carry no time zone, and PostgreSQL fixes them at the start of the
    // transaction, so repeated calls inside one agree.
    QString currentTime() const override { return QStringLiteral("LOCALTIME(0)"); }
    QString currentTimestamp() const override { return QStringLiteral("LOCALTIMESTAMP(3)"); }

    QString extract(const QString &part, const SqlExpr &value) const override
    {
        const bool timePart = part == QLatin1String("HOUR") || part == QLatin1String("MINUTE")
            || part == QLatin1String("SECOND");
        // EXTRACT needs a typed operand, so a value not already of a fitting type is cast: YEAR of
        // the text '2024-05-01' reads CAST('2024-05-01' AS DATE), while HOUR of a Time value is
        // used as it is.
        const QString operand = value.type == FieldType::DateTime || value.type == (timePart ? FieldType::Time : FieldType::Date)
            ? value.sql
            : QStringLiteral("CAST(%1 AS %2)").arg(value.sql, timePart ? QStringLiteral("TIME") : QStringLiteral("DATE"));
        return QStringLiteral("CAST(EXTRACT(%1 FROM %2) AS INTEGER)").arg(part, operand);
    }

    QString position(const SqlExpr &needle, const SqlExpr &haystack) const override
    {
        // strpos takes the text to search first, the reverse of this method's parameters, and
        // accepts only text; it counts from 1 and gives 0 when nothing is found.
        return QStringLiteral("strpos(%1, %2)").arg(asText(haystack), asText(needle));
    }

    QString substring(const SqlExpr &value, const SqlExpr &from, const SqlExpr *count) const override
    {
        return count ? QStringLiteral("substr(%1, %2, %3)").arg(asText(value), from.sql, count->sql)
                     : QStringLiteral("substr(%1, %2)").arg(asText(value), from.sql);
    }

    QString cast(const SqlExpr &value, FieldType type, int size, int scale) const override
    {
        switch (type) {
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::Word:
        case FieldType::AutoInc: {
            const QString target = type == FieldType::SmallInt ? QStringLiteral("SMALLINT") : QStringLiteral("BIGINT");
            if (isIntegerType(value.type) || value.sql == QLatin1String("NULL"))
                return QStringLiteral("CAST(%1 AS %2)").arg(value.sql, target);
            // PostgreSQL casts a boolean to INTEGER but not to SMALLINT or BIGINT, hence the step
            // between.
            if (value.type == FieldType::Boolean)
                return QStringLiteral("CAST(CAST(%1 AS INTEGER) AS %2)").arg(value.sql, target);
            // A direct cast would round, so the fraction is cut first: 2.7 gives 2 and -2.7 gives
            // -2, as SQLite's own cast does.
            return QStringLiteral("CAST(TRUNC(CAST(%1 AS NUMERIC)) AS %2)").arg(value.sql, target);
        }
        case FieldType::Float:
            return QStringLiteral("CAST(%1 AS DOUBLE PRECISION)").arg(value.sql);
        case FieldType::Currency:
            return QStringLiteral("CAST(%1 AS NUMERIC(19,4))").arg(value.sql);
        case FieldType::BCD:
            // Both values go into one arg() call, which does not look for markers in inserted
            // text; chained calls would replace a %2 inside the expression, as in LIKE '%2'.
            return QStringLiteral("ROUND(CAST(%1 AS NUMERIC), %2)").arg(value.sql, QString::number(scale));
        case FieldType::Boolean:
            return QStringLiteral("CAST(%1 AS BOOLEAN)").arg(value.sql);
        case FieldType::String:
            if (size > 0)
                return QStringLiteral("CAST(%1 AS VARCHAR(%2))").arg(asText(value), QString::number(size));
            return asText(value);
        case FieldType::Date:
            return QStringLiteral("CAST(%1 AS DATE)").arg(value.sql);
        case FieldType::Time:
            return QStringLiteral("CAST(%1 AS TIME)").arg(value.sql);
        case FieldType::DateTime:
            return QStringLiteral("CAST(%1 AS TIMESTAMP)").arg(value.sql);
        case FieldType::Blob:
        case FieldType::Graphic:
        case FieldType::Bytes:
        case FieldType::VarBytes:
            return QStringLiteral("CAST(%1 AS BYTEA)").arg(value.sql);
        default:
            return asText(value);
        }
    }

    QString caseMapping(bool upper, const QString &text) const override
    {
        return upper ? TextRules::postgresUpper(text) : TextRules::postgresLower(text);
    }

    QString asText(const SqlExpr &value) const override
    {
        // There is no ELSE, so a NULL boolean matches neither branch and stays NULL.
        if (value.type == FieldType::Boolean)
            return QStringLiteral("(CASE WHEN %1 THEN 'True' WHEN NOT %1 THEN 'False' END)").arg(value.sql);
        if (value.type == FieldType::String || value.type == FieldType::Memo)
            return value.sql;
        return QStringLiteral("CAST(%1 AS TEXT)").arg(value.sql);
    }

    QString divide(const SqlExpr &a, const SqlExpr &b) const override
    {
        if (a.type == FieldType::Float || b.type == FieldType::Float)
            return QStringLiteral("(%1 / %2)").arg(a.sql, b.sql);
        // Two integers would divide as integers, 7 / 2 giving 3; one operand as DOUBLE PRECISION
        // is enough to give 3.5.
        return QStringLiteral("(CAST(%1 AS DOUBLE PRECISION) / %2)").arg(a.sql, b.sql);
    }

    QString dateDifference(const SqlExpr &a, const SqlExpr &b) const override
    {
        // Subtracting two DATE values gives whole days as an integer. The casts drop the time of
        // day first, so 2024-03-01 23:00 minus 2024-02-28 01:00 is 2.
        return QStringLiteral("(CAST(%1 AS DATE) - CAST(%2 AS DATE))").arg(a.sql, b.sql);
    }

    QString dateShift(const SqlExpr &date, bool forward, const SqlExpr &days) const override
    {
        // PostgreSQL adds INTEGER days to a DATE but has no such operator for BIGINT, the type
        // most integer casts here produce, so the count is cast.
        return QStringLiteral("(CAST(%1 AS DATE) %2 CAST(%3 AS INTEGER))")
            .arg(date.sql, forward ? QStringLiteral("+") : QStringLiteral("-"), days.sql);
    }

    QString round(const SqlExpr &value, const SqlExpr *digits) const override
    {
        // round(double) rounds halves to even; numeric rounds them away from zero.
        return digits ? QStringLiteral("ROUND(CAST(%1 AS NUMERIC), %2)").arg(value.sql, digits->sql)
                      : QStringLiteral("ROUND(CAST(%1 AS NUMERIC))").arg(value.sql);
    }

    // Orders by byte value instead of the database's locale, so 'Z' comes before 'a'.
    QString textOrder(const QString &sql) const override { return sql + QLatin1String(" COLLATE \"C\""); }
    bool needsGroupedColumns() const override { return true; }
    // Makes an aggregate of a column missing from GROUP BY by taking the first element collected,
    // which may be NULL.
    QString anyValue(const QString &sql) const override { return QStringLiteral("(array_agg(%1))[1]").arg(sql); }

    QString columnType(FieldType type, int size, int scale) const override
    {
        switch (type) {
        case FieldType::String:
            return size > 0 ? QStringLiteral("VARCHAR(%1)").arg(size) : QStringLiteral("TEXT");
        case FieldType::SmallInt:
            return QStringLiteral("SMALLINT");
        case FieldType::Integer:
            return QStringLiteral("BIGINT");
        case FieldType::Word:
            return QStringLiteral("INTEGER");
        case FieldType::AutoInc:
            // BY DEFAULT lets an INSERT supply its own number, which GENERATED ALWAYS would
            // refuse; such a number does not advance the sequence.
            return QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY");
        case FieldType::Boolean:
            return QStringLiteral("BOOLEAN");
        case FieldType::Float:
            return QStringLiteral("DOUBLE PRECISION");
        case FieldType::Currency:
            return QStringLiteral("NUMERIC(19,4)");
        case FieldType::BCD:
            return QStringLiteral("NUMERIC(%1,%2)").arg(QString::number(size > 0 ? size : 32), QString::number(scale));
        case FieldType::Date:
            return QStringLiteral("DATE");
        case FieldType::Time:
            return QStringLiteral("TIME");
        case FieldType::DateTime:
            return QStringLiteral("TIMESTAMP");
        case FieldType::Memo:
            return QStringLiteral("TEXT");
        default:
            return QStringLiteral("BYTEA");
        }
    }

    QString caseInsensitive(const QString &quotedColumn) const override
    {
        return QStringLiteral("lower(%1)").arg(quotedColumn);
    }

    QString defaultTimestamp() const override { return QStringLiteral("LOCALTIMESTAMP(3)"); }
};

} // namespace

class SqlTranslatorPostgres : public SqlTranslator
{
public:
    SqlTranslatorPostgres() : SqlTranslator(std::make_unique<PostgresDialect>()) {}
};

std::unique_ptr<SqlTranslator> makePostgresTranslator()
{
    return std::make_unique<SqlTranslatorPostgres>();
}

} // namespace Engine
