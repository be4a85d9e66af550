/*
 * Keeps the folders and items of the report library in the tables rbFolder and rbItem, seen
 * through one user's rights. Reads go through the rows helper. folders() decides what the user
 * sees, and isVisible, folder, path and the folder tree all build on it. The public changes to
 * folders and items call requireChange first, then check visibility and names where they apply,
 * and only then write. Deleting a folder or an item moves reports to the recycle bin; a second
 * delete or emptying the bin removes them for good. Folder lists are not cached, so each call
 * reads the table again.
 */
#include "LibraryService.h"

#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "platform/TreeService.h"

#include <QHash>
#include <QSet>

namespace ReportLibrary {

namespace {

const QString cannotModifyFolder = QStringLiteral("You cannot modify or move selected folder");
const QString cannotMoveFolder = QStringLiteral("You cannot move folder to selected position");
const QString cannotMoveReport = QStringLiteral("You cannot move report to selected position");
const QString cannotDeleteFolder = QStringLiteral("You cannot delete selected folder");

// Values are trimmed on reading, so padding in a column does not disturb the name and type
// comparisons below.
QString text(const Engine::DataSet &set, const char *name)
{
    return set.fieldByName(QLatin1String(name))->asString().trimmed();
}

int number(const Engine::DataSet &set, const char *name)
{
    return int(set.fieldByName(QLatin1String(name))->asInteger());
}

Folder folderOf(const Engine::DataSet &set)
{
    return {number(set, "FolderId"), text(set, "Name"), number(set, "ParentId"),
            set.fieldByName(QStringLiteral("CanDelete"))->asBoolean(), text(set, "Type")};
}

Item itemOf(const Engine::DataSet &set)
{
    Item item;
    item.id = number(set, "ItemId");
    item.folderId = number(set, "FolderId");
    item.name = text(set, "Name");
    item.size = number(set, "Size");
    item.itemType = number(set, "ItemType");
    item.modified = set.fieldByName(QStringLiteral("Modified"))->asDateTime();
    item.deleted = set.fieldByName(QStringLiteral("Deleted"))->asDateTime();
    item.dataViewName = text(set, "DataViewName");
    return item;
}

// A query with its values bound to :p0, :p1 ...
void prepare(Engine::Query &query, Engine::Database *database, const QString &sql, const QVariantList &values)
{
    query.setDatabase(database);
    query.setSql(sql);
    for (int i = 0; i < values.size(); ++i)
        query.setParam(QStringLiteral("p%1").arg(i), values.at(i));
}

// Runs the query and turns each record into a Row with read. No match gives an empty list, on
// which callers use value(0) to get a default Row, recognised by its id 0.
template<typename Row, typename Read>
QList<Row> rows(Engine::Database *database, const QString &sql, const QVariantList &values, Read read)
{
    Engine::Query query;
    prepare(query, database, sql, values);
    query.open();
    QList<Row> result;
    for (query.first(); !query.eof(); query.next())
        result << read(query);
    return result;
}

// Has to name every column itemOf reads, and ends in a space so that a WHERE can be appended
// directly.
const QString itemColumns = QStringLiteral(
    "SELECT ItemId, FolderId, Name, Size, ItemType, Modified, Deleted, DataViewName FROM rbItem ");

} // namespace

// A snapshot: later changes to the login or the rights do not reach a service already built with
// it.
LibraryUser LibraryUser::current()
{
    LibraryUser user;
    user.code = AppState::instance().userCode;
    user.group = AdministrationServices::values().UserGroupCode;
    user.designer = Rights::user(Rights::ReportBuilder);
    user.viewOnly = Rights::user(Rights::ReportBuilderViewOnly);
    return user;
}

LibraryService::LibraryService(Engine::Database *database, LibraryUser user)
    : m_database(database)
    , m_user(std::move(user))
{
}

// Gives the name and type of each root this user should have. User "JS" in group "Sales" gets
// "Common" (C), "Sales (Group)" (G), "JS (User)" (U), "Email" (E) and "Integrated" (L); without a
// group the G entry is left out. folders() matches on the same names, so a changed suffix would
// hide existing group and user folders.
QList<QPair<QString, QString>> LibraryService::rootFolders(const QString &userCode, const QString &group)
{
    QList<QPair<QString, QString>> roots{{QStringLiteral("Common"), QStringLiteral("C")}};
    if (!group.isEmpty())
        roots.append({group + QStringLiteral(" (Group)"), QStringLiteral("G")});
    roots.append({userCode + QStringLiteral(" (User)"), QStringLiteral("U")});
    roots.append({QStringLiteral("Email"), QStringLiteral("E")});
    roots.append({QStringLiteral("Integrated"), QStringLiteral("L")});
    return roots;
}

// Can be run repeatedly: a root found by name and type is left alone, and the result is the number
// made, 0 once all exist.
int LibraryService::ensureRootFolders()
{
    int made = 0;
    for (const auto &[name, type] : rootFolders(m_user.code, m_user.group)) {
        Engine::Query query;
        prepare(query, m_database,
                QStringLiteral("SELECT FolderId FROM rbFolder WHERE UPPER(Name) = UPPER(:p0) AND Type = :p1 AND ParentId = 0"),
                {name, type});
        query.open();
        if (query.isEmpty()) {
            CreateNewFolder(name, type, RootFolder);
            ++made;
        }
    }
    return made;
}

int LibraryService::CreateNewFolder(const QString &name, const QString &type, int parentId)
{
    return appendFolder(name, type, parentId, false);
}

// The FolderId is not set here but read back from the record after post, so the return has to stay
// below it.
int LibraryService::appendFolder(const QString &name, const QString &type, int parentId, bool canDelete)
{
    Engine::Table table;
    table.setDatabase(m_database);
    table.setTableName(QStringLiteral("rbFolder"));
    table.open();
    table.append();
    table.fieldByName(QStringLiteral("Name"))->setAsString(name);
    table.fieldByName(QStringLiteral("ParentId"))->setAsInteger(parentId);
    table.fieldByName(QStringLiteral("CanDelete"))->setAsBoolean(canDelete);
    table.fieldByName(QStringLiteral("Type"))->setAsString(type);
    table.post();
    return number(table, "FolderId");
}

// Holds only the folders the user can see, so the move and delete checks work on that part of the
// tree.
TreeService LibraryService::folderTree() const
{
    QList<TreeService::Node> nodes;
    for (const Folder &each : folders())
        nodes << TreeService::Node{each.id, each.parentId};
    return TreeService(nodes);
}

Item LibraryService::itemById(int itemId) const
{
    return rows<Item>(m_database, itemColumns + QStringLiteral("WHERE ItemId = :p0"), {itemId}, itemOf).value(0);
}

QList<Folder> LibraryService::allFolders() const
{
    return rows<Folder>(m_database, QStringLiteral("SELECT FolderId, Name, ParentId, CanDelete, Type FROM rbFolder ORDER BY FolderId"),
                        {}, folderOf);
}

// A folder is visible when the root at the top of its parent chain is. The first pass picks the
// visible roots, the second finds each folder's root, and the result keeps the order of FolderId.
QList<Folder> LibraryService::folders() const
{
    const QList<Folder> all = allFolders();
    QHash<int, int> indexOf;
    for (int i = 0; i < all.size(); ++i)
        indexOf.insert(all.at(i).id, i);

    // The roots of the user's kinds; his own group and user folders only.
    QSet<int> visibleRoots;
    for (const auto &[name, type] : rootFolders(m_user.code, m_user.group)) {
        for (const Folder &f : all) {
            // Types C, E and L are shared and match by type alone. The others also need the user's
            // own name: for "JS", the root "AB (User)" has type U but is skipped.
            if (f.parentId == RootFolder && f.type == type
                && (type == QLatin1String("C") || type == QLatin1String("E") || type == QLatin1String("L")
                    || f.name.compare(name, Qt::CaseInsensitive) == 0))
                visibleRoots.insert(f.id);
        }
    }

    // Each folder's root, found once: the walk up stops at a folder already settled.
    QHash<int, int> rootOf; // 0: nobody's
    // With 12 under 7 under root 3, settling 12 records root 3 for 12, 7 and 3. A later folder 15
    // under 7 then stops at 7 after one step.
    const auto settle = [&](int id) {
        QList<int> chain;
        int current = id;
        int root = 0;
        QSet<int> seen;
        while (true) {
            if (rootOf.contains(current)) {
                root = rootOf.value(current);
                break;
            }
            const auto at = indexOf.constFind(current);
            if (at == indexOf.constEnd() || seen.contains(current))
                break; // a missing parent or a cycle: nobody's
            seen.insert(current);
            chain << current;
            const Folder &f = all.at(*at);
            if (f.parentId == RootFolder) {
                root = f.id;
                break;
            }
            current = f.parentId;
        }
        // A root of 0 is recorded too, so a broken chain is walked only once and its folders stay
        // hidden.
        for (int c : chain)
            rootOf.insert(c, root);
    };
    QList<Folder> result;
    for (const Folder &f : all) {
        settle(f.id);
        if (visibleRoots.contains(rootOf.value(f.id)))
            result << f;
    }
    return result;
}

bool LibraryService::isVisible(int folderId) const
{
    return folder(folderId).id != 0;
}

// Gives a default Folder with id 0 both when the folder does not exist and when the user may not
// see it; callers cannot tell the two apart.
Folder LibraryService::folder(int folderId) const
{
    for (const Folder &f : folders())
        if (f.id == folderId)
            return f;
    return {};
}

// Climbs from the folder and puts each name in front, so the root comes first: "Common", then
// "Sales". A folder the user cannot see gives an empty list.
QStringList LibraryService::path(int folderId) const
{
    QHash<int, Folder> byId;
    for (const Folder &f : folders())
        byId.insert(f.id, f);
    QStringList names;
    QSet<int> seen;
    for (int id = folderId; byId.contains(id) && !seen.contains(id); id = byId.value(id).parentId) {
        seen.insert(id);
        names.prepend(byId.value(id).name);
    }
    return names;
}

bool LibraryService::hasSubfolders(int folderId) const
{
    for (const Folder &f : folders())
        if (f.parentId == folderId)
            return true;
    return false;
}

// Does not check visibility, which lets it list the recycle bin as well.
QList<Item> LibraryService::items(int folderId) const
{
    return rows<Item>(m_database, itemColumns + QStringLiteral("WHERE FolderId = :p0 ORDER BY ItemType, Name"),
                      {folderId}, itemOf);
}

// Ignores case. If several items share the name, the one with the lowest ItemId is returned; if
// there is none, a default Item with id 0.
Item LibraryService::item(const QString &name, int folderId) const
{
    const QList<Item> found = rows<Item>(
        m_database, itemColumns + QStringLiteral("WHERE FolderId = :p0 AND UPPER(Name) = UPPER(:p1) ORDER BY ItemId"),
        {folderId, name}, itemOf);
    return found.value(0);
}

bool LibraryService::binHoldsItems() const
{
    return !items(RecycleBin).isEmpty();
}

// Searches all folders except 1, not only the visible ones, and the lowest ItemId decides between
// items of the same name.
int LibraryService::folderOfNamedItem(const QString &name) const
{
    if (name.isEmpty())
        return 0;
    const QList<Item> found = rows<Item>(
        m_database, itemColumns + QStringLiteral("WHERE UPPER(Name) = UPPER(:p0) AND FolderId <> 1 ORDER BY ItemId"),
        {name}, itemOf);
    return found.value(0).folderId;
}

bool LibraryService::isCustomReport(const QString &name, int folderId) const
{
    // The name is bound, never pasted into the statement.
    return !item(name, folderId).dataViewName.isEmpty();
}

void LibraryService::requireChange() const
{
    if (!m_user.mayChange())
        throw LibraryError(QStringLiteral("You do not have the permissions to change the report library."));
}

void LibraryService::requireOwnFolder(int folderId) const
{
    if (!isVisible(folderId))
        throw LibraryError(cannotModifyFolder);
}

// Compares without case among the children of one parent. exceptId leaves out the folder being
// renamed or moved, so folder 12 can go from "Sales" to "SALES"; a new folder passes 0.
void LibraryService::checkFolderName(int parentId, const QString &name, int exceptId) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        throw LibraryError(QStringLiteral("A folder needs a name."));
    for (const Folder &f : allFolders())
        if (f.parentId == parentId && f.id != exceptId && f.name.compare(trimmed, Qt::CaseInsensitive) == 0)
            throw LibraryError(QStringLiteral("The folder \"%1\" already holds a folder named \"%2\".")
                                   .arg(folder(parentId).name, trimmed));
}

