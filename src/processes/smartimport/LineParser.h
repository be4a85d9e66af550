#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One line of an outside program's file cut into the values of an import layout's fields.
namespace LineParser {

struct Format
{
    bool fixed = true;
    QList<int> widths;     // fixed: each field's width, in field-list order
    QChar separator;       // separated
    QChar quote;           // separated; null for none
    int fieldCount = 0;    // values wanted; more are dropped, fewer are empty
};

// Exactly fieldCount values. Fixed: consecutive slices of the widths, trimmed, the rest of a
// longer line dropped. Separated: every separator ends a field (empty ones count). Quoted: a
// quote letter opens a field that runs to the next quote letter, separators included; a
// separator or quote right after the closing quote is the next field's start.
QStringList split(const QString &line, const Format &format);

} // namespace LineParser
