/*
 * Wraps the shared text routines for the program. Most wrappers run the shared routine inside
 * Guarded under their own name and copy its value out through a captured local, so the result
 * keeps its empty start value when the routine throws. BuildLocaleMoney does its own work,
 * deriving a display format from the locale.
 */
#include "TextHelpers.h"

#include "ErrorReport.h"

#include "platform/AppState.h"

namespace TovrinCommon {

QString GetWordPosition(const QString &oldWord, const QString &newWord, const QString &list,
                        const QString &delimiters)
{
    QString result;
    Guarded(QStringLiteral("TovrinCommon.GetWordPosition"),
            [&] { result = TovrinCommonShare::GetWordPosition(oldWord, newWord, list, delimiters); });
    return result;
}

QString InsertWordAtPos(const QString &word, const QString &list, int position, QChar delimiter)
{
    QString result;
    Guarded(QStringLiteral("TovrinCommon.InsertWordAtPos"),
            [&] { result = TovrinCommonShare::InsertWordAtPos(word, list, position, delimiter); });
    return result;
}

// Runs outside Guarded, so an exception from the shared routine reaches the caller. The user code
// is read at each call and follows a new log-in.
QString SubstituteUserId(const QString &text)
{
    return TovrinCommonShare::SubstituteUserId(text, AppState::instance().userCode);
}

QString BuildLocaleMoney(const QLocale &locale)
{
    QString result;
    Guarded(QStringLiteral("TovrinCommon.BuildLocaleMoney"), [&] {
        // The currency's decimal places, as the locale writes an amount.
        const QString sample = locale.toCurrencyString(0.0);
        // Stays -1 for a currency written without decimals, which leaves the count at 0. In
        // "$0.00" the point is at index 2 and two digits follow, giving "$#,##0.00". Counting
        // stops at the first character that is no digit, so a symbol after the amount is not
        // counted.
        const int point = sample.lastIndexOf(locale.decimalPoint());
        int decimals = 0;
        if (point >= 0)
            while (point + 1 + decimals < sample.size() && sample.at(point + 1 + decimals).isDigit())
                ++decimals;
        // The separator is written also for a currency without decimals ("￥#,##0."): the
        // display formats show no separator without digits after it.
        result = locale.currencySymbol() + QLatin1Char('#') + locale.groupSeparator() + QStringLiteral("##0")
            + locale.decimalPoint() + QString(decimals, QLatin1Char('0'));
    });
    return result;
}

QString AddressArrayToString(const QString &mode, const QVariantList &values)
{
    QString result;
    Guarded(QStringLiteral("TovrinCommon.AddressArrayToString"),
            [&] { result = TovrinCommonShare::ShareAddressArrayToString(mode, values); });
    return result;
}

QString PhoneArrayToString(const QVariantList &values)
{
    QString result;
    Guarded(QStringLiteral("TovrinCommon.PhoneArrayToString"),
            [&] { result = TovrinCommonShare::SharePhoneArrayToString(values); });
    return result;
}

} // namespace TovrinCommon
