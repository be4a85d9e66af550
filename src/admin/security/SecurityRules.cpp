#include "SecurityRules.h"

#include "foundation/Rights.h"

namespace SecurityRules {

bool saveAllowed(const QString &entryCode, const QString &entryType, const QString &userCode,
                 const QString &userGroupCode)
{
    if (entryCode == userCode)
        return false;
    return userGroupCode.isEmpty() || entryType != QLatin1String("G") || entryCode != userGroupCode;
}

bool takesGroupRights(const QString &type, bool groupFlag, const QString &parentCode)
{
    return type == QLatin1String("U") && groupFlag && parentCode != NoGroup && !parentCode.trimmed().isEmpty();
}

ViewScope ViewScope::fromBits(int viewWhich)
{
    ViewScope scope;
    scope.all = viewWhich & 1;
    scope.own = viewWhich & 4;
    scope.subordinates = viewWhich & 2;
    scope.securityLevel = viewWhich & 8;
    scope.locations = viewWhich & 16;
    return scope;
}

int ViewScope::bits() const
{
    if (all)
        return 1;
    return (own ? 4 : 0) + (subordinates ? 2 : 0) + (securityLevel ? 8 : 0) + (locations ? 16 : 0);
}

void clickViewBox(ViewScope &scope, ViewBox box, bool ticked)
{
    switch (box) {
    case ViewBox::All:
        scope.all = ticked;
        break;
    case ViewBox::Own:
        scope.own = ticked;
        break;
    case ViewBox::Subordinates:
        scope.subordinates = ticked;
        break;
    case ViewBox::SecurityLevel:
        scope.securityLevel = ticked;
        break;
    case ViewBox::Locations:
        scope.locations = ticked;
        break;
    }
    if (box == ViewBox::All && ticked)
        scope.own = scope.subordinates = scope.securityLevel = scope.locations = false;
    else if (box != ViewBox::All && ticked)
        scope.all = false;
    if (!scope.own && !scope.subordinates && !scope.securityLevel && !scope.locations)
        scope.all = true;
}

void forceAdminRights(const QString &entryCode, QString &rights)
{
    if (entryCode != AdminCode)
        return;
    Rights::set(rights, Rights::AccessToProduct, true);
    Rights::set(rights, Rights::SecurityRights, true);
}

QString userDeleteRefusal(const QString &entryCode, const QString &userCode)
{
    if (entryCode == AdminCode)
        return QStringLiteral("(C11) You cannot delete ADMIN user name");
    if (entryCode == userCode)
        return QStringLiteral("(C52) You cannot delete your own user name");
    return QString();
}

} // namespace SecurityRules
