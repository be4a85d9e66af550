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

// Where a text laid out at a width is cut so that its first part is at most room high: after
// its last whole line that fits (at least one line when firstLineAnyway). position is the
// first character of the rest, 0 when nothing fits, and the text's size when all of it does.
struct TextCut
{
    double height = 0.0; // of the first part
    int position = 0;
};
TextCut cutText(const FontSpec &font, const QString &text, double width, bool wordWrap, double room,
                bool firstLineAnyway);

// The same for rich text, with both parts as HTML and as plain text.
struct RichTextCut
{
    double height = 0.0;
    bool cut = false; // false: nothing fits, or all of it does
    QString firstHtml, restHtml;
    QString firstText, restText;
};
RichTextCut cutRichText(const QString &html, const FontSpec &font, double width, double room, bool firstLineAnyway);

} // namespace TextMeasure

} // namespace ReportEngine
