#pragma once

#include <QString>

namespace Toolkit {
class DataGrid;
}

// The processes and wizards subsystem's entries into the program.
namespace Processes {

// Installs the opener of the wizard shell ("FWizard": type, data, fromMain, action).
void install();

// Opens a new wizard shell on the type and shows it modally, unless the set-up refused it or a
// type ran without pages; "Print" and "Export" first enter the processed batches' page.
void OpenWizard(int type, const QString &data, bool fromMain, const QString &action);

// The main window's list of the current record kind (the "M" and "S" selections start from it);
// nullptr without a main window.
Toolkit::DataGrid *currentKindGrid();

} // namespace Processes
