#pragma once

#include "toolkit/RecordNavigator.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTabWidget;
class QToolButton;
class TKindForm;

namespace Engine {
class DataSet;
}

namespace Toolkit {
class DataSource;
}

// The record window: the list of the kind's main records on the left (PanelA), the kind form's
// page control on the right (PanelControl, "NO ENTRIES" while it is hidden) and a top line with
// the navigator's buttons, the record counter and the attachment, e-mail and checklist buttons.
// At most one exists (instance()).
class TFSub : public QWidget
{
    Q_OBJECT
public:
    enum Mode { ListAndForm = 1, ListOnly = 2, FormOnly = 3 };

    // Builds the window for the kind (FormCreate); a failed creation is reported and
    // creationFailed() answers true.
    explicit TFSub(int kind, QWidget *parent = nullptr);
    ~TFSub() override;

    static TFSub *instance();

    bool creationFailed() const { return m_creationFailed; }
    int kind() const { return m_kind; }
    int displayMode() const { return m_displayMode; }
    TKindForm *kindForm() const { return m_form; }
    QTabWidget *pageControl() const { return m_pageControl; }
    QWidget *component(const QString &name) const; // the window's own or its kind form's

    void FormMode();
    void Position(int height, int width);
    void UpdateCounter(int mode);
    void UpdateSubCounter(int tab, Toolkit::RecordNavigator *subNavigator, int mode);
    void StartNewEntry();
    void NavigatorNavClick(Toolkit::RecordNavigator::Button button);
    void NavigatorSubNavClick(Toolkit::RecordNavigator::Button button);
    void AssignSubNavButtons(int tab, Toolkit::RecordNavigator *subNavigator);
    void AddDeleteOptions(bool mayChange);
    void DisplayAttachNbr();
    void DisplayAttachSubNbr(int tab);
    void PageControl1Change();
    // The child grid's current row changed: the child after-scroll rule and its attachment count.
    void DBSubGridChangeNode();

    // Attachments, e-mail and checklists of the main record and of the child rows (tab n), and
    // the main window's items that follow the record window.
    void AttachmentShow();
    void AttachmentSubShow(int tab);
    void EmailShow();
    void EmailSubShow(int tab);
    void btnChecklistClick();
    void ChecklistSubClick(int tab);
    void btnRefreshClick();
    // The sub-process entries of popProcess by Tag (11 to 19): shown with the caption, enabled or
    // not, with the hint; hidden all together; a chosen one runs its process.
    void SubProcessMenuEnable(int tag, const QString &caption, bool enabled, const QString &hint);
    void hideSubProcessEntries();
    void mnuSubProcessClick(int tag);
    QMenu *popProcess() const { return m_popProcess; }
    // Wires the child buttons of tab n to the window (the kind form outlives the window).
    void wireSubButtons(int tab);
    // The Item menu's "Add Child" and "Delete Child"; the Item menu and the display toggle.
    static void showChildItems(bool shown);
    static void enableDeleteChild(bool enabled);
    static void itemMenuEnabled(bool enabled);
    // FormDeactivate: the kind's save step, run when another sub-window of the area becomes
    // active or the area loses its active one while this window was active.
    void FormDeactivate();
    void watchActivation(QMdiArea &area, QMdiSubWindow *frame);
    // The close query; true when the window may close (it then gave the page control back).
    bool FormCloseQuery();

    Toolkit::RecordNavigator *Navigator() const { return m_navigator; }
    Toolkit::RecordNavigator *NavigatorSub() const { return m_navigatorSub; }
    QWidget *PanelA() const { return m_panelA; }
    QWidget *PanelControl() const { return m_panelControl; }
    QLabel *LRecCount() const { return m_recCount; }
    int activePageTag() const;

    // The list panel: the slot's list view shown in it (the views belong to the main window),
    // the grid filter's cancel picture and the list's tab filter.
    void showListView(QWidget *view);
    QWidget *listView() const { return m_listView; }
    void imgFilterCancelClick();
    void tbcTabFilterChange();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    void buildListPanel();
    void detachListViews();
    void placeListView();
    void restoreGridFilter();
    void handBackListViews();
    void wireTopButtons();
    void wireProcessMenu();
    QString mainRecordName() const;
    void FormCreate();
    void setUpSheets();
    void NavigatorBtnEnable();
    void moveMain(Engine::DataSet &main, Toolkit::RecordNavigator::Button button);
    void DeleteForm();
    qint64 mainCode() const;
    QToolButton *speedButton(int number) const;

    int m_kind;
    bool m_creationFailed = false;
    bool m_closed = false;
    bool m_counted = false; // counted in the open record windows
    int m_displayMode = ListAndForm;
    QSize m_savedSize;
    TKindForm *m_form = nullptr;
    QTabWidget *m_pageControl = nullptr;
    QWidget *m_panelA = nullptr;
    QWidget *m_panelControl = nullptr;
    QLabel *m_noEntries = nullptr;
    QLabel *m_recCount = nullptr;
    QLabel *m_attachCount = nullptr;
    QLabel *m_viewOnly = nullptr;
    QMenu *m_popProcess = nullptr;
    Toolkit::RecordNavigator *m_navigator = nullptr;
    Toolkit::RecordNavigator *m_navigatorSub = nullptr;
    QList<QMetaObject::Connection> m_subButtons;
    QMetaObject::Connection m_childScroll;
    QPointer<QWidget> m_listView;
    QPointer<QMdiSubWindow> m_frame;
    bool m_active = false;
};