void LibraryService::exec(const QString &sql, const QVariantList &values) const
{
    Engine::Query query;
    prepare(query, m_database, sql, values);
    query.execSql();
}

// With "New Folder" and "New Folder (2)" taken, the loop tries 2, finds it used, and returns "New
// Folder (3)". Upper case on both sides matches the caseless check in checkFolderName.
QString LibraryService::newFolderName(int parentId) const
{
    QSet<QString> taken;
    for (const Folder &f : allFolders())
        if (f.parentId == parentId)
            taken.insert(f.name.toUpper());
    QString name = QStringLiteral("New Folder");
    for (int n = 2; taken.contains(name.toUpper()); ++n)
        name = QStringLiteral("New Folder (%1)").arg(n);
    return name;
}

int LibraryService::addFolder(int parentId, const QString &name)
{
    requireChange();
    // New roots are not made here; they come from ensureRootFolders.
    if (parentId <= 0)
        throw LibraryError(cannotMoveFolder);
    const Folder parent = folder(parentId);
    if (parent.id == 0)
        throw LibraryError(cannotModifyFolder);
    checkFolderName(parentId, name, 0);
    // A new folder belongs where its parent does, so a user's subfolders stay his.
    return appendFolder(name.trimmed(), parent.type, parentId, true);
}

