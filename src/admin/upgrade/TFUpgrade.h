#pragma once

#include <QFrame>

class QLabel;
class QListWidget;

namespace Admin {

// The upgrade window: the due items as a check list that is ticked as they finish, and a line
// of progress stars while one runs. Borderless and centred; it takes no input.
class TFUpgrade : public QFrame
{
    Q_OBJECT

public:
    explicit TFUpgrade(QWidget *parent = nullptr);
    ~TFUpgrade() override;

    // The window of the running upgrade, while the version check holds one.
    static TFUpgrade *FUpgrade;

    void CreateEntry(const QString &text);
    // Ticks line index and moves index on; past the last line it does nothing.
    void TickEntry(int &index);
    void UpgradeProgress();
    void DoCompleted();

    QLabel *txtLine1() const { return m_line1; }
    QLabel *txtLine2() const { return m_line2; }
    QListWidget *clbUpgrade() const { return m_list; }
    QLabel *lblWork() const { return m_work; }

    // Lets the window repaint without taking the user's input.
    static void letPendingEventsRun();

private:
    QLabel *m_line1;
    QLabel *m_line2;
    QListWidget *m_list;
    QLabel *m_work;
};

} // namespace Admin
