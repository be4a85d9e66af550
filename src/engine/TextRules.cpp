#include "TextRules.h"

#include "Errors.h"
#include "SqlSupport.h"

#include <QSqlDatabase>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>

namespace Engine::TextRules {

namespace {

constexpr char16_t capitalSigma = 0x03A3;
constexpr char16_t finalSigma = 0x03C2;

// The code point at i, and how many UTF-16 units it takes.
char32_t codePointAt(QStringView text, qsizetype i, int *units)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *units = 1;
    return c.unicode();
}

bool isCasedBefore(QStringView text, qsizetype i)
{
    for (qsizetype j = i - 1; j >= 0; --j) {
        const QChar c = text[j];
        if (c.isLetter())
            return true;
        if (c.category() != QChar::Mark_NonSpacing && c != QLatin1Char('\'') && c != QChar(0x2019))
            return false;
    }
    return false;
}

bool isCasedAfter(QStringView text, qsizetype i)
{
    for (qsizetype j = i + 1; j < text.size(); ++j) {
        const QChar c = text[j];
        if (c.isLetter())
            return true;
        if (c.category() != QChar::Mark_NonSpacing && c != QLatin1Char('\'') && c != QChar(0x2019))
            return false;
    }
    return false;
}

QString postgresCase(const char *function, const QString &sql)
{
    // The ICU root collation maps case by Unicode alone; it is there wherever PostgreSQL is built
    // with ICU, as Debian's packages are.
    // The result is marked "C" again, so that it compares by code point beside any operand.
    return QLatin1String("(") + QLatin1String(function) + QLatin1String("((") + sql
        + QLatin1String(") COLLATE \"und-x-icu\") COLLATE \"C\")");
}

// ---- SQLite functions ---------------------------------------------------------------------

QString argumentText(sqlite3_value *value)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)), sqlite3_value_bytes(value));
}

void resultText(sqlite3_context *context, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(context, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

template<QString (*fold)(const QString &)>
void sqliteFold(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    resultText(context, fold(argumentText(arguments[0])));
}

void sqliteLike(sqlite3_context *context, int, sqlite3_value **arguments)
{
    if (sqlite3_value_type(arguments[0]) == SQLITE_NULL || sqlite3_value_type(arguments[1]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_int(context, likeMatch(argumentText(arguments[0]), argumentText(arguments[1])) ? 1 : 0);
}

// A connection is prepared more than once, and SQLite replaces no function while a statement
// runs: a statement naming ps_like prepares only where the functions are in place.
bool hasSqliteFunctions(sqlite3 *db)
{
    sqlite3_stmt *statement = nullptr;
    const bool present = sqlite3_prepare_v2(db, "SELECT ps_like('', '')", -1, &statement, nullptr) == SQLITE_OK;
    sqlite3_finalize(statement);
    return present;
}

} // namespace

bool hasControlCharacter(QStringView text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
}

QString upper(const QString &text)
{
    return text.toUpper();
}

QString lower(const QString &text)
{
    QString result = text.toLower();
    if (!text.contains(QChar(capitalSigma)) || result.size() != text.size())
        return result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QChar(capitalSigma) && isCasedBefore(text, i) && !isCasedAfter(text, i))
            result[i] = QChar(finalSigma);
    }
    return result;
}

int compare(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (a[i] == b[i])
            continue;
        // Units below the surrogates and above them order as their code points; a surrogate
        // (a code point beyond U+FFFF) sorts after every other unit.
        const bool aSurrogate = a[i].isSurrogate(), bSurrogate = b[i].isSurrogate();
        if (aSurrogate != bSurrogate)
            return aSurrogate ? 1 : -1;
        return a[i].unicode() < b[i].unicode() ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool likeMatch(QStringView text, QStringView pattern)
{
    // Backtracks to the last %; _ takes one code point, whatever its length in UTF-16.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        int textUnits = 1;
        const char32_t c = codePointAt(text, t, &textUnits);
        int patternUnits = 1;
        const char32_t wanted = p < pattern.size() ? codePointAt(pattern, p, &patternUnits) : 0;
        if (p < pattern.size() && (wanted == U'_' || wanted == c)) {
            t += textUnits;
            p += patternUnits;
        } else if (p < pattern.size() && wanted == U'%') {
            starP = p++;
            starT = t;
        } else if (starP >= 0) {
            p = starP + 1;
            int skipped = 1;
            codePointAt(text, starT, &skipped);
            starT += skipped;
            t = starT;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == QLatin1Char('%'))
        ++p;
    return p == pattern.size();
}

QString postgresUpper(const QString &sql)
{
    return postgresCase("upper", sql);
}

QString postgresLower(const QString &sql)
{
    return postgresCase("lower", sql);
}

void installSqliteFunctions(const QSqlDatabase &connection)
{
    sqlite3 *db = sqliteHandle(connection);
    if (!db || hasSqliteFunctions(db))
        return;
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    const struct
    {
        const char *name;
        int arguments;
        void (*function)(sqlite3_context *, int, sqlite3_value **);
    } functions[] = {
        {"upper", 1, &sqliteFold<&upper>},
        {"lower", 1, &sqliteFold<&lower>},
        {"ps_like", 2, &sqliteLike},
    };
    for (const auto &f : functions) {
        if (sqlite3_create_function_v2(db, f.name, f.arguments, flags, nullptr, f.function, nullptr, nullptr, nullptr)
            != SQLITE_OK)
            throw SqlError(QLatin1String("Cannot register the SQL function ") + QLatin1String(f.name) + QLatin1String(": ")
                           + QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace Engine::TextRules
