#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace Engine {
class DataSet;
}

// "Group Details": the name of a new group and, optionally, the group or user whose settings it
// copies. The two copy boxes exclude each other; the window closes only through OK or Cancel.
class TFGroup : public QDialog
{
    Q_OBJECT
public:
    // The lists are filled with the codes of the groups and the users (read, never moved).
    TFGroup(Engine::DataSet &groups, Engine::DataSet &users, QWidget *parent = nullptr);

    // Shows the name and, when copyFrom is given, ticks the box of its kind (type "G" or "U")
    // with that code chosen. 1 after OK (name edited, copyFrom the chosen code or empty when no
    // box is ticked), 2 after Cancel.
    int DisplayForm(QString &groupName, const QString &copyType, QString &copyFrom);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void tick(QCheckBox *box, bool ticked);

    QLineEdit *m_name;
    QCheckBox *m_fromGroup;
    QCheckBox *m_fromUser;
    QComboBox *m_groups;
    QComboBox *m_users;
    bool m_closing = false;
};
