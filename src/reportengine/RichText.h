#pragma once

#include <QByteArray>
#include <QString>

namespace ReportEngine {

// The small subset of RTF that data rich text holds: paragraphs, bold, italic, underline, font
// sizes, escaped and Unicode characters. Font, colour and style tables and other destinations
// are skipped. Text that does not begin with "{\rtf" is taken as plain text.
struct RichTextContent
{
    QString plainText;
    QString html; // for painting through QTextDocument
};

bool isRichText(const QString &text);
RichTextContent readRichText(const QString &text);

// Escapes a plain text for an RTF document body (\, {, } and characters beyond ASCII).
QByteArray rtfEscape(const QString &text);

} // namespace ReportEngine
