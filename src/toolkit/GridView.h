#pragma once

#include <QTableView>

namespace Toolkit {

// The data grid's table view. While it cannot be seen (a grid on a page behind the one in front)
// it lays out its header and scroll bars only once it is shown: a hidden grid's rows are reset
// several times as its cursor opens, is filtered and gets its columns, and each layout measured
// every header section for a header nobody saw. Scroll positions are kept exact: the layout is
// put off only while both scroll bars stand at 0 (a later range cannot move them), and a scroll
// that could move them lays the view out first.
class GridView : public QTableView
{
public:
    explicit GridView(QWidget *parent = nullptr);

    // Lays the view out now if it put that off (a picture of a hidden grid needs its layout).
    void catchUp();
    // While set, the view lays itself out whether shown or not.
    void setLaidOutWhileHidden(bool on);

    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    bool event(QEvent *event) override;
    void updateGeometries() override;

private:
    bool mayWait() const;
    bool atOrigin(const QModelIndex &index) const;

    bool m_pending = false;
    bool m_alwaysLaidOut = false;
};

} // namespace Toolkit
