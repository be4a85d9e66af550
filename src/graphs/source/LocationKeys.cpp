/*
 * Builds the SQL text that groups and filters records by location level. BuildLocationKeys returns
 * expressions to be placed in a larger statement, while CreateSource2 returns a whole SELECT that
 * lists the locations of the chosen level into srcMem2. Both compose their keys through levelKey,
 * so a record's key and a listed location's key have the same slash-separated form.
 */
#include "LocationKeys.h"

namespace LocationKeys {
namespace {

const QString Separator = QStringLiteral(" || '/' || ");

// The level columns 1 to level of prefix, joined by the slash separator.
QString levelKey(const QString &prefix, int level)
{
    // Level 2 of LevelDescription gives LevelDescription1 || '/' || LevelDescription2; level 0
    // gives an empty key.
    QString key;
    for (int n = 1; n <= level; ++n) {
        if (n > 1)
            key += Separator;
        key += prefix + QString::number(n);
    }
    return key;
}

// "(column = 'value')" for each chosen level, joined by " AND ".
QString chosenFilter(const QString &prefix, const GraphChoices &choices)
{
    // belongTo counts from 0: a value of 1 tests levels 1 and 2 against entries 0 and 1 of
    // chosenLocation.
    QStringList parts;
    for (int m = 1; m <= choices.belongTo + 1; ++m)
        parts << QLatin1Char('(') + prefix + QString::number(m) + QStringLiteral(" = ") + quoted(choices.chosenLocation.value(m - 1))
                     + QLatin1Char(')');
    return parts.join(QStringLiteral(" AND "));
}

QString terminatedChoice(const QString &current, const QString &previous)
{
    return QStringLiteral(" IF(TerminateFlag = False then ") + current + QStringLiteral(" else ") + previous + QLatin1Char(')');
}

} // namespace

QString quoted(const QString &text)
{
    // Doubling an apostrophe keeps it inside the SQL literal, so it's becomes 'it''s'.
    QString doubled = text;
    doubled.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + doubled + QLatin1Char('\'');
}

Keys BuildLocationKeys(const GraphChoices &choices, const QString &extra, bool terminated, const QString &prefix)
{
    const int level = choices.secondaryLevel;
    // Numbered like the current columns: prefix X pairs X1 with XPrevious1.
    const QString previousPrefix = prefix + QStringLiteral("Previous");
    Keys keys;
    keys.key = levelKey(prefix, level);
    keys.combined = keys.key;
    QString previousKey = levelKey(previousPrefix, level);
    QString previousCombined = previousKey;
    QString previousFilter;
    if (level > 0 && !choices.secondaryItemAll) {
        keys.filter = chosenFilter(prefix, choices);
        previousFilter = chosenFilter(previousPrefix, choices);
    }
    if (!extra.isEmpty()) {
        const QString tail = QStringLiteral(R"( || " " || )") + extra;
        keys.combined += tail;
        previousCombined += tail;
    }
    if (terminated) {
        keys.key = terminatedChoice(keys.key, previousKey);
        keys.combined = terminatedChoice(keys.combined, previousCombined);
        // An empty filter stays empty and still means no restriction; wrapping it would give an IF
        // with empty branches.
        if (!keys.filter.isEmpty())
            keys.filter = terminatedChoice(QLatin1Char('(') + keys.filter + QLatin1Char(')'),
                                           QLatin1Char('(') + previousFilter + QLatin1Char(')'));
    }
    return keys;
}

QString CreateSource2(const GraphChoices &choices, const QString &sourceTable)
{
    const int level = choices.secondaryLevel;
    // Without a location level there is nothing to list, so callers get an empty string instead of
    // a statement.
    if (level <= 0)
        return QString();
    QStringList columns;
    for (int n = 1; n <= level; ++n)
        columns << QStringLiteral("LevelDescription") + QString::number(n);
    QString statement = QStringLiteral("SELECT ") + levelKey(QStringLiteral("LevelDescription"), level)
                        + QStringLiteral(" AS keySecondary, ") + columns.join(QLatin1Char(','))
                        + QStringLiteral(" INTO MEMORY srcMem2 FROM \"") + sourceTable + QStringLiteral("\" WHERE (level = ")
                        + QString::number(level) + QLatin1Char(')');
    // Narrows the list by the same chosen levels as chosenFilter, so it offers no location outside
    // the selected branch.
    if (!choices.secondaryItemAll)
        for (int m = 1; m <= choices.belongTo + 1; ++m)
            statement += QStringLiteral(" AND (leveldescription") + QString::number(m) + QStringLiteral(" = ")
                         + quoted(choices.chosenLocation.value(m - 1)) + QLatin1Char(')');
    return statement + QStringLiteral(" ORDER BY keySecondary");
}

} // namespace LocationKeys
