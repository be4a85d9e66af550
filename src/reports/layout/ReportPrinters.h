#pragma once

#include "reportengine/PageSetup.h"

#include <QList>
#include <QString>

// The Formatting tab's printer, paper and orientation over the system's printers: a printer that
// is not installed, or "Default", is the default printer; "Default" paper and orientation change
// nothing.
namespace ReportLayouts {

struct PaperName
{
    QString name;
    int number = 0; // the paper's id
};

// The paper names of the printer (the default printer for "Default" or an unknown name), in the
// driver's order.
QList<PaperName> GetPapernames(const QString &printerName);

// The name of the printer that a choice selects; "Default" when no printer is installed.
QString SetCurrentPrinter(const QString &printerName);

// The chosen paper of that printer into the page setup; false when it is "Default" or unknown.
bool SetCurrentPaper(ReportEngine::PageSetup &page, const QString &printerName, const QString &paperName);
void SetCurrentOrientation(ReportEngine::PageSetup &page, const QString &orientation);

} // namespace ReportLayouts
