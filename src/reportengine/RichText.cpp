/*
 * Converts RTF to plain text and HTML in one pass, and escapes plain text for use inside RTF.
 * Reader walks the characters: braces save and restore the formatting state, a backslash leads
 * through controlWord to apply, and text goes to put, which writes both outputs. Paragraphs and
 * spans are opened only when text arrives, so a style change merely closes the open span. Input
 * that does not start as RTF is wrapped in a single paragraph.
 */
#include "RichText.h"

#include <QList>

namespace ReportEngine {

namespace {

// The settings that belong to a group: copied at an opening brace and put back at the closing one.
// Inner groups inherit skip, so a font table is dropped together with its nested groups. A
// halfPoints of 0 means that no size is written.
struct State
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int halfPoints = 0;
    bool skip = false;
    int unicodeSkip = 1;
};

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

class Reader
{
public:
    explicit Reader(const QString &text)
        : m_text(text)
    {
    }

    RichTextContent read()
    {
        int i = 0;
        while (i < m_text.size()) {
            const QChar c = m_text.at(i);
            if (c == QLatin1Char('{')) {
                m_stack << m_state;
                ++i;
                if (m_text.mid(i, 2) == QLatin1String("\\*"))
                    m_state.skip = true;
            } else if (c == QLatin1Char('}')) {
                // The open span carries the inner style, so it ends before the outer state
                // returns. An opening brace needs no such step, since it leaves the style as it
                // is. A surplus closing brace keeps the current state.
                closeSpan();
                if (!m_stack.isEmpty())
                    m_state = m_stack.takeLast();
                ++i;
            } else if (c == QLatin1Char('\\')) {
                i = controlWord(i + 1);
            } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
                // Line ends in the source are not text; breaks come from control words.
                ++i;
            } else {
                put(QString(c));
                ++i;
            }
        }
        // Closes what is still open, also when the text breaks off before its last brace.
        closeSpan();
        if (m_paragraphOpen)
            m_html += QStringLiteral("</p>");
        RichTextContent content;
        content.plainText = m_plain;
        // Each paragraph break adds a line end, the last one too, so "Hello\par" gives just
        // "Hello" as plain text.
        while (content.plainText.endsWith(QLatin1Char('\n')))
            content.plainText.chop(1);
        content.html = m_html;
        return content;
    }

private:
    // Takes the index just after the backslash and returns that of the next character to read. For
    // an escape cut off by the end of the text the result can lie past the end, which ends the
    // loop in read.
    int controlWord(int i)
    {
        if (i >= m_text.size())
            return i;
        const QChar c = m_text.at(i);
        if (!c.isLetter()) {
            if (c == QLatin1Char('\'')) {
                bool ok = false;
                // \'e9 gives code 233, an e with an acute accent in Latin-1. Two characters that
                // are not hex digits put nothing but are still stepped over.
                const int code = m_text.mid(i + 1, 2).toInt(&ok, 16);
                if (ok)
                    put(QString(QChar::fromLatin1(char(code))));
                return i + 3;
            }
            if (c == QLatin1Char('~'))
                put(QStringLiteral("\u00a0"));
            else if (c == QLatin1Char('*'))
                m_state.skip = true;
            else if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                put(QString(c));
            return i + 1;
        }
        // In "\fs24 Hi" the word is fs and the number 24; the one space after it only ends the
        // control word, so the text starts at "Hi".
        int end = i;
        while (end < m_text.size() && m_text.at(end).isLetter())
            ++end;
        const QString word = m_text.mid(i, end - i);
        int numberEnd = end;
        if (numberEnd < m_text.size() && m_text.at(numberEnd) == QLatin1Char('-'))
            ++numberEnd;
        while (numberEnd < m_text.size() && m_text.at(numberEnd).isDigit())
            ++numberEnd;
        const bool hasNumber = numberEnd > end;
        const int number = hasNumber ? m_text.mid(end, numberEnd - end).toInt() : 1;
        int next = numberEnd;
        if (next < m_text.size() && m_text.at(next) == QLatin1Char(' '))
            ++next;
        apply(word, number, hasNumber);
        if (word == QLatin1String("u")) {
            // Skip the fallback characters that follow a Unicode character.
            for (int k = 0; k < m_state.unicodeSkip && next < m_text.size(); ++k) {
                // A hex escape counts as one fallback character although it takes four: backslash,
                // quote and two digits.
                if (m_text.at(next) == QLatin1Char('\\') && m_text.mid(next + 1, 1) == QLatin1String("'"))
                    next += 4;
                else
                    ++next;
            }
        }
        return next;
    }

