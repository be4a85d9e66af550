#pragma once

#include "Component.h"

#include <QString>

namespace ReportEngine {

// Text extents in millimetres, measured on one fixed high-resolution device so that every
// output device gets the same layout.
namespace TextMeasure {

double textHeight(const FontSpec &font, const QString &text, double width, bool wordWrap);
double textWidth(const FontSpec &font, const QString &text);
double richTextHeight(const QString &html, const FontSpec &font, double width);
double lineHeight(const FontSpec &font);

} // namespace TextMeasure

} // namespace ReportEngine
