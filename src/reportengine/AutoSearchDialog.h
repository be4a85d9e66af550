#pragma once

#include "SearchCriterion.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace ReportEngine {

class Report;

// Asks for the values of a report's auto-search criteria before it prints: one row per
// criterion with its field and operator, the value, and "Show all" for the optional ones.
// OK is refused while a mandatory criterion has no value.
class AutoSearchDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AutoSearchDialog(const QList<SearchCriterion> &criteria, QWidget *parent = nullptr);

    QList<SearchCriterion> criteria() const;
    // Shows the dialog for the report's criteria and stores the answers; false when cancelled
    // (the report is then unchanged). True at once for a report without criteria.
    static bool ask(Report &report, QWidget *parent = nullptr);

    void accept() override;

private:
    struct Row
    {
        QLineEdit *value;
        QCheckBox *showAll;
    };
    QList<SearchCriterion> m_criteria;
    QList<Row> m_rows;
    QLabel *m_message;
};

} // namespace ReportEngine
