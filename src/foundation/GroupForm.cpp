/*
 * Runs the modal dialog that names a group and picks a group or user to copy from. The constructor
 * fills both code lists once, tick() keeps the check boxes and lists in step, and DisplayForm()
 * presets the widgets, runs the dialog and writes the answers back. The m_closing flag is shared
 * by the buttons, closeEvent() and reject(), and decides whether the window may close.
 */
#include "GroupForm.h"

#include "engine/DataSet.h"
#include "engine/Field.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int GroupNameLength = 20;

// A closed dataset, or one without a "Code" field, leaves the list empty.
void fillCodes(QComboBox *list, Engine::DataSet &dataSet)
{
    const Engine::Field *code = dataSet.isActive() ? dataSet.findField(QStringLiteral("Code")) : nullptr;
    if (!code)
        return;
    const int count = dataSet.recordCount();
    for (const auto &row : dataSet.rowsAt(1, count))
        list->addItem(row.values.value(code->index()).toString());
}

} // namespace

TFGroup::TFGroup(Engine::DataSet &groups, Engine::DataSet &users, QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , m_name(new QLineEdit(this))
    , m_fromGroup(new QCheckBox(QStringLiteral("Copy from Other Group?"), this))
    , m_fromUser(new QCheckBox(QStringLiteral("Copy from Other User?"), this))
    , m_groups(new QComboBox(this))
    , m_users(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Group Details"));
    setObjectName(QStringLiteral("TFGroup"));
    m_name->setObjectName(QStringLiteral("edGroupName"));
    m_name->setMaxLength(GroupNameLength);
    // textEdited fires for typing but not for setText(), so the upper-casing does not call itself
    // again. setText() moves the cursor to the end, hence the saved position.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = m_name->cursorPosition();
        m_name->setText(text.toUpper());
        m_name->setCursorPosition(cursor);
    });
    m_fromGroup->setObjectName(QStringLiteral("cbCopyGroup"));
    m_fromUser->setObjectName(QStringLiteral("cbCopyUser"));
    m_groups->setObjectName(QStringLiteral("lcGroups"));
    m_users->setObjectName(QStringLiteral("lcUsers"));
    fillCodes(m_groups, groups);
    fillCodes(m_users, users);
    m_groups->setEnabled(false);
    m_users->setEnabled(false);
    connect(m_fromGroup, &QCheckBox::toggled, this, [this](bool on) { tick(m_fromGroup, on); });
    connect(m_fromUser, &QCheckBox::toggled, this, [this](bool on) { tick(m_fromUser, on); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // Set before done(), so that a close event or reject() arriving from here on is let
        // through.
        m_closing = true;
        done(1);
    });
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        m_closing = true;
        done(2);
    });

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Group"), m_name);
    form->addRow(m_fromGroup, m_groups);
    form->addRow(m_fromUser, m_users);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

// Unticking the other box emits toggled and enters this method again with ticked false, which ends
// the chain there. Both lists are then enabled from the boxes' final state, and both boxes may be
// left unticked.
void TFGroup::tick(QCheckBox *box, bool ticked)
{
    QCheckBox *other = box == m_fromGroup ? m_fromUser : m_fromGroup;
    if (ticked && other->isChecked())
        other->setChecked(false);
    m_groups->setEnabled(m_fromGroup->isChecked());
    m_users->setEnabled(m_fromUser->isChecked());
}

int TFGroup::DisplayForm(QString &groupName, const QString &copyType, QString &copyFrom)
{
    m_name->setText(groupName.toUpper().left(GroupNameLength));
    if (!copyFrom.isEmpty()) {
        // Any type other than "G" is taken as a user.
        const bool group = copyType == QLatin1String("G");
        (group ? m_fromGroup : m_fromUser)->setChecked(true);
        QComboBox *list = group ? m_groups : m_users;
        // A code missing from the list gives index -1, so nothing is selected and OK returns an
        // empty copyFrom unless the user picks one.
        list->setCurrentIndex(list->findText(copyFrom));
    }
    // Cleared for each showing, since the previous OK or Cancel left it set.
    m_closing = false;
    const int result = exec();
    // On Cancel the caller's groupName and copyFrom stay unchanged.
    if (result != 1)
        return 2;
    groupName = m_name->text();
    if (m_fromGroup->isChecked())
        copyFrom = m_groups->currentText();
    else if (m_fromUser->isChecked())
        copyFrom = m_users->currentText();
    else
        copyFrom.clear();
    return 1;
}

// The close box and Escape do nothing: only OK and Cancel end the dialog.
void TFGroup::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

// QDialog turns Escape into reject() rather than a close event, so it needs its own check. Cancel
// goes straight to done(2).
void TFGroup::reject()
{
    if (m_closing)
        QDialog::reject();
}
