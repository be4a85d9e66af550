#pragma once

#include <QDialog>

#include <memory>

class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFProcessCustom;

// The Processes window: the tree of the processes on the left, the chosen process's panel,
// lent by the panel holder, on the right, and the Process button that runs it.
class TFProcess : public QDialog
{
    Q_OBJECT
public:
    explicit TFProcess(QWidget *parent = nullptr);
    ~TFProcess() override;

    TFProcessCustom &holder() { return *m_holder; }
    QTreeWidget *ProcessTreeView() const { return m_tree; }
    QToolButton *BtnProcess() const { return m_process; }
    QWidget *pnlProcess() const { return m_panelArea; }

    // The node of a process number (0 the root).
    QTreeWidgetItem *node(int number) const;
    // The Process button's click: confirmation, then the run under the busy cursor.
    void BtnProcessClick();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void done(int result) override;

private:
    void FormCreate();
    void nodeChanged(QTreeWidgetItem *current);

    std::unique_ptr<TFProcessCustom> m_holder;
    QTreeWidget *m_tree = nullptr;
    QToolButton *m_process = nullptr;
    QWidget *m_panelArea = nullptr;
};
