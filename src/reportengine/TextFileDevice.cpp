/*
 * Writes the saved draw commands of each page as comma-separated lines to the output opened in
 * startJob. receivePage collects and sorts the commands, groups them by line and passes each value
 * through field, which quotes or cleans it. The first-line flag and the line counter run on across
 * pages and are reset by startJob, so line breaks and reported line numbers hold for the whole
 * job.
 */
#include "TextFileDevice.h"

#include <QIODevice>
#include <algorithm>

namespace ReportEngine {

namespace {

constexpr QChar separator = QLatin1Char(',');

} // namespace

TextFileDevice::TextFileDevice(Quoting quoting)
    : m_quoting(quoting)
{
}

bool TextFileDevice::startJob(const RenderedReport &, const DeviceTarget &target)
{
    m_out = openOutput(target);
    m_firstLine = true;
    m_lineNumber = 0;
    return true;
}

QString TextFileDevice::field(const QString &value, int line, int column)
{
    if (m_quoting == Quoted)
        return QLatin1Char('"') + QString(value).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    QString cleaned = value;
    cleaned.remove(separator);
    // The pair is replaced before the single characters, so CR LF becomes one space and not two.
    // "Smith, John" loses just its comma and gives "Smith John".
    cleaned.replace(QLatin1String("\r\n"), QStringLiteral(" "));
    cleaned.replace(QLatin1Char('\r'), QLatin1Char(' '));
    cleaned.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (cleaned != value)
        addMessage(QStringLiteral("Line %1, field %2: the value \"%3\" held a comma or a line break, which was left out: \"%4\"")
                       .arg(line).arg(column).arg(value, cleaned));
    return cleaned;
}

void TextFileDevice::receivePage(const RenderedPage &page)
{
    // The pointers refer into the page's own command list and are used only during this call.
    QList<const DrawCommand *> saved;
    for (const DrawCommand &command : page.commands) {
        if (command.save)
            saved << &command;
    }
    // The stable sort keeps commands with equal line and save order in page order.
    std::stable_sort(saved.begin(), saved.end(), [](const DrawCommand *a, const DrawCommand *b) {
        return a->line != b->line ? a->line < b->line : a->saveOrder < b->saveOrder;
    });
    int i = 0;
    while (i < saved.size()) {
        const int line = saved.at(i)->line;
        QStringList values;
        for (; i < saved.size() && saved.at(i)->line == line; ++i)
            values << saved.at(i)->text;
        // Values "" and "" skip the line without counting it, while "" and "x" are written with an
        // empty first column.
        if (values.join(QString()).isEmpty())
            continue;
        ++m_lineNumber;
        QStringList fields;
        for (int column = 0; column < values.size(); ++column)
            fields << field(values.at(column), m_lineNumber, column + 1);
        QByteArray bytes;
        // Whether another line follows is unknown here, so the unquoted break goes ahead of each
        // line but the first.
        if (!m_firstLine && m_quoting == Unquoted)
            bytes += "\r\n";
        bytes += fields.join(separator).toUtf8();
        if (m_quoting == Quoted)
            bytes += "\r\n";
        m_out->write(bytes);
        m_firstLine = false;
    }
}

void TextFileDevice::endJob()
{
    m_out = nullptr;
    closeOutput();
}

} // namespace ReportEngine
