// The custom data module's web-login routines, over the second module's cursors.

#include "WebLogins.h"

#include "data/modules/CustomTables.h"
#include "foundation/ErrorReport.h"

// This call alone of the forwarders here runs inside Guarded. The cursors are gathered within the
// lambda, so a missing second module is raised under the guard as well.
void TCustomTables::CreateWebLoginForUser(const QString &userCode)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.CreateWebLoginForUser"),
                          [&] { WebLogins::CreateWebLoginForUser(WebLogins::cursorsOf(*this), userCode); });
}

QString TCustomTables::MakeWebLoginName(Engine::DataSet &staff)
{
    return WebLogins::MakeWebLoginName(WebLogins::cursorsOf(*this), staff);
}

// Runs unguarded, so what SaveWebLogin raises, such as the error for a blank name, reaches the
// caller. The cursors are gathered afresh for the call and not kept.
void TCustomTables::SaveWebLogin(const QString &name, const QString &previousName, bool append, qint64 staffCode,
                                 const QString &password)
{
    WebLogins::SaveWebLogin(WebLogins::cursorsOf(*this), name, previousName, append, staffCode, password);
}

bool TCustomTables::WebLoginExists(const QString &name)
{
    return WebLogins::WebLoginExists(WebLogins::cursorsOf(*this), name);
}

void TCustomTables::UpdateWebLoginDisableDate(qint64 staffCode)
{
    WebLogins::UpdateWebLoginDisableDate(WebLogins::cursorsOf(*this), staffCode);
}

QString TCustomTables::GetWebPasswordPolicy()
{
    return WebLogins::GetWebPasswordPolicy(WebLogins::cursorsOf(*this));
}

// Needs no cursors, so it answers even when the second module is not there.
QString TCustomTables::IntToStrOrEmpty(qint64 number)
{
    return WebLogins::IntToStrOrEmpty(number);
}
