#pragma once

// The Protected letters of a TableCode.DAT row: each letter grants one thing on the code-table
// screen; an absent letter withholds it.

#include <QList>
#include <QString>

namespace Catalogue::Protection {

inline constexpr char AddBelow = 'A';
inline constexpr char Delete = 'D';
inline constexpr char EditShort = 'M';
inline constexpr char EditLong = 'N';

// Every entry that users add, by any route.
inline const QString UserEntry = QStringLiteral("DMN");
// Seeded list headers, and the group of the policy lists.
inline const QString SeededHeader = QStringLiteral("AN");
inline const QString PolicyGroup = QStringLiteral("N");

inline bool grants(const QString &letters, char letter)
{
    return letters.contains(QLatin1Char(letter)); // "d" is not "D": other letters mean nothing
}
inline bool mayAddBelow(const QString &letters) { return grants(letters, AddBelow); }
inline bool mayDelete(const QString &letters) { return grants(letters, Delete); }
inline bool mayEditShort(const QString &letters) { return grants(letters, EditShort); }
inline bool mayEditLong(const QString &letters) { return grants(letters, EditLong); }

// One row of the code-list tree as the deletion sees it.
struct TreeRow
{
    qint64 code;
    qint64 parentCode;
    QString protectedLetters;
};

// The codes that go when a node is deleted: the rows with "D" in and below the node. A row
// without "D" stays, whatever is deleted above it.
QList<qint64> rowsToDelete(const QList<TreeRow> &rows, qint64 node);

} // namespace Catalogue::Protection
