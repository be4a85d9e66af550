#pragma once

#include <QString>

// Writes plain text as a small RTF document, the form rich-text memo fields hold: paragraphs
// for line breaks, tabs, and characters outside ASCII as \u with a '?' stand-in.
namespace RtfWriter {

QString fromPlainText(const QString &text);

} // namespace RtfWriter
