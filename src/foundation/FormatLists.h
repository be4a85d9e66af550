#pragma once

#include <QString>
#include <QStringList>

// The display formats offered for a report's and a field's money, number, float, date and time
// values: the report screen's Formatting tab, its field options and the options screen's report
// defaults fill their drop-downs from here.
namespace FormatLists {

// Kind "Date", "Number" or "Time"; any other kind has no formats.
QStringList formats(const QString &kind);

} // namespace FormatLists
