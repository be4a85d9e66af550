#pragma once

#include "SecurityEntries.h"
#include "SecurityRules.h"

#include "foundation/Rights.h"

#include <QDialog>
#include <QMap>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QListWidgetItem;
class TSecurityTables;

namespace Engine {
class DataSet;
}
namespace Toolkit {
class DataSource;
class DataTreeList;
} // namespace Toolkit

namespace Admin {

// The datasets the security screen works on. users is the screen's list (TcomUser, whose
// scroll and post events the security module forwards while the screen is open); lookup is a
// second cursor on the same table, the source of copies. The custom database's tables are
// optional: without them the choosers and the employee link stay disabled.
struct SecurityCursors
{
    Engine::DataSet *users = nullptr;     // TcomUser
    Engine::DataSet *groups = nullptr;    // QGroupList
    Engine::DataSet *lookup = nullptr;    // FcomUserLookup
    Engine::DataSet *userList = nullptr;  // QUserList
    Engine::DataSet *access = nullptr;    // UserAccess
    Engine::DataSet *locations = nullptr; // Code, NameWithParents, in name order
    Engine::DataSet *areas = nullptr;     // Code, NameWithParents, in name order
    Engine::DataSet *employees = nullptr; // contacts: Code, FullName (or Name), Type

    // The security module's cursors.
    static SecurityCursors of(TSecurityTables &module);
};

// "Security": users and groups in a tree on the left; their rights, view scope and chosen
// locations and areas on six pages on the right. An entry is saved when the list leaves it
// and when the screen closes; the logged-in user's own entry and group save nothing.
class TFSecurity : public QDialog
{
    Q_OBJECT
public:
    explicit TFSecurity(const SecurityCursors &cursors, QWidget *parent = nullptr);
    ~TFSecurity() override;

    // Created, shown modally and freed by the main window's security command.
    static void Execute(const SecurityCursors &cursors, QWidget *parent = nullptr);

    enum Page { General = 0, Screens, Reports, Processes, Options, Tools, PageCount };

    // Screen state.
    QString EditedRights; // the rights of the entry shown, edited in place
    bool SaveAllowed = false;
    QString NewUserCode; // the user added last, until first saved with a linked employee
    int ViewWhichValue = 1;

    // The dialogs the commands open; tests replace them. userDialog: the user dialog in mode 1
    // (name in-out, password in: the stored hash or empty, out: the typed one), 1 after OK.
    // groupDialog: "Group Details" (name in-out, preset kind "G"/"U", copyFrom in-out), 1 after OK.
    std::function<int(QString &name, QString &password)> userDialog;
    std::function<int(QString &name, const QString &copyType, QString &copyFrom)> groupDialog;

    // Menu commands (SecurityRules::Command); each checks the selected entry itself.
    void runCommand(int command);
    QAction *commandAction(int command) const { return m_actions.value(command); }
    void updateCommands();

    // The user table's events, forwarded by the security module while the screen is open.
    void BeforeScroll();
    void AfterScroll();
    void AfterPost();

    // Closing: the entry shown is saved, the forwarding stops.
    void done(int result) override;

    // Controls, by the names the screen gives them.
    Toolkit::DataTreeList *tlUsers = nullptr;
    QLabel *lblCode = nullptr;
    QLabel *lblType = nullptr;
    QLabel *lblLastAccess = nullptr;
    QLabel *lblNote = nullptr;
    QToolButton *btnUser = nullptr;
    QToolButton *btnGroup = nullptr;
    QTabWidget *pcSecurity = nullptr;
    QCheckBox *cbPartOfGroup = nullptr;
    QComboBox *lcGroup = nullptr;
    QCheckBox *cbUserLink = nullptr;
    QComboBox *lcLinkedTo = nullptr;
    QCheckBox *rightBox(int position) const { return m_rightBoxes.value(position); }
    QCheckBox *viewBox(SecurityRules::ViewBox box) const { return m_viewBoxes.value(int(box)); }
    QSpinBox *seSecurityLevel = nullptr;
    QCheckBox *cbLevelBelow = nullptr;
    QPushButton *btnLocations = nullptr;
    QCheckBox *cbOverrideGroup = nullptr;
    QCheckBox *cbAllAreas = nullptr;
    QCheckBox *cbSelectedAreas = nullptr;
    QPushButton *btnAreas = nullptr;
    QTreeWidget *lvScreens = nullptr; // caption, "View", "Allow Edits"
    QTreeWidget *lvTabs = nullptr;
    QListWidget *lvReports = nullptr;
    QListWidget *lvProcesses = nullptr;
    QListWidget *lvOptionGroups = nullptr;
    QListWidget *lvOptions = nullptr;
    QListWidget *lvTools = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    QWidget *buildGeneralPage();
    QWidget *buildScreensPage();
    QWidget *buildListPage(QListWidget *&list, const QString &name, const QString &caption, Rights::Page page);
    QWidget *buildOptionsPage();
    void buildMenus();
    void fillGroups();
    void fillEmployees();

    QString entryCode() const;
    QString entryType() const;
    bool entryTakesGroupRights() const;

    void enterEntry();
    void leaveEntry();
    void showPage();
    void pageChanged(int index);
    void copyPageMarks(int page);
    void showGeneralMarks();
    void showListMarks(QListWidget *list, int firstPosition);
    void showScreenMarks();
    void showTabs();
    void showOptionPages();
    void showViewScope();
    void showAreaOptions();
    SecurityEntries::EntrySettings shownSettings() const;
    void applySettings(const SecurityEntries::EntrySettings &settings);

    void viewBoxClicked(SecurityRules::ViewBox box, bool ticked);
    void partOfGroupClicked(bool ticked);
    void groupChosen(int index);
    void tabMarkChanged(QTreeWidgetItem *item, int column);
    void optionPageMarkChanged(QListWidgetItem *item);

    void leaveGroup();
    void linkChosen(int index);
    void addUser();
    void modifyPassword();
    void deleteUser();
    void emailSettings();
    void addGroup();
    void deleteGroup();
    void chooseEntries(int keyType);
    // Runs body with the scroll handlers held off, then shows the current entry again.
    void whileBusy(const std::function<void()> &body);
    void closeScreen();

    SecurityCursors m_cursors;
    Toolkit::DataSource *m_usersSource = nullptr;
    QMap<int, QCheckBox *> m_rightBoxes;
    QMap<int, QCheckBox *> m_viewBoxes;
    QMap<int, QAction *> m_actions;
    SecurityRules::ViewScope m_scope;
    int m_currentPage = General;
    qint64 m_contactCode = 0; // the linked employee of the entry shown
    bool m_loading = false; // controls are being filled: their signals change nothing
    bool m_closed = false;
};

} // namespace Admin
