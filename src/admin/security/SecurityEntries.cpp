/*
 * Edits the rows of users and groups, and the access rows that list the keys chosen for them,
 * through dataset cursors the caller supplies. The writers share one path: the cursor goes into
 * edit or append state, the fields are set, and postOrCancel either writes the row or drops the
 * edit and passes the exception on. Functions such as saveEntry, joinGroup and modifyPassword
 * change the current row, so the cursor must stand on it beforehand, while deleteGroup and
 * removeAccess locate their rows themselves. Scans over several rows go through rowsAt, which
 * leaves the cursor where it is.
 */
#include "SecurityEntries.h"

#include "SecurityRules.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/Rights.h"
#include "foundation/SecurityData.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"

#include <QStringList>

namespace SecurityEntries {

namespace {

// The column name starts with the product code held in ShareState, so the rights read and written
// here are those of the current product.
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
        // Cancel is called only while the row is still being edited; the exception then goes on,
        // so that the caller learns that nothing was written.
        if (users.isEditing())
            users.cancel();
        throw;
    }
}

// The member codes first, read without moving the cursor, so that the walk does not run over
// rows it changes.
QStringList memberCodes(Engine::DataSet &users, const QString &group)
{
    QStringList codes;
    // The rows from rowsAt hold plain values addressed by position, so the field indexes are
    // looked up once before the loop.
    const int code = users.fieldByName(QStringLiteral("Code"))->index();
    const int type = users.fieldByName(QStringLiteral("Type"))->index();
    const int parent = users.fieldByName(QStringLiteral("ParentCode"))->index();
    for (const auto &row : users.rowsAt(1, users.recordCount())) {
        // The type test matters: addGroup stores a group's own code as its ParentCode, so without
        // it a group would count as its own member.
        if (row.values.value(type).toString() == QLatin1String("U") && row.values.value(parent).toString() == group)
            codes << row.values.value(code).toString();
    }
    return codes;
}

// Only sets fields. The caller must have put the row into edit or append state, and must post or
// cancel it afterwards.
void writeSettings(Engine::DataSet &users, const EntrySettings &settings)
{
    users.fieldByName(rightsColumn())->setAsString(Rights::padded(settings.rights));
    users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(settings.groupFlag);
    users.fieldByName(QStringLiteral("LinkedFlag"))->setAsBoolean(settings.linkedFlag);
    // A code of 0 or below means no contact and is written as an empty QVariant instead of a
    // number.
    users.fieldByName(QStringLiteral("ContactCode"))->setValue(settings.contactCode > 0 ? QVariant(settings.contactCode) : QVariant());
    users.fieldByName(QStringLiteral("ViewWhich"))->setAsInteger(settings.viewWhich);
    users.fieldByName(QStringLiteral("ViewNbr"))->setAsInteger(settings.viewNbr);
    users.fieldByName(QStringLiteral("ViewNbrBelow"))->setAsBoolean(settings.viewNbrBelow);
    users.fieldByName(QStringLiteral("AreaGroupOverride"))->setAsBoolean(settings.areaGroupOverride);
    users.fieldByName(QStringLiteral("AreaFlag"))->setAsBoolean(settings.areaFlag);
}

bool boolean(Engine::DataSet &users, const char *field)
{
    return users.fieldByName(QLatin1String(field))->asBoolean();
}

// Reads through QVariant, whose toLongLong gives 0 for an empty or non-numeric value.
qint64 integer(Engine::DataSet &users, const char *field)
{
    return users.fieldByName(QLatin1String(field))->value().toLongLong();
}

// The access rows of one entry and kind, by key, read without moving the cursor.
QList<QPair<qint64, QVariant>> accessRows(Engine::DataSet &access, const QString &userCode, int keyType)
{
    QList<QPair<qint64, QVariant>> rows;
    const int user = access.fieldByName(QStringLiteral("UserCode"))->index();
    const int key = access.fieldByName(QStringLiteral("Key"))->index();
    const int type = access.fieldByName(QStringLiteral("KeyType"))->index();
    const int code = access.fieldByName(QStringLiteral("Code"))->index();
    for (const auto &row : access.rowsAt(1, access.recordCount())) {
        // The row's own Code is kept beside the key because removeAccess needs it to locate the
        // row.
        if (row.values.value(user).toString() == userCode && row.values.value(type).toLongLong() == keyType)
            rows << qMakePair(row.values.value(key).toLongLong(), row.values.value(code));
    }
    return rows;
}

} // namespace

EntrySettings readEntry(Engine::DataSet &users)
{
    EntrySettings settings;
    settings.rights = Rights::padded(users.fieldByName(rightsColumn())->asString());
    settings.groupFlag = boolean(users, "GroupFlag");
    settings.linkedFlag = boolean(users, "LinkedFlag");
    settings.contactCode = integer(users, "ContactCode");
    settings.viewWhich = int(integer(users, "ViewWhich"));
    settings.viewNbr = int(integer(users, "ViewNbr"));
    settings.viewNbrBelow = boolean(users, "ViewNbrBelow");
    settings.areaGroupOverride = boolean(users, "AreaGroupOverride");
    settings.areaFlag = boolean(users, "AreaFlag");
    return settings;
}

void saveEntry(Engine::DataSet &users, const EntrySettings &settings)
{
    users.edit();
    try {
        writeSettings(users, settings);
    } catch (...) {
        users.cancel();
        throw;
    }
    // Stands outside the try block because postOrCancel does its own cancelling; inside it, a
    // failed post could be cancelled twice.
    postOrCancel(users);
}

