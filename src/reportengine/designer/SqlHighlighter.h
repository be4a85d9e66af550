#pragma once

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

namespace ReportEngine {

// Colours a data view's SQL by the engine's own tokens: keywords, quoted texts, numbers,
// parameters and comments.
class SqlHighlighter : public QSyntaxHighlighter
{
public:
    explicit SqlHighlighter(QTextDocument *document);

    static bool isKeyword(const QString &word);

protected:
    void highlightBlock(const QString &text) override;

private:
    QTextCharFormat m_keyword, m_quoted, m_number, m_parameter, m_comment;
};

} // namespace ReportEngine
