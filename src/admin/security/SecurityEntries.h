#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}

// The security screen's changes to User.DAT, without the screen: adding a user, a new password,
// and deleting a group with its members unattached. Each works on the cursor it is given.
namespace SecurityEntries {

// What the screen saves of an entry when it leaves it.
struct EntrySettings
{
    QString rights;
    bool groupFlag = false;
    bool linkedFlag = false;
    qint64 contactCode = 0;
    int viewWhich = 1;
    int viewNbr = 0;
    bool viewNbrBelow = false;
    bool areaGroupOverride = false;
    bool areaFlag = false; // only the chosen areas are seen
};
// The current row's settings (the rights padded).
EntrySettings readEntry(Engine::DataSet &users);
// Writes the settings into the current row and posts it (cancelled when writing fails).
void saveEntry(Engine::DataSet &users, const EntrySettings &settings);

// The user takes a group (not " none"): ParentCode, GroupFlag, and the group's view scope,
// link flag and rights (read from lookup, a second cursor on the table), posted. False when the
// group is not there (nothing written).
bool joinGroup(Engine::DataSet &users, Engine::DataSet &lookup, const QString &group);

// Adds a group: the name trimmed and upper-cased is its Code and ParentCode. With a source
// (a group or a user found in lookup) its view scope, link flag and rights are copied and
// handed back in shown; without, the group gets the settings shown. An empty name adds
// nothing (false). The cursor is left on the new row.
bool addGroup(Engine::DataSet &users, Engine::DataSet &lookup, const QString &name, const QString &sourceCode,
              EntrySettings &shown);

// Adds a user: the code trimmed and upper-cased (an empty code adds nothing: false), the
// password stored as its hash, the group of the entry selected before (" none" for none), and
// the rights shown. The cursor is left on the new row.
bool addUser(Engine::DataSet &users, const QString &code, const QString &password, const QString &parentCode,
             const QString &rights);

// A new password for the current user row; with saveAllowed the rights shown go with it. An
// empty password is refused (Engine::ValidationError) and nothing is written.
void modifyPassword(Engine::DataSet &users, const QString &password, bool saveAllowed, const QString &rights);

// The users of a group.
int groupMemberCount(Engine::DataSet &users, const QString &group);

// Deletes a group row: every member's ParentCode becomes " none" and its GroupFlag is cleared
// (posted one by one, progress(done, total) after each), then the group row goes. The group
// " none" and user rows are never deleted here (false).
bool deleteGroup(Engine::DataSet &users, const QString &group,
                 const std::function<void(int done, int total)> &progress = {});

// The locations (keyType 1) or areas (2) chosen for a user or group: rows of UserAccess.
enum AccessKind { AccessLocation = 1, AccessArea = 2 };
QList<qint64> accessKeys(Engine::DataSet &access, const QString &userCode, int keyType);
// Deletes the entry's row of that key at once; false when there was none.
bool removeAccess(Engine::DataSet &access, const QString &userCode, qint64 key, int keyType);
// Appends a row for every key that has none yet; returns how many were added.
int appendAccess(Engine::DataSet &access, const QString &userCode, const QList<qint64> &keys, int keyType);

} // namespace SecurityEntries
