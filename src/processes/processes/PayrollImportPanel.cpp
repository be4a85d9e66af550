#include "PayrollImportPanel.h"

#include "PanelLabels.h"

#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QToolButton *toolButton(QWidget *parent, const char *name, const char *text)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setText(QLatin1String(text));
    button->setToolTip(QStringLiteral("View Import|View available items in import file").section(QLatin1Char('|'), 1));
    button->setStatusTip(button->toolTip());
    button->setEnabled(false);
    return button;
}

} // namespace

PayrollImportPanel::PayrollImportPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grpProcess1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PanelLabels::heading(this, QStringLiteral("lblImportHeading"),
                                           QStringLiteral("Integration Add & Update")));

    m_gridArea = new QWidget(this);
    m_gridArea->setObjectName(QStringLiteral("pnlImportGrid"));
    auto *area = new QVBoxLayout(m_gridArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_auto = new QCheckBox(QStringLiteral("Auto?"), m_gridArea);
    m_auto->setObjectName(QStringLiteral("chkAuto"));
    m_company = new QComboBox(m_gridArea);
    m_company->setObjectName(QStringLiteral("cboCompany"));
    m_company->setMinimumContentsLength(40);
    m_company->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_view = toolButton(m_gridArea, "btnDatasetView", "View");
    m_print = toolButton(m_gridArea, "btnPrintDataset", "Print");
    m_count = new QLabel(QStringLiteral("0 Entries"), m_gridArea);
    m_count->setObjectName(QStringLiteral("lblCount"));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_addAll = checkBox("chkAddAll", "Add All?", false);
    m_showAll = checkBox("chkShowAll", "New && Upd?", true);
    m_newOnly = checkBox("chkNewOnly", "New Only?", false);
    m_changedOnly = checkBox("chkChangedOnly", "Updated Only?", false);
    m_terminated = checkBox("chkTerminated", "Display Terminated?", true);
    m_terminated->setVisible(false);
    for (QWidget *control : {static_cast<QWidget *>(m_auto), static_cast<QWidget *>(m_company),
                             static_cast<QWidget *>(m_view), static_cast<QWidget *>(m_print)})
        bar->addWidget(control);
    for (QCheckBox *box : {m_addAll, m_showAll, m_newOnly, m_changedOnly, m_terminated})
        bar->addWidget(box);
    bar->addStretch();
    bar->addWidget(m_count);
    area->addLayout(bar);
    m_grid = new Toolkit::DataGrid(m_gridArea);
    m_grid->setObjectName(QStringLiteral("dbgUnlinked"));
    m_grid->setMultiSelect(true);
    area->addWidget(m_grid, 1);
    layout->addWidget(m_gridArea, 1);

    m_notLinked = PanelLabels::redLine(this, QStringLiteral("lblNotLinked"),
                                       QStringLiteral("Import data is not linked to this Peplar"));
    layout->addWidget(m_notLinked);

    connect(m_auto, &QCheckBox::clicked, this, &PayrollImportPanel::chkAutoClick);
    connect(m_company, qOverload<int>(&QComboBox::activated), this, &PayrollImportPanel::datasetChosen);
    connect(m_view, &QToolButton::clicked, this, &PayrollImportPanel::viewClicked);
    connect(m_print, &QToolButton::clicked, this, &PayrollImportPanel::printClicked);
    connect(m_addAll, &QCheckBox::clicked, this, &PayrollImportPanel::addAllClicked);
    for (QCheckBox *box : {m_showAll, m_newOnly, m_changedOnly, m_terminated})
        connect(box, &QCheckBox::clicked, this, [this, box] { emit displayOptionClicked(box); });
}

QCheckBox *PayrollImportPanel::checkBox(const char *name, const char *text, bool checked)
{
    auto *box = new QCheckBox(QString::fromLatin1(text), m_gridArea);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    box->setEnabled(false);
    return box;
}

QList<QWidget *> PayrollImportPanel::topBarControls() const
{
    return {m_company, m_view, m_print, m_addAll, m_showAll, m_newOnly, m_changedOnly, m_terminated};
}

bool PayrollImportPanel::prepare(const QList<PayrollDatasets::Row> &datasets)
{
    m_datasets = datasets;
    m_company->clear();
    for (const PayrollDatasets::Row &row : datasets)
        m_company->addItem(row.dataset);
    m_company->setCurrentIndex(-1);
    const bool any = !datasets.isEmpty();
    m_gridArea->setVisible(any);
    m_notLinked->setVisible(!any);
    m_terminated->setVisible(false);
    m_view->setEnabled(false);
    m_print->setEnabled(false);
    chkAutoClick();
    return any;
}

void PayrollImportPanel::chkAutoClick()
{
    const bool manual = !m_auto->isChecked();
    m_company->setEnabled(manual);
    if (!manual) {
        for (QWidget *control : topBarControls())
            control->setEnabled(false);
        return;
    }
    m_view->setEnabled(m_company->currentIndex() >= 0);
}
