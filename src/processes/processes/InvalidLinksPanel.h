#pragma once

#include <QWidget>

class QLabel;
class QListWidget;
namespace Engine {
class Database;
}

// Process 2's panel: the employees whose payroll link has become invalid.
class InvalidLinksPanel : public QWidget
{
    Q_OBJECT
public:
    explicit InvalidLinksPanel(QWidget *parent = nullptr);

    // ListInvalidLinks: with payroll data sets the list is filled, otherwise the red line shows.
    void ListInvalidLinks(bool payrollDatasets, Engine::Database *payLink);

    QListWidget *lbxInvalidLink() const { return m_list; }
    QLabel *notAttachedLine() const { return m_notAttached; }

private:
    QLabel *m_caption = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_notAttached = nullptr;
};
