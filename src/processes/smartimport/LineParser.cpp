#include "LineParser.h"

namespace LineParser {

namespace {

QStringList fixedWidth(const QString &line, const Format &format)
{
    QStringList values;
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
// letter opens a field that only the next quote letter closes.
QStringList quoted(const QString &line, const Format &format)
{
    QStringList values;
    QString collected;
    bool inQuotes = false;
    bool justClosed = false; // the quote letter before this character closed a field
    bool pending = false;    // text (maybe empty) belongs to a field not yet handed on
    for (const QChar c : line) {
        if (inQuotes) {
            if (c == format.quote) {
                values.append(collected);
                collected.clear();
                inQuotes = false;
                justClosed = true;
                pending = false;
            } else {
                collected.append(c);
            }
            continue;
        }
        if (c == format.separator) {
            if (!justClosed) {
                values.append(collected);
                collected.clear();
            }
            justClosed = false;
            pending = true;
            continue;
        }
        if (c == format.quote) {
            if (!collected.isEmpty()) // text before a quote letter is a field of its own
                values.append(collected);
            collected.clear();
            inQuotes = true;
            justClosed = false;
            continue;
        }
        justClosed = false;
        pending = true;
        collected.append(c);
    }
    if (inQuotes || pending || !collected.isEmpty())
        values.append(collected);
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
