/*
 * Shows run log lines as read-only text in a window of its own.
 */
#include "RunLogWindow.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmLog::TfrmLog(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_lines(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("frmLog"));
    setWindowTitle(tr("Email Log"));
    m_lines->setReadOnly(true);
    // Beyond 5000 blocks the oldest are dropped, which bounds memory.
    m_lines->setMaximumBlockCount(5000);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lines);
    resize(600, 400);
}

void TfrmLog::AddLine(const QString &line)
{
    m_lines->appendPlainText(line);
}
