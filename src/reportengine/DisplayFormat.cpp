/*
 * Turns a value into display text under a format string, taking separators, day and month names
 * and default patterns from the settings. format() chooses the route by the value's type. A number
 * is matched to one of the format's sections, that section is parsed into a NumberPattern, and the
 * digits are laid out by it. Dates and times are lifted to a QDateTime and written by a scanner
 * that replaces letter runs one after the other and calls itself for the patterns kept in the
 * settings.
 */
#include "DisplayFormat.h"

#include "engine/FieldConversion.h"

#include <QStringList>
#include <cmath>

namespace ReportEngine {

namespace {

// Splits at ';' outside quotes.
QStringList splitSections(const QString &format)
{
    // Quotes stay in the sections, because parsePattern() and literalText() need them later.
    // 0.00;"a;b" gives two sections, 0.00 and "a;b". An empty format gives one empty section, so
    // index 0 exists in every result.
    QStringList sections;
    QString current;
    // A null quote means the scan is outside quotes; otherwise it holds the character that will
    // close them, so the other kind of quote is plain text inside.
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// Copies literal text of a format part, dropping the quotes around quoted parts.
QString literalText(const QString &part)
{
    QString text;
    QChar quote;
    for (const QChar c : part) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                text += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else {
            text += c;
        }
    }
    return text;
}

// The numeric pattern of a section: the run from its first to its last placeholder, outside
// quotes, with an exponent ("E+00") kept inside it.
struct NumberPattern
{
    // Prefix and suffix hold literal text with its quotes already removed. Without placeholders
    // the prefix is the whole section.
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    // Decimals up to minDecimals are written even when zero; those between minDecimals and
    // maxDecimals appear only when needed.
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
    bool hasPlaceholders = false;
    bool exponent = false;
    bool exponentPlus = false;
    int exponentDigits = 0;
};

// Works in two passes: the first finds where the pattern starts and ends and reads the exponent,
// the second counts digits within it. For "#,##0.00 kg" the pattern spans positions 0 to 7, the
// suffix is " kg", thousands is set, and there is one required integer digit and two required
// decimals.
NumberPattern parsePattern(const QString &section)
{
    NumberPattern pattern;
    int first = -1;
    int last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (isPlaceholder(c)) {
            if (first < 0)
                first = i;
            last = i;
        } else if ((c == QLatin1Char('E') || c == QLatin1Char('e')) && first >= 0 && i + 1 < section.size()
                   && (section.at(i + 1) == QLatin1Char('+') || section.at(i + 1) == QLatin1Char('-'))) {
            // An E counts as an exponent only after a placeholder and before a sign; elsewhere it
            // is literal text. In "0.00E+00" it is at position 4, j stops at 8, so exponentDigits
            // is 2 and last is 7. Everything behind the exponent becomes suffix.
            pattern.exponent = true;
            pattern.exponentPlus = section.at(i + 1) == QLatin1Char('+');
            int j = i + 2;
            while (j < section.size() && section.at(j) == QLatin1Char('0'))
                ++j;
            pattern.exponentDigits = j - i - 2;
            last = j - 1;
            break;
        }
    }
    if (first < 0) {
        pattern.prefix = literalText(section);
        return pattern;
    }
    pattern.hasPlaceholders = true;
    pattern.prefix = literalText(section.left(first));
    pattern.suffix = literalText(section.mid(last + 1));
    const QString body = section.mid(first, last - first + 1);
    bool afterPoint = false;
    // Once a 0 was seen, a # to its right is a required position as well: "##0" needs one integer
    // digit, "0##" needs three.
    bool seenZero = false;
    for (const QChar c : body) {
        if (c == QLatin1Char('E') || c == QLatin1Char('e'))
            break;
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                pattern.thousands = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++pattern.minDecimals;
                ++pattern.maxDecimals;
            } else {
                seenZero = true;
                ++pattern.minIntegerDigits;
            }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++pattern.maxDecimals;
            else if (seenZero)
                ++pattern.minIntegerDigits;
        }
    }
    return pattern;
}

// Puts a separator before each digit that has a multiple of three digits from itself to the end,
// so 1234567 becomes 1,234,567. Expects digits only; the sign is added later by formatNumber().
QString groupThousands(const QString &digits, QChar separator)
{
    QString grouped;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            grouped += separator;
        grouped += digits.at(i);
    }
    return grouped;
}

// Half away from zero, as the system rounds for display.
double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

