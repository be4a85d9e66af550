/*
 * Turns a grid on screen into export files through a small modal dialog. The opener builds the
 * dialog around the grid, and Go has gridTable copy the grid into plain texts, which exportFiles
 * then hands to the writer of each ticked format. The tick boxes, the ticked list and the format
 * table share one index, so their orders must stay the same. The dialog borrows the grid and
 * closes after Go, whatever was written.
 */
#include "TFGridExport.h"

#include "reports/catalogue/ReportErrors.h"

#include "engine/Errors.h"
#include "foundation/ErrorReport.h"
#include "foundation/FileRoutines.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "toolkit/DataGrid.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

namespace GridExport {

namespace {

// Object name and caption of each tick box, indexed by FormatIndex like format(), so a new format
// needs its row at the same position here.
const char *const FormatBoxes[FormatCount][2] = {
    {"cbHTML", "HTML?"}, {"cbXML", "XML?"}, {"cbExcel", "Excel?"}, {"cbText", "Text?"}};

const QString Routine = QStringLiteral("TFGridExport.ButtonOKClick");

} // namespace

// Copies everything into strings, so the writers need neither the view nor its model. A view
// without a model gives an empty table.
GridTable gridTable(Toolkit::DataGrid &grid, bool selectedOnly)
{
    GridTable table;
    QAbstractItemModel *model = grid.view()->model();
    if (!model)
        return table;
    // A model may load its rows in portions, and rowCount() counts just those loaded, so the rest
    // is fetched before any row is listed.
    while (model->canFetchMore(QModelIndex()))
        model->fetchMore(QModelIndex());
    const QHeaderView *header = grid.view()->horizontalHeader();
    const QList<Toolkit::GridColumn> columns = grid.columns();
    QList<int> logical;
    // Walks the header by screen position and keeps the model's column numbers. With columns A, B,
    // C, where C was dragged to the front and B is hidden, logical becomes 2, 0.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int at = header->logicalIndex(visual);
        if (header->isSectionHidden(at))
            continue;
        logical << at;
        table.captions << model->headerData(at, Qt::Horizontal).toString();
        // A section beyond the grid's column list takes its caption as field name, which keeps
        // fields as long as captions.
        table.fields << (at < columns.size() ? columns.at(at).fieldName : table.captions.last());
    }
    QList<int> rows;
    if (selectedOnly) {
        // selectedRows() gives rows selected across all their columns, in no promised order, hence
        // the sort: rows picked as 5, then 2 are exported as 2, 5. No selection leaves captions
        // without rows.
        if (QItemSelectionModel *selection = grid.view()->selectionModel())
            for (const QModelIndex &index : selection->selectedRows())
                rows << index.row();
        std::sort(rows.begin(), rows.end());
    } else {
        for (int row = 0; row < model->rowCount(); ++row)
            rows << row;
    }
    for (int row : std::as_const(rows)) {
        QStringList values;
        for (int column : std::as_const(logical))
            values << model->index(row, column).data().toString();
        table.rows << values;
    }
    return table;
}

QStringList exportFiles(const GridTable &grid, const QString &baseName, const QList<bool> &ticked)
{
    QStringList written;
    const QString base = QString(baseName).remove(QLatin1Char('"')).trimmed();
    // Leaves before the gauge appears or a directory is asked for when there is nothing to write.
    if (base.isEmpty() || !ticked.contains(true))
        return written;
    const ReportCustom::GaugeScope gauge(QStringLiteral("Exporting"), true);
    QString current;
    TovrinCommon::Guarded(Routine, [&] {
        // This return ends just the lambda; the function then returns an empty list.
        if (!TovrinCommon::EnsureExportDirectory(QFileInfo(base).absolutePath(), 1))
            return;
        for (int i = 0; i < FormatCount; ++i) {
            // value() gives false past the end, so a short list counts as not ticked.
            if (!ticked.value(i))
                continue;
            // The extension is appended, not exchanged: one that the user typed stays part of the
            // name.
            current = base + QLatin1String(format(i).extension);
            // An existing file is overwritten only when the user says so.
            if (!TovrinCommon::EnsureExportFile(current, 1))
                continue;
            try {
                format(i).write(grid, current);
            } catch (...) {
                // Removes the half-written file, then passes the error on to Guarded. That leaves
                // the loop, so later formats are not tried, while names already in written stay.
                QFile::remove(current);
                throw;
            }
            written << current;
        }
    });
    return written;
}

TFGridExport::TFGridExport(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FGridExport"));
    setWindowTitle(QStringLiteral("Export Grid "));
    setFixedSize(217, 171);
    auto *layout = new QVBoxLayout(this);
    cbSelected = new QCheckBox(QStringLiteral("Selected Entries Only?"), this);
    cbSelected->setObjectName(QStringLiteral("cbSelected"));
    layout->addWidget(cbSelected);
    auto *formats = new QGridLayout;
    for (int i = 0; i < FormatCount; ++i) {
        auto *box = new QCheckBox(QLatin1String(FormatBoxes[i][1]), this);
        box->setObjectName(QLatin1String(FormatBoxes[i][0]));
        // Two boxes to a row: index 2 lands in row 1, column 0.
        formats->addWidget(box, i / 2, i % 2);
        m_formats << box;
    }
    layout->addLayout(formats);
    layout->addWidget(new QLabel(QStringLiteral("Directory and FileName"), this));
    auto *fileRow = new QHBoxLayout;
    FilenameEdit1 = new QLineEdit(QDir::toNativeSeparators(QDir::tempPath() + QStringLiteral("/Default")), this);
    FilenameEdit1->setObjectName(QStringLiteral("FilenameEdit1"));
    auto *browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getSaveFileName(this, QString(), FilenameEdit1->text());
        // A cancelled file dialog returns an empty name, and the text already entered is kept.
        if (!chosen.isEmpty())
            FilenameEdit1->setText(QDir::toNativeSeparators(chosen));
    });
    fileRow->addWidget(FilenameEdit1);
    fileRow->addWidget(browse);
    layout->addLayout(fileRow);
    auto *buttons = new QHBoxLayout;
    auto *go = new QPushButton(QStringLiteral("Go"), this);
    go->setObjectName(QStringLiteral("btnGo"));
    go->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(go);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(go, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Centring relies on the fixed size set above: rect() is already 217 by 171 here.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFGridExport::ButtonOKClick()
{
    QList<bool> ticked;
    for (QCheckBox *box : std::as_const(m_formats))
        ticked << box->isChecked();
    // Without a grid or a tick the grid is not read, which spares fetching all its rows, and the
    // dialog just closes.
    if (m_grid && ticked.contains(true))
        exportFiles(gridTable(*m_grid, cbSelected->isChecked()), FilenameEdit1->text(), ticked);
    accept();
}

void TFGridExport::install()
{
    WindowOpeners::install(QStringLiteral("FGridExport"), [](const QVariantList &arguments) {
        // A missing argument or another kind of object ends as null here; the dialog still opens,
        // without a parent.
        auto *grid = qobject_cast<Toolkit::DataGrid *>(arguments.value(0).value<QObject *>());
        TFGridExport dialog(grid ? grid->window() : nullptr);
        dialog.SetGrid(grid);
        // exec() blocks until the dialog closes, so the dialog can live on the stack and the grid
        // must outlive the call.
        dialog.exec();
    });
}

} // namespace GridExport
