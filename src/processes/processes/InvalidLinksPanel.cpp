/*
 * Shows either the list of broken payroll links or a red line saying that no import data is
 * attached. The constructor builds both, and ListInvalidLinks chooses between them, so it has to
 * be called before the panel shows the right one.
 */
#include "InvalidLinksPanel.h"

#include "InvalidLinks.h"
#include "PanelLabels.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

InvalidLinksPanel::InvalidLinksPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grpProcess2"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelLabels::heading(this, QStringLiteral("lblInvalidHeading"),
                                           QStringLiteral("List Invalid HR-Import Links")));
    auto *text = new QLabel(
        QStringLiteral("The employee's HR link to import data can become invalid when: employee is deleted in import "
                       "data, employee's import number changes (transfer), import database is restored and updates "
                       "have been lost.  A list of invalid links are listed here.  You should investigate these "
                       "anomolies."),
        this);
    text->setObjectName(QStringLiteral("lblInvalidDescription"));
    text->setWordWrap(true);
    layout->addWidget(text);
    m_caption = new QLabel(QStringLiteral("Reg Key/Company Name/Import Key/Employee Name"), this);
    m_caption->setObjectName(QStringLiteral("lblInvalidColumns"));
    QFont bold = m_caption->font();
    bold.setBold(true);
    m_caption->setFont(bold);
    layout->addWidget(m_caption);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbxInvalidLink"));
    m_list->setFont(bold);
    // The widget orders its items itself, so lines added later would also fall into place.
    m_list->setSortingEnabled(true);
    layout->addWidget(m_list, 1);
    m_notAttached = PanelLabels::redLine(this, QStringLiteral("lblNotAttached"),
                                         QStringLiteral("Import data is not attached to this Peplar"));
    layout->addWidget(m_notAttached);
}

void InvalidLinksPanel::ListInvalidLinks(bool payrollDatasets, Engine::Database *payLink)
{
    // The caption and the list show together, and the red line shows in their place, so the two
    // states never appear at once.
    m_list->setVisible(payrollDatasets);
    m_caption->setVisible(payrollDatasets);
    m_notAttached->setVisible(!payrollDatasets);
    // Without a link the list is not cleared and keeps what it held.
    if (!payrollDatasets || !payLink)
        return;
    // Cleared first, as addItems adds to what is there and a second call would double the lines.
    m_list->clear();
    m_list->addItems(InvalidLinks::lines(*payLink));
}
