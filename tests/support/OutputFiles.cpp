/*
 * Runs command-line tools and turns their output into text that tests can compare. A failed run
 * yields an empty text, which the XML readers meet as an early end, so sheetCells then returns
 * nothing instead of failing.
 */
#include "OutputFiles.h"

#include <QProcess>
#include <QXmlStreamReader>

namespace OutputFiles {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The wait also fails when the program could not be started.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QByteArray unzipEntry(const QString &zip, const QString &entry)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry}).toUtf8();
}

QByteArray sheetCells(const QString &xlsx)
{
    // Text cells hold an index into this list, so it is read before the sheet.
    QStringList shared;
    QXmlStreamReader strings(unzipEntry(xlsx, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("t"))
            shared << strings.readElementText();
    }
    QByteArray out;
    QXmlStreamReader sheet(unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString reference;
    QString type;
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c")) {
            reference = sheet.attributes().value("r").toString();
            type = sheet.attributes().value("t").toString();
        } else if (sheet.isStartElement() && sheet.name() == QLatin1String("v")) {
            const QString value = sheet.readElementText();
            // With type s, a value of 0 means the first shared text.
            const QString text = type == QLatin1String("s") ? shared.value(value.toInt()) : value;
            const QString kind = type.isEmpty() ? QStringLiteral("n") : type;
            // One arg call with three texts fills them in together, so a "%1" inside a cell stays
            // as it is.
            out += QStringLiteral("%1 %2 %3\n").arg(reference, kind, text).toUtf8();
        }
    }
    return out;
}

QString pdfText(const QString &pdf)
{
    return run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
}

} // namespace OutputFiles
