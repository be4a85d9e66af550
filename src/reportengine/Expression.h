#pragma once

#include "ReportFunctions.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

namespace ReportEngine {

// A report-language expression, parsed once and evaluated per record:
//   'Page ' + IntToStr(PageNo)       Data.Surname + ', ' + Data.FirstName
//   IIf(Salary > 1000, 'High', 'Low') [Full Name]        FormatFloat('$#,##0.00', Total * 1.1)
// Texts in single or double quotes, numbers, True/False, + - * / div mod, comparisons
// (= <> < <= > >=), and/or/not, parentheses and calls of registered functions. A name is a
// field of the master pipeline, Pipeline.Field, [Field Name], or a run value the resolver knows.
class Expression
{
public:
    // Reads a name: pipeline (may be empty) and field.
    using Resolver = std::function<QVariant(const QString &pipeline, const QString &name)>;

    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // Throws ReportError quoting the text for a syntax fault or a function that is not
    // registered or called with the wrong number of arguments.
    static Expression parse(const QString &text);

    QVariant evaluate(const Resolver &resolver, const FunctionContext &context) const;
    const QString &text() const { return m_text; }

    struct Node;

private:
    Expression();
    QString m_text;
    std::unique_ptr<Node> m_root;
};

} // namespace ReportEngine
