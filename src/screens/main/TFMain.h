#pragma once

#include "MainCommands.h"

#include "engine/MemTable.h"

#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QMdiArea;
class QMenu;
class QPrinter;
class QToolBar;
class QToolButton;
class KindLists;
class RecordWindowHost;
namespace Engine {
class DataSet;
}
namespace Toolkit {
class DBPictureView;
class DataGrid;
class DataTreeList;
class StatusBar;
struct GridOptions;
} // namespace Toolkit

// The program's main window: the menus and the two toolbars (Options, Windows with the record-
// kind selector), the work area that holds the one record window, the status bar, the timers
// (machine check, payroll synchronisation) and the help. Created once after the log-in and the
// data modules; lives until the program ends.
class TFMain : public QMainWindow
{
    Q_OBJECT
    friend struct MainCommandRunner;

public:
    // What the window reads beyond the program-wide state; every member may be left empty
    // (tests), and the modules found by name are used then.
    struct Links
    {
        Engine::DataSet *userList = nullptr;      // the security module's QUserList
        Engine::DataSet *reportItems = nullptr;   // the common module's TcomReportItem
        // The report library's custom entries (ItemId, Name, CustomDesc, MenuCategory); the
        // common module's query when empty.
        std::function<std::unique_ptr<Engine::DataSet>()> customReportQuery;
        // The light request of the machine check in server mode; none in local mode.
        std::function<void()> keepSessionsAlive;
    };

    explicit TFMain(QWidget *parent = nullptr);
    explicit TFMain(const Links &links, QWidget *parent = nullptr);
    ~TFMain() override;

    // The one main window, nullptr while there is none.
    static TFMain *instance();

    // Commands by number (menu items, buttons, popups and callers of other screens).
    void ActivateChoice(int command);

    // The selector's choice opens or brings forward its record screen.
    void COptionSelectChange();
    // The kind's record window is the open one.
    bool Check(int kind) const;
    void AssignAvailableScreens();
    void SetNavItems();
    void OptionsChange(int mode); // 0 enables the Item menu, 1 disables it
    void StatusBarWrite(const QString &text);
    // Empties the status line of an error it shows.
    void ClearStatusErrorLine();
    void DisplayChange(QAction *item, QToolBar *toolbar);
    void ReloadEmailSettings();
    void AppMultiInstance();
    void ReportShow(int reportCode = 0, int rowLimit = 0);
    void GraphShow();
    void ReportBuilderShow();

    // The machine check's tick (also run by the timer every 60 seconds).
    void tmCheckMachinerTimer();
    // Help: the file for a context, the control-by-name list, the help event.
    void DetermineHelpFile(int context);
    int DetermineControl(const QString &name) const; // index in HelpContextList, -1 when none
    int DetermineControlHelpContext(int index);
    bool FormHelp(int context);

    // The report library's entries of the Reports menu.
    void SetCustomReportItems();
    void ClearCustomReportItems();
    QMenu *CreateMenuItems(QMenu *parent, const QString &category, QAction *insertBefore);
    void CustomReportClick(QAction *item);
    void RunCustomReport(const QString &name, int mode, bool show);