bool joinGroup(Engine::DataSet &users, Engine::DataSet &lookup, const QString &group)
{
    if (group == SecurityRules::NoGroup || group.trimmed().isEmpty())
        return false;
    users.edit();
    try {
        // Runs while the row is in edit state, so when no group is found a cancel is enough to
        // leave the row as it was.
        if (!TSecurityTables::DuplicateSecurity(lookup, users, group, QString())) {
            users.cancel();
            return false;
        }
        // Set after the copy, so that the membership written here stands whatever the copy put
        // into the row.
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(group);
        users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(true);
    } catch (...) {
        users.cancel();
        throw;
    }
    postOrCancel(users);
    return true;
}

bool addGroup(Engine::DataSet &users, Engine::DataSet &lookup, const QString &name, const QString &sourceCode,
              EntrySettings &shown)
{
    const QString code = name.trimmed().toUpper();
    if (code.isEmpty())
        return false;
    users.append();
    try {
        users.fieldByName(QStringLiteral("Code"))->setAsString(code);
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(code);
        users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("G"));
        // A group does not take its rights from a group. The flag is cleared in shown itself, so
        // the caller's settings agree with the row.
        shown.groupFlag = false;
        // Written before the copy as the fallback: without a source, or when the source is not
        // found, these values are what gets posted.
        writeSettings(users, shown);
        if (!sourceCode.isEmpty() && TSecurityTables::DuplicateSecurity(lookup, users, sourceCode, shown.rights)) {
            // Read back from the row still being appended, so that shown matches what is about to
            // be posted. The contact code and the area flags are not read back and keep the
            // caller's values.
            shown.rights = Rights::padded(users.fieldByName(rightsColumn())->asString());
            shown.viewWhich = int(integer(users, "ViewWhich"));
            shown.viewNbr = int(integer(users, "ViewNbr"));
            shown.viewNbrBelow = boolean(users, "ViewNbrBelow");
            shown.linkedFlag = boolean(users, "LinkedFlag");
        }
    } catch (...) {
        users.cancel();
        throw;
    }
    postOrCancel(users);
    return true;
}

bool addUser(Engine::DataSet &users, const QString &code, const QString &password, const QString &parentCode,
             const QString &rights)
{
    const QString userCode = code.trimmed().toUpper();
    if (userCode.isEmpty())
        return false;
    // Checked after the code, so an empty code returns false without an exception even when the
    // password is empty too.
    if (password.isEmpty())
        throw Engine::ValidationError(QStringLiteral("Password cannot be blank!"));
    const QString parent = parentCode.isEmpty() ? SecurityRules::NoGroup : parentCode;
    // Hashed before append, so a failure here leaves no half-filled new row behind.
    const QString hash = PasswordHash::make(password);
    users.append();
    users.fieldByName(QStringLiteral("Code"))->setAsString(userCode);
    users.fieldByName(QStringLiteral("ParentCode"))->setAsString(parent);
    users.fieldByName(QStringLiteral("Password"))->setAsString(hash);
    users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
    // Follows from the parent: an empty parentCode has become " none" above, which leaves the flag
    // false.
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
    // Without saveAllowed only the password hash changes and the stored rights stay as they are.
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
    // The order of the tests matters: locate moves the cursor to the group's row, and only then
    // does the type read belong to it.
    if (group == SecurityRules::NoGroup || !users.locate(QStringLiteral("Code"), group)
        || text(users, "Type") != QLatin1String("G"))
        return false;
    const QStringList members = memberCodes(users, group);
    for (int i = 0; i < members.size(); ++i) {
        // A member that can no longer be found is skipped without a progress call. With three
        // members and the second one gone, progress gets (1, 3) and then (3, 3).
        if (!users.locate(QStringLiteral("Code"), members.at(i)))
            continue;
        users.edit();
        users.fieldByName(QStringLiteral("ParentCode"))->setAsString(SecurityRules::NoGroup);
        users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(false);
        postOrCancel(users);
        if (progress)
            progress(i + 1, int(members.size()));
    }
    // The loop has left the cursor on a member, so the group must be located again. Its row goes
    // last: if posting a member throws, the group still exists with the members not yet detached,
    // and a second call can finish the work.
    if (users.locate(QStringLiteral("Code"), group))
        users.deleteRecord();
    return true;
}

QList<qint64> accessKeys(Engine::DataSet &access, const QString &userCode, int keyType)
{
    QList<qint64> keys;
    for (const auto &row : accessRows(access, userCode, keyType))
        keys << row.first;
    return keys;
}

bool removeAccess(Engine::DataSet &access, const QString &userCode, qint64 key, int keyType)
{
    for (const auto &row : accessRows(access, userCode, keyType)) {
        if (row.first != key)
            continue;
        // Located by the row's own Code, because the same key may also be chosen for other entries
        // or in the other kind.
        if (!access.locate(QStringLiteral("Code"), row.second))
            return false;
        access.deleteRecord();
        return true;
    }
    return false;
}

int appendAccess(Engine::DataSet &access, const QString &userCode, const QList<qint64> &keys, int keyType)
{
    // Keys already stored are skipped: with 3 and 5 present, a call with 5 and 7 appends only 7
    // and returns 1.
    const QList<qint64> present = accessKeys(access, userCode, keyType);
    int added = 0;
    for (qint64 key : keys) {
        if (present.contains(key))
            continue;
        access.append();
        access.fieldByName(QStringLiteral("UserCode"))->setAsString(userCode);
        access.fieldByName(QStringLiteral("Key"))->setValue(key);
        access.fieldByName(QStringLiteral("KeyType"))->setAsInteger(keyType);
        // Each row is posted on its own. If one fails, the exception ends the loop and the rows
        // appended before it stay.
        postOrCancel(access);
        ++added;
    }
    return added;
}

} // namespace SecurityEntries
