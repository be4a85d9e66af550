/*
 * Answers the security screen's questions from plain values, without a dataset or widget. Entries
 * are judged by code, type ("U" for users, "G" for groups) and parent group. View scopes are
 * converted between a bit number and five flags, which clickViewBox keeps consistent. The lists of
 * screens and tabs come from the catalogue tables and end at the first entry without a caption,
 * and optionPagesOf builds on the screen list.
 */
#include "SecurityRules.h"

#include "foundation/Rights.h"
#include "screens/catalogue/FormCatalogue.h"

#include <QStringList>

namespace SecurityRules {

bool saveAllowed(const QString &entryCode, const QString &entryType, const QString &userCode,
                 const QString &userGroupCode)
{
    if (entryCode == userCode)
        return false;
    // An empty userGroupCode means there is no group to protect. With "SAFETY" as that group, the
    // group entry "SAFETY" is refused, while a user entry of the same code passes.
    return userGroupCode.isEmpty() || entryType != QLatin1String("G") || entryCode != userGroupCode;
}

bool takesGroupRights(const QString &type, bool groupFlag, const QString &parentCode)
{
    return type == QLatin1String("U") && groupFlag && parentCode != NoGroup && !parentCode.trimmed().isEmpty();
}

ViewScope ViewScope::fromBits(int viewWhich)
{
    ViewScope scope;
    // The bits are taken as they stand: 18 is 2 + 16 and ticks subordinates and locations, while 0
    // ticks nothing, unlike a default ViewScope.
    scope.all = viewWhich & 1;
    scope.own = viewWhich & 4;
    scope.subordinates = viewWhich & 2;
    scope.securityLevel = viewWhich & 8;
    scope.locations = viewWhich & 16;
    return scope;
}

int ViewScope::bits() const
{
    // "All" outranks the rest, so a scope read from 5 (all and own) is written back as 1.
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
    // Runs last, after the exclusion above. Unticking the only ticked box, or unticking "all"
    // while it stands alone, therefore ends with "all" ticked.
    if (!scope.own && !scope.subordinates && !scope.securityLevel && !scope.locations)
        scope.all = true;
}

void forceAdminRights(const QString &entryCode, QString &rights)
{
    // The comparison is case-sensitive, which fits the upper-cased codes that
    // SecurityEntries::addUser stores. Other entries keep their rights unchanged.
    if (entryCode != AdminCode)
        return;
    Rights::set(rights, Rights::AccessToProduct, true);
    Rights::set(rights, Rights::SecurityRights, true);
}

const QList<CommandInfo> &commands()
{
    // Built once and kept, so the returned reference stays valid. The rows follow the menu, not
    // the numbers: 103 stands before 102.
    static const QList<CommandInfo> table = {
        {UserAddNew, CommandMenu::User, "Add New", EnabledWhen::Always},
        {UserModifyPassword, CommandMenu::User, "Modify Password", EnabledWhen::UserSelected},
        {UserDelete, CommandMenu::User, "Delete", EnabledWhen::DeletableUser},
        {UserEmailSettings, CommandMenu::User, "Email Settings", EnabledWhen::UserSelected},
        {GroupAddNew, CommandMenu::Group, "Add New", EnabledWhen::Always},
        {GroupDelete, CommandMenu::Group, "Delete", EnabledWhen::Always},
    };
    return table;
}

bool commandEnabled(int command, const QString &entryType, const QString &entryCode, const QString &userCode)
{
    for (const CommandInfo &info : commands()) {
        if (info.number != command)
            continue;
        const bool user = entryType == QLatin1String("U");
        switch (info.enabled) {
        case EnabledWhen::Always:
            return true;
        case EnabledWhen::UserSelected:
            return user;
        case EnabledWhen::DeletableUser:
            return user && entryCode != AdminCode && entryCode != userCode;
        }
    }
    // A number that is not in the table counts as disabled.
    return false;
}

bool groupFlag(bool partOfGroupTicked, const QString &parentCode)
{
    // A blank parent code is treated like " none", so the tick alone never sets the flag.
    return partOfGroupTicked && parentCode != NoGroup && !parentCode.trimmed().isEmpty();
}

QStringList screenCaptions()
{
    QStringList captions;
    for (int kind = 1; kind <= TovrinCommon::NumberOfScreens; ++kind) {
        const QString description = TovrinCommon::FormInfo[kind].Description;
        if (description.isEmpty())
            break; // screens are numbered without holes
        captions << description;
    }
    return captions;
}

QList<TabMarks> tabsOf(int screen)
{
    QList<TabMarks> tabs;
    // Guards the table lookup below, as screens are numbered from 1.
    if (screen < 1 || screen > TovrinCommon::NumberOfScreens)
        return tabs;
    for (int tab = 1; tab <= TovrinCommon::NumberOfTabs; ++tab) {
        const TTabs &info = TovrinCommon::tabOf(screen, tab);
        // The name stands in for a missing caption; a tab with neither ends the list.
        const QString caption = info.Caption.isEmpty() ? info.Name : info.Caption;
        if (caption.isEmpty())
            break;
        tabs << TabMarks{tab, caption};
    }
    return tabs;
}

QList<Mark> optionPagesOf(int group)
{
    QList<Mark> pages;
    if (group == 1) {
        pages << Mark{QStringLiteral("General"), Rights::OptionPageGeneral};
        const QStringList screens = screenCaptions();
        // Screens count from 1 but the list from 0, so screen 1 takes its caption from position 0.
        for (int s = 1; s <= screens.size(); ++s)
            pages << Mark{screens.at(s - 1), Rights::optionPageOfScreen(s)};
    } else if (group == 2) {
        pages << Mark{QStringLiteral("Formatting"), Rights::OptionPageFormatting};
    }
    return pages;
}

QString userDeleteRefusal(const QString &entryCode, const QString &userCode)
{
    // Tested first, so ADMIN trying to delete its own entry gets the C11 text.
    if (entryCode == AdminCode)
        return QStringLiteral("(C11) You cannot delete ADMIN user name");
    if (entryCode == userCode)
        return QStringLiteral("(C52) You cannot delete your own user name");
    return QString();
}

} // namespace SecurityRules
