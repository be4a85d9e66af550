#pragma once

#include "RtfReader.h"

#include <QString>

// Writes the RTF that rich-text memo fields hold, the other half of RtfReader.
namespace RtfWriter {

// Plain text as a small document: paragraphs for line breaks, tabs, and characters outside
// ASCII as \u with a '?' stand-in.
QString fromPlainText(const QString &text);

// A document of paragraphs and runs with their fonts, sizes, colours, styles, indents,
// alignments and bullets; RtfReader::document reads it back as it was.
QString fromDocument(const QList<RtfReader::Paragraph> &paragraphs);

} // namespace RtfWriter
