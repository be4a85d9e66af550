#pragma once

#include "GridFiles.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
namespace Toolkit {
class DataGrid;
}

namespace GridExport {

// The grid's visible columns in grid order and its rows (all, or the selected ones) as the
// grid shows them.
GridTable gridTable(Toolkit::DataGrid &grid, bool selectedOnly);

// Writes the ticked formats (in FormatIndex order) of the grid under the base name, quotes
// removed. Each file may be kept when it exists; a failure is reported, that file removed and
// the files before it kept. The names of the files written.
QStringList exportFiles(const GridTable &grid, const QString &baseName, const QList<bool> &ticked);

// "Export Grid ": the formats, the selected-only choice and the file name; "Go" writes them.
class TFGridExport : public QDialog
{
    Q_OBJECT

public:
    explicit TFGridExport(QWidget *parent = nullptr);

    // The grid that "Go" writes out.
    void SetGrid(Toolkit::DataGrid *grid) { m_grid = grid; }
    // Go: writes the files and closes.
    void ButtonOKClick();

    // Installs the "FGridExport" opener (argument: the grid).
    static void install();

private:
    Toolkit::DataGrid *m_grid = nullptr;
    QCheckBox *cbSelected = nullptr;
    QList<QCheckBox *> m_formats; // in FormatIndex order
    QLineEdit *FilenameEdit1 = nullptr;
};

} // namespace GridExport
