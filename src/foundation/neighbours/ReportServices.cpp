/*
 * Holds the report marks shared across the program and answers which display formats a field kind
 * may use. An installed routine decides the whole list; otherwise one is built here, from the
 * default locale for dates and from fixed patterns for the rest.
 */
#include "ReportServices.h"

#include <QLocale>

namespace ReportServices {

namespace {

std::function<QStringList(const QString &)> &formatListRoutine()
{
    static std::function<QStringList(const QString &)> routine;
    return routine;
}

} // namespace

Values &values()
{
    static Values state;
    return state;
}

QStringList formatList(const QString &kind)
{
    if (formatListRoutine())
        return formatListRoutine()(kind);
    const QLocale locale;
    if (kind == QLatin1String("Date")) {
        QStringList formats{QStringLiteral("Default"), locale.dateFormat(QLocale::ShortFormat),
                            locale.dateFormat(QLocale::LongFormat), QStringLiteral("dd/MM/yyyy"),
                            QStringLiteral("yyyy-MM-dd")};
        // A locale whose short format is already dd/MM/yyyy would otherwise list it twice; the
        // first occurrence stays, so "Default" remains on top.
        formats.removeDuplicates();
        return formats;
    }
    // Every kind other than the exact text "Date" ends here, "date" included.
    return {QStringLiteral("Default"), QStringLiteral("#,##0.00"), QStringLiteral("0.00"), QStringLiteral("#,##0"),
            QStringLiteral("0")};
}

void installFormatList(std::function<QStringList(const QString &kind)> routine)
{
    formatListRoutine() = std::move(routine);
}

} // namespace ReportServices
