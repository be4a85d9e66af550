#include "SecurityEntries.h"

#include "SecurityRules.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/Rights.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"

#include <QStringList>

namespace SecurityEntries {

namespace {

QString rightsColumn()
{
    return ShareState::instance().ProductCode + QStringLiteral("Security");
}

QString text(Engine::DataSet &users, const char *field)
{
    return users.fieldByName(QLatin1String(field))->asString();
}

// Posts the current row's edit, or cancels it when writing fails.
void postOrCancel(Engine::DataSet &users)
{
    try {
        users.post();
    } catch (...) {
        if (users.isEditing())
            users.cancel();
        throw;
    }
}

// The member codes first, so that the walk does not run over rows it changes.
QStringList memberCodes(Engine::DataSet &users, const QString &group)
{
    QStringList codes;
    for (users.first(); !users.eof(); users.next()) {
        if (text(users, "Type") == QLatin1String("U") && text(users, "ParentCode") == group)
            codes << text(users, "Code");
    }
    return codes;
}

} // namespace

bool addUser(Engine::DataSet &users, const QString &code, const QString &password, const QString &parentCode,
             const QString &rights)
{
    const QString userCode = code.trimmed().toUpper();
    if (userCode.isEmpty())
        return false;
    if (password.isEmpty())
        throw Engine::ValidationError(QStringLiteral("Password cannot be blank!"));
    const QString parent = parentCode.isEmpty() ? SecurityRules::NoGroup : parentCode;
    const QString hash = PasswordHash::make(password);
    users.append();
    users.fieldByName(QStringLiteral("Code"))->setAsString(userCode);
    users.fieldByName(QStringLiteral("ParentCode"))->setAsString(parent);
    users.fieldByName(QStringLiteral("Password"))->setAsString(hash);
    users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
    users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(parent != SecurityRules::NoGroup);
    users.fieldByName(rightsColumn())->setAsString(Rights::padded(rights));
    postOrCancel(users);
    return true;
}

void modifyPassword(Engine::DataSet &users, const QString &password, bool saveAllowed, const QString &rights)
{
    if (password.isEmpty())
        throw Engine::ValidationError(QStringLiteral("Password cannot be blank!"));
    const QString hash = PasswordHash::make(password);
    users.edit();
    users.fieldByName(QStringLiteral("Password"))->setAsString(hash);
    if (saveAllowed)
        users.fieldByName(rightsColumn())->setAsString(Rights::padded(rights));
    postOrCancel(users);
}

int groupMemberCount(Engine::DataSet &users, const QString &group)
{
    return int(memberCodes(users, group).size());
}

bool deleteGroup(Engine::DataSet &users, const QString &group,
                 const std::function<void(int done, int total)> &progress)
{
    if (group == SecurityRules::NoGroup || !users.locate(QStringLiteral("Code"), group)
        || text(users, "Type") != QLatin1String("G"))
        return false;
    const QStringList members = memberCodes(users, group);
    for (int i = 0; i < members.size(); ++i) {
        if (!users.locate(QStringLiteral("Code"), members.at(i)))
            continue;
        users.edit();
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(SecurityRules::NoGroup);
        users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(false);
        postOrCancel(users);
        if (progress)
            progress(i + 1, int(members.size()));
    }
    if (users.locate(QStringLiteral("Code"), group))
        users.deleteRecord();
    return true;
}

} // namespace SecurityEntries
