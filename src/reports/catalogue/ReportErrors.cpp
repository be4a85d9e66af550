/*
 * Ties the report code to the program's shared error guard, user data and progress gauge, adding
 * only the routine prefixes and fixed gauge values.
 */
#include "ReportErrors.h"

#include "foundation/ErrorReport.h"
#include "foundation/Progress.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"

namespace ReportCustom {

// Pass the bare routine name: "TableSetAll" is handed on as "ReportCustom.TableSetAll".
bool Guarded(const QString &routine, const std::function<void()> &body)
{
    return TovrinCommon::Guarded(QStringLiteral("ReportCustom.") + routine, body);
}

bool FormGuarded(const QString &routine, const std::function<void()> &body)
{
    return TovrinCommon::Guarded(QStringLiteral("ReportForm.") + routine, body);
}

QString AdministrationRights()
{
    return AdministrationServices::values().UserRights;
}

QString CurrentUserCode()
{
    return AppState::instance().userCode;
}

} // namespace ReportCustom

namespace ReportCustom {

// Must be held in a named variable; an unnamed temporary would finish the gauge at once.
GaugeScope::GaugeScope(const QString &text, bool busyCursor)
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, text, busyCursor);
}

GaugeScope::~GaugeScope()
{
    TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 1, 0, 0, QString(), false);
}

} // namespace ReportCustom
