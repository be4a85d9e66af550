// The helpers of the log-in and the users screen on the user rows.

#include "SecurityData.h"

#include "ErrorReport.h"
#include "Rights.h"

#include "engine/Field.h"
#include "platform/AppState.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

namespace {

// User rows hold some columns once per product, named by the product code and a suffix: code "AB"
// with "Security" gives "ABSecurity".
QString productColumn(const char *suffix)
{
    return ShareState::instance().ProductCode + QLatin1String(suffix);
}

} // namespace

// Frees the user name for a log-in elsewhere and the e-mail role for another session.
void TSecurityTables::CloseCurrentUser()
{
    // After a log-in elsewhere the row's machine and role marks may belong to that other session,
    // so they are left alone.
    if (GetErrorFlag() || LoggedOffElsewhere)
        return;
    TovrinCommon::Guarded(QStringLiteral("SecurityData.CloseCurrentUser"), [this] {
        // Stopped first: a later tick would refresh the role mark that is cleared below.
        m_roleRefresh.stop();
        const QString user = AppState::instance().userCode;
        TtvnDBISAMTable &users = table(QStringLiteral("QUserList"));
        // Tested from left to right, so the search runs just on an open table with a known user.
        // The return leaves the guarded step with the row unchanged.
        if (user.isEmpty() || !users.isActive() || !users.locate(QStringLiteral("Code"), user, Engine::LocateOption::CaseInsensitive))
            return;
        users.edit();
        users.fieldByName(productColumn("MachineId"))->clear();
        users.fieldByName(QStringLiteral("EmailProcess"))->setAsBoolean(false);
        users.fieldByName(QStringLiteral("EmailLastChecked"))->clear();
        users.post();
    });
}

bool TSecurityTables::UserExists(const QString &code)
{
    return table(QStringLiteral("TcomUser")).locate(QStringLiteral("Code"), code, Engine::LocateOption::CaseInsensitive);
}

// A text shorter than the store grants nothing beyond its end.
void TSecurityTables::UserRightsCopy(const QString &direction, QString &rightsText, QString &store)
{
    // "ToDB" and "New" both fill the text from the store, "ToStore" goes the other way, and any
    // other direction changes neither.
    if (direction == QLatin1String("ToDB") || direction == QLatin1String("New")) {
        rightsText = Rights::padded(store);
    } else if (direction == QLatin1String("ToStore")) {
        store = Rights::padded(rightsText);
    }
}

bool TSecurityTables::DuplicateSecurity(Engine::DataSet &source, Engine::DataSet &target, const QString &sourceCode,
                                        QString store)
{
    Q_UNUSED(store)
    if (!source.locate(QStringLiteral("Code"), sourceCode))
        return false;
    // The rights column belongs to the running product; the rights for other products are not
    // copied. A missing source row has already returned false, before the target was touched.
    const QString security = productColumn("Security");
    for (const QString &field : {QStringLiteral("ViewWhich"), QStringLiteral("ViewNbr"), QStringLiteral("ViewNbrBelow"),
                                 QStringLiteral("LinkedFlag"), security})
        target.fieldByName(field)->setValue(source.fieldByName(field)->value());
    return true;
}
