#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
namespace Engine {
class DataSet;
}

// The column chooser of a grid or tree list ("Columns"): the columns shown, in their order, and
// the table's other fields; closing applies the choice to the list (new columns at the end).
class TFGridColumnChoose : public QDialog
{
    Q_OBJECT
public:
    explicit TFGridColumnChoose(QWidget *parent = nullptr);

    // Sets the window up for a grid or tree list bound to a table.
    void Execute(QWidget *list);

    // The buttons' steps: the selected entry to the other list.
    void include();
    void remove();
    // Closing: false (the window stays) when no column would be left.
    bool applyChoice();

    QListWidget *displayed() const { return m_displayed; }
    QListWidget *notDisplayed() const { return m_notDisplayed; }
    QLabel *fieldLabel() const { return m_fieldLabel; }

    void done(int result) override;

private:
    void move(QListWidget *from, QListWidget *to);
    QStringList captions() const;

    QPointer<QWidget> m_list;
    Engine::DataSet *m_dataSet = nullptr;
    QListWidget *m_displayed;
    QListWidget *m_notDisplayed;
    QLabel *m_fieldLabel;
    QStringList m_before;
};
