#include "LineParser.h"

namespace LineParser {

namespace {

QStringList fixedWidth(const QString &line, const Format &format)
{
    QStringList values;
    values.reserve(format.fieldCount);
    int position = 0;
    for (int i = 0; i < format.fieldCount; ++i) {
        const int width = std::max(format.widths.value(i), 0);
        values.append(line.mid(position, width).trimmed());
        position += width;
    }
    return values;
}

QStringList separated(const QString &line, const Format &format)
{
    QStringList values = line.split(format.separator);
    return values;
}

// The walk of a quoted line: outside quotes a separator hands the collected text on; a quote
// letter opens a field that only the next quote letter closes. Fields are taken as slices of
// the line rather than collected a character at a time.
QStringList quoted(const QString &line, const Format &format)
{
    QStringList values;
    values.reserve(format.fieldCount + 1);
    const int length = int(line.size());
    int start = 0;           // where the text being collected begins
    bool justClosed = false; // the character before closed a quoted field
    bool pending = false;    // text (maybe empty) belongs to a field not yet handed on
    for (int i = 0; i < length; ++i) {
        const QChar c = line.at(i);
        if (c == format.separator) {
            if (!justClosed)
                values.append(line.mid(start, i - start));
            justClosed = false;
            pending = true;
            start = i + 1;
        } else if (c == format.quote) {
            if (i > start) // text before a quote letter is a field of its own
                values.append(line.mid(start, i - start));
            const int close = line.indexOf(format.quote, i + 1);
            const int end = close < 0 ? length : close;
            values.append(line.mid(i + 1, end - i - 1));
            justClosed = close >= 0;
            pending = false;
            i = end;
            start = end + 1;
        } else {
            justClosed = false;
            pending = true;
        }
    }
    if (pending || start < length)
        values.append(line.mid(start));
    return values;
}

} // namespace

QStringList split(const QString &line, const Format &format)
{
    QStringList values;
    if (format.fixed)
        values = fixedWidth(line, format);
    else if (format.quote.isNull())
        values = separated(line, format);
    else
        values = quoted(line, format);
    while (values.size() < format.fieldCount)
        values.append(QString());
    if (values.size() > format.fieldCount)
        values.erase(values.begin() + format.fieldCount, values.end());
    return values;
}

} // namespace LineParser
