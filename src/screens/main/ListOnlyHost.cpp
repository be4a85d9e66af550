/*
 * Shows one record kind as a bare list inside an MDI sub-window and closes it again after posting
 * pending edits. Create opens the kind's tables, builds a panel in a sub-window and lets KindLists
 * supply the view that showListView places there. Whether the main window or the sub-window's own
 * button asks, closing runs through Close. The views belong to KindLists and are only lent to the
 * panel, so takeBack must run before the panel is destroyed. The current slot and main table are
 * shared through ScreenState.
 */
#include "ListOnlyHost.h"

#include "KindLists.h"
#include "ModuleLookup.h"
#include "ScreenState.h"
#include "TFMain.h"

#include "data/edits/TransactionProcess.h"
#include "data/modules/CustomTables.h"
#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "shared/DataModule.h"
#include "toolkit/DataSource.h"

#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>


namespace {

// The sub-window's own close button runs the host's close, which may refuse.
class CloseFilter : public QObject
{
public:
    CloseFilter(QObject *parent, std::function<bool()> close)
        : QObject(parent)
        , m_close(std::move(close))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While the callback runs, m_closing lets a nested close event pass to the window instead
        // of starting a second close.
        if (event->type() == QEvent::Close && !m_closing) {
            m_closing = true;
            const bool closed = m_close();
            m_closing = false;
            if (!closed)
                event->ignore();
            // The event is consumed even after a successful close, because the host has already
            // hidden the window and scheduled its deletion.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_close;
    bool m_closing = false;
};

} // namespace

ListOnlyHost::ListOnlyHost(TFMain &main)
    : m_main(main)
{
}

ListOnlyHost::~ListOnlyHost()
{
    // Views still inside the panel would be deleted with the window. This needs the lists alive,
    // so the host must be destroyed before them.
    if (m_window) {
        m_main.lists().takeBack();
        delete m_window;
    }
}

bool ListOnlyHost::Create(QMdiArea &area, int kind)
{
    if (TCustomTables *custom = TCustomTables::instance())
        custom->OpenTables(QStringLiteral("Screen"), kind);
    if (Toolkit::DataSource *source = m_main.lists().mainSource(kind))
        ScreenState::instance().CurrentMainTable = source->dataSet();
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("PanelA"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_panel = panel;
    m_window = area.addSubWindow(panel);
    m_window->setObjectName(QStringLiteral("FSub"));
    // addSubWindow makes its wrapper delete itself on close. With that off, the window's lifetime
    // is decided by Close and the destructor.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_window->installEventFilter(new CloseFilter(m_window, [this] {
        const bool closed = Close();
        if (closed)
            m_main.OptionsChange(1);
        return closed;
    }));
    m_window->setWindowTitle(TovrinCommon::FormInfo[kind].Name);
    m_kind = kind;
    TovrinCommon::FormInfo[kind].Open = true;
    AppState::instance().openRecordWindows = 1;

    ScreenState &screen = ScreenState::instance();
    const int slot = screen.CurrentKindSlot;
    // Slots count from 1 and the array from 0, so slot 3 reads ListViewMode[2]. Slot 0 or one
    // above 15 falls back to the grid.
    const int mode = slot >= 1 && slot <= ScreenState::Slots ? screen.ListViewMode[slot - 1] : 0;
    KindLists &lists = m_main.lists();
    // AssignView comes first because a view is made on first use, and view() gives nullptr until
    // then.
    lists.AssignView(mode);
    if (QWidget *view = lists.view(slot, mode))
        showListView(view);
    m_window->showMaximized();
    return true;
}

void ListOnlyHost::Swap(int kind)
{
    if (m_window && kind == m_kind) {
        m_window->show();
        m_window->raise();
        m_window->setFocus();
    }
}

bool ListOnlyHost::Close()
{
    if (!m_window)
        return true;
    const DataRules::PostOutcome outcome = DataRules::PostPending(DataRules::kindPostOrder(m_kind), ModuleLookup::dataSet,
                                                                  QStringLiteral("(PRG) SubForm.FormCloseQuery"));
    if (!outcome.posted)
        return false;
    ScreenState &screen = ScreenState::instance();
    const int slot = screen.CurrentKindSlot;
    // Runs before closed() sets the slot to 0. With an inactive or empty table the slot keeps the
    // code stored earlier.
    if (slot >= 1 && slot <= ScreenState::Slots && screen.CurrentMainTable && screen.CurrentMainTable->isActive()
        && !screen.CurrentMainTable->isEmpty())
        screen.LastRecordCode[slot - 1] = screen.CurrentMainTable->fieldByName(QStringLiteral("Code"))->asInteger();
    m_main.lists().takeBack();
    m_window->deleteLater(); // it may be the one asking
    m_window->hide();
    // Deletion is deferred, so the pointer is cleared by hand: window() reports nullptr at once
    // and a second Close returns true.
    m_window = nullptr;
    closed();
    return true;
}

void ListOnlyHost::closed()
{
    if (m_kind > 0)
        TovrinCommon::FormInfo[m_kind].Open = false;
    m_kind = 0;
    AppState::instance().openRecordWindows = 0;
    AppState::instance().currentRecordKind = 0;
    ScreenState::instance().CurrentKindSlot = 0;
}

QWidget *ListOnlyHost::window() const
{
    return m_window;
}

void ListOnlyHost::Navigate(Move move)
{
    Engine::DataSet *table = ScreenState::instance().CurrentMainTable;
    if (!table || !table->isActive())
        return;
    switch (move) {
    case Move::First:
        table->first();
        break;
    case Move::Prior:
        table->prior();
        break;
    case Move::Next:
        table->next();
        break;
    case Move::Last:
        table->last();
        break;
    case Move::Cancel:
        table->cancel();
        break;
    case Move::Insert:
    case Move::Delete:
        WindowOpeners::NotAvailable();
        break;
    }
}

void ListOnlyHost::SubNavigate(SubMove)
{
    WindowOpeners::NotAvailable();
}

void ListOnlyHost::AttachmentShow()
{
    WindowOpeners::open(QStringLiteral("FAttachment"));
}

void ListOnlyHost::StartNewEntry()
{
    WindowOpeners::NotAvailable();
}

void ListOnlyHost::Position(const QRect &freeArea)
{
    // Create shows the window maximised, so this takes effect only once it has been restored.
    if (m_window && !m_window->isMaximized())
        m_window->setGeometry(freeArea);
}

bool ListOnlyHost::PostPendingEdit()
{
    return DataRules::PostPending(DataRules::kindPostOrder(m_kind), ModuleLookup::dataSet, QStringLiteral("(PRG) MainForm.ReportShow"))
        .posted;
}

QWidget *ListOnlyHost::listPanel() const
{
    return m_panel;
}

void ListOnlyHost::showListView(QWidget *view)
{
    if (!m_panel || !view)
        return;
    auto *layout = static_cast<QVBoxLayout *>(m_panel->layout());
    // The panel's children include its layout, which the cast filters out.
    for (QObject *child : m_panel->children())
        if (auto *other = qobject_cast<QWidget *>(child); other && other != view)
            other->hide();
    if (view->parentWidget() != m_panel)
        view->setParent(m_panel);
    if (layout->indexOf(view) < 0)
        layout->addWidget(view);
    // setParent hides a widget, so a view that has just moved needs an explicit show.
    view->show();
}
