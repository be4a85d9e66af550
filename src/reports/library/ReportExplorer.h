#pragma once

#include "ExplorerRules.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

namespace ReportLibrary {

class ReportBuilderHost;
class LibraryService;

// The report explorer: the user's folders on the left, the reports of the selected folder on
// the right, with the commands the folder rules allow. Its place, view and last selection are
// kept in "ReportExplorer.ini" of the program's configuration folder.
class ReportExplorer : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int NodeFolderRole = Qt::UserRole;
    static constexpr int BinFullRole = Qt::UserRole + 1;

    explicit ReportExplorer(ReportBuilderHost &host, QWidget *parent = nullptr);
    ~ReportExplorer() override;

    // Makes the host show this window (one for the program).
    static void install();
    // The explorer window, when one is open.
    static ReportExplorer *current();
    // The file dialogs, replaceable for tests: (caption, proposed name) → file, empty on Cancel.
    using FileChooser = std::function<QString(const QString &caption, const QString &proposed)>;
    static void setFileChoosers(FileChooser open, FileChooser save);
    static QString settingsFile();

    void buildTree();
    void selectFolder(int folderId);
    int selectedFolder() const;
    QStringList selectedItems() const;
    void selectItems(const QStringList &names);
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *list() const { return m_list; }
    QString title() const;
    QString statusText() const;
    QString sizeText() const;
    QAction *action(const QString &name) const; // by objectName
    // List shows the names only; details shows name, size, type and date with the header.
    void setViewList(bool list);
    bool viewList() const;
    // The list's sort: the column numbered from 1, negative when descending.
    int sortMode() const { return m_sortMode; }
    void setSortMode(int mode);

    void newFolder();
    // Opens the designer on a new report of the selected folder.
    void newReport();
    void deleteSelected();
    void previewSelected();
    void printSelected();
    void customSelected();
    void importReport();
    void exportReport();
    void emptyRecycleBin();
    // What a drop on a folder node does.
    void moveFolderTo(int folderId, int targetId);
    void moveItemsTo(const QStringList &names, int targetId);
    void upOneLevel();
    // The about box: the explorer, the program's version and the template format it writes.
    void about();

protected:
    void changeEvent(QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void applyRules();
    void refreshBinPicture();
    void fillList(int folderId);
    void updateStatus();
    void openItem();
    void runItem(const QString &deviceType);
    void folderRenamed(QTreeWidgetItem *node);
    QTreeWidgetItem *nodeOf(int folderId) const;
    ExplorerSelection selection() const;
    void setCaption();
    void loadState();
    void saveState() const;

    ReportBuilderHost &m_host;
    LibraryService &m_library;
    QTreeWidget *m_tree = nullptr;
    QTreeWidget *m_list = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_sizePanel = nullptr;
    QLabel *m_countPanel = nullptr;
    bool m_building = false;
    int m_sortMode = 1;
    int m_columnWidths[4] = {};
};

} // namespace ReportLibrary
