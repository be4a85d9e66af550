#pragma once

#include <QPlainTextEdit>

// The script editor's text box: a numbered gutter, a right margin line and the script
// language's highlighting (reserved words bold, comments italic).
class ScriptEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    static constexpr int GutterWidth = 30;
    static constexpr int RightMargin = 125;

    explicit ScriptEdit(QWidget *parent = nullptr);

    // The gutter's text for a row: as many digits as the text has lines, leading zeros.
    QString gutterText(int lineNumber) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class ScriptGutter;
    void paintGutter(QPaintEvent *event);
    QWidget *m_gutter;
};
