#pragma once

#include "shared/NameFormat.h"
#include "shared/TextLists.h"

#include <QLocale>
#include <QString>
#include <QVariantList>

// The program's text routines: those of the shared units, and the ones that report their own
// failures through CallError under their names.
namespace TovrinCommon {

using TovrinCommonShare::ExtractWordN;
using TovrinCommonShare::RemoveChar;
using TovrinCommonShare::WordAfterToken;
using TovrinCommonShare::WordCount;
using TovrinCommonShare::WordInList;
using TovrinCommonShare::ZeroDecimalsFormat;

QString GetWordPosition(const QString &oldWord, const QString &newWord, const QString &list,
                        const QString &delimiters);
QString InsertWordAtPos(const QString &word, const QString &list, int position, QChar delimiter);
// ":UserId" (any case) replaced by the logged-in user's code.
QString SubstituteUserId(const QString &text);
// Money display format of the locale: "$#,##0.00" for dollars, comma, point, two decimals.
QString BuildLocaleMoney(const QLocale &locale = QLocale());
QString AddressArrayToString(const QString &mode, const QVariantList &values);
QString PhoneArrayToString(const QVariantList &values);

} // namespace TovrinCommon