    // The lists' services. The list popup opens for one list, the popup component, which
    // the popup's commands work on.
    void popupListMenu(QWidget *list, const QPoint &globalPosition);
    QWidget *popupComponent() const;
    void setPopupComponent(QWidget *list);
    void GridMenuPopup();
    void GridMouseUp(QWidget *list, const QPoint &globalPosition);
    // The list popup and footer menu of a list made by a screen (child grids, other screens).
    void HookListEvents(QWidget *list);
    void AssignGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const Toolkit::GridOptions &options);
    // The footer menu of a grid or tree list, for the column at that position of its columns.
    void showFooterMenu(QWidget &list, int column, const QPoint &globalPosition);
    void SetPopupItems(QWidget &list, int column);
    void FooterChange(int summaryKind);
    // A numeric column a tree list shows sums its rows in the footer.
    void TreeShowColumn(Toolkit::DataTreeList &tree, int column);
    void ToggleSmartGrid();
    void SaveToIniFileCustom(QWidget &list); // a grid or a tree list
    void PrintList(QPrinter &printer);       // the popup component
    void AssignGridFilter(int n, bool silent, const QString &section, QWidget *form, Engine::DataSet *table);
    void AssignGridSort(int n, bool listMode, const QString &section, Engine::DataSet *table);
    void AssignTabFilter(QWidget *list);
    void FilterChanged();

    // The picture fields (TFMainPictures.cpp). The popup's commands work on the picture the
    // popup or the click was on, the picture component.
    void SetImageDefaults(Toolkit::DBPictureView &view);
    void DBImageClick(Toolkit::DBPictureView &view);
    void popGraphicsPopup(Toolkit::DBPictureView &view);
    void ShowGraphicManipulate(Toolkit::DBPictureView &view);
    Toolkit::DBPictureView *pictureComponent() const;
    void setPictureComponent(Toolkit::DBPictureView *view);
    // Load New and Save To after their file dialogs; false with the reason reported.
    bool loadPictureFile(const QString &path);
    bool savePictureFile(const QString &path);
    // Scan: false when nothing was scanned (no device: nothing is said).
    bool scanPicture();
    // A picture from the scanner, the source chosen when there are several; null when none.
    static QImage acquirePicture(QWidget *parent);
    // The file dialogs' filters: the formats this installation reads and writes.
    static QString pictureReadFilter();
    static QString pictureWriteFilter();

    // The parts others reach.
    QMdiArea *workArea() const { return m_area; }
    Toolkit::StatusBar *statusBar1() const { return m_statusBar; }
    QComboBox *selector() const { return m_selector; }
    QToolBar *optionsToolBar() const { return m_options; }
    QToolBar *screensToolBar() const { return m_screens; }
    QAction *item(const QString &name) const; // a menu item, button or popup item by name
    QMenu *menu(const QString &name) const;
    RecordWindowHost &recordWindows() const { return *m_host; }
    KindLists &lists() const { return *m_lists; }
    QTimer &machineCheckTimer() { return m_tmCheckMachineId; }
    QTimer &payrollTimer() { return m_tmCustom1; }
    const QStringList &helpContextList() const { return HelpContextList; }
    Engine::MemTable &memForm() { return m_memForm; }
    Engine::MemTable &memTab() { return m_memTab; }

    // The program-wide values of the options the window reads when it is created.
    struct Values
    {
        // Section "Report": the listing reports' page furniture.
        QString TitleAlign, DateText, DateAlign, PageText, PageAlign, CompanyText, CompanyAlign, IconAlign;
        bool DateFlag = true, PageFlag = true, CompanyFlag = true, IconFlag = true;
        QString MoneyFormat, NumberFormat, FloatFormat, DateFormat, ReportExportPath;
        bool AlternateRow = true, RichTextAsImage = false;
        // Section "OptionsCustom": field aliases, e-mail, proxy, payroll.
        bool FieldDefinitions = false;
        bool EmailActive = false;
        bool EmailFunctionsAllowed = false;
        int EmailMode = 2;
        QString EmailUserName;
        int EmailSendInterval = 5, EmailProcessInterval = 60, EmailChangeInterval = 15, EmailIgnoreAfter = 7;
        bool UseProxy = false;
        QString ProxyAddress, ProxyPort, ProxyUser;
        int PayrollRefreshRate = 1;
    };
    static Values &values();
    // The proxy password of the options, opened from its sealed form when a connection needs it;
    // never kept, shown or logged. A value that does not open is an error naming the key file,
    // never the value.
    static QString ProxyPassword();

    // The status bar's first panel follows the window's width (also asked by the graph viewer).
    void ResizeScreen();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool closesRecordWindow(QObject *watched, QEvent *event);
    bool event(QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void ResetStartState();
    void ReadReportValues();
    void ReadEmailValues();
    void ReadConnectionValues();
    void BuildHelpContextList();
    void AssignTableHooks();
    void DockStationResize();
    void AppOnHint(const QString &hint);
    void AppEvents1Idle();
    void MenuSet();
    void IconSet();
    int IconSetDo(QAction *button, bool show, int position);
    bool ruleHolds(const MainCommands::VisibilityRule &rule) const;
    void runCommand(int command);
    bool closeRecordWindowFirst();
    void openSelectorItem(int index);
    void toggleWhatsThis();
    void showHelpContents();
    void showCalculator();
    void switchListView(int mode);
    void createTopLevel();
    void expandLists(bool expand);
    void bindFooterMenu();
    // The security module's QUserList, or the one the links gave.
    Engine::DataSet *userList() const;
    bool postListEdits();
    void switchDisplay(int command);
    void runListCommand(int command);
    void runFilterCommand(int n);
    void runSortCommand(int n);
    void runTabFilterCommand(int n);
    void runPictureCommand(int command);
    bool changePicture(const QImage &picture);
    void undoPicture();

    Links m_links;
    QMdiArea *m_area;
    Toolkit::StatusBar *m_statusBar;
    QToolBar *m_options = nullptr;
    QToolBar *m_screens = nullptr;
    QComboBox *m_selector = nullptr;
    QHash<QString, QAction *> m_items; // by upper-case name
    QHash<QString, QMenu *> m_menus;
    std::unique_ptr<RecordWindowHost> m_host;
    std::unique_ptr<KindLists> m_lists;
    Engine::MemTable m_memForm;
    Engine::MemTable m_memTab;
    QStringList HelpContextList;
    QTimer m_tmCheckMachineId;
    QTimer m_tmCustom1;
    bool m_shown = false;
    bool m_closing = false;
    QPointer<QWidget> m_popupList;
    int m_footerColumn = -1;
    QPointer<Toolkit::DBPictureView> m_pictureView;
    QPointer<Toolkit::DBPictureView> m_undoView; // the picture the one undo step belongs to
    QImage m_undoPicture;
};
