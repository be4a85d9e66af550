#pragma once

#include <QString>
#include <functional>

class QWidget;

// The record window's sub-processes (Custom.RecordFormProcess): the rostering send and unlink,
// the employee's web login, the wizards and the area timesheets, chosen by the record kind, the
// active page's tag and the menu entry.
namespace RecordFormProcesses {

void RecordFormProcess(int number);

// The company's payroll connection exports to the rostering program ("RuvExport"); the
// company is its registration code or its company number.
bool RosteringExportConnection(const QString &companyCode);

// The web-login dialog (TFUser.DisplayForm in mode 3 or 4): 1 after OK with the entries, else 2.
// Tests replace it.
using WebLoginDialog = std::function<int(QString &name, QString &password, int mode)>;
void setWebLoginDialog(WebLoginDialog dialog); // empty: the user dialog

} // namespace RecordFormProcesses
