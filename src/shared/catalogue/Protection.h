#pragma once

// The Protected letters of a TableCode.DAT row: each letter grants one thing on the code-table
// screen; an absent letter withholds it.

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

} // namespace Catalogue::Protection