void LibraryService::renameFolder(int folderId, const QString &name)
{
    requireChange();
    const Folder f = folder(folderId);
    // Root folders are refused because group and user roots are recognised by name: a renamed one
    // would no longer match in folders() and its whole branch would vanish from view.
    if (f.id == 0 || f.parentId <= 0)
        throw LibraryError(cannotModifyFolder);
    checkFolderName(f.parentId, name, folderId);
    exec(QStringLiteral("UPDATE rbFolder SET Name = :p0 WHERE FolderId = :p1"), {name.trimmed(), folderId});
}

void LibraryService::moveFolder(int folderId, int newParentId)
{
    requireChange();
    // Dropping a folder on the bin is a delete. It is handled first because the target checks
    // below are meant for real folders.
    if (newParentId == RecycleBin) {
        deleteFolder(folderId);
        return;
    }
    const Folder f = folder(folderId);
    if (f.id == 0 || f.parentId <= 0)
        throw LibraryError(cannotModifyFolder);
    if (newParentId <= 0 || !isVisible(newParentId) || newParentId == folderId || newParentId == f.parentId)
        throw LibraryError(cannotMoveFolder);
    // Moving folder 7 below its own child 12 would cut both off from any root, and folders() would
    // then treat them as nobody's.
    if (folderTree().isCircularReference(folderId, newParentId))
        throw LibraryError(cannotMoveFolder);
    checkFolderName(newParentId, f.name, folderId);
    // Only the parent changes. Subfolders and items follow by themselves, and visibility goes by
    // the new root.
    exec(QStringLiteral("UPDATE rbFolder SET ParentId = :p0 WHERE FolderId = :p1"), {newParentId, folderId});
}

