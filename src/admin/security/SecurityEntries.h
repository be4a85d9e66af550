#pragma once

#include <QString>
#include <functional>

namespace Engine {
class DataSet;
}

// The security screen's changes to User.DAT, without the screen: adding a user, a new password,
// and deleting a group with its members unattached. Each works on the cursor it is given.
namespace SecurityEntries {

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

} // namespace SecurityEntries
