/*
 * Reads RTF in one pass that builds a plain string and a list of formatted paragraphs side by
 * side. Parser::run sends braces to a stack of group states and backslashes to the control word
 * and symbol handlers. Characters end up in put, which drops them or hands them to the font table,
 * the colour table or the text. Character attributes end with their group, while paragraph
 * attributes belong to the parser and last until \pard. A Parser keeps its position and results,
 * so each conversion makes a new one.
 */
#include "RtfReader.h"

#include <QHash>
#include <QList>

namespace RtfReader {

namespace {

// Destinations whose content is not part of the visible text.
const char *const skippedDestinations[] = {
    "stylesheet", "info", "pict", "object", "objdata", "header", "headerl",
    "headerr", "headerf", "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "themedata",
    "colorschememapping", "datastore", "latentstyles", "listtable", "listoverridetable", "rsidtbl",
    "generator", "xmlnstbl", "mmathPr", "filetbl", "revtbl", "pgdsctbl", "bkmkstart", "bkmkend",
    "nonshppict", "shppict", "pntext", "pntxta", "pntxtb", "template", "userprops", "docvar",
};

// Control words that stand for one character of text.
struct SymbolWord
{
    const char *word;
    char16_t character;
};
// Cells become tabs and rows line breaks, so a table reads as tab-separated lines. In the
// paragraph list every "\n" closes a paragraph, so \line and \sect do so just as \par does.
const SymbolWord symbolWords[] = {
    {"par", u'\n'},      {"line", u'\n'},      {"sect", u'\n'},     {"row", u'\n'},
    {"tab", u'\t'},      {"cell", u'\t'},      {"emdash", u'\x2014'}, {"endash", u'\x2013'},
    {"emspace", u' '},   {"enspace", u' '},    {"qmspace", u' '},   {"bullet", u'\x2022'},
    {"lquote", u'\x2018'}, {"rquote", u'\x2019'}, {"ldblquote", u'\x201C'}, {"rdblquote", u'\x201D'},
};

// Code page 1252 characters 0x80 to 0x9F; the rest of the page is Latin-1.
const char16_t cp1252High[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// Byte 0x92, for example, is entry 18 of the table and gives U+2019.
QChar ansiCharacter(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(byte); // code page 1252 and Latin-1 agree elsewhere; other pages read as Latin-1
}

// Holding the number here after each digit keeps the 64-bit product from overflowing, and both the
// limit and its negative fit an int.
constexpr qint64 maximumParameter = 0x7FFFFFFF;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexDigit(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - '0';
    // Setting bit 0x20 turns A to F into a to f, so "C" and "c" both give 12.
    const char16_t lower = c.unicode() | 0x20;
    return lower >= 'a' && lower <= 'f' ? lower - 'a' + 10 : -1;
}

bool isSkippedDestination(const QString &word)
{
    for (const char *name : skippedDestinations)
        if (word == QLatin1String(name))
            return true;
    return false;
}

// Where the characters of a group go: the text, or one of the tables the text refers to.
enum class Destination { Text, FontTable, ColourTable };

// Opening a group copies this whole state and closing it drops the copy, so what is set inside
// braces does not reach the text after them. A font of -1 stands for the document's default font,
// colour 0 for the automatic colour, and 24 half-points are 12 points.
struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1; // \ucN: characters that follow a \u character as its ANSI stand-in
    Destination destination = Destination::Text;
    int font = -1;
    int colour = 0;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

constexpr int TwipsPerPoint = 20;

// Character and paragraph control words that take a number and set one attribute.
struct FlagWord
{
    const char *word;
    // A pointer to the member lets one loop in formatWord set whichever flag the word names.
    bool GroupState::*flag;
};
const FlagWord flagWords[] = {{"b", &GroupState::bold},
                              {"i", &GroupState::italic},
                              {"ul", &GroupState::underline},
                              {"strike", &GroupState::strikeOut}};

struct IndentWord
{
    const char *word;
    int ParagraphFormat::*indent;
};
const IndentWord indentWords[] = {{"li", &ParagraphFormat::leftIndent},
                                  {"ri", &ParagraphFormat::rightIndent},
                                  {"fi", &ParagraphFormat::firstIndent}};

struct AlignWord
{
    const char *word;
    Alignment alignment;
};
const AlignWord alignWords[] = {
    {"ql", Alignment::Left}, {"qr", Alignment::Right}, {"qc", Alignment::Center}, {"qj", Alignment::Justify}};

// Words that mark a bulleted or numbered paragraph.
const char *const bulletWords[] = {"pnlvlblt", "ls"};

class Parser
{
public:
    explicit Parser(const QString &rtf) : m_text(rtf) {}

    // The string run returns is not used here; what counts is that run fills m_document on the
    // way. A last paragraph without a closing break is still open afterwards and is added here.
    QList<Paragraph> paragraphs()
    {
        run();
        if (!m_paragraph.runs.isEmpty())
            endParagraph();
        return m_document;
    }

    QString run()
    {
        // This base group lies below the document's own braces, so state() has a group to refer to
        // even for text outside them.
        m_groups.append(GroupState());
        while (m_pos < m_text.size()) {
            // The position moves on before the character is handled, so the handlers start reading
            // just behind it. Bare line breaks in the source fall through all branches, since in
            // RTF they are not text.
            const QChar c = m_text.at(m_pos++);
            if (c == QLatin1Char('{'))
                openGroup();
            else if (c == QLatin1Char('}'))
                closeGroup();
            else if (c == QLatin1Char('\\'))
                controlSequence();
            else if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
                put(c);
        }
        // Only the plain string loses its closing breaks; the paragraphs in m_document keep
        // theirs.
        while (m_result.endsWith(QLatin1Char('\n')))
            m_result.chop(1);
        return m_result;
    }

private:
    GroupState &state() { return m_groups.last(); }

    void openGroup()
    {
        m_groups.append(m_groups.last());
        // Marks that the next control word would be the first in its group, which is where
        // destinations are recognised. Text and control words clear the mark, but \* and bare line
        // breaks do not, so in "{\*\themedata" the word still counts as first.
        m_destinationStart = true;
    }

    void closeGroup()
    {
        // A closing brace too many is ignored, which keeps the base group in place.
        if (m_groups.size() > 1)
            m_groups.removeLast();
        m_destinationStart = false;
    }

    void put(QChar c)
    {
        m_destinationStart = false;
        if (m_pendingSkip > 0) {
            --m_pendingSkip;
            return;
        }
        if (state().skip)
            return;
        switch (state().destination) {
        case Destination::FontTable:
            putFontName(c);
            return;
        case Destination::ColourTable:
            // Each semicolon closes one colour, and an entry without components is stored as -1.
            // The table ";\red255\green0\blue0;" thus gives -1 at index 0 and 0xFF0000 at index 1,
            // the one \cf1 selects.
            if (c == QLatin1Char(';')) {
                m_colours.append(m_colour);
                m_colour = -1;
            }
            return;
        case Destination::Text:
            break;
        }
        m_result += c;
        addToRun(c);
    }

    void putFontName(QChar c)
    {
        // The name is collected until its semicolon and filed under the number that \f put in the
        // group state: "{\f0\fnil Arial;}" stores "Arial" under 0.
        if (c == QLatin1Char(';')) {
            m_fonts.insert(state().font, m_fontName.trimmed());
            m_fontName.clear();
        } else {
            m_fontName += c;
        }
    }

    CharFormat charFormat() const
    {
        const GroupState &s = m_groups.last();
        CharFormat format;
        // Font and colour numbers are resolved as each character arrives, so the tables must come
        // before the text that uses them. An unknown font number gives an empty name.
        format.font = m_fonts.value(s.font < 0 ? m_defaultFont : s.font);
        // Whole points only: \fs17 becomes 8.
        format.points = s.halfPoints / 2;
        // Colour 0 is automatic whatever the table's first entry holds, and an index outside the
        // table falls back to automatic as well.
        format.colour = s.colour > 0 ? m_colours.value(s.colour, -1) : -1;
        format.bold = s.bold;
        format.italic = s.italic;
        format.underline = s.underline;
        format.strikeOut = s.strikeOut;
        return format;
    }

    void addToRun(QChar c)
    {
        const CharFormat format = charFormat();
        // A new run starts only when the format differs from the last one, so neighbouring groups
        // with equal attributes merge into one run.
        if (m_paragraph.runs.isEmpty() || !(m_paragraph.runs.last().format == format))
            m_paragraph.runs.append(Run{QString(), format});
        m_paragraph.runs.last().text += c;
        // The break is already in the run when the paragraph is closed, so it stays as the last
        // character of that paragraph.
        if (c == QLatin1Char('\n'))
            endParagraph();
    }

    void endParagraph()
    {
        // The attributes are taken at the end of the paragraph, so an alignment or indent set
        // anywhere before the break applies to all of it. They are not reset here, and the next
        // paragraph inherits them unless \pard comes first.
        m_paragraph.format = m_paragraphFormat;
        m_document.append(m_paragraph);
        m_paragraph = Paragraph();
    }

    // Font and colour tables, character and paragraph attributes; true when the word was one.
    bool formatWord(const QString &word, bool hasParameter, int parameter)
    {
        GroupState &s = state();
        // Within the font table \f numbers the entry being defined rather than choosing a font for
        // text.
        if (s.destination == Destination::FontTable && word == QLatin1String("f")) {
            s.font = parameter;
            return true;
        }
        if (s.destination == Destination::ColourTable) {
            const int shift = word == QLatin1String("red") ? 16 : word == QLatin1String("green") ? 8 : word == QLatin1String("blue") ? 0 : -1;
            // The first component lifts m_colour from -1 to 0, since merging bits into -1 would
            // leave every bit set. Red 255 gives 0xFF0000, and green 128 then makes it 0xFF8000.
            if (shift >= 0)
                m_colour = qMax(m_colour, 0) | ((parameter & 0xFF) << shift);
            return shift >= 0;
        }
        for (const FlagWord &flag : flagWords) {
            if (word == QLatin1String(flag.word)) {
                // "\b" and "\b1" switch the attribute on, "\b0" switches it off.
                s.*flag.flag = !hasParameter || parameter != 0;
                return true;
            }
        }
        for (const IndentWord &indent : indentWords) {
            if (word == QLatin1String(indent.word)) {
                // RTF measures in twips: \li720 is 36 points, and a remainder is dropped.
                m_paragraphFormat.*indent.indent = parameter / TwipsPerPoint;
                return true;
            }
        }
        for (const AlignWord &align : alignWords) {
            if (word == QLatin1String(align.word)) {
                m_paragraphFormat.alignment = align.alignment;
                return true;
            }
        }
        for (const char *bullet : bulletWords) {
            if (word == QLatin1String(bullet)) {
                m_paragraphFormat.bullet = true;
                return false; // a destination of its own may still be skipped
            }
        }
        if (word == QLatin1String("ulnone")) {
            s.underline = false;
        } else if (word == QLatin1String("f")) {
            s.font = parameter;
        } else if (word == QLatin1String("deff")) {
            m_defaultFont = parameter;
        } else if (word == QLatin1String("fs")) {
            // A missing number arrives as 0 and a damaged one may be negative; both become one
            // half-point.
            s.halfPoints = qMax(1, parameter);
        } else if (word == QLatin1String("cf")) {
            s.colour = parameter;
        } else if (word == QLatin1String("plain")) {
            s.font = -1;
            s.colour = 0;
            s.halfPoints = 24;
            s.bold = s.italic = s.underline = s.strikeOut = false;
        } else if (word == QLatin1String("pard")) {
            m_paragraphFormat = ParagraphFormat();
        } else {
            return false;
        }
        return true;
    }

    void controlSequence()
    {
        // A backslash that ends the text is ignored.
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (!c.isLetter()) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        QString word;
        // All the letters are taken at once, so \pard is not mistaken for \par. A letter outside
        // ASCII is left where it is, gives an empty word that matches nothing, and is then read as
        // text.
        while (m_pos < m_text.size() && m_text.at(m_pos).isLetter() && m_text.at(m_pos).unicode() < 128)
            word += m_text.at(m_pos++);
        // The parameter is a signed number; a damaged one is held to what an int can take.
        const bool negative = m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('-');
        if (negative)
            ++m_pos;
        bool hasParameter = false;
        qint64 parameter = 0;
        while (m_pos < m_text.size() && isAsciiDigit(m_text.at(m_pos))) {
            hasParameter = true;
            parameter = qMin<qint64>(parameter * 10 + (m_text.at(m_pos++).unicode() - '0'), maximumParameter);
        }
        // Only one blank is taken; a second one is text.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char(' '))
            ++m_pos; // the delimiting blank belongs to the control word
        controlWord(word, hasParameter, int(negative ? -parameter : parameter));
    }

    void controlSymbol(QChar c)
    {
        if (c == QLatin1Char('\'')) {
            // Two hex digits; a cut or damaged escape shows nothing.
            int byte = 0;
            for (int i = 0; i < 2; ++i) {
                // The character that breaks the escape is not consumed, so a brace found there
                // still opens or closes its group in run.
                const int digit = m_pos < m_text.size() ? hexDigit(m_text.at(m_pos)) : -1;
                if (digit < 0)
                    return;
                byte = byte * 16 + digit;
                ++m_pos;
            }
            put(ansiCharacter(byte));
            return;
        }
        if (c == QLatin1Char('*')) {
            if (m_destinationStart)
                state().skip = true; // an optional destination this reader does not know
            return;
        }
        if (c == QLatin1Char('~')) {
            put(QChar(0x00A0));
            return;
        }
        if (c == QLatin1Char('_')) {
            put(QChar(0x2011));
            return;
        }
        // A backslash before a line break counts as a paragraph mark.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            put(QLatin1Char('\n'));
            return;
        }
        if (c == QLatin1Char('-') || c == QLatin1Char(':') || c == QLatin1Char('|'))
            return; // optional hyphen and index marks show nothing
        put(c); // \\, \{ and \}
    }

    void controlWord(const QString &word, bool hasParameter, int parameter)
    {
        // The mark is copied and cleared first, because it holds for this word alone.
        const bool atDestinationStart = m_destinationStart;
        m_destinationStart = false;
        if (atDestinationStart && isSkippedDestination(word)) {
            // The group's own bullet text stays hidden, but the paragraph is remembered as
            // bulleted.
            if (word == QLatin1String("pntext"))
                m_paragraphFormat.bullet = true;
            state().skip = true;
            return;
        }
        if (atDestinationStart && word == QLatin1String("fonttbl")) {
            state().destination = Destination::FontTable;
            return;
        }
        if (atDestinationStart && word == QLatin1String("colortbl")) {
            state().destination = Destination::ColourTable;
            return;
        }
        // Formatting words in a hidden group must not run, since paragraph attributes would
        // outlive the group. The bullet mark is the exception: it also appears inside hidden
        // groups such as "{\*\pn\pnlvlblt".
        if (state().skip) {
            if (word == QLatin1String("pnlvlblt"))
                m_paragraphFormat.bullet = true;
        } else if (formatWord(word, hasParameter, parameter)) {
            return;
        }
        // This also runs in hidden groups, because picture data may contain bytes that look like
        // braces and would upset the group stack. The sum is made in 64 bits, as a large count
        // would overflow an int.
        if (word == QLatin1String("bin") && hasParameter) {
            // Binary data, never further than the text goes.
            m_pos = int(qMin<qint64>(m_text.size(), qint64(m_pos) + qMax(0, parameter)));
            return;
        }
        if (word == QLatin1String("uc") && hasParameter) {
            state().unicodeSkip = qMax(0, parameter);
            return;
        }
        if (word == QLatin1String("u") && hasParameter) {
            // A signed 16-bit code unit; anything outside is damage and stands for U+FFFD.
            const int unit = parameter < 0 ? parameter + 65536 : parameter;
            put(unit >= 0 && unit <= 0xFFFF ? QChar(char16_t(unit)) : QChar(QChar::ReplacementCharacter));
            m_pendingSkip = state().unicodeSkip;
            return;
        }
        for (const SymbolWord &symbol : symbolWords) {
            if (word == QLatin1String(symbol.word)) {
                put(QChar(symbol.character));
                return;
            }
        }
    }

    // Only a reference is kept, so the text must outlive the Parser.
    const QString &m_text;
    int m_pos = 0;
    QList<GroupState> m_groups;
    QString m_result;
    bool m_destinationStart = false;
    int m_pendingSkip = 0;

    QHash<int, QString> m_fonts;
    QString m_fontName;
    int m_defaultFont = 0;
    QList<int> m_colours;
    // The colour table entry being read; -1 until one of its components is met.
    int m_colour = -1;
    ParagraphFormat m_paragraphFormat;
    Paragraph m_paragraph;
    QList<Paragraph> m_document;
};

} // namespace

QList<Paragraph> document(const QString &rtf)
{
    if (isRichText(rtf))
        return Parser(rtf).paragraphs();
    QList<Paragraph> paragraphs;
    const QStringList lines = rtf.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString text = lines.at(i);
        // Carriage returns go and each line but the last gets its "\n" back, so "a\r\n\r\nb" gives
        // "a\n", "\n" and "b". The empty piece after a final line break adds no paragraph.
        text.remove(u'\r');
        if (i + 1 < lines.size())
            text += u'\n';
        if (!text.isEmpty())
            paragraphs.append(Paragraph{ParagraphFormat(), {Run{text, CharFormat()}}});
    }
    return paragraphs;
}

bool isRichText(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

QString plainText(const QString &rtf)
{
    if (!isRichText(rtf))
        return rtf;
    return Parser(rtf).run();
}

} // namespace RtfReader
