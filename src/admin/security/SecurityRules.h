#pragma once

#include <QString>

// The rules of the security screen that hold no widget: who may save an entry, the view-scope
// boxes and their bits, ADMIN's forced rights, and which entries may be deleted.
namespace SecurityRules {

inline const QString NoGroup = QStringLiteral(" none");
inline const QString AdminCode = QStringLiteral("ADMIN");

// An entry may be saved unless it is the logged-in user, or the group whose rights that user
// takes. The user's own password can still be changed.
bool saveAllowed(const QString &entryCode, const QString &entryType, const QString &userCode,
                 const QString &userGroupCode);

// A user that takes its group's rights sees only the General page.
bool takesGroupRights(const QString &type, bool groupFlag, const QString &parentCode);

// The five view-scope boxes.
struct ViewScope
{
    bool all = true;
    bool own = false;
    bool subordinates = false;
    bool securityLevel = false;
    bool locations = false;

    static ViewScope fromBits(int viewWhich);
    // 1 when "all" is ticked, else the sum of 4, 2, 8 and 16 of the ticked boxes.
    int bits() const;
};
enum class ViewBox { All, Own, Subordinates, SecurityLevel, Locations };
// A click that leaves the box ticked or not (ticked): "all" unticks the others, any other
// unticks "all", and with none of the others ticked "all" is ticked again.
void clickViewBox(ViewScope &scope, ViewBox box, bool ticked);

// ADMIN always keeps the rights to log in and to this screen.
void forceAdminRights(const QString &entryCode, QString &rights);

// The refusal of a user deletion ("(C11) ..." wins over "(C52) ..."); empty when allowed.
QString userDeleteRefusal(const QString &entryCode, const QString &userCode);

} // namespace SecurityRules
