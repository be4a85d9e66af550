#pragma once

#include <QList>
#include <QString>

// A small reader of rich text: the plain text a rich-text editor shows for an RTF document.
// Paragraphs and line breaks become "\n", tabs "\t"; fonts, colours, pictures, fields' hidden
// instructions and other destinations that hold no visible text are skipped; \'hh characters
// are read in the document's ANSI code page (1252 unless told otherwise) and \u characters as
// Unicode. A text that is not RTF is returned unchanged.
namespace RtfReader {

bool isRichText(const QString &text);
QString plainText(const QString &rtf);

// The character attributes of a run of text.
struct CharFormat
{
    QString font;
    int points = 12;
    int colour = -1; // 0xRRGGBB; -1 is the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool operator==(const CharFormat &) const = default;
};

enum class Alignment { Left, Right, Center, Justify };

// The attributes of a paragraph; indents in points.
struct ParagraphFormat
{
    int leftIndent = 0;
    int rightIndent = 0;
    int firstIndent = 0;
    Alignment alignment = Alignment::Left;
    bool bullet = false;
    bool operator==(const ParagraphFormat &) const = default;
};

struct Run
{
    QString text; // a paragraph's closing line break ends its last run as "\n"
    CharFormat format;
    bool operator==(const Run &) const = default;
};

struct Paragraph
{
    ParagraphFormat format;
    QList<Run> runs;
    bool operator==(const Paragraph &) const = default;
};

// The document as a rich-text editor holds it: paragraphs of runs of equal attributes. A text that
// is not RTF is one plain run per line.
QList<Paragraph> document(const QString &rtf);

} // namespace RtfReader
