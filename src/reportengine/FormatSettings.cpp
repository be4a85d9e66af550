/*
 * Fills the separators, currency sign and day and month names from a Qt locale, while the date and
 * time patterns and their separators keep the struct's defaults.
 */
#include "FormatSettings.h"

#include <QLocale>

namespace ReportEngine {

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings settings;
    // The setting holds a single QChar, so the first one is taken; an empty separator keeps the
    // default, since at(0) needs a character.
    if (!locale.decimalPoint().isEmpty())
        settings.decimalSeparator = locale.decimalPoint().at(0);
    if (!locale.groupSeparator().isEmpty())
        settings.thousandSeparator = locale.groupSeparator().at(0);
    settings.currencySymbol = locale.currencySymbol();
    settings.timeAmString = locale.amText();
    settings.timePmString = locale.pmText();
    // Writing by index relies on the default lists already holding twelve entries.
    for (int month = 1; month <= 12; ++month) {
        settings.shortMonthNames[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        settings.longMonthNames[month - 1] = locale.monthName(month, QLocale::LongFormat);
    }
    for (int day = 0; day < 7; ++day) {
        const int qtDay = day == 0 ? 7 : day; // Qt counts Monday as 1, the formats start on Sunday
        settings.shortDayNames[day] = locale.dayName(qtDay, QLocale::ShortFormat);
        settings.longDayNames[day] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return settings;
}

} // namespace ReportEngine
