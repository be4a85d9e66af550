#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
namespace Engine {
class DataSet;
}

// The follow-ups of a new employee: the position he takes ("Quick Add Incumbent To Position!")
// and a login to his own details ("Create a User Login").

class TFQuickPos : public QDialog
{
    Q_OBJECT
public:
    // positions: the position lookup (Description, Parents, LocNameWithParents, Code).
    explicit TFQuickPos(Engine::DataSet &positions, QWidget *parent = nullptr);
    // The chosen position's Code, 0 for none.
    qint64 chosenPosition() const;
    QComboBox *positionLookup() const { return m_positions; }

private:
    QComboBox *m_positions;
};

class TFQuickLoginSetup : public QDialog
{
    Q_OBJECT
public:
    // users: every row of the user table, users and groups (the security module's TcomUser),
    // where the login is written; groups: a further cursor on the groups, the template among them.
    TFQuickLoginSetup(Engine::DataSet &users, Engine::DataSet &groups, QWidget *parent = nullptr);

    void SetContactCode(qint64 contactCode) { m_contactCode = contactCode; }
    QLineEdit *loginId() const { return m_login; }
    QLineEdit *password() const { return m_password; }
    QCheckBox *randomPassword() const { return m_random; }
    QLabel *note() const { return m_note; }

    // OK: true when the login was made; otherwise the note says why and the dialog stays.
    bool btnOKClick();

    // The group whose rights and view such logins copy.
    static inline const QString TemplateGroup = QStringLiteral(" none");

private:
    void refuse(const QString &text);

    Engine::DataSet &m_users;
    Engine::DataSet &m_groups;
    qint64 m_contactCode = 0;
    QLineEdit *m_login;
    QLineEdit *m_password;
    QCheckBox *m_random;
    QLabel *m_note;
};
