#pragma once

#include <QStringList>

// The output names of a dataset statement's select list, read the way the SQL reads: commas and
// key words inside parentheses or quotes do not count, any white space separates, and the main
// SELECT of a "WITH ..." statement is the first one outside parentheses.
namespace SelectListNames {

struct Result
{
    QStringList names;  // in the order of the list; empty when the statement has no select list
    bool found = false; // a SELECT outside parentheses was found
};

// "select e.EMPNO AS PayrollKey, coalesce(a,b) as X, e.BIRTHDATE from ..." gives PayrollKey, X,
// BIRTHDATE: the alias after AS (or after the expression), else the column after its last dot.
// More than `limit` items give no names (a statement that is no select list at all).
Result of(const QString &statement, int limit = 1000);

} // namespace SelectListNames
