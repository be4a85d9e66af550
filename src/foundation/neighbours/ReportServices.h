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
    // Up while a custom report or the leave export prepares a report: the designer host then
    // does not open the explorer.
    bool ReportPrintingFlag = false;
    // The folder of the e-mail module's default merge template, found when the designer host
    // is created; 0 when there is none.
    int DefaultMergeFolder = 0;
    // The record being merged: its key column and key, set by the e-mail module.
    QString MergeKeyField;
    qint64 MergeKeyValue = 0;
};
Values &values();

// TFReport.SetFormatList: the formats the report screen offers for "Number" (money, number and
// float fields) or "Date". Until the report screen installs its lists: "Default" and the
// locale's formats.
QStringList formatList(const QString &kind);
void installFormatList(std::function<QStringList(const QString &kind)> routine);

} // namespace ReportServices
