/*
 * Asks for a password in two masked fields and gives it back only once the window has been
 * accepted. The static ask() announces the window on stderr, runs it modally and returns the text,
 * or an empty string on cancel. The OK button goes through the overridden accept(), which keeps
 * the window open until the entries pass its checks.
 */
#include "FirstPasswordDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

QLineEdit *maskedEdit(const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    // Longer text, typed or pasted, is cut at 64 characters.
    edit->setMaxLength(64);
    return edit;
}

} // namespace

FirstPasswordDialog::FirstPasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FirstPassword"));
    setWindowTitle(tr("First Password"));
    edtPassword = maskedEdit(QStringLiteral("edtPassword"));
    edtRepeat = maskedEdit(QStringLiteral("edtRepeat"));
    lblProblem = new QLabel;
    lblProblem->setObjectName(QStringLiteral("lblProblem"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    btnOK = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &FirstPasswordDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FirstPasswordDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(tr("Password"), edtPassword);
    form->addRow(tr("Password again"), edtRepeat);
    // Installing the layout on the dialog makes it the parent of the widgets created above without
    // one.
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("The database is new. Choose the password of the first user, ADMIN.")));
    layout->addLayout(form);
    layout->addWidget(lblProblem);
    layout->addWidget(buttons);
}

// The typed text goes when the window does.
FirstPasswordDialog::~FirstPasswordDialog()
{
    clearEntries();
}

QString FirstPasswordDialog::ask(QWidget *parent)
{
    // The window may open where nobody looks (under a virtual display): the terminal says so too.
    std::fputs("Peplar_Safrin: the database is new and waits for ADMIN's first password in the "
               "\"First Password\" window; to start without the window, set PESAF_ADMIN_PASSWORD.\n",
               stderr);
    std::fflush(stderr);
    FirstPasswordDialog dialog(parent);
    // An empty result can only mean cancel, since accept() refuses a blank entry.
    return dialog.exec() == QDialog::Accepted ? dialog.password() : QString();
}

QString FirstPasswordDialog::password() const
{
    return result() == QDialog::Accepted ? edtPassword->text() : QString();
}

void FirstPasswordDialog::accept()
{
    // Trimming serves this test only: spaces around a password are kept and become part of it.
    if (edtPassword->text().trimmed().isEmpty()) {
        lblProblem->setText(tr("The password cannot be blank."));
        return;
    }
    if (edtPassword->text() != edtRepeat->text()) {
        lblProblem->setText(tr("The two entries differ: type the password again."));
        // The first entry stays, so only the second has to be typed again.
        edtRepeat->clear();
        edtRepeat->setFocus();
        return;
    }
    QDialog::accept();
}

void FirstPasswordDialog::clearEntries()
{
    edtPassword->clear();
    edtRepeat->clear();
}
