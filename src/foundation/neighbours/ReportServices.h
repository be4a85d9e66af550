#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// What the main window needs of the report subsystem beyond its windows (which open through
// WindowOpeners): the report library's mark that its custom menu entries changed, set by the
// report explorer and cleared when the main window rebuilds the entries.
namespace ReportServices {

struct Values
{
    bool CustomMenuChanged = false;
    // Up while a custom report prepares its run: the report library then opens no explorer.
    bool ReportPrintingFlag = false;
};
Values &values();

// TFReport.SetFormatList: the formats the report screen offers for "Number" (money, number and
// float fields) or "Date". Until the report screen installs its lists: "Default" and the
// locale's formats.
QStringList formatList(const QString &kind);
void installFormatList(std::function<QStringList(const QString &kind)> routine);

} // namespace ReportServices
