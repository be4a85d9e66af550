#pragma once

#include <QString>

// A small reader of rich text: the plain text a rich-text editor shows for an RTF document.
// Paragraphs and line breaks become "\n", tabs "\t"; fonts, colours, pictures, fields' hidden
// instructions and other destinations that hold no visible text are skipped; \'hh characters
// are read in the document's ANSI code page (1252 unless told otherwise) and \u characters as
// Unicode. A text that is not RTF is returned unchanged.
namespace RtfReader {

bool isRichText(const QString &text);
QString plainText(const QString &rtf);

} // namespace RtfReader
