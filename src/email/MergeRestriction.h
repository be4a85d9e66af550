#pragma once

#include <QString>

// A merge prints one record of a report's master data view: where the view is a plain SELECT
// whose key column comes straight from a table column, the view's SQL is narrowed to that record,
// so a merge does not read the whole table. The merge still restricts the rows it prints to the
// record, so a narrowed view only ever saves work.
namespace MergeRestriction {

// The parameter the narrowed statement takes the key by, so that one prepared statement serves
// every record.
inline const QString KeyParameter = QStringLiteral("EmailMergeKey");

// The SQL with "WHERE <column> = :EmailMergeKey" added, or an empty text when the statement is not
// a plain SELECT (a WHERE, GROUP BY, HAVING, ORDER BY, UNION, TOP or INTO of its own) or its key
// column is not a plain column reference.
QString restrictToRecord(const QString &sql, const QString &keyColumn);

} // namespace MergeRestriction
