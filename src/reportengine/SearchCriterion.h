#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace ReportEngine {

// The operators of auto-search criteria, spelled as the system stores and shows them.
enum class SearchOperator {
    Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, NotLike,
    Between, NotBetween, InList, NotInList, Blank, NotBlank,
};

QString searchOperatorName(SearchOperator op);          // "=", "<>", "Like", "In List", ...
bool searchOperatorFromName(const QString &name, SearchOperator *op);

// One auto-search criterion of a template: a test on a pipeline field that restricts the rows
// the report prints. "Between" takes two values separated by a comma, the list operators a
// comma-separated list; Like uses % and _ (and * and ?) as wildcards, without regard to case.
struct SearchCriterion
{
    QString pipeline;
    QString field;
    SearchOperator op = SearchOperator::Equal;
    QString value;
    bool mandatory = false;  // the report does not run while it has no value
    bool showAllValues = false; // the criterion is switched off ("All?")

    bool isActive() const;
    bool matches(const QVariant &fieldValue) const;
    QStringList values() const; // the value split for Between and the list operators
};

} // namespace ReportEngine
