/*
 * Runs one frameless dialog that is first a log-in form and then a progress display, by hiding one
 * strip and showing the other. Accept hands the typed entries to the log-in logic, and the shared
 * LoginAccepted and databaseError values decide whether the labels are filled, the dialog closes
 * or the user tries again. A one-second timer and calls to Progress keep the elapsed time current
 * until EndProgress. The busy cursor set after the log-in has to be taken back exactly once, by
 * EndProgress or the destructor.
 */
#include "TFSplash.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "foundation/BuildInfo.h"
#include "foundation/ErrorReport.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "foundation/neighbours/LoginWindow.h"
#include "platform/AppState.h"
#include "toolkit/PaintNow.h"
#include "toolkit/SmallWindows.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Admin {

namespace {

QLineEdit *loginEdit(const QString &name, bool masked)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setMaxLength(20);
    // textEdited fires for the user's typing but not for setText, so replacing the text here does
    // not call the handler again. The password field shares it, so the password too reaches the
    // check in upper case.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (text == text.toUpper())
            return;
        // setText moves the cursor to the end, so its place is kept: typing "x" between "A" and
        // "B" gives "AXB" with the cursor still after the "X".
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    });
    if (masked) {
        edit->setEchoMode(QLineEdit::Password);
        // The style sheet takes the mask as a character code; 42 is the asterisk.
        edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    }
    return edit;
}

QLabel *valueLabel(const QString &name)
{
    auto *label = new QLabel;
    label->setObjectName(name);
    return label;
}

} // namespace

