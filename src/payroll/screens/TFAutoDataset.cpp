/*
 * Lets the user tick which datasets of one company run automatically and carries the outcome into
 * that company's settings row. ExecuteForCompany filters the module's shared tblAutoDataset, runs
 * the window over it, sums up the ticks, stores the sum and takes the filter off again. The window
 * itself sets no filter, so whoever creates it directly must have prepared the rows.
 */
#include "TFAutoDataset.h"

#include "payroll/link/PaylinkTables.h"

#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "shared/TtvnDBISAMTable.h"
#include "toolkit/DataGrid.h"
#include "toolkit/DataSource.h"

#include <QApplication>
#include <QScreen>
#include <QVBoxLayout>

TFAutoDataset::TFAutoDataset(TPaylinkTables &module, QWidget *parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , m_rows(module.dataSet(QStringLiteral("tblAutoDataset")))
    , m_source(new Toolkit::DataSource(&m_rows, this))
{
    setObjectName(QStringLiteral("FAutoDataset"));
    setWindowTitle(QStringLiteral("Automatic Process Options"));
    setFixedSize(338, 142);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dbgAutoDataset = new Toolkit::DataGrid(this);
    dbgAutoDataset->setObjectName(QStringLiteral("dbgAutoDataset"));
    layout->addWidget(dbgAutoDataset);
    if (!m_rows.isActive())
        m_rows.open();
    module.AssignGridSettings(*dbgAutoDataset, m_rows, true, {});
    dbgAutoDataset->setDataSource(m_source);
    dbgAutoDataset->setColumns({{.fieldName = QStringLiteral("Auto"), .caption = QStringLiteral("Auto?"),
                                 .kind = Toolkit::ColumnKind::Check, .width = 60},
                                {.fieldName = QStringLiteral("DatasetName"), .caption = QStringLiteral("Dataset"), .width = 250}});
    dbgAutoDataset->setEditable(true);
    // Dataset names are for reading only; the tick is the one cell the user can change.
    dbgAutoDataset->setCellReadOnlyRule([](int, const QString &field) { return field != QLatin1String("Auto"); });
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFAutoDataset::done(int result)
{
    // A tick still in edit is posted before the window closes, because ExecuteForCompany reads the
    // rows right afterwards.
    TovrinCommon::Guarded(QStringLiteral("AutoDataset.FormClose"), [this] {
        if (m_rows.isEditing())
            m_source->post();
    });
    QDialog::done(result);
}

bool TFAutoDataset::ExecuteForCompany(TPaylinkTables &module, const QString &companyCode, QWidget *parent,
                                      const std::function<void(TFAutoDataset &)> &show)
{
    Engine::DataSet &rows = module.dataSet(QStringLiteral("tblAutoDataset"));
    if (!rows.isActive())
        rows.open();
    // The company code is captured by value, as the filter is kept by the data set and not by this
    // call.
    rows.setOnFilterRecord([companyCode](Engine::DataSet &row, bool &accept) {
        accept = row.fieldByName(QStringLiteral("CompanyCode"))->asString() == companyCode;
    });
    rows.setFiltered(true);
    bool anyAuto = false;
    try {
        {
            // The inner block destroys the window, with its grid and data source, before the rows
            // are read back.
            TFAutoDataset window(module, parent);
            if (show)
                show(window);
            else
                window.exec();
        }
        for (const QVariantList &row : rows.columnValues({rows.fieldByName(QStringLiteral("Auto"))}))
            anyAuto = anyAuto || row.value(0).toBool();
        TtvnDBISAMTable &settings = module.table(QStringLiteral("tblSettings"));
        if (!settings.isActive())
            settings.open();
        // A company without a settings row gets nothing written, but the result is still returned.
        if (settings.locate(QStringLiteral("CompanyId"), companyCode)) {
            settings.edit();
            settings.fieldByName(QStringLiteral("Auto"))->setAsBoolean(anyAuto);
            settings.post();
        }
    } catch (...) {
        // The data set belongs to the module, so a failure must not leave one company's filter on
        // it for later users.
        rows.setFiltered(false);
        rows.setOnFilterRecord({});
        throw;
    }
    rows.setFiltered(false);
    rows.setOnFilterRecord({});
    return anyAuto;
}
