/*
 * Draws row numbers and a margin line around a plain text box and colours the script in it. The
 * highlighter works line by line and passes an open block comment to the next line through the
 * block state. The gutter is a separate child widget that holds no text of its own: it hands its
 * paint event back to the editor, which knows where the rows are. Scrolling and edits reach the
 * gutter through updateRequest, and resizing keeps it over the margin reserved in the constructor.
 */
#include "ScriptEdit.h"

#include "payroll/fields/ScriptSyntax.h"

#include <QPainter>
#include <QRegularExpression>
#include <QSyntaxHighlighter>
#include <QTextBlock>

// Painting is forwarded because the row geometry comes from protected members of QPlainTextEdit,
// which only the editor itself can call.
class ScriptGutter : public QWidget
{
public:
    explicit ScriptGutter(ScriptEdit *editor) : QWidget(editor), m_editor(editor) {}
    QSize sizeHint() const override { return {ScriptEdit::GutterWidth, 0}; }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintGutter(event); }

private:
    ScriptEdit *m_editor;
};

namespace {

enum BlockState { Plain = 0, InBraceComment = 1, InStarComment = 2 };

// Reserved words bold, the three comment styles italic; block comments run over lines.
class ScriptHighlighter : public QSyntaxHighlighter
{
public:
    explicit ScriptHighlighter(QTextDocument *document) : QSyntaxHighlighter(document)
    {
        m_reserved.setFontWeight(QFont::Bold);
        m_comment.setFontItalic(true);
        m_comment.setForeground(Qt::darkGreen);
        m_words = QRegularExpression(QStringLiteral("\\b(%1)\\b").arg(ScriptSyntax::reservedWords().join(u'|')),
                                     QRegularExpression::CaseInsensitiveOption);
    }

protected:
    void highlightBlock(const QString &text) override
    {
        // Reserved words are formatted before comments, so that the comment format replaces the
        // bold of a word inside a comment.
        for (auto match = m_words.globalMatch(text); match.hasNext();) {
            const auto word = match.next();
            setFormat(int(word.capturedStart()), int(word.capturedLength()), m_reserved);
        }
        // Set before the scan so that the early returns for plain text and line comments leave a
        // closed state behind.
        setCurrentBlockState(Plain);
        int at = 0;
        // Qt reports -1 when there is no previous line or it has no state yet; that counts as
        // Plain.
        int state = previousBlockState() < 0 ? Plain : previousBlockState();
        while (at < text.size()) {
            if (state == Plain) {
                const int brace = int(text.indexOf(u'{', at));
                const int star = int(text.indexOf(QLatin1String("(*"), at));
                const int line = int(text.indexOf(QLatin1String("//"), at));
                // The mark that comes first decides. In "a := 1; // {x}" the brace is at 11 and
                // the slashes at 8, so the rest is a line comment and the brace means nothing.
                const int first = firstOf({brace, star, line});
                if (first < 0)
                    return;
                // In "s := '{'; // x" the brace at 6 lies in the string from 5 to 7, so at becomes
                // 8 and the next search finds the slashes at 10.
                if (skipString(text, at, first))
                    continue;
                if (first == line) {
                    setFormat(line, int(text.size()) - line, m_comment);
                    return;
                }
                state = first == brace ? InBraceComment : InStarComment;
                setFormat(first, 1, m_comment);
                // Both characters of "(*" are passed over, so that the star of "(*)" is not taken
                // as part of the closing mark.
                at = first + (state == InStarComment ? 2 : 1);
                continue;
            }
            const QString close = state == InBraceComment ? QStringLiteral("}") : QStringLiteral("*)");
            const int end = int(text.indexOf(close, at));
            const int stop = end < 0 ? int(text.size()) : end + int(close.size());
            setFormat(at, stop - at, m_comment);
            if (end < 0) {
                // The next line starts its scan from this state; a change of state also makes Qt
                // highlight that line again.
                setCurrentBlockState(state);
                return;
            }
            at = stop;
            state = Plain;
        }
    }

private:
    // indexOf gives -1 for a mark that is absent, so negatives are ignored: {11, -1, 8} gives 8,
    // and all negative gives -1.
    static int firstOf(std::initializer_list<int> positions)
    {
        int first = -1;
        for (int position : positions) {
            if (position >= 0 && (first < 0 || position < first))
                first = position;
        }
        return first;
    }

    // A comment mark inside a string is text: moves `at` past the string when one starts first.
    static bool skipString(const QString &text, int &at, int mark)
    {
        const int quote = int(text.indexOf(u'\'', at));
        if (quote < 0 || quote > mark)
            return false;
        // An unclosed string runs to the end of the line. A doubled quote needs no case of its
        // own: 'it''s' is passed over as two strings that touch.
        const int end = int(text.indexOf(u'\'', quote + 1));
        at = end < 0 ? int(text.size()) : end + 1;
        return true;
    }

    QTextCharFormat m_reserved, m_comment;
    QRegularExpression m_words;
};

} // namespace

ScriptEdit::ScriptEdit(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_gutter(new ScriptGutter(this))
{
    setObjectName(QStringLiteral("jvScript"));
    QFont mono(QStringLiteral("Monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    setFont(mono);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setViewportMargins(GutterWidth, 0, 0, 0);
    // Tab stops at the third and fifth column, then every two.
    const qreal character = QFontMetricsF(font()).horizontalAdvance(u' ');
    QTextOption option = document()->defaultTextOption();
    option.setTabs({QTextOption::Tab(2 * character, QTextOption::LeftTab),
                    QTextOption::Tab(4 * character, QTextOption::LeftTab)});
    option.setTabStopDistance(2 * character);
    document()->setDefaultTextOption(option);
    // The document becomes the highlighter's parent and deletes it.
    new ScriptHighlighter(document());
    // A non-zero dy means the text was scrolled, so the gutter moves by the same amount; otherwise
    // only the strip beside the changed rows is repainted.
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy)
            m_gutter->scroll(0, dy);
        else
            m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    });
}

QString ScriptEdit::gutterText(int lineNumber) const
{
    // With 120 lines there are 3 digits, so row 7 reads "007".
    const int digits = int(QString::number(qMax(1, blockCount())).size());
    return QStringLiteral("%1").arg(lineNumber, digits, 10, QLatin1Char('0'));
}

void ScriptEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(area.left(), area.top(), GutterWidth, area.height());
}

void ScriptEdit::paintEvent(QPaintEvent *event)
{
    QPlainTextEdit::paintEvent(event);
    QPainter painter(viewport());
    // contentOffset makes the line move with the text when it is scrolled sideways.
    const int x = int(QFontMetricsF(font()).horizontalAdvance(u' ') * RightMargin + contentOffset().x()
                      + document()->documentMargin());
    painter.setPen(Qt::lightGray);
    painter.drawLine(x, 0, x, viewport()->height());
}

void ScriptEdit::paintGutter(QPaintEvent *event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    QTextBlock block = firstVisibleBlock();
    // Rows are walked downwards from the first visible one, adding up heights, until they pass the
    // area to repaint. Block numbers start at 0, hence the + 1 below.
    int top = int(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int rowHeight = fontMetrics().height();
    while (block.isValid() && top <= event->rect().bottom()) {
        if (block.isVisible())
            painter.drawText(0, top, GutterWidth, rowHeight, Qt::AlignHCenter | Qt::AlignVCenter,
                             gutterText(block.blockNumber() + 1));
        top += int(blockBoundingRect(block).height());
        block = block.next();
    }
}
