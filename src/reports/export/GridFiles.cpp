/*
 * Writes a grid of text values to a file as HTML, XML, an Excel workbook or plain text. The four
 * writers share one signature, so format() can offer them in a table with their extensions. Three
 * build their output through writeWhole(), while the workbook writer manages its own temporary
 * file. Failures they detect are thrown as EngineError with the final file name.
 */
#include "GridFiles.h"

#include "engine/Errors.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

namespace GridExport {

namespace {

// Never returns, so callers need no branch after it.
[[noreturn]] void fail(const QString &fileName, const QString &reason)
{
    throw Engine::EngineError(QStringLiteral("Could not write %1: %2").arg(fileName, reason));
}

// Writes through a temporary file, so that a failure leaves no half file behind.
template <typename Fill>
void writeWhole(const QString &fileName, Fill fill)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        fail(fileName, file.errorString());
    // The fill functions do not check their writes: QSaveFile remembers a failed write and
    // commit() then returns false. If fill throws, the file is discarded uncommitted and an
    // existing target stays as it was.
    fill(file);
    if (!file.commit())
        fail(fileName, file.errorString());
}

QString escaped(const QString &text)
{
    // Captions and values are data, so characters such as < and & must not be read as markup.
    return text.toHtmlEscaped();
}

} // namespace

void writeHtml(const GridTable &grid, const QString &fileName)
{
    writeWhole(fileName, [&grid](QIODevice &out) {
        QString html = QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>\r\n"
                                      "<table border=\"1\">\r\n<tr>");
        for (const QString &caption : grid.captions)
            html += QStringLiteral("<th>") + escaped(caption) + QStringLiteral("</th>");
        html += QStringLiteral("</tr>\r\n");
        // The head is written on its own and then each row in turn, so the whole table is never
        // held as one string. The UTF-8 bytes match the charset declared above.
        out.write(html.toUtf8());
        for (const QStringList &row : grid.rows) {
            QString line = QStringLiteral("<tr>");
            for (const QString &value : row)
                line += QStringLiteral("<td>") + escaped(value) + QStringLiteral("</td>");
            line += QStringLiteral("</tr>\r\n");
            out.write(line.toUtf8());
        }
        out.write("</table>\r\n</body></html>\r\n");
    });
}

// Turns a field name into a usable element name. Other characters become underscores, and one is
// put in front if the first is not a letter or underscore: "2nd Qty" becomes "2nd_Qty" and then
// "_2nd_Qty". An empty name becomes "_". Different fields can end up equal, as "A B" and "A_B" do.
QString xmlName(const QString &field)
{
    QString name;
    for (const QChar c : field)
        name += c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.')
                    ? c
                    : QLatin1Char('_');
    if (name.isEmpty() || !(name.at(0).isLetter() || name.at(0) == QLatin1Char('_')))
        name.prepend(QLatin1Char('_'));
    return name;
}

void writeXml(const GridTable &grid, const QString &fileName)
{
    writeWhole(fileName, [&grid](QIODevice &out) {
        QXmlStreamWriter xml(&out);
        xml.setAutoFormatting(true);
        xml.writeStartDocument();
        xml.writeStartElement(QStringLiteral("grid"));
        QStringList names;
        for (const QString &field : grid.fields)
            names << xmlName(field);
        for (const QStringList &row : grid.rows) {
            xml.writeStartElement(QStringLiteral("row"));
            // Stops at the shorter of the two lists: with four fields, a fifth value in a row is
            // not written.
            for (qsizetype c = 0; c < row.size() && c < names.size(); ++c)
                xml.writeTextElement(names.at(c), row.at(c));
            xml.writeEndElement();
        }
        xml.writeEndElement();
        xml.writeEndDocument();
    });
}

void writeXlsx(const GridTable &grid, const QString &fileName)
{
    // libxlsxwriter writes the file itself: a temporary name first, renamed when whole.
    const QString temporary = fileName + QStringLiteral(".part");
    lxw_workbook *book = workbook_new(QFile::encodeName(temporary).constData());
    if (!book)
        fail(fileName, QStringLiteral("the workbook could not be created"));
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    for (qsizetype c = 0; c < grid.captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), grid.captions.at(c).toUtf8().constData(), bold);
    for (qsizetype r = 0; r < grid.rows.size(); ++r) {
        const QStringList &row = grid.rows.at(r);
        // Empty values leave the cell blank. The rest are written as strings, so numbers arrive as
        // text; grid row 0 goes to sheet row 1, below the captions.
        for (qsizetype c = 0; c < row.size(); ++c)
            if (!row.at(c).isEmpty())
                worksheet_write_string(sheet, lxw_row_t(r + 1), lxw_col_t(c), row.at(c).toUtf8().constData(), nullptr);
    }
    // The file is written here, and the workbook is freed even on an error, so book, sheet and
    // bold must not be used afterwards.
    const lxw_error error = workbook_close(book);
    if (error != LXW_NO_ERROR) {
        QFile::remove(temporary);
        fail(fileName, QString::fromUtf8(lxw_strerror(error)));
    }
    // QFile::rename does not overwrite, so the old file has to go first. The result is ignored
    // because the file may not exist; if it exists and cannot be removed, the rename fails and is
    // reported.
    QFile::remove(fileName);
    if (!QFile::rename(temporary, fileName)) {
        QFile::remove(temporary);
        fail(fileName, QStringLiteral("the file could not be renamed"));
    }
}

void writeText(const GridTable &grid, const QString &fileName)
{
    writeWhole(fileName, [&grid](QIODevice &out) {
        // The captions are separated by tabs, without the closing mark the values get, and are
        // followed by an empty line.
        QByteArray chunk = grid.captions.join(QLatin1Char('\t')).toUtf8() + "\r\n\r\n";
        for (const QStringList &row : grid.rows) {
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (c > 0)
                    chunk += '\t';
                chunk += row.at(c).toUtf8();
                // Ends every value, the last one included: a row of A and B gives A^, a tab, then
                // B^.
                chunk += '^';
            }
            chunk += "\r\n";
            // Output is gathered and written once it passes 65536 bytes. The test comes after a
            // full row, so a chunk can be larger, and the remainder is written after the loop.
            if (chunk.size() > (1 << 16)) {
                out.write(chunk);
                chunk.clear();
            }
        }
        out.write(chunk);
    });
}

// The index must lie between 0 and FormatCount - 1, as it is used unchecked: 0 is .htm, 1 .xml, 2
// .xlsx and 3 .txt. The returned reference stays valid because the table is static.
const Format &format(int index)
{
    static const Format formats[FormatCount] = {
        {".htm", writeHtml}, {".xml", writeXml}, {".xlsx", writeXlsx}, {".txt", writeText}};
    return formats[index];
}

} // namespace GridExport
