#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace Toolkit {

// The date a person typed into a date box, read in the order of the short-date format ("dd/MM/yyyy"
// reads day, month, year): with any of '/', '-', '.' or blanks between the parts, or as digits
// alone ("01032024", "010324"). A missing year is this year's; a two-digit year is the one within
// fifty years of today. Empty text gives an invalid (null) date; text that is no possible date
// gives nothing.
std::optional<QDate> typedDate(const QString &text, const QString &shortDateFormat, const QDate &today);

} // namespace Toolkit
