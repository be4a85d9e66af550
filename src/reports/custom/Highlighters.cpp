/*
 * Compiles one of two pattern tables into rules at construction and applies them in table order to
 * each block of text. A later rule paints over an earlier one, so the order of a table is its
 * precedence. No state passes from one block to the next, so a match cannot span blocks.
 */
#include "Highlighters.h"

namespace CustomReports {

namespace {

QTextCharFormat textFormat(const QColor &colour, bool bold, bool italic)
{
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

struct PatternSpec
{
    const char *pattern;
    QColor colour;
    bool bold;
    bool italic;
};

// Keywords come first so that strings and comments can cover them: in "-- select" the word is
// first painted bold blue, then the whole comment green.
const PatternSpec sqlPatterns[] = {
    {"\\b(select|from|where|and|or|not|into|memory|insert|update|delete|create|drop|table|values|set|join|left|"
     "right|inner|outer|on|group|by|order|having|union|distinct|as|is|null|like|between|in|top|case|when|then|"
     "else|end|asc|desc)\\b",
     Qt::darkBlue, true, false},
    {":\\w+", Qt::darkMagenta, false, false},
    {"'[^']*'", Qt::darkRed, false, false},
    {"--[^\\n]*", Qt::darkGreen, false, true},
};

// The lookahead in the attribute pattern requires an equals sign after the name but leaves it
// uncoloured.
const PatternSpec xmlPatterns[] = {
    {"</?[\\w:.-]+|/?>|<\\?xml|\\?>", Qt::darkBlue, true, false},
    {"\\b[\\w:.-]+(?==)", Qt::darkRed, false, false},
    {"\"[^\"]*\"", Qt::darkMagenta, false, false},
    {"&#?\\w+;", Qt::darkGreen, false, false},
};

} // namespace

PatternHighlighter::PatternHighlighter(Language language, QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    const auto add = [this](const PatternSpec &spec, QRegularExpression::PatternOptions options) {
        m_rules.append({QRegularExpression(QLatin1String(spec.pattern), options), textFormat(spec.colour, spec.bold, spec.italic)});
    };
    if (language == Sql)
        for (const PatternSpec &spec : sqlPatterns)
            add(spec, QRegularExpression::CaseInsensitiveOption);
    else
        for (const PatternSpec &spec : xmlPatterns)
            add(spec, QRegularExpression::NoPatternOption);
}

void PatternHighlighter::highlightBlock(const QString &text)
{
    for (const Rule &rule : std::as_const(m_rules))
        for (auto it = rule.pattern.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // setFormat replaces the earlier format whole, including bold and italic, and does not
            // merge the two.
            setFormat(int(match.capturedStart()), int(match.capturedLength()), rule.format);
        }
}

} // namespace CustomReports
