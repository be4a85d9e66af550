#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

class TreeService;
namespace Engine {
class Database;
}

namespace ReportLibrary {

// Folder numbers with a meaning of their own.
inline constexpr int RootFolder = 0;     // the "All Folders" node: no row
inline constexpr int RecycleBin = -2;    // items moved out of their folders
inline constexpr int ReportItem = 1;     // rbItem.ItemType of a report layout
inline constexpr int DataDefinitionItem = 3;

struct Folder
{
    int id = 0;
    QString name;
    int parentId = 0;
    bool canDelete = false;
    QString type; // "C" common, "G" group, "U" user, "E" e-mail, "L" integrated
};

struct Item
{
    int id = 0;
    int folderId = 0;
    QString name;
    int size = 0;
    int itemType = ReportItem;
    QDateTime modified;
    QDateTime deleted;
    QString dataViewName;
};

// Whose library it is: the user, his group (empty for none) and his two designer rights.
struct LibraryUser
{
    QString code;
    QString group;
    bool designer = false; // may design, import, export and change the library
    bool viewOnly = false; // may only preview and print

    bool mayChange() const { return designer && !viewOnly; }
    // The logged-in user, from the administration services.
    static LibraryUser current();
};

// A refused library operation: the text is the user's message.
class LibraryError : public std::exception
{
public:
    explicit LibraryError(QString text) : m_text(std::move(text)), m_utf8(m_text.toUtf8()) {}
    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

// The report library over rbFolder and rbItem on the common database, without any widget: the
// root folders, the folders a user may see, and the folder and item operations the explorer
// offers, each checking the folder rules and the user's rights itself.
class LibraryService
{
public:
    LibraryService(Engine::Database *database, LibraryUser user);

    Engine::Database *database() const { return m_database; }
    const LibraryUser &user() const { return m_user; }

    // The root folders' names and types in the order they are made.
    static QList<QPair<QString, QString>> rootFolders(const QString &userCode, const QString &group);
    // Makes the missing root folders (looked up by name, type and parent 0); returns how many.
    int ensureRootFolders();
    // Appends a folder with CanDelete false; its number.
    int CreateNewFolder(const QString &name, const QString &type, int parentId);

    // Every folder the user sees, in stored order: the roots of his kinds and whatever lies
    // under them. A folder whose parent is missing is nobody's and hidden.
    QList<Folder> folders() const;
    bool isVisible(int folderId) const;
    Folder folder(int folderId) const; // id 0 when not seen
    // The names from the top-level folder down to the folder.
    QStringList path(int folderId) const;
    bool hasSubfolders(int folderId) const;

    QList<Item> items(int folderId) const;
    Item item(const QString &name, int folderId) const; // id 0 when missing
    bool binHoldsItems() const;
    // The folder of the first item of that name outside folder 1 (the e-mail merge's default
    // template); 0 when there is none.
    int folderOfNamedItem(const QString &name) const;
    // The item's DataViewName is not empty.
    bool isCustomReport(const QString &name, int folderId) const;

    // Folders. A new folder takes its parent's type; names are unique in a parent (any case).
    QString newFolderName(int parentId) const;
    int addFolder(int parentId, const QString &name);
    void renameFolder(int folderId, const QString &name);
    void moveFolder(int folderId, int newParentId);
    // Its items and those of its subfolders go to the recycle bin; the folders go.
    void deleteFolder(int folderId);

    // Items.
    void moveItem(int itemId, int folderId);
    void renameItem(int itemId, const QString &name);
    void deleteItem(int itemId); // to the recycle bin; from the bin, for good
    void emptyRecycleBin();

    // Throws LibraryError unless the user may change the library.
    void requireChange() const;

private:
    QList<Folder> allFolders() const;
    int appendFolder(const QString &name, const QString &type, int parentId, bool canDelete);
    TreeService folderTree() const;
    Item itemById(int itemId) const;
    void checkFolderName(int parentId, const QString &name, int exceptId) const;
    void requireOwnFolder(int folderId) const;
    void exec(const QString &sql, const QVariantList &values) const;

    Engine::Database *m_database;
    LibraryUser m_user;
};

} // namespace ReportLibrary
