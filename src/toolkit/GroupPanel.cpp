/*
 * Keeps one row of tool buttons, one per caption, between a hint label and a trailing stretch; a
 * click only reports the button's position, and the row stays as it is until setGroups() rebuilds
 * it.
 */
#include "GroupPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace Toolkit {

GroupPanel::GroupPanel(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QHBoxLayout(this))
    , m_hint(new QLabel(tr("Grouped by the columns named here"), this))
{
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Dark);
    m_layout->setContentsMargins(4, 4, 4, 4);
    m_hint->setForegroundRole(QPalette::BrightText);
    m_layout->addWidget(m_hint);
    m_layout->addStretch();
}

void GroupPanel::setGroups(const QStringList &captions)
{
    // Two items are permanent, the hint at 0 and the stretch at the end, so whatever stands at 1
    // is an old button.
    while (m_layout->count() > 2) {
        QLayoutItem *item = m_layout->takeAt(1);
        delete item->widget();
        delete item;
    }
    m_hint->setVisible(captions.isEmpty());
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setText(captions.at(i));
        button->setToolTip(tr("Click to stop grouping by this column"));
        connect(button, &QToolButton::clicked, this, [this, i] { emit ungroupRequested(i); });
        m_layout->insertWidget(1 + i, button);
    }
}

} // namespace Toolkit
