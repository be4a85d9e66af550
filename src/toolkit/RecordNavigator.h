#pragma once

#include <QHash>
#include <QWidget>
#include <functional>

class QToolButton;

namespace Toolkit {

class DataSource;

// The record navigator: First, Prior, Next, Last, Insert, Delete (and Post and Cancel, hidden
// unless asked for) over a data source, enabled as the dataset's position and state allow.
// A screen that does the work itself connects to clicked() and calls setSuppressAction(true),
// as the record windows do; otherwise the navigator moves, inserts and deletes itself.
class RecordNavigator : public QWidget
{
    Q_OBJECT
public:
    // Numbered as the screens compare them.
    enum Button { First = 0, Prior = 1, Next = 2, Last = 3, Insert = 4, Delete = 5, Post = 7, Cancel = 8 };
    Q_ENUM(Button)

    explicit RecordNavigator(QWidget *parent = nullptr);

    DataSource *dataSource() const { return m_source; }
    void setDataSource(DataSource *source);

    QToolButton *button(Button which) const;
    void setButtonVisible(Button which, bool visible);
    void setSuppressAction(bool suppress) { m_suppress = suppress; }
    // Asked before Delete when the navigator deletes itself; no question without it.
    void setConfirmDelete(std::function<bool()> confirm) { m_confirmDelete = std::move(confirm); }

    // Presses a button, as a click does.
    void press(Button which);

public slots:
    void updateButtons();

signals:
    void clicked(Toolkit::RecordNavigator::Button button);
    // After the buttons were enabled or disabled, so a screen can adjust them.
    void buttonsUpdated();

private:
    void act(Button which);

    DataSource *m_source = nullptr;
    QHash<int, QToolButton *> m_buttons;
    bool m_suppress = false;
    std::function<bool()> m_confirmDelete;
};

} // namespace Toolkit
