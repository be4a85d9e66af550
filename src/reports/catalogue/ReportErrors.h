#pragma once

#include <QString>

#include <functional>

// The report routines report what they did not expect as "(PRG) ReportCustom.<routine>" (the
// catalogue and field routines) or "(PRG) ReportForm.<routine>" (the screen), and go on.
namespace ReportCustom {

bool Guarded(const QString &routine, const std::function<void()> &body);
bool FormGuarded(const QString &routine, const std::function<void()> &body);

// The logged-in user's rights text and code.
QString AdministrationRights();
QString CurrentUserCode();

} // namespace ReportCustom

namespace ReportCustom {

// Shows a text in the status gauge for its lifetime ("Loading...", "Processing"); the gauge ends
// on every path.
class GaugeScope
{
public:
    explicit GaugeScope(const QString &text, bool busyCursor = false);
    ~GaugeScope();
    GaugeScope(const GaugeScope &) = delete;
    GaugeScope &operator=(const GaugeScope &) = delete;
};

} // namespace ReportCustom
