/*
 * Edits one script as plain text. The editor starts with a skeleton that SetScript can replace,
 * and the syntax check reads whatever is in the editor at that moment. Save, Cancel and Clear all
 * end in done(), the one place where the editor's text is copied back to m_script, so the dialog
 * result is what tells a saved script from a cancelled one.
 */
#include "TfrmScript.h"

#include "BarButtons.h"
#include "ScreenTexts.h"
#include "ScriptEdit.h"

#include "payroll/fields/ScriptSyntax.h"
#include "payroll/templates/MapFields.h"


#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TfrmScript::TfrmScript(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmScript"));
    setWindowTitle(QStringLiteral("Custom Scripting"));
    resize(760, 520);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    lblScriptName = new QLabel(QStringLiteral("Script Name"), bar);
    lblScriptName->setObjectName(QStringLiteral("lblScriptName"));
    bar->addWidget(lblScriptName);
    bar->addSeparator();
    btnCheckSyntax = BarButtons::add(bar, "btnCheckSyntax", QStringLiteral("Check Syntax"));
    btnSave = BarButtons::add(bar, "btnSave", QStringLiteral("&Save"));
    btnCancel = BarButtons::add(bar, "btnCancel", QStringLiteral("&Cancel"));
    btnCancel->setShortcut(Qt::Key_Escape);
    btnClear = BarButtons::add(bar, "btnClear", QStringLiteral("C&lear"));
    // Kept from the designer, without an action.
    btnTestCode = BarButtons::add(bar, "btnTestCode", QStringLiteral("Test Custom Code"));
    btnRunMain = BarButtons::add(bar, "btnRunMain", QStringLiteral("Run Main"));
    BarButtons::setVisible(btnTestCode, false);
    BarButtons::setVisible(btnRunMain, false);
    layout->addWidget(bar);
    jvScript = new ScriptEdit(this);
    layout->addWidget(jvScript, 1);
    jvScript->setPlainText(defaultScript());

    connect(btnCheckSyntax, &QToolButton::clicked, this, &TfrmScript::CheckSyntaxClick);
    connect(btnSave, &QToolButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(btnClear, &QToolButton::clicked, this, &TfrmScript::ClearClick);
}

// Defined here because the header only forward-declares TTemplate, and unique_ptr needs the
// complete type to delete it.
TfrmScript::~TfrmScript() = default;

QString TfrmScript::defaultScript()
{
    return QStringList{QStringLiteral("unit CustomUserScript;"),
                       QString(),
                       QStringLiteral("procedure Main;"),
                       QStringLiteral("begin"),
                       QString(),
                       QStringLiteral("end;"),
                       QString(),
                       QStringLiteral("function ChangeFieldValue(const sFieldValue: string): string;"),
                       QStringLiteral("begin"),
                       QStringLiteral("end;"),
                       QString(),
                       QStringLiteral("end.")}
        .join(u'\n');
}

void TfrmScript::SetScript(const QString &script)
{
    m_script = script;
    jvScript->setPlainText(script);
}

void TfrmScript::SetDBFunctions(TDBFunctions *functions)
{
    m_dbFunctions = functions;
    // The template is made on the first call only and keeps the functions it was given then.
    if (!m_template) {
        m_template = std::make_unique<MapFields::TTemplate>();
        m_template->DBFunctions = functions;
    }
}

void TfrmScript::CheckSyntaxClick()
{
    // Checks the text on screen, not m_script, so unsaved edits count; a script without errors
    // brings no message.
    if (const auto error = ScriptSyntax::check(jvScript->toPlainText()))
        PayrollScreens::tell(QStringLiteral("Errors in compiling: ") + error->text());
}

void TfrmScript::ClearClick()
{
    jvScript->clear();
    // Clearing also closes the window as accepted, and done() then stores the empty text as the
    // script.
    accept();
}

void TfrmScript::done(int result)
{
    // An editor holding one empty line holds no script.
    const QString text = jvScript->toPlainText();
    // Only a lone line break counts as empty; two blank lines, "\n\n", are kept as they are.
    if (text == QLatin1String("\n") || text == QLatin1String("\r\n"))
        jvScript->clear();
    // Stored before the base call, because QDialog::done emits finished and accepted or rejected,
    // and their slots may already ask for Script().
    m_script = jvScript->toPlainText();
    QDialog::done(result);
}
