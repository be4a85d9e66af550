#pragma once

#include "RecordWindowHost.h"

#include <QPointer>

class QMdiSubWindow;

// The main window's record window until the record-window unit installs its own: a sub-window
// that shows the kind's list alone, with the list's navigation. Adding, deleting and the other
// record commands are not available in it.
class ListOnlyHost : public RecordWindowHost
{
public:
    explicit ListOnlyHost(TFMain &main);
    ~ListOnlyHost() override;

    bool Create(QMdiArea &area, int kind) override;
    void Swap(int kind) override;
    bool Close() override;
    QWidget *window() const override;
    int openKind() const override { return m_kind; }
    void Navigate(Move move) override;
    void SubNavigate(SubMove move) override;
    void AttachmentShow() override;
    void FormMode() override {}
    void StartNewEntry() override;
    void Position(const QRect &freeArea) override;
    bool PostPendingEdit() override;
    QWidget *listPanel() const override;
    void setDeleteButtonEnabled(bool enabled) override { m_deleteEnabled = enabled; }
    bool deleteButtonEnabled() const override { return m_deleteEnabled; }
    void showListView(QWidget *view) override;

private:
    void closed();

    TFMain &m_main;
    QPointer<QMdiSubWindow> m_window;
    QPointer<QWidget> m_panel;
    int m_kind = 0;
    bool m_deleteEnabled = false;
};
