/*
 * Stacks two arrow buttons without a gap and passes their clicks on as topClicked() and
 * bottomClicked(). It keeps no position; the receiver does the stepping.
 */
#include "StepButtons.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace Toolkit {

StepButtons::StepButtons(QWidget *parent)
    : QWidget(parent)
    , m_top(new QToolButton(this))
    , m_bottom(new QToolButton(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_top->setArrowType(Qt::UpArrow);
    m_bottom->setArrowType(Qt::DownArrow);
    m_top->setToolTip(tr("Previous entry"));
    m_bottom->setToolTip(tr("Next entry, or a new one after the last"));
    for (QToolButton *button : {m_top, m_bottom}) {
        button->setFixedSize(18, 11);
        // Holding a button down gives one click, so a long press cannot run through several
        // entries.
        button->setAutoRepeat(false);
        layout->addWidget(button);
    }
    connect(m_top, &QToolButton::clicked, this, &StepButtons::topClicked);
    connect(m_bottom, &QToolButton::clicked, this, &StepButtons::bottomClicked);
}

} // namespace Toolkit
