#pragma once

#include <QString>
#include <QStringView>

class QSqlDatabase;

namespace Engine {

// How the engine compares, folds and matches text, the same in memory and on both back ends:
// by code point, with the full Unicode case mapping of no particular language (what ICU's root
// locale does on PostgreSQL, and what the functions SQLite connections get here do).
namespace TextRules {

// Whether the text holds a character below U+0020. The SQL translator marks values with such
// characters, so no name and no DEFAULT text it writes may hold one.
bool hasControlCharacter(QStringView text);

// UPPER and LOWER. lower() writes a capital sigma at the end of a word as a final sigma.
QString upper(const QString &text);
QString lower(const QString &text);

// Negative, zero or positive as a sorts before, with or after b by code point.
int compare(QStringView a, QStringView b);

// LIKE without an escape: % matches any run of characters, _ exactly one character (code
// point); every other character, NUL included, matches itself.
bool likeMatch(QStringView text, QStringView pattern);

// PostgreSQL's spelling of UPPER and LOWER with that mapping, whatever the database's locale.
QString postgresUpper(const QString &sql);
QString postgresLower(const QString &sql);

// Replaces SQLite's upper() and lower() (ASCII only) on the connection by the ones above and
// adds ps_like(text, pattern), LIKE as likeMatch does it (SQLite's GLOB stops at a NUL).
void installSqliteFunctions(const QSqlDatabase &connection);

} // namespace TextRules

} // namespace Engine
