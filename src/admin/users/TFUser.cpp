/*
 * Builds one set of fields and then hides, disables or fills them by mode, so the same window
 * serves program users, stored passwords and web logins. DisplayForm runs it modally; OK collects
 * the fields with entries() and passes them to checkUserDialog, and an empty message ends the
 * dialog with 1. Any other message goes to the red label and sets m_failed, which closeEvent
 * weighs against m_passed and m_cancelled. Cancelling ends with 2, and the caller's name and
 * password are written after a pass alone.
 */
#include "TFUser.h"

#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Admin {

namespace {

// At most 20 characters, shown and kept in upper case; password fields mask with '*'.
QLineEdit *upperCaseEdit(const QString &name, bool masked)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(20);
    // The signal textEdited fires for typing and not for setText, so this slot does not trigger
    // itself. Text set by code is therefore not raised to upper case here.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText puts the cursor at the end. Typing b between A and C gives AbC with the cursor
        // at 2, and it has to stand at 2 again in ABC.
        const int cursor = edit->cursorPosition();
        edit->setText(upper);
        edit->setCursorPosition(cursor);
    });
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    return edit;
}

QString captionOf(const UserDialogGiven &given)
{
    switch (given.mode) {
    case UserProgramLogin:
        return given.name.isEmpty() ? QStringLiteral("Add New User") : QStringLiteral("Change User Password");
    case UserStoredPassword:
        return QStringLiteral("Change Password");
    default:
        return QStringLiteral("Web login & password");
    }
}

} // namespace

TFUser::TFUser(const UserDialogGiven &given, const UserDialogServices &services, QWidget *parent)
    : QDialog(parent)
    , m_given(given)
    , m_services(services)
{
    // Raised before the fields are filled, so that a web name retyped unchanged equals
    // m_given.name in webLoginCheck and is not taken for a new one.
    m_given.name = m_given.name.toUpper();
    setObjectName(QStringLiteral("FUser"));
    buildLayout();
    applyMode();
}

void TFUser::buildLayout()
{
    edtUserName = upperCaseEdit(QStringLiteral("edtUserName"), false);
    edtOldPwd = upperCaseEdit(QStringLiteral("edtOldPwd"), true);
    edtNewPwd = upperCaseEdit(QStringLiteral("edtNewPwd"), true);
    edtConfirmPwd = upperCaseEdit(QStringLiteral("edtConfirmPwd"), true);
    lblError = new QLabel;
    lblError->setObjectName(QStringLiteral("lblError"));
    lblError->setStyleSheet(QStringLiteral("color: red;"));
    btnOk = new QPushButton(tr("OK"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(tr("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOk, &QPushButton::clicked, this, &TFUser::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TFUser::btnCancelClick);

    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("User Name"), edtUserName);
    fields->addRow(QStringLiteral("Old Password"), edtOldPwd);
    fields->addRow(QStringLiteral("New Password"), edtNewPwd);
    fields->addRow(QStringLiteral("Confirm Password"), edtConfirmPwd);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblError);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // hidden rows shrink the window
}

void TFUser::applyMode()
{
    setWindowTitle(captionOf(m_given));
    // Relies on buildLayout adding the form as the first item.
    auto *fields = qobject_cast<QFormLayout *>(layout()->itemAt(0)->layout());
    edtUserName->setText(m_given.name);
    switch (m_given.mode) {
    case UserProgramLogin:
        edtUserName->setEnabled(m_given.name.isEmpty());
        // A user with security rights changes others' passwords without the old one.
        edtOldPwd->setEnabled(!m_given.name.isEmpty() && !Rights::user(Rights::SecurityRights));
        break;
    case UserStoredPassword:
        // The hidden field still holds the given name, which checkUserDialog tests for being blank
        // in this mode too.
        fields->setRowVisible(edtUserName, false);
        edtOldPwd->setEnabled(false);
        break;
    default:
        // The old-password field is the only password field; the stored one is never shown.
        edtOldPwd->setEchoMode(QLineEdit::Normal);
        if (m_given.mode == UserNewWebLogin)
            edtOldPwd->setText(m_given.password); // the password proposed for the new login
        fields->setRowVisible(edtNewPwd, false);
        fields->setRowVisible(edtConfirmPwd, false);
        break;
    }
}

UserDialogEntries TFUser::entries() const
{
    UserDialogEntries entries;
    entries.userName = edtUserName->text();
    entries.oldPassword = edtOldPwd->text();
    entries.oldPasswordEnabled = edtOldPwd->isEnabled();
    // In the web modes both stay empty, so their comparison in checkUserDialog passes.
    if (m_given.mode == UserProgramLogin || m_given.mode == UserStoredPassword) {
        entries.newPassword = edtNewPwd->text();
        entries.confirmPassword = edtConfirmPwd->text();
    }
    return entries;
}

void TFUser::btnOkClick()
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.ButtonOKClick"), [this] {
        const QString message = checkUserDialog(m_given, entries(), m_services);
        // An empty message also clears the one from an earlier try.
        lblError->setText(message);
        m_failed = !message.isEmpty();
        if (m_failed)
            return;
        m_passed = true;
        done(1);
    });
}

void TFUser::btnCancelClick()
{
    // Set before done, so that a close event after a failed check is not refused.
    m_cancelled = true;
    done(2);
}

// Escape and, through QDialog::closeEvent, the window's close button end up here, so they give 2
// just as Cancel does.
void TFUser::reject()
{
    btnCancelClick();
}

// Closing is refused while a check has failed, until OK passes or Cancel is pressed.
void TFUser::closeEvent(QCloseEvent *event)
{
    if (m_failed && !m_passed && !m_cancelled) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

int TFUser::DisplayForm(QString &name, QString &password, int mode, const UserDialogServices &services,
                        QWidget *parent)
{
    // Stays 2 if an exception leaves the guarded block early.
    int result = 2;
    TovrinCommon::Guarded(QStringLiteral("CustomData.DisplayForm"), [&] {
        TFUser dialog(UserDialogGiven{mode, name, password}, services, parent);
        if (dialog.exec() == 1 && dialog.passed()) {
            // The name is trimmed, as the checks saw it, while the password keeps its spaces.
            // After Cancel both strings still hold what the caller passed.
            name = dialog.edtUserName->text().trimmed();
            password = dialog.password();
            result = 1;
        }
    });
    return result;
}

} // namespace Admin
