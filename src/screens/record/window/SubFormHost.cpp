/*
 * Lets the main window drive the record window through the RecordWindowHost interface. Create puts
 * a TFSub into a frame of the work area, Close asks it and lets it go, and the calls between are
 * passed on while a window exists. The host holds one window at a time, so another kind needs
 * Close before Create. install sets up the services and routines first and the host factory last.
 */
#include "SubFormHost.h"

#include "LinkedWindows.h"

#include "RecordEntrySteps.h"
#include "RecordWindowRoutines.h"
#include "RecordWindowWiring.h"
#include "SubFormServices.h"
#include "TFSub.h"

#include "engine/DataSet.h"
#include "foundation/ErrorReport.h"
#include "platform/AppState.h"
#include "screens/main/RecordWindowHost.h"
#include "screens/record/handlers/FormHandlers.h"

#include "toolkit/DataSource.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace {

class SubFormHost : public RecordWindowHost
{
public:
    bool Create(QMdiArea &area, int kind) override
    {
        auto *window = new TFSub(kind);
        // The constructor reports failure through this flag. The window has no frame yet, so it
        // must be deleted here.
        if (window->creationFailed()) {
            delete window;
            return false;
        }
        // The frame becomes the window's parent, and with WA_DeleteOnClose closing the frame
        // destroys both.
        m_frame = area.addSubWindow(window);
        m_frame->setAttribute(Qt::WA_DeleteOnClose);
        m_window = window;
        window->watchActivation(area, m_frame);
        window->show();
        return true;
    }

    void Swap(int kind) override
    {
        // Brings the window forward only when it already shows the wanted kind. For another kind
        // nothing happens here.
        if (m_window && m_window->kind() == kind && m_frame) {
            m_frame->raise();
            m_frame->setFocus();
        }
    }

    bool Close() override
    {
        if (!m_window)
            return true;
        // The window may refuse, for instance over an edit it cannot finish; then nothing has been
        // changed and the host keeps it.
        if (!m_window->FormCloseQuery())
            return false;
        // The frame goes at the next turn of the event loop; the host has no window from now on,
        // so the next kind can open at once.
        QPointer<QMdiSubWindow> frame = m_frame;
        TFSub *window = m_window;
        // Cleared before the frame closes, so code that runs during the close finds openKind() 0
        // and no window.
        m_frame = nullptr;
        m_window = nullptr;
        // The frame takes the window with it. Without a frame nothing else would delete the
        // window, so it is done directly.
        if (frame)
            frame->close();
        else
            delete window;
        return true;
    }

    QWidget *window() const override { return m_window; }
    void UpdateCounter(int mode) override
    {
        if (m_window)
            m_window->UpdateCounter(mode);
    }
    int openKind() const override { return m_window ? m_window->kind() : 0; }

    void Navigate(Move move) override
    {
        using Nav = Toolkit::RecordNavigator;
        // Indexed by the number of the Move value, so the order must match that enum. A new move
        // needs its button at the same position, or the index picks the wrong one or runs past the
        // end.
        static const Nav::Button buttons[] = {Nav::First, Nav::Prior, Nav::Next, Nav::Last,
                                              Nav::Insert, Nav::Cancel, Nav::Delete};
        if (m_window)
            m_window->NavigatorNavClick(buttons[int(move)]);
    }

    void SubNavigate(SubMove move) override
    {
        if (m_window)
            m_window->NavigatorSubNavClick(move == SubMove::Insert ? Toolkit::RecordNavigator::Insert
                                                                   : Toolkit::RecordNavigator::Delete);
    }

    void AttachmentShow() override
    {
        if (!m_window)
            return;
        // The button is known here only as a QWidget, so its click slot is called by name. This
        // runs the same handler as a user's click.
        if (auto *attach = m_window->findChild<QWidget *>(QStringLiteral("SpeedButton8")))
            QMetaObject::invokeMethod(attach, "click");
    }

    void FormMode() override
    {
        if (m_window)
            m_window->FormMode();
    }

    void StartNewEntry() override
    {
        if (m_window)
            m_window->StartNewEntry();
    }

    void Position(const QRect &freeArea) override
    {
        if (m_window)
            m_window->Position(freeArea.height(), freeArea.width());
    }

    bool PostPendingEdit() override
    {
        Engine::DataSet *main = m_window && m_window->Navigator()->dataSource()
                                    ? m_window->Navigator()->dataSource()->dataSet()
                                    : nullptr;
        // With no open dataset there is nothing to post, and the caller may go on.
        if (!main || !main->isActive())
            return true;
        if (main->state() == Engine::DataSetState::Edit || main->state() == Engine::DataSetState::Insert) {
            try {
                m_window->Navigator()->dataSource()->post();
            } catch (...) {
                // The error is shown here and does not travel further; the caller learns of it
                // only through false.
                TovrinCommon::CallError(TovrinCommon::routineErrorText(
                    QStringLiteral("SubForm.PostPendingEdit"), TovrinCommon::exceptionMessage(std::current_exception())));
                return false;
            }
        }
        // A post can return without an exception and still leave the row in edit. Only Browse
        // counts as done, so other states also answer false.
        return main->state() == Engine::DataSetState::Browse;
    }

    QWidget *listPanel() const override { return m_window ? m_window->PanelA() : nullptr; }

    void setDeleteButtonEnabled(bool enabled) override
    {
        if (QWidget *button = deleteButton())
            button->setEnabled(enabled);
    }

    bool deleteButtonEnabled() const override
    {
        QWidget *button = deleteButton();
        return button && button->isEnabled();
    }

    void showListView(QWidget *view) override
    {
        if (m_window)
            m_window->showListView(view);
    }

private:
    QWidget *deleteButton() const
    {
        // Found by object name at each call, since the button goes with its window. Without a
        // window the delete button counts as disabled.
        return m_window ? m_window->findChild<QWidget *>(QStringLiteral("SpeedButton7")) : nullptr;
    }

    // Both pointers turn null by themselves when the user closes the frame, which is why each call
    // checks them first.
    QPointer<TFSub> m_window;
    QPointer<QMdiSubWindow> m_frame;
};

} // namespace

namespace RecordWindow {

void install()
{
    SubFormServices::installOnce();
    installRoutines();
    installLinkedWindows();
    RecordEntrySteps::install();
    FormHandlers::install();
    // Set last, so a host made by the factory finds the services and routines already in place.
    RecordWindowHost::setFactory([](TFMain &) { return std::make_unique<SubFormHost>(); });
}

} // namespace RecordWindow