// Takes the whole branch: the items go to the bin and the folder rows are deleted. The items' old
// FolderId is overwritten and the folders are gone, so the bin is a flat list that does not know
// where a report came from.
void LibraryService::deleteFolder(int folderId)
{
    requireChange();
    const Folder f = folder(folderId);
    if (f.id == 0 || f.parentId <= 0)
        throw LibraryError(cannotDeleteFolder);
    QList<qint64> gone{folderId};
    // The keys are collected before the first delete, while the tree is still complete in the
    // table.
    gone << folderTree().collectNodeKeys(folderId);
    Engine::TransactionScope unit(m_database);
    // Taken once, so all items of the branch carry the same deletion time.
    const QDateTime now = QDateTime::currentDateTime();
    for (qint64 id : gone) {
        exec(QStringLiteral("UPDATE rbItem SET FolderId = :p0, Deleted = :p1 WHERE FolderId = :p2"), {RecycleBin, now, id});
        exec(QStringLiteral("DELETE FROM rbFolder WHERE FolderId = :p0"), {id});
    }
    // The moves and deletes of all folders are committed together, after the last one.
    unit.commit();
}

void LibraryService::moveItem(int itemId, int folderId)
{
    requireChange();
    if (folderId <= 0 && folderId != RecycleBin)
        throw LibraryError(cannotMoveReport);
    // The bin is exempt because it is a target of its own and not one of the user's folders.
    if (folderId != RecycleBin && !isVisible(folderId))
        throw LibraryError(cannotMoveReport);
    // Deleted is set only on the way into the bin. A move to a real folder writes null, so an item
    // taken out of the bin loses its deletion time.
    exec(QStringLiteral("UPDATE rbItem SET FolderId = :p0, Deleted = :p1 WHERE ItemId = :p2"),
         {folderId, folderId == RecycleBin ? QVariant(QDateTime::currentDateTime()) : QVariant(), itemId});
}

void LibraryService::renameItem(int itemId, const QString &name)
{
    requireChange();
    const QString trimmed = name.trimmed();
    const Item found = itemById(itemId);
    // An unknown item is passed over silently, even when the new name is empty.
    if (found.id == 0)
        return;
    if (trimmed.isEmpty())
        throw LibraryError(QStringLiteral("A report needs a name."));
    const Item other = item(trimmed, found.folderId);
    // Finding the item itself is no clash, so a change of case alone is allowed.
    if (other.id != 0 && other.id != itemId)
        throw LibraryError(QStringLiteral("There is already a report named \"%1\" in this folder.").arg(trimmed));
    exec(QStringLiteral("UPDATE rbItem SET Name = :p0 WHERE ItemId = :p1"), {trimmed, itemId});
}

void LibraryService::deleteItem(int itemId)
{
    requireChange();
    const Item found = itemById(itemId);
    if (found.id == 0)
        return;
    // Two stages: the first delete moves the item to the bin, a second one on the same item
    // removes the row.
    if (found.folderId == RecycleBin)
        exec(QStringLiteral("DELETE FROM rbItem WHERE ItemId = :p0"), {itemId});
    else
        moveItem(itemId, RecycleBin);
}

// Clears the bin for everyone, as items there are not separated by user.
void LibraryService::emptyRecycleBin()
{
    requireChange();
    exec(QStringLiteral("DELETE FROM rbItem WHERE FolderId = :p0"), {RecycleBin});
}

} // namespace ReportLibrary
