#pragma once

#include "platform/UiServices.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The program's message box: up to three lines of text, an optional entry field and the
// buttons of its kind, captioned as the program has always captioned them.
class TFDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TFDialog(QWidget *parent = nullptr);

    // Shows the request modally; closing the box counts as Cancel.
    DialogAnswer execute(const DialogRequest &request);

    // Puts the three texts into the box and sizes it: each non-empty line below the previous one.
    void AssignStrings(const QString &first, const QString &second, const QString &third);

    // The estimated height of a line of text: 16 pixels per line, a line being a carriage-return
    // part or 14 words.
    static int estimatedHeight(const QString &text);

    // A caller's panel (options of a quick run) shown between the first and the second line;
    // the box owns it from now on.
    void setCallerPanel(QWidget *panel);
    QWidget *callerPanel() const { return m_callerPanel; }

private:
    void ClearSettings();
    void applyKind(const DialogRequest &request);
    QPushButton *addButton(const QString &caption, DialogResult result);

    QLabel *m_picture;
    QLabel *m_lines[3];
    QLineEdit *m_entry;
    QVBoxLayout *m_textColumn;
    QWidget *m_callerPanel = nullptr;
    QWidget *m_buttonBar;
    QList<QPushButton *> m_buttons;
    DialogResult m_result = DialogResult::Cancel;
};