DisplayFormat::DisplayFormat(FormatSettings settings)
    : m_settings(std::move(settings))
{
}

QString DisplayFormat::format(const QVariant &value, const QString &format, bool blankWhenZero) const
{
    // Null gives empty text whatever the format, which keeps it distinct from a zero.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return formatBoolean(value.toBool(), format);
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        // For blankWhenZero, a date equal to dayZero() counts as zero, as does an invalid one.
        if (blankWhenZero && (!date.isValid() || date == Engine::FieldConversion::dayZero()))
            return QString();
        return formatDateTime(QDateTime(date, QTime(0, 0), Qt::UTC), format.isEmpty() ? m_settings.shortDateFormat : format);
    }
    case QMetaType::QTime: {
        const QTime time = value.toTime();
        if (blankWhenZero && (!time.isValid() || time == QTime(0, 0)))
            return QString();
        // A time alone is given dayZero() as its date, since the scanner works on a QDateTime.
        return formatDateTime(QDateTime(Engine::FieldConversion::dayZero(), time, Qt::UTC),
                              format.isEmpty() ? m_settings.longTimeFormat : format);
    }
    case QMetaType::QDateTime: {
        const QDateTime dateTime = value.toDateTime();
        // Only the date part decides here; the time is not looked at.
        if (blankWhenZero && (!dateTime.isValid() || dateTime.date() == Engine::FieldConversion::dayZero()))
            return QString();
        return formatDateTime(dateTime, format.isEmpty() ? QStringLiteral("c") : format);
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (blankWhenZero && number == 0.0)
            return QString();
        return format.isEmpty() ? generalNumber(number) : formatNumber(number, format);
    }
    // Strings and other types ignore the format.
    default:
        return value.toString();
    }
}

QString DisplayFormat::generalNumber(double value) const
{
    QString text;
    const double magnitude = std::fabs(value);
    // From 1e15 up and below 1e-5 the number is written with an exponent and its zeros are kept:
    // 1e15 gives 1.00000000000000E+15. Zero itself takes the other branch.
    if (magnitude != 0.0 && (magnitude >= 1e15 || magnitude < 1e-5)) {
        text = QString::number(value, 'E', 14);
    } else {
        // Aims at 15 significant digits by subtracting the integer digits from 15. 1234.5 has
        // four, so it is written with 11 decimals and then trimmed back to 1234.5. Below 1 the
        // magnitude is raised to 1, which counts as one integer digit and avoids the logarithm of
        // zero.
        text = QString::number(value, 'f', 15 - std::max(1, int(std::floor(std::log10(std::max(magnitude, 1.0)))) + 1));
        // Trims only behind a decimal point, since otherwise 100 would become 1.
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        if (text == QLatin1String("-0"))
            text = QStringLiteral("0");
    }
    // Done last, because the trimming above looks for a point.
    text.replace(QLatin1Char('.'), m_settings.decimalSeparator);
    return text;
}

// Sections stand for positive, negative and zero values in that order; a missing or empty one
// falls back to the first. A negative section has to show the sign itself: -5 gives (5.00) with
// "0.00;(0.00)" but -5.00 with "0.00" alone.
QString DisplayFormat::formatNumber(double value, const QString &format) const
{
    if (format.isEmpty())
        return generalNumber(value);
    const QStringList sections = splitSections(format);
    QString section = sections.at(0);
    bool writeSign = value < 0;
    // Only an exact zero takes the third section; a small value that merely rounds to zero keeps
    // its own.
    if (value == 0.0 && sections.size() >= 3 && !sections.at(2).isEmpty()) {
        section = sections.at(2);
        writeSign = false;
    } else if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        writeSign = false;
    }
    QString text = formatNumberSection(std::fabs(value), section);
    if (writeSign) {
        const NumberPattern pattern = parsePattern(section);
        // Drops the minus when rounding leaves only zeros: -0.001 under "0.00" gives 0.00, not
        // -0.00.
        const bool showsZero = pattern.exponent || roundTo(std::fabs(value), pattern.maxDecimals) != 0.0;
        if (showsZero || !pattern.hasPlaceholders)
            text.prepend(QLatin1Char('-'));
    }
    return text;
}

