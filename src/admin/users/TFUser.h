#pragma once

#include "UserDialogChecks.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Admin {

// "User Name & Password": asks for a name and a password in four modes (add or change a
// program user, change a stored outside password, new or edited web login) and stays open
// until the entries pass its checks or the user cancels.
class TFUser : public QDialog
{
    Q_OBJECT

public:
    TFUser(const UserDialogGiven &given, const UserDialogServices &services, QWidget *parent = nullptr);

    // Shows the dialog modally: 1 after OK passed (name and password then hold the entries),
    // 2 after Cancel or an unexpected error ("(PRG) CustomData.DisplayForm").
    static int DisplayForm(QString &name, QString &password, int mode, const UserDialogServices &services,
                           QWidget *parent = nullptr);

    QLineEdit *edtUserName = nullptr;
    QLineEdit *edtOldPwd = nullptr;
    QLineEdit *edtNewPwd = nullptr;
    QLineEdit *edtConfirmPwd = nullptr;
    QLabel *lblError = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

    void btnOkClick();
    void btnCancelClick();
    bool passed() const { return m_passed; }
    UserDialogEntries entries() const;
    QString password() const { return returnedPassword(m_given, entries()); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void buildLayout();
    void applyMode();

    UserDialogGiven m_given;
    UserDialogServices m_services;
    bool m_passed = false;
    bool m_cancelled = false;
    bool m_failed = false;
};

} // namespace Admin
