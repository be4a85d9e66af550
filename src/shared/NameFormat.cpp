/*
 * Builds display text for names, addresses and phones, and separates digits from other characters
 * in codes. The address and phone functions take lists whose positions carry the meaning and read
 * them through valueText, which turns short or null input into empty text. The digit functions
 * share one ASCII test, so they agree on what a digit is.
 */
#include "NameFormat.h"

#include "engine/Errors.h"

#include <QRegularExpression>
#include <QStringList>

namespace TovrinCommonShare {

namespace {

// A list shorter than expected reads as if its missing tail were null. Only a type that has no
// conversion to text throws.
QString valueText(const QVariantList &values, int index)
{
    if (index >= values.size() || values.at(index).isNull())
        return QString();
    const QVariant &value = values.at(index);
    if (!value.canConvert<QString>())
        throw Engine::ConversionError(QStringLiteral("A value of type %1 cannot be read as text")
                                          .arg(QString::fromLatin1(value.metaType().name())));
    return value.toString();
}

// Narrower than QChar::isDigit, which also accepts digits of other scripts that toLongLong would
// refuse in DigitsToInt.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The enumerators are positions in the caller's value list, so their order is part of the
// interface; AddressPartCount comes last to bound the loop.
enum AddressPart { Street1, Street2, Suburb, State, PostCode, Country, AddressPartCount };

} // namespace

QString JoinNameParts(const QString &surname, const QString &firstName, const QString &title)
{
    QString result = surname;
    // The comma depends on text standing before it: an empty surname with "John" gives "John".
    if (!firstName.isEmpty())
        result += (result.isEmpty() ? QString() : QStringLiteral(", ")) + firstName;
    if (!title.isEmpty())
        result += QLatin1Char(' ') + title;
    return result;
}

QString FirstLetterOfWord(const QString &name)
{
    static const QRegularExpression blanks(QStringLiteral(" +"));
    static const QRegularExpression wordDelimiters(QStringLiteral("[ ,]"));
    // Commas split words as well as blanks, so "Smith, John" gives " S J". Skipping empty parts is
    // what allows at(0) below.
    const QString cleaned = QString(name).replace(blanks, QStringLiteral(" ")).trimmed();
    QString result;
    for (const QString &word : cleaned.split(wordDelimiters, Qt::SkipEmptyParts))
        result += QLatin1Char(' ') + word.at(0);
    return result;
}

QString ShareAddressArrayToString(const QString &mode, const QVariantList &values)
{
    QStringList parts;
    // The list gets six entries whatever the input length, which the fixed positions used below
    // rely on.
    for (int i = 0; i < AddressPartCount; ++i)
        parts << valueText(values, i).trimmed();

    // Modes match by exact case. Removing empty parts shifts the positions, which does not matter
    // here because the rest is only joined.
    if (mode == QLatin1String("Single")) {
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    if (mode != QLatin1String("Multi"))
        return QString();

    QStringList lines;
    for (int part : {Street1, Street2})
        if (!parts.at(part).isEmpty())
            lines << parts.at(part);
    // One filled part is enough for this line, and both double blanks stay: a lone post code
    // "3000" follows four blanks.
    if (!parts.at(Suburb).isEmpty() || !parts.at(State).isEmpty() || !parts.at(PostCode).isEmpty())
        lines << parts.at(Suburb) + QStringLiteral("  ") + parts.at(State) + QStringLiteral("  ") + parts.at(PostCode);
    if (!parts.at(Country).isEmpty())
        lines << parts.at(Country);
    return lines.join(QLatin1Char('\r'));
}

QString SharePhoneArrayToString(const QVariantList &values)
{
    const QString country = valueText(values, 0);
    const QString area = valueText(values, 1);
    const QString number = valueText(values, 2);
    QString result;
    if (!country.isEmpty())
        result += QLatin1Char('(') + country + QStringLiteral(") ");
    if (!area.isEmpty())
        result += area + QLatin1Char(' ');
    if (!number.isEmpty())
        result += number + QLatin1Char(' ');
    // Each part added above ends in a blank, so one character is cut; on an empty result chop does
    // nothing.
    result.chop(1);
    return result;
}

// "INC0042" gives "INC"; a text without digits comes back whole.
QString TextBeforeDigits(const QString &text)
{
    int end = 0;
    while (end < text.size() && !isAsciiDigit(text.at(end)))
        ++end;
    return text.left(end);
}

// Digits are joined across whatever lies between them and signs are dropped: "INC0042" gives 42
// and "A1-2" gives 12.
qint64 DigitsToInt(const QString &text)
{
    QString digits;
    for (const QChar c : text)
        if (isAsciiDigit(c))
            digits += c;
    if (digits.isEmpty())
        return 0;
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    // Reached when the number exceeds 9223372036854775807, the largest qint64.
    if (!ok)
        throw Engine::ConversionError(QStringLiteral("'%1' is not a valid integer value").arg(digits));
    return value;
}

// Signs and blanks count as other characters, so "-5" and "1 2" give false.
bool IsAllDigits(const QString &text)
{
    for (const QChar c : text)
        if (!isAsciiDigit(c))
            return false;
    return true;
}

} // namespace TovrinCommonShare