    void apply(const QString &word, int number, bool hasNumber)
    {
        static const QStringList destinations{"fonttbl", "colortbl", "stylesheet", "info", "pict",
                                              "header", "footer", "object", "generator", "listtable",
                                              "listoverridetable", "rsidtbl", "themedata", "latentstyles"};
        if (destinations.contains(word)) {
            // Drops the rest of this group; the closing brace brings back the outer state and with
            // it the text.
            m_state.skip = true;
        } else if (word == QLatin1String("par") || word == QLatin1String("line")) {
            newParagraph();
        } else if (word == QLatin1String("tab")) {
            put(QStringLiteral("\t"));
        } else if (word == QLatin1String("b")) {
            // \b turns bold on and \b0 turns it off; italic and underline follow the same rule.
            setStyle(m_state.bold, !hasNumber || number != 0);
        } else if (word == QLatin1String("i")) {
            setStyle(m_state.italic, !hasNumber || number != 0);
        } else if (word == QLatin1String("ul")) {
            setStyle(m_state.underline, !hasNumber || number != 0);
        } else if (word == QLatin1String("ulnone")) {
            setStyle(m_state.underline, false);
        } else if (word == QLatin1String("fs")) {
            closeSpan();
            m_state.halfPoints = number;
        } else if (word == QLatin1String("plain")) {
            closeSpan();
            m_state.bold = m_state.italic = m_state.underline = false;
            m_state.halfPoints = 0;
        } else if (word == QLatin1String("uc")) {
            // Kept in the state, so the count ends with its group.
            m_state.unicodeSkip = number;
        } else if (word == QLatin1String("u")) {
            // Codes above 32767 are written as negative numbers: -10179 becomes 55357, the first
            // half of a surrogate pair. The second half comes with the next such word and joins it
            // in the output.
            put(QString(QChar(ushort(number < 0 ? number + 65536 : number))));
        } else if (word == QLatin1String("emdash")) {
            put(QStringLiteral("\u2014"));
        } else if (word == QLatin1String("endash")) {
            put(QStringLiteral("\u2013"));
        } else if (word == QLatin1String("bullet")) {
            put(QStringLiteral("\u2022"));
        }
    }

    // Ends the span only on a real change, so a repeated \b does not split the text. The flag is a
    // reference into m_state, and the next put opens a span with the new style.
    void setStyle(bool &flag, bool on)
    {
        if (flag != on) {
            closeSpan();
            flag = on;
        }
    }

    void newParagraph()
    {
        if (m_state.skip)
            return;
        closeSpan();
        // With no paragraph open, an empty one is written, so two breaks in a row keep their blank
        // line.
        if (!m_paragraphOpen)
            m_html += QStringLiteral("<p>");
        m_html += QStringLiteral("</p>");
        m_paragraphOpen = false;
        m_plain += QLatin1Char('\n');
    }

    void put(const QString &text)
    {
        if (m_state.skip)
            return;
        m_plain += text;
        if (!m_paragraphOpen) {
            m_html += QStringLiteral("<p>");
            m_paragraphOpen = true;
        }
        if (!m_spanOpen) {
            QString style;
            if (m_state.bold)
                style += QStringLiteral("font-weight:bold;");
            if (m_state.italic)
                style += QStringLiteral("font-style:italic;");
            if (m_state.underline)
                style += QStringLiteral("text-decoration:underline;");
            // RTF counts sizes in half points: 25 becomes 12.5pt.
            if (m_state.halfPoints > 0)
                style += QStringLiteral("font-size:%1pt;").arg(m_state.halfPoints / 2.0);
            m_html += QStringLiteral("<span style=\"%1\">").arg(style);
            m_spanOpen = true;
        }
        m_html += htmlEscape(text);
    }

    void closeSpan()
    {
        if (m_spanOpen) {
            m_html += QStringLiteral("</span>");
            m_spanOpen = false;
        }
    }

    QString m_text;
    State m_state;
    QList<State> m_stack;
    QString m_plain;
    QString m_html;
    bool m_paragraphOpen = false;
    bool m_spanOpen = false;
};

} // namespace

bool isRichText(const QString &text)
{
    return text.trimmed().startsWith(QLatin1String("{\\rtf"));
}

RichTextContent readRichText(const QString &text)
{
    if (!isRichText(text)) {
        RichTextContent content;
        content.plainText = text;
        // Escaping comes before the line breaks are inserted; the other way round the break tags
        // would be escaped too.
        content.html = QStringLiteral("<p>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br/>")) + QStringLiteral("</p>");
        return content;
    }
    return Reader(text).read();
}

// Returns a fragment without header or enclosing braces, to be placed inside an RTF document.
QByteArray rtfEscape(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += '\\';
            out += char(u);
        } else if (c == QLatin1Char('\n')) {
            // The space ends the control word; without it a letter that follows would be read as
            // part of the word.
            out += "\\line ";
        } else if (c == QLatin1Char('\t')) {
            out += "\\tab ";
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // Each UTF-16 unit is written as a signed 16-bit number: 8364 stays as it is, 55357
            // becomes -10179. The question mark is the one fallback character that a reader skips
            // at the default count of 1.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace ReportEngine
