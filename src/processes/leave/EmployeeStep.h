#pragma once

#include <QList>

class QRadioButton;
class QWidget;
class WizardNavigator;

// The employee step the leave wizards share: "All", "None" and "From Grid Highlighted" over the
// run's employee selector, whose grid the page borrows.
class EmployeeStep
{
public:
    // Puts the three boxes on the page.
    void build(QWidget *page);
    // The page entered: a fresh selector starts from the caller's highlighted employees.
    void prepare(WizardNavigator &wizard);
    // The ticked employees' codes, in the selector's order.
    static QList<qint64> tickedStaff(WizardNavigator &wizard);

    QRadioButton *all() const { return m_all; }
    QRadioButton *none() const { return m_none; }
    QRadioButton *fromGrid() const { return m_grid; }

private:
    void choose(QRadioButton *box);

    WizardNavigator *m_wizard = nullptr;
    QWidget *m_page = nullptr;
    QRadioButton *m_all = nullptr, *m_none = nullptr, *m_grid = nullptr;
};
