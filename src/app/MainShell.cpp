#include "MainShell.h"

#include <QLabel>
#include <QStatusBar>

MainShell::MainShell(const QString &databaseLocation, int tableCount, QWidget *parent)
    : QMainWindow(parent)
    , m_messagePanel(new QLabel(this))
{
    setWindowTitle(tr("Peplar Safrin"));
    resize(1024, 700);
    statusBar()->addWidget(m_messagePanel, 1);
    m_messagePanel->setText(tr("Database: %1 (%2 tables)").arg(databaseLocation).arg(tableCount));
}
