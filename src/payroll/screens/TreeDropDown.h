#pragma once

#include <QFrame>

class QLabel;
namespace Toolkit {
class DataTreeList;
}

// A panel that drops down over a window with a titled tree list; a click on a node (or Enter)
// picks it. The owner places and shows it.
class TreeDropDown : public QFrame
{
    Q_OBJECT

public:
    TreeDropDown(Toolkit::DataTreeList *tree, const QString &title, int height, QWidget *parent);

    Toolkit::DataTreeList *tree() const { return m_tree; }
    // Drops down under the widget, as wide as asked.
    void dropUnder(QWidget *anchor, int width);

signals:
    void picked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Toolkit::DataTreeList *m_tree;
    QLabel *m_title;
};