TFSplash::TFSplash(const LoginCursors &cursors, const QString &machineName, QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_login(cursors, machineName)
    , m_cursors(cursors)
{
    setObjectName(QStringLiteral("FSplash"));
    // The timer's handler works only while this is set, so it is raised before the timer starts.
    AdministrationServices::values().SplashProgress = true;
    AdministrationServices::values().LoginAccepted = false;
    buildLayout();
    fillRegisteredTo();
    lblVersion->setText(QStringLiteral("Version ") + TovrinCommon::BuildVersionText());
    m_refresh.setInterval(1000);
    connect(&m_refresh, &QTimer::timeout, this, &TFSplash::SuperTimer1Timer);
    m_refresh.start();
    edtLogin->setFocus();
}

TFSplash::~TFSplash()
{
    // Covers a window destroyed without EndProgress; after EndProgress this does nothing.
    releaseBusyCursor();
}

void TFSplash::buildLayout()
{
    // The fixed size keeps the window from changing when one strip replaces the other.
    setFixedSize(536, 499);
    // Frameless: without an edge of its own it would melt into whatever window lies below.
    setStyleSheet(QStringLiteral("QDialog#FSplash { border: 1px solid palette(dark); }"));
    edtLogin = loginEdit(QStringLiteral("edtLogin"), false);
    edtPword = loginEdit(QStringLiteral("edtPword"), true);
    // The filter sees Enter before the dialog does; without it, Enter in the log-in field would
    // press the default button with the password still untyped.
    edtLogin->installEventFilter(this);
    edtPword->installEventFilter(this);
    btnAccept = new QPushButton(QStringLiteral("Accept"));
    btnAccept->setObjectName(QStringLiteral("btnAccept"));
    btnAccept->setToolTip(QStringLiteral("Accept Login"));
    btnAccept->setDefault(true);
    btnAbort = new QPushButton(QStringLiteral("Abort"));
    btnAbort->setObjectName(QStringLiteral("btnAbort"));
    btnAbort->setToolTip(QStringLiteral("Abort Login and Exit "));
    btnConditions = new QPushButton(QStringLiteral("..."));
    btnConditions->setObjectName(QStringLiteral("btnConditions"));
    btnConditions->setToolTip(QStringLiteral("Display Agreement Conditions"));
    connect(btnAccept, &QPushButton::clicked, this, &TFSplash::btnAcceptClick);
    connect(btnAbort, &QPushButton::clicked, this, &TFSplash::btnAbortClick);
    connect(btnConditions, &QPushButton::clicked, this, &TFSplash::ConditionsClick);

    lblVersion = valueLabel(QStringLiteral("lblVersion"));
    lblRegisteredTo = valueLabel(QStringLiteral("lblRegisteredTo"));
    // Company names are shown literally, even if they contain something that looks like markup.
    lblRegisteredTo->setTextFormat(Qt::PlainText);

    loginStrip = new QWidget;
    loginStrip->setObjectName(QStringLiteral("loginStrip"));
    auto *login = new QGridLayout(loginStrip);
    login->addWidget(new QLabel(QStringLiteral("Login Id")), 0, 0);
    login->addWidget(edtLogin, 0, 1);
    login->addWidget(new QLabel(QStringLiteral("Password")), 1, 0);
    login->addWidget(edtPword, 1, 1);
    login->addWidget(btnAccept, 0, 2);
    login->addWidget(btnAbort, 1, 2);
    login->addWidget(btnConditions, 2, 0);
    login->addWidget(new QLabel(QStringLiteral("Yes, I accept the agreement for use of this product")), 2, 1, 1, 2);

    progressStrip = new QWidget;
    progressStrip->setObjectName(QStringLiteral("progressStrip"));
    auto *progress = new QGridLayout(progressStrip);
    lblLoginId = valueLabel(QStringLiteral("lblLoginId"));
    lblLastLogin = valueLabel(QStringLiteral("lblLastLogin"));
    lblNbrLogins = valueLabel(QStringLiteral("lblNbrLogins"));
    lblLastLoad = valueLabel(QStringLiteral("lblLastLoad"));
    lblThisLoad = valueLabel(QStringLiteral("lblThisLoad"));
    lblLoading = valueLabel(QStringLiteral("lblLoading"));
    const QList<QPair<QString, QLabel *>> rows = {
        {QStringLiteral("Login Id"), lblLoginId},   {QStringLiteral("Last Login"), lblLastLogin},
        {QStringLiteral("Nbr Logins"), lblNbrLogins}, {QStringLiteral("Last Load"), lblLastLoad},
        {QStringLiteral("This Load"), lblThisLoad}, {QStringLiteral("Loading :"), lblLoading},
    };
    for (int i = 0; i < rows.size(); ++i) {
        // The six pairs fill two blocks of three rows, top to bottom. Index 4, "This Load", lands
        // in row 1 with its caption in column 2 and its value in column 3.
        progress->addWidget(new QLabel(rows.at(i).first), i % 3, (i / 3) * 2);
        progress->addWidget(rows.at(i).second, i % 3, (i / 3) * 2 + 1);
    }
    progressStrip->hide();

    auto *top = new QVBoxLayout;
    top->addWidget(lblVersion, 0, Qt::AlignRight);
    top->addWidget(new QLabel(QStringLiteral("Registered To")), 0, Qt::AlignRight);
    top->addWidget(lblRegisteredTo, 0, Qt::AlignRight);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addStretch();
    layout->addWidget(loginStrip);
    layout->addWidget(progressStrip);
}

// One line per registered company: code, "/", name, as written.
void TFSplash::fillRegisteredTo()
{
    TovrinCommon::Guarded(QStringLiteral("SplashForm.FormCreate"), [this] {
        QStringList lines;
        Engine::DataSet &registration = m_cursors.registration;
        // The loop leaves the shared registration cursor at its end, so later users must locate
        // their own row, as the options write-back does. An empty table gives an empty label.
        for (registration.first(); !registration.eof(); registration.next())
            lines << registration.fieldByName(QStringLiteral("Code"))->asString() + QLatin1Char('/')
                    + registration.fieldByName(QStringLiteral("CompanyName"))->asString();
        lblRegisteredTo->setText(lines.join(QLatin1Char('\n')));
    });
}

void TFSplash::ConfirmIdPassword()
{
    // The returned value is not enough here, because an attempt stopped by a database error can
    // also return true; the two shared flags are read instead.
    m_login.attempt(edtLogin->text(), edtPword->text());
    const AdministrationServices::Values &login = AdministrationServices::values();
    if (!login.LoginAccepted || AppState::instance().databaseError)
        return;
    // Reached only by a fully recorded log-in, so the values shown are complete.
    const LoginShown &shown = m_login.shown();
    lblLoginId->setText(shown.loginId);
    lblLastLogin->setText(shown.lastLogin);
    lblNbrLogins->setText(shown.nbrLogins);
    lblLastLoad->setText(shown.lastLoad);
    ContinueFlagSet();
}

// The log-in strip gives way to the progress strip.
void TFSplash::ContinueFlagSet()
{
    // Start-up works on from here until the main window shows: the busy cursor says so.
    if (!m_busyCursor) {
        // Qt stacks override cursors and each one needs its own restore; the flag makes sure this
        // window adds no more than one.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    }
    loginStrip->hide();
    progressStrip->show();
    // An empty text refreshes the load time and leaves the "Loading :" line as it is.
    Progress(QString());
}

void TFSplash::btnAcceptClick()
{
    ConfirmIdPassword();
    // databaseError is not tested: a user without access to the product or a failed write closes
    // the dialog as accepted too, and the flag remains for start-up to find.
    if (AdministrationServices::values().LoginAccepted) {
        done(QDialog::Accepted);
        return;
    }
    // Refused: the retry is typed at once.
    edtPword->clear();
    edtPword->setFocus();
}

void TFSplash::btnAbortClick()
{
    // Raises the same flag as a failed log-in, so start-up stops; the rejected result reaches it
    // as Cancelled.
    AppState::instance().databaseError = true;
    done(QDialog::Rejected);
}

void TFSplash::ConditionsClick()
{
    Toolkit::ConditionsWindow conditions(m_conditionsText, this);
    // The window is a local variable, so Qt must not delete it when it closes.
    conditions.setAttribute(Qt::WA_DeleteOnClose, false);
    conditions.exec();
}

void TFSplash::Progress(const QString &text)
{
    const QElapsedTimer &since = AdministrationServices::values().sinceLogin;
    // The stopwatch is invalid until a log-in has been recorded, and the load time shows 0 until
    // then.
    const qint64 load = since.isValid() ? AdministrationServices::loadTimeUnits(since.elapsed()) : 0;
    lblThisLoad->setText(QString::number(load) + QStringLiteral(" secs"));
    // Painted directly, without waiting for the event loop to get its turn.
    Toolkit::paintNow(lblThisLoad);
    // A blank text keeps the last stage's name on show, which the timer relies on when it
    // refreshes only the time.
    if (!text.trimmed().isEmpty()) {
        lblLoading->setText(text);
        Toolkit::paintNow(lblLoading);
    }
}

bool TFSplash::GetNamePassword() const
{
    return AdministrationServices::values().LoginAccepted;
}

void TFSplash::EndProgress()
{
    // Flag and timer both go off, so no later tick repaints the labels.
    AdministrationServices::values().SplashProgress = false;
    m_refresh.stop();
    releaseBusyCursor();
}

void TFSplash::releaseBusyCursor()
{
    if (m_busyCursor)
        QGuiApplication::restoreOverrideCursor();
    // Clearing the flag makes a second call harmless: EndProgress and then the destructor restore
    // the cursor once between them.
    m_busyCursor = false;
}

void TFSplash::SuperTimer1Timer()
{
    // The timer already runs while the log-in form is waiting, when this only updates labels in
    // the hidden strip.
    if (AdministrationServices::values().SplashProgress)
        Progress(QString());
}

// Enter in the log-in field moves to the password; in the password it presses Accept, the
// default button.
bool TFSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtLogin || watched == edtPword)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtLogin)
                edtPword->setFocus();
            else
                btnAccept->click();
            // Consuming the key keeps the dialog from handling the same Enter again and pressing
            // Accept a second time.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace Admin