// Expects a value of zero or more; formatNumber() passes the absolute value and deals with the
// sign.
QString DisplayFormat::formatNumberSection(double value, const QString &section) const
{
    const NumberPattern pattern = parsePattern(section);
    if (!pattern.hasPlaceholders)
        return pattern.prefix;

    QString exponentText;
    if (pattern.exponent) {
        int exponent = 0;
        if (value != 0.0) {
            // Scales the value so that it has as many integer digits as the pattern requires, at
            // least one. 12345 under "0.00E+00" gets exponent 4 and becomes 1.2345, printed as
            // 1.23E+04; under "00.0E+00" it gets exponent 3 and prints as 12.3E+03.
            exponent = int(std::floor(std::log10(value))) - std::max(pattern.minIntegerDigits, 1) + 1;
            value /= std::pow(10.0, exponent);
            // Rounding can add a digit: 9.999 under "0.00E+00" would print as 10.00E+00. Dividing
            // once more and raising the exponent gives 1.00E+01.
            if (roundTo(value, pattern.maxDecimals) >= std::pow(10.0, std::max(pattern.minIntegerDigits, 1))) {
                value /= 10.0;
                ++exponent;
            }
        }
        // Pads to the pattern's width but does not cut, so a three-digit exponent stays whole
        // under "E+00". With "E-" a sign is written only for a negative exponent.
        QString digits = QString::number(std::abs(exponent)).rightJustified(pattern.exponentDigits, QLatin1Char('0'));
        exponentText = QStringLiteral("E") + (exponent < 0 ? QStringLiteral("-") : (pattern.exponentPlus ? QStringLiteral("+") : QString())) + digits;
    }

    const QString fixed = QString::number(roundTo(value, pattern.maxDecimals), 'f', pattern.maxDecimals);
    QString integerPart = fixed.section(QLatin1Char('.'), 0, 0);
    QString fraction = fixed.section(QLatin1Char('.'), 1);
    // Writes the most decimals first, then removes the optional zeros. Under "0.0#" the value 2
    // becomes 2.00 and ends as 2.0, while 1.25 stays.
    while (fraction.size() > pattern.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Without a required integer digit the leading zero goes: "#.##" shows 0.5 as .5 and zero as
    // empty text.
    if (integerPart == QLatin1String("0") && pattern.minIntegerDigits == 0)
        integerPart.clear();
    if (integerPart.size() < pattern.minIntegerDigits)
        integerPart = integerPart.rightJustified(pattern.minIntegerDigits, QLatin1Char('0'));
    // Follows the padding so that added zeros are grouped too: 5 under "0,000" gives 0,005.
    if (pattern.thousands)
        integerPart = groupThousands(integerPart, m_settings.thousandSeparator);

    QString text = pattern.prefix + integerPart;
    if (!fraction.isEmpty())
        text += m_settings.decimalSeparator + fraction;
    return text + exponentText + pattern.suffix;
}

// Takes the text for true from the first section and for false from the second, as in "Yes;No".
// With fewer than two sections the format is not used.
QString DisplayFormat::formatBoolean(bool value, const QString &format) const
{
    const QStringList sections = splitSections(format);
    if (format.isEmpty() || sections.size() < 2)
        return value ? QStringLiteral("True") : QStringLiteral("False");
    return literalText(value ? sections.at(0) : sections.at(1));
}

namespace {

// Length of the run of the same letter (any case) starting at i.
int runLength(const QString &format, int i)
{
    const QChar c = format.at(i).toLower();
    int j = i;
    while (j < format.size() && format.at(j).toLower() == c)
        ++j;
    return j - i;
}

bool startsWithAt(const QString &format, int i, QLatin1StringView word)
{
    // Near the end of the format mid() returns a shorter text, which then compares unequal, so no
    // bounds check is needed.
    return format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

// Looks through the whole format beforehand, because the hour normally stands before the marker
// that makes it a 12-hour one.
bool hasAmPm(const QString &format)
{
    const QString lower = format.toLower();
    return lower.contains(QLatin1String("am/pm")) || lower.contains(QLatin1String("a/p"))
        || lower.contains(QLatin1String("ampm"));
}

} // namespace

// Each pass of the loop consumes one token: quoted text, a half-day marker, a run of one letter,
// or a single other character. The date and time patterns in the settings are expanded by
// recursion, so they must not contain letters that lead back to themselves, such as "c" in
// shortDateFormat.
QString DisplayFormat::formatDateTime(const QDateTime &value, const QString &format) const
{
    const QDate date = value.date();
    const QTime time = value.time();
    const bool twelveHour = hasAmPm(format);
    QString out;
    bool lastWasHour = false;
    int i = 0;
    while (i < format.size()) {
        const QChar c = format.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = format.indexOf(c, i + 1);
            // Without a closing quote the rest of the format is literal; a length of -1 makes
            // mid() run to the end.
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? int(format.size()) : end + 1;
            continue;
        }
        // The markers are tested before the letter runs, or the m in "am/pm" would be taken for a
        // month or minute.
        if (startsWithAt(format, i, QLatin1StringView("am/pm"))) {
            out += time.hour() < 12 ? m_settings.timeAmString : m_settings.timePmString;
            i += 5;
            continue;
        }
        if (startsWithAt(format, i, QLatin1StringView("ampm"))) {
            out += time.hour() < 12 ? m_settings.timeAmString : m_settings.timePmString;
            i += 4;
            continue;
        }
        if (startsWithAt(format, i, QLatin1StringView("a/p"))) {
            const bool upper = c.isUpper();
            const QString letter = time.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            out += upper ? letter.toUpper() : letter;
            i += 3;
            continue;
        }
        const int n = lower.isLetter() ? runLength(format, i) : 1;
        // Qt numbers the days from Monday as 1 to Sunday as 7, so the remainder by 7 puts Sunday
        // at index 0 of the name lists.
        if (lower == QLatin1Char('d')) {
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += QString::number(date.day()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3)
                out += m_settings.shortDayNames.at(date.dayOfWeek() % 7);
            else if (n == 4)
                out += m_settings.longDayNames.at(date.dayOfWeek() % 7);
            else if (n == 5)
                out += formatDateTime(value, m_settings.shortDateFormat);
            else
                out += formatDateTime(value, m_settings.longDateFormat);
        } else if (lower == QLatin1Char('m')) {
            // One or two m straight after an hour mean minutes: "hh:mm" shows the minute, "dd/mm"
            // the month. Three or more are a month name even there.
            if (lastWasHour && n <= 2)
                out += n == 1 ? QString::number(time.minute()) : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
            else if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += QString::number(date.month()).rightJustified(2, QLatin1Char('0'));
            else if (n == 3)
                out += m_settings.shortMonthNames.at(date.month() - 1);
            else
                out += m_settings.longMonthNames.at(date.month() - 1);
        } else if (lower == QLatin1Char('y')) {
            // One or two letters give the last two digits, so 2024 becomes 24; longer runs give
            // the full year.
            out += n <= 2 ? QString::number(date.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(date.year()).rightJustified(4, QLatin1Char('0'));
        } else if (lower == QLatin1Char('h')) {
            int hour = time.hour();
            if (twelveHour) {
                // Maps 0 and 12 to 12 and 13 to 1.
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += n == 1 ? QString::number(hour) : QString::number(hour).rightJustified(2, QLatin1Char('0'));
        } else if (lower == QLatin1Char('n')) {
            out += n == 1 ? QString::number(time.minute()) : QString::number(time.minute()).rightJustified(2, QLatin1Char('0'));
        } else if (lower == QLatin1Char('s')) {
            out += n == 1 ? QString::number(time.second()) : QString::number(time.second()).rightJustified(2, QLatin1Char('0'));
        } else if (lower == QLatin1Char('z')) {
            out += n == 1 ? QString::number(time.msec()) : QString::number(time.msec()).rightJustified(3, QLatin1Char('0'));
        } else if (lower == QLatin1Char('t')) {
            out += formatDateTime(value, n == 1 ? m_settings.shortTimeFormat : m_settings.longTimeFormat);
        } else if (lower == QLatin1Char('c') && n == 1) {
            // A value at exactly midnight shows its date alone.
            out += formatDateTime(value, m_settings.shortDateFormat);
            if (time != QTime(0, 0))
                out += QLatin1Char(' ') + formatDateTime(value, m_settings.longTimeFormat);
        } else if (c == QLatin1Char('/')) {
            out += m_settings.dateSeparator;
        } else if (c == QLatin1Char(':')) {
            out += m_settings.timeSeparator;
        } else {
            // Unknown letters are copied as a whole run, anything else one character at a time.
            out += format.mid(i, n);
        }
        // Only letters change the flag, so the colon in "hh:mm" does not make the scanner forget
        // the hour.
        if (lower.isLetter())
            lastWasHour = lower == QLatin1Char('h');
        i += n;
    }
    return out;
}

} // namespace ReportEngine
