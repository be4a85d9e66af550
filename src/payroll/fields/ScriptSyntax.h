#pragma once

#include <QString>
#include <optional>

// The syntax of the custom import scripts, a small Pascal: a unit (or a program body), routine
// headers with parameters, var and const sections, begin/end, if, while, for, repeat, case,
// try, assignments, calls and literals, and the three comment styles. Scripts are kept and
// checked here, never run.
namespace ScriptSyntax {

struct Error
{
    int line = 0;   // from 1
    int column = 0; // from 1
    QString message;

    // "'end' expected but end of script found at line 4, column 1"
    QString text() const;
};

// Nothing when the script reads; else the first error.
std::optional<Error> check(const QString &script);

// The reserved words the editor shows in bold.
const QStringList &reservedWords();

} // namespace ScriptSyntax
