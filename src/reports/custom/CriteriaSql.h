#pragma once

#include "CustomReportSql.h"

#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

// The setup SQL of a custom report with the user's criteria applied: values are bound as
// parameters, and the test of a criterion left open to all ("All?") is removed by tokens.
namespace CustomReports {

// What the dialog read from one criterion's controls.
struct CriterionEntry
{
    bool enabled = true;   // false: "All?" is checked, the criterion takes no part
    QVariant value;        // the value, or the "From" value of a "Between"
    QVariant toValue;      // the "To" value of a "Between"
    QString display;       // as the caption shows it ("From, To" for a "Between")
};

struct PreparedSetup
{
    QString sql;              // empty when the definition has no setup SQL
    QVariantMap parameters;   // by name, without ':'
    QStringList captionLines; // "Show all data where " first, " and " before each later one
};

// The caption of an operator word ("is equal to" for "="); empty for a word outside the list.
QString operatorCaption(const QString &op);

// The setup SQL with the entries (one per criterion, in list order) and ":UserId" bound to the
// user's code. An open criterion whose placeholder is not inside a parenthesised test of its
// own is an Engine::SqlError naming the criterion; so is a text the lexer refuses.
PreparedSetup ApplyCriteria(const TCustomReportSql &definition, const QList<CriterionEntry> &entries,
                            const QString &userCode);

// The criteria after an edit of the setup SQL: a criterion whose placeholder is gone is dropped;
// each new placeholder (never ":UserId") is appended with the word before it as its operator,
// first letter upper case ("like" gives "Like"). Kept criteria keep what the user gave them. A
// text the lexer refuses is an Engine::SqlError and changes nothing.
void RefreshCriteria(TCustomReportSql &definition);

} // namespace CustomReports
