#pragma once

#include <QWidget>

class QToolButton;

namespace Toolkit {

// A pair of small arrow buttons stacked on each other (a spin button without a value): the top
// one steps back, the bottom one forward. Its Tag (property "tag") 1 marks it read-only for
// the handlers that would add rows.
class StepButtons : public QWidget
{
    Q_OBJECT
public:
    explicit StepButtons(QWidget *parent = nullptr);

    QToolButton *topButton() const { return m_top; }
    QToolButton *bottomButton() const { return m_bottom; }

signals:
    void topClicked();
    void bottomClicked();

private:
    QToolButton *m_top;
    QToolButton *m_bottom;
};

} // namespace Toolkit
