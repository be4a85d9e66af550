#include "RtfReader.h"

#include <QHash>
#include <QList>

namespace RtfReader {

namespace {

// Destinations whose content is not part of the visible text.
const char *const skippedDestinations[] = {
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "objdata", "header", "headerl",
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

QChar ansiCharacter(int byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(cp1252High[byte - 0x80]);
    return QChar(byte); // code page 1252 and Latin-1 agree elsewhere; other pages read as Latin-1
}

constexpr qint64 maximumParameter = 0x7FFFFFFF;

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

int hexDigit(QChar c)
{
    if (isAsciiDigit(c))
        return c.unicode() - '0';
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

struct GroupState
{
    bool skip = false;
    int unicodeSkip = 1; // \ucN: characters that follow a \u character as its ANSI stand-in
};

class Parser
{
public:
    explicit Parser(const QString &rtf) : m_text(rtf) {}

    QString run()
    {
        m_groups.append(GroupState());
        while (m_pos < m_text.size()) {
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
        while (m_result.endsWith(QLatin1Char('\n')))
            m_result.chop(1);
        return m_result;
    }

private:
    GroupState &state() { return m_groups.last(); }

    void openGroup()
    {
        m_groups.append(m_groups.last());
        m_destinationStart = true;
    }

    void closeGroup()
    {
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
        if (!state().skip)
            m_result += c;
    }

    void controlSequence()
    {
        if (m_pos >= m_text.size())
            return;
        const QChar c = m_text.at(m_pos);
        if (!c.isLetter()) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        QString word;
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
        const bool atDestinationStart = m_destinationStart;
        m_destinationStart = false;
        if (atDestinationStart && isSkippedDestination(word)) {
            state().skip = true;
            return;
        }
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

    const QString &m_text;
    int m_pos = 0;
    QList<GroupState> m_groups;
    QString m_result;
    bool m_destinationStart = false;
    int m_pendingSkip = 0;
};

} // namespace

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
