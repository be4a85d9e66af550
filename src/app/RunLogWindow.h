#pragma once

#include <QWidget>

class QPlainTextEdit;

// The e-mail run log window until the e-mail subsystem brings its own: made at start-up, hidden,
// and shown by whoever writes to it.
class TfrmLog : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmLog(QWidget *parent = nullptr);

    void AddLine(const QString &line);

private:
    QPlainTextEdit *m_lines;
};
