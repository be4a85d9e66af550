/*
 * Builds the drop-down lists of display formats for dates, numbers and times. The kind is matched
 * exactly, case included, and each known list starts with "Default".
 */
#include "FormatLists.h"

#include "TextHelpers.h"

#include <QLocale>

namespace FormatLists {

QStringList formats(const QString &kind)
{
    const QString Default = QStringLiteral("Default");
    if (kind == QLatin1String("Date")) {
        // The locale is read on each call, so the short and long formats follow the application's
        // default locale of that moment.
        const QLocale locale;
        return {Default, locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
                QStringLiteral("d/m/yy"), QStringLiteral("dd/mm/yy"), QStringLiteral("dd/mm/yyyy"),
                QStringLiteral("dd-mm-yyyy"), QStringLiteral("ddd mmm, yyyy"), QStringLiteral("dddd mmmm, yyyy")};
    }
    // The locale's own money format comes second, ahead of the fixed patterns.
    if (kind == QLatin1String("Number"))
        return {Default, TovrinCommon::BuildLocaleMoney(), QStringLiteral("0"), QStringLiteral("0.00"),
                QStringLiteral("#.##"), QStringLiteral("#,##0.00"), QStringLiteral("$#,##0.00"),
                QStringLiteral("#,##0.00;(#,##0.00)"), QStringLiteral("#,##0.00;;Zero"), QStringLiteral("0.000E+00"),
                QStringLiteral("#.###E-0")};
    if (kind == QLatin1String("Time"))
        return {Default, QStringLiteral("h:mm:ss am/pm"), QStringLiteral("hh:mm AM/PM"), QStringLiteral("h:mm:ss"),
                QStringLiteral("H:mm:ss"), QStringLiteral("HH:mm")};
    return {};
}

} // namespace FormatLists
