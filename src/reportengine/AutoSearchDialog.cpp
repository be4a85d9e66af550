/*
 * Builds a search form from a report's criteria, shows it and writes the answers back. ask() is
 * the whole round trip: it runs the dialog on a copy of the criteria and stores the result in the
 * report only after OK. The constructor makes the rows in criteria order, so row i belongs to
 * criterion i, and criteria() depends on that when it merges the widgets' state into the copy.
 * accept() judges that same merged result, so what it checks is what ask() stores.
 */
#include "AutoSearchDialog.h"

#include "Report.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ReportEngine {

AutoSearchDialog::AutoSearchDialog(const QList<SearchCriterion> &criteria, QWidget *parent)
    : QDialog(parent)
    , m_criteria(criteria)
    , m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("AutoSearchDialog"));
    setWindowTitle(QStringLiteral("Search"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < m_criteria.size(); ++i) {
        const SearchCriterion &criterion = m_criteria.at(i);
        auto *caption = new QLabel(QStringLiteral("%1 %2").arg(criterion.field, searchOperatorName(criterion.op)), this);
        auto *value = new QLineEdit(criterion.value, this);
        value->setObjectName(QStringLiteral("value%1").arg(i));
        auto *showAll = new QCheckBox(QStringLiteral("Show all"), this);
        showAll->setObjectName(QStringLiteral("showAll%1").arg(i));
        // A mandatory criterion starts unticked even if it came with showAllValues set, and the
        // disabled box keeps it so; criteria() then returns false for it.
        showAll->setChecked(criterion.showAllValues && !criterion.mandatory);
        showAll->setEnabled(!criterion.mandatory);
        value->setEnabled(!showAll->isChecked());
        // Ticking the box only disables the edit; its text stays and is back in use when the box
        // is unticked.
        connect(showAll, &QCheckBox::toggled, value, [value](bool on) { value->setEnabled(!on); });
        // Blank and NotBlank compare with no value, so the edit is hidden. The row still exists,
        // which keeps the indexes in step.
        const bool noValue = criterion.op == SearchOperator::Blank || criterion.op == SearchOperator::NotBlank;
        value->setVisible(!noValue);
        grid->addWidget(caption, i, 0);
        grid->addWidget(value, i, 1);
        grid->addWidget(showAll, i, 2);
        m_rows.append(Row{value, showAll});
    }
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setStyleSheet(QStringLiteral("color: #b00000"));
    m_message->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AutoSearchDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_message);
    layout->addWidget(buttons);
}

QList<SearchCriterion> AutoSearchDialog::criteria() const
{
    QList<SearchCriterion> answered = m_criteria;
    for (int i = 0; i < answered.size(); ++i) {
        // Blanks around the text are dropped, so an entry of blanks alone counts as empty.
        answered[i].value = m_rows.at(i).value->text().trimmed();
        answered[i].showAllValues = m_rows.at(i).showAll->isChecked();
    }
    return answered;
}

void AutoSearchDialog::accept()
{
    for (const SearchCriterion &criterion : criteria()) {
        // Stops at the first unanswered criterion. Returning without QDialog::accept() is what
        // keeps the dialog open.
        if (criterion.mandatory && !criterion.isActive()) {
            m_message->setText(QStringLiteral("A value is required for \"%1\".").arg(criterion.field));
            m_message->show();
            return;
        }
    }
    QDialog::accept();
}

bool AutoSearchDialog::ask(Report &report, QWidget *parent)
{
    if (report.criteria.isEmpty())
        return true;
    AutoSearchDialog dialog(report.criteria, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    report.criteria = dialog.criteria();
    return true;
}

} // namespace ReportEngine
