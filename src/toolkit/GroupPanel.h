#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace Toolkit {

// The band above a grid that names the columns it is grouped by. Clicking a name ungroups it.
class GroupPanel : public QWidget
{
    Q_OBJECT
public:
    explicit GroupPanel(QWidget *parent = nullptr);

    void setGroups(const QStringList &captions);

signals:
    void ungroupRequested(int position);

private:
    QHBoxLayout *m_layout;
    QLabel *m_hint;
};

} // namespace Toolkit
