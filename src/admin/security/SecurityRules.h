#pragma once

#include <QList>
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

// The screen's menu commands: User (101-105) and User Groups (111-112).
enum Command { UserAddNew = 101, UserDelete = 102, UserModifyPassword = 103, UserEmailSettings = 105,
               GroupAddNew = 111, GroupDelete = 112 };
enum class CommandMenu { User, Group };
enum class EnabledWhen { Always, UserSelected, DeletableUser };
struct CommandInfo
{
    int number;
    CommandMenu menu;
    const char *caption;
    EnabledWhen enabled;
};
// The commands in menu order.
const QList<CommandInfo> &commands();
// A user (not a group) must be selected for Modify Password, Delete and Email Settings, and
// Delete takes neither ADMIN nor the logged-in user.
bool commandEnabled(int command, const QString &entryType, const QString &entryCode, const QString &userCode);

// "Part of group?" counts only with a group other than " none" chosen.
bool groupFlag(bool partOfGroupTicked, const QString &parentCode);

// A mark of a rights list: its caption and the position it writes.
struct Mark
{
    QString caption;
    int position;
};
// The screens listed on the Screens page: the catalogue's kinds 1..15 that have a description,
// numbered without holes (the n-th listed is screen n).
QStringList screenCaptions();
// The tabs of screen s (1..10) that the tab catalogue names, with their view and change rights.
struct TabMarks
{
    int tab;
    QString caption;
};
QList<TabMarks> tabsOf(int screen);
// The option pages of option group g (0 Application, 1 Screens, 2 Reports, 3 Processes):
// "General" and one per listed screen for Screens, "Formatting" for Reports, none otherwise.
QList<Mark> optionPagesOf(int group);

// The refusal of a user deletion ("(C11) ..." wins over "(C52) ..."); empty when allowed.
QString userDeleteRefusal(const QString &entryCode, const QString &userCode);

} // namespace SecurityRules
