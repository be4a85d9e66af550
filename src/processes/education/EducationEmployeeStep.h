#pragma once

#include <functional>

class QRadioButton;
class QWidget;
class WizardNavigator;

// The "Choose employees" step of the education wizards: the boxes "From Grid Highlighted",
// "All", "None" and "All Non-terminated" over the employee selector's grid.
class EducationEmployeeStep
{
public:
    // page: where the boxes and the grid go; beforeClick runs first on each click (empty: none).
    EducationEmployeeStep(QWidget *page, std::function<void()> beforeClick = {});

    // Entering the step: unvisited, "From Grid Highlighted" as a click; else the grid placed.
    void prepare(WizardNavigator &wizard);
    void click(QRadioButton *box);

    QRadioButton *rbFromGrid() const { return m_fromGrid; }
    QRadioButton *rbAll() const { return m_all; }
    QRadioButton *rbNone() const { return m_none; }
    QRadioButton *rbActive() const { return m_active; }

private:
    QWidget *m_page;
    std::function<void()> m_beforeClick;
    WizardNavigator *m_wizard = nullptr;
    QRadioButton *m_fromGrid, *m_all, *m_none, *m_active;
};
