#pragma once

#include <QString>
#include <QVariantList>

// Names, addresses and phones as display text, and the digit helpers of codes and case numbers.
namespace TovrinCommonShare {

// "Smith, John Mr": surname, then ", " and the first name, then a blank and the title; empty
// parts are left out.
QString JoinNameParts(const QString &surname, const QString &firstName, const QString &title);

// Initials: a blank and the first character of each word ("John Paul" gives " J P").
QString FirstLetterOfWord(const QString &name);

// Address values in the order Street1, Street2, Suburb, State, PostCode, Country (null reads as
// empty). Mode "Single" gives one line joined by ", ", "Multi" lines ended by a carriage return.
QString ShareAddressArrayToString(const QString &mode, const QVariantList &values);

// Phone values CountryCode, AreaCode, Number: "(61) 3 9555 1234".
QString SharePhoneArrayToString(const QVariantList &values);

// The characters before the first decimal digit.
QString TextBeforeDigits(const QString &text);
// The decimal digits of the text, in order, as a number; 0 without digits. Throws
// Engine::ConversionError when the digits do not fit.
qint64 DigitsToInt(const QString &text);
// True when every character is '0' to '9' (true for an empty text).
bool IsAllDigits(const QString &text);

} // namespace TovrinCommonShare
