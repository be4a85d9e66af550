#pragma once

#include "shared/RtfReader.h"

class QTextDocument;

// Between the rich-text model of stored RTF and the editor's document: fonts, sizes, colours,
// styles, indents, alignments and bullets go both ways.
namespace Toolkit::RichTextDocument {

void fill(QTextDocument &document, const QList<RtfReader::Paragraph> &paragraphs);
QList<RtfReader::Paragraph> model(const QTextDocument &document);

} // namespace Toolkit::RichTextDocument
