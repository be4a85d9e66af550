/*
 * Runs two small dialogs for a new employee. TFQuickPos copies the position rows into a combo box
 * once, when it is built, and afterwards only reports the chosen code. TFQuickLoginSetup collects
 * a login id and password, and its OK step checks them, then appends one row to the user data set
 * with rights copied from a template group. The caller supplies the data sets, which the login
 * dialog keeps by reference, so they must outlive it, and it sets the contact code before OK is
 * pressed.
 */
#include "TFQuickDialogs.h"

#include "shared/WebPasswords.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/SecurityData.h"
#include "shared/PasswordHash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// A data set without the field gives an empty text instead of an error.
QString fieldText(const Engine::DataSet &rows, const char *name)
{
    const Engine::Field *field = rows.findField(QLatin1String(name));
    return field ? field->asString() : QString();
}

// Six capital letters.
const char *const RandomPasswordPolicy = "6c0n0o";

} // namespace

TFQuickPos::TFQuickPos(Engine::DataSet &positions, QWidget *parent)
    : QDialog(parent)
    , m_positions(new QComboBox(this))
{
    setObjectName(QStringLiteral("FQuickPos"));
    setWindowTitle(QStringLiteral("Quick Add Incumbent To Position!"));
    m_positions->setObjectName(QStringLiteral("wwDBLookupCombo1"));
    m_positions->setMinimumContentsLength(60);
    // The blank first entry carries the code 0, so leaving the choice untouched reads as no
    // position.
    m_positions->addItem(QString(), 0);
    if (!positions.isActive())
        positions.open();
    positions.disableControls();
    // The caller's data set is walked from first to last row, so its place is remembered and
    // restored. Controls are disabled meanwhile so that bound widgets do not follow the walk.
    const Engine::Bookmark place = positions.bookmark();
    // Each part is cut to a fixed length, 25, 50 and 50 characters, so an entry with its two
    // separators of three characters has at most 131. Code is stored as the entry's data and,
    // unlike the texts, is read with fieldByName.
    for (positions.first(); !positions.eof(); positions.next())
        m_positions->addItem(QStringLiteral("%1 | %2 | %3")
                                 .arg(fieldText(positions, "Description").left(25), fieldText(positions, "Parents").left(50),
                                      fieldText(positions, "LocNameWithParents").left(50)),
                             positions.fieldByName(QStringLiteral("Code"))->value());
    // The bookmark is tested first because there may be no valid place to return to, for instance
    // when the data set has no rows.
    if (place.isValid() && positions.bookmarkValid(place))
        positions.gotoBookmark(place);
    positions.enableControls();
    m_positions->setToolTip(QStringLiteral("Position | Belongs To | Location"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a Position for New Employee"), this));
    layout->addWidget(m_positions);
    layout->addWidget(new QLabel(QStringLiteral("An employment entry will also  automatically be added for employee"), this));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        hide();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        hide();
        reject();
    });
}

// An entry without data, or no current entry, also converts to 0.
qint64 TFQuickPos::chosenPosition() const
{
    return m_positions->currentData().toLongLong();
}

