/*
 * Runs the dialog that creates a payroll template. The constructor builds the controls and fills
 * both lists from the database. Picking a template to copy moves the program to that template's
 * own. OK first gathers complaints about name and program; with none, it writes the template
 * through TemplateCopy, reopens the module's qryTemplates dataset, which also serves the
 * duplicate-name check, sets TemplateId and closes.
 */
#include "TfrmNewTemplate.h"

#include "payroll/link/PaylinkTables.h"
#include "payroll/templates/TemplateCopy.h"

#include "engine/Field.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int nameSize = 30; // PLTemplate.Name

// addItem stores its value under Qt::UserRole, so a copy-from row carries the template's id there
// and needs a second role for its program id.
enum ListRole { ProgramRole = Qt::UserRole, TemplateProgramRole = Qt::UserRole + 1 };

} // namespace

TfrmNewTemplate::TfrmNewTemplate(TPaylinkTables &module, QWidget *parent)
    : QDialog(parent)
    , m_module(module)
{
    setObjectName(QStringLiteral("frmNewTemplate"));
    setWindowTitle(QStringLiteral("New Template"));
    auto *form = new QFormLayout(this);
    edtName = new QLineEdit(this);
    edtName->setObjectName(QStringLiteral("edtName"));
    form->addRow(QStringLiteral("Template Name:"), edtName);
    cboProgram = new QComboBox(this);
    cboProgram->setObjectName(QStringLiteral("cboProgram"));
    form->addRow(QStringLiteral("Program:"), cboProgram);
    cboCopyFrom = new QComboBox(this);
    cboCopyFrom->setObjectName(QStringLiteral("cboCopyFrom"));
    form->addRow(QStringLiteral("Copy From:"), cboCopyFrom);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("&OK"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    form->addRow(buttons);
    // Filled before the connects below: adding the first row moves the current index from -1 to 0,
    // which would otherwise call copyFromChanged.
    fillLists();
    connect(btnOk, &QPushButton::clicked, this, &TfrmNewTemplate::OkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cboCopyFrom, &QComboBox::currentIndexChanged, this, &TfrmNewTemplate::copyFromChanged);
}

void TfrmNewTemplate::fillLists()
{
    TDBFunctions &functions = m_module.DBFunctions();
    // Row 0 is blank and carries no id, so an untouched list reads as no program chosen.
    cboProgram->addItem(QString());
    auto programs = functions.CreateQuery(QStringLiteral("select Id, Name from PLProgram order by Name"), false);
    for (programs->open(); !programs->eof(); programs->next())
        cboProgram->addItem(programs->fieldByName(QStringLiteral("Name"))->asString(),
                            programs->fieldByName(QStringLiteral("Id"))->asString());
    cboCopyFrom->addItem(QString());
    auto templates = functions.CreateQuery(QStringLiteral("select Id, Name, ProgramId from PLTemplate order by Name"), false);
    for (templates->open(); !templates->eof(); templates->next()) {
        cboCopyFrom->addItem(templates->fieldByName(QStringLiteral("Name"))->asString(),
                             templates->fieldByName(QStringLiteral("Id"))->asString());
        cboCopyFrom->setItemData(cboCopyFrom->count() - 1, templates->fieldByName(QStringLiteral("ProgramId"))->asString(),
                                 TemplateProgramRole);
    }
}

void TfrmNewTemplate::copyFromChanged()
{
    const QString program = cboCopyFrom->currentData(TemplateProgramRole).toString();
    // The blank row has no program and leaves the current choice alone. findData gives -1 for an
    // unlisted id, which qMax turns into the blank row 0.
    if (!program.isEmpty())
        cboProgram->setCurrentIndex(qMax(0, cboProgram->findData(program)));
}

void TfrmNewTemplate::PresetProgram(const QString &programId)
{
    cboProgram->setCurrentIndex(qMax(0, cboProgram->findData(programId)));
    cboProgram->setEnabled(false);
    cboCopyFrom->setEnabled(false);
}

QString TfrmNewTemplate::chosenProgram() const
{
    return cboProgram->currentData().toString();
}

QString TfrmNewTemplate::Complaints() const
{
    QString text;
    const QString name = edtName->text().trimmed();
    if (name.isEmpty()) {
        text = QStringLiteral("Enter a template name");
    } else if (edtName->text().size() > nameSize) {
        // The length is counted on the untrimmed text, the same text OkClick writes: 28 letters
        // with three spaces around them make 31 and are refused.
        text = QStringLiteral("Enter a template name of at most %1 characters ").arg(nameSize);
    } else {
        Engine::DataSet &templates = m_module.dataSet(QStringLiteral("qryTemplates"));
        if (!templates.isActive())
            templates.open();
        for (const QVariantList &row : templates.columnValues({templates.fieldByName(QStringLiteral("Name"))})) {
            // Both sides are trimmed and case is ignored, so " weekly" clashes with an existing
            // "Weekly ".
            if (row.value(0).toString().trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                text = QStringLiteral("This is such template name");
                break;
            }
        }
    }
    // Checked whatever the name gave, so both problems show at once: two blank entries give "Enter
    // a template name", a comma and line break, then "Choose a Program then try again."
    if (chosenProgram().isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral(", \r\n");
        text += QStringLiteral("Choose a Program ");
    }
    if (!text.isEmpty())
        text += QStringLiteral("then try again.");
    return text;
}

void TfrmNewTemplate::OkClick()
{
    const QString complaints = Complaints();
    if (!complaints.isEmpty()) {
        QVariant value;
        TovrinCommon::DisplayDialog(5, QStringLiteral("Warning!"), complaints, QString(), QString(), false, value);
        return;
    }
    const bool written = TovrinCommon::Guarded(QStringLiteral("NewTemplate.btnOkClick"), [this] {
        const QString id = m_module.GenerateTemplateId(chosenProgram());
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressStart, 1, 0, 0, QStringLiteral("Processing"), true);
        try {
            TemplateCopy::create(*m_module.database(), id, edtName->text(), chosenProgram(),
                                 cboCopyFrom->currentData().toString());
        } catch (...) {
            // The progress started above has to be finished here, before the exception goes on to
            // Guarded, since the rethrow skips the finishing call further down.
            TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
            throw;
        }
        Engine::DataSet &templates = m_module.dataSet(QStringLiteral("qryTemplates"));
        // Reopening runs the query again, so the new template is there for later name checks.
        templates.close();
        templates.open();
        TovrinCommon::ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), true);
        // Set last, so the id stays empty when an earlier step throws; the dialog then closes only
        // if Guarded returns true.
        TemplateId = id;
    });
    if (written)
        accept();
}
