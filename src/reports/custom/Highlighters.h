#pragma once

#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace CustomReports {

// Colours the editors' text by a table of patterns: SQL keywords, strings, placeholders and
// comments; or XML tags, attributes and entities.
class PatternHighlighter : public QSyntaxHighlighter
{
public:
    enum Language { Sql, Xml };
    PatternHighlighter(Language language, QTextDocument *document);

protected:
    void highlightBlock(const QString &text) override;

private:
    struct Rule
    {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> m_rules;
};

} // namespace CustomReports