// Nothing is opened or written here; both data sets are left alone until OK.
TFQuickLoginSetup::TFQuickLoginSetup(Engine::DataSet &users, Engine::DataSet &groups, QWidget *parent)
    : QDialog(parent)
    , m_users(users)
    , m_groups(groups)
    , m_login(new QLineEdit(this))
    , m_password(new QLineEdit(this))
    , m_random(new QCheckBox(QStringLiteral("Random Password?"), this))
    , m_note(new QLabel(QStringLiteral("A user login will be created with access to their own information only"), this))
{
    setObjectName(QStringLiteral("FQuickLoginSetup"));
    setWindowTitle(QStringLiteral("Create a User Login"));
    m_login->setObjectName(QStringLiteral("edtLoginId"));
    m_password->setObjectName(QStringLiteral("edtPassword"));
    m_random->setObjectName(QStringLiteral("chkRandom"));
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setWordWrap(true);
    // Both fields take capitals only, as the codes and passwords are kept.
    for (QLineEdit *field : {m_login, m_password})
        connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
            // setText puts the cursor at the end, so its position is saved and put back; otherwise
            // typing in the middle of a text would jump after each letter. textEdited fires for
            // the user's edits and not for setText, so this does not call itself.
            const int cursor = field->cursorPosition();
            field->setText(text.toUpper());
            field->setCursorPosition(cursor);
        });
    // Ticking the box fills in a generated password and locks the field. Unticking unlocks it but
    // leaves the generated text there to be edited.
    connect(m_random, &QCheckBox::toggled, this, [this](bool on) {
        m_password->setEnabled(!on);
        if (on)
            m_password->setText(Custom::NewPassword(QLatin1String(RandomPasswordPolicy)));
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Login Id:"), m_login);
    form->addRow(QStringLiteral("Password:"), m_password);
    form->addRow(QString(), m_random);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_note);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &TFQuickLoginSetup::btnOKClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The note doubles as the error line: the reason replaces the explanation, and the next refusal
// replaces the reason.
void TFQuickLoginSetup::refuse(const QString &text)
{
    m_note->setText(text);
    m_note->setStyleSheet(QStringLiteral("color: red"));
}

// The checks run in order and stop at the first failure, before any row is appended. The dialog
// closes only through accept at the end, so each false return leaves it open with the entries
// intact.
bool TFQuickLoginSetup::btnOKClick()
{
    // Capitals are applied again because text set from code does not pass through the typing
    // handler. The password is only trimmed, so one made of blanks counts as empty.
    const QString code = m_login->text().trimmed().toUpper();
    const QString password = m_password->text().trimmed();
    if (code.isEmpty()) {
        refuse(QStringLiteral("User Id is blank.  Please choose a unique User Id"));
        return false;
    }
    if (!m_users.isActive())
        m_users.open();
    // A code no user or group has in any case: logins are typed in any case.
    if (m_users.locate(QStringLiteral("Code"), code, Engine::LocateOption::CaseInsensitive)) {
        refuse(QStringLiteral("There is already a user by that name.  Please choose another"));
        return false;
    }
    if (password.isEmpty()) {
        refuse(QStringLiteral("Password is blank.  Please enter a password or tick Random Password?"));
        return false;
    }
    if (!m_groups.isActive())
        m_groups.open();
    // The leading space of the template's code is part of the value looked up and must not be
    // trimmed. A typed login id is trimmed, so it cannot take that same form.
    if (!m_groups.locate(QStringLiteral("Code"), TemplateGroup)) {
        refuse(QStringLiteral("The login template group \"%1\" is missing, so no login can be created").arg(TemplateGroup));
        return false;
    }
    try {
        m_users.append();
        m_users.fieldByName(QStringLiteral("ParentCode"))->setAsString(TemplateGroup);
        m_users.fieldByName(QStringLiteral("Code"))->setAsString(code);
        // The field receives the result of PasswordHash::make, not the typed text.
        m_users.fieldByName(QStringLiteral("Password"))->setAsString(PasswordHash::make(password));
        m_users.fieldByName(QStringLiteral("Type"))->setAsString(QStringLiteral("U"));
        QString rights;
        // Runs while the new row is still being edited. The fields below are set after it, so
        // their values are the ones posted whatever the copy put there.
        TSecurityTables::DuplicateSecurity(m_groups, m_users, TemplateGroup, rights);
        // Ties the login to the employee; it stays 0 unless SetContactCode was called before OK.
        m_users.fieldByName(QStringLiteral("ContactCode"))->setAsInteger(m_contactCode);
        m_users.fieldByName(QStringLiteral("GroupFlag"))->setAsBoolean(false);
        m_users.fieldByName(QStringLiteral("LinkedFlag"))->setAsBoolean(true);
        m_users.fieldByName(QStringLiteral("ViewWhich"))->setAsInteger(4);
        m_users.fieldByName(QStringLiteral("ViewNbr"))->setAsInteger(0);
        m_users.fieldByName(QStringLiteral("ViewNbrBelow"))->setAsBoolean(false);
        m_users.post();
    } catch (const Engine::EngineError &error) {
        // An error may come before the row exists or while it is being filled. Cancelling a row
        // still in edit drops it, so another press of OK starts with a fresh append.
        if (m_users.isEditing())
            m_users.cancel();
        TovrinCommon::CallError(QStringLiteral("C27 ") + error.message());
        return false;
    }
    accept();
    return true;
}
