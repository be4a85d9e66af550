#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The payroll-template rows the version scripts deliver, kept as text: one line a statement,
// read into the bound statement it stands for.
namespace PayrollRows {

enum class Action {
    Run,           // the statement as it stands
    RunWhenMissing, // only when the guard query finds no row
    ReplaceInQuery, // a dataset's query with one text replaced by another
};

struct Statement
{
    int number = 0; // the number the version records once it ran; 0: always runs
    Action action = Action::Run;
    QString sql;
    QString guard;
    QVariantMap values;
};

// One line: its number, a verb, what it addresses and the rest in the verb's form. Raises
// Engine::StateError naming the line when it cannot be read.
Statement readLine(const QString &line);

// The lines of one place of a version: a line "@ step" opens a place; blank lines and lines
// starting with "#" are skipped.
struct Place
{
    int step = 0;
    QList<Statement> statements;
};
QList<Place> readFile(const QString &text);

} // namespace PayrollRows
