/*
 * Asks where an export should go and lets the user continue only with a usable directory and file.
 * The caller first runs Execute() to fill the dialog for an export type, then shows it, and reads
 * the answer with Retrieve() once it is accepted. Execute() also remembers the type's extension,
 * which ExportClick() applies to the file name.
 */
#include "TfrmExportOptions.h"

#include "ExportTypes.h"

#include "foundation/FileRoutines.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace CustomReports {

TfrmExportOptions::TfrmExportOptions(QWidget *parent)
    : QDialog(parent)
    , m_directory(new QLineEdit(this))
    , m_fileName(new QLineEdit(this))
    , m_display(new QCheckBox(this))
    , m_displayLabel(new QLabel(QStringLiteral("Display Once Created?"), this))
    , m_export(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmExportOptions"));
    m_directory->setObjectName(QStringLiteral("edtDirectory"));
    m_fileName->setObjectName(QStringLiteral("edtFileName"));
    m_display->setObjectName(QStringLiteral("chkDisplay"));
    m_export->setObjectName(QStringLiteral("btnExport"));
    auto *browse = new QToolButton(this);
    browse->setObjectName(QStringLiteral("btnBrowse"));
    browse->setText(QStringLiteral("..."));
    auto *cancel = new QPushButton(QStringLiteral("  &Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setToolTip(QStringLiteral("Cancel export"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Directory"), this), 0, 0);
    grid->addWidget(m_directory, 0, 1);
    grid->addWidget(browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("File Name"), this), 1, 0);
    grid->addWidget(m_fileName, 1, 1, 1, 2);
    grid->addWidget(m_displayLabel, 2, 0);
    grid->addWidget(m_display, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_export);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    m_export->setDefault(true);

    connect(browse, &QToolButton::clicked, this, &TfrmExportOptions::BrowseClick);
    // Goes to ExportClick and not directly to accept, so the dialog cannot be accepted from this
    // button before the checks pass.
    connect(m_export, &QPushButton::clicked, this, &TfrmExportOptions::ExportClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmExportOptions::Execute(int typeNumber, const QString &directory, bool display, const QString &fileName)
{
    // Null for an unknown type number: the extension is then empty, the button names no format and
    // the display option is hidden.
    const ExportType *type = exportType(typeNumber);
    m_extension = type ? QLatin1String(type->extension) : QString();
    m_export->setText(QStringLiteral("&Export to ") + (type ? QLatin1String(type->label) : QLatin1String("")));
    m_directory->setText(directory);
    m_fileName->setText(fileName);
    // Set even when the box is about to be hidden, so Retrieve() hands back the caller's value for
    // types that do not offer the choice.
    m_display->setChecked(display);
    const bool offered = type && type->displayOffered;
    m_display->setVisible(offered);
    m_displayLabel->setVisible(offered);
}

TfrmExportOptions::Choice TfrmExportOptions::Retrieve() const
{
    return {m_directory->text(), m_fileName->text(), m_display->isChecked() ? QStringLiteral("T") : QStringLiteral("F")};
}

void TfrmExportOptions::ExportClick()
{
    const QString directory = withoutTrailingSeparator(m_directory->text());
    // The tidied directory and name go back into the boxes before the checks, so that the path
    // checked is the one the user sees and Retrieve() returns.
    m_directory->setText(directory);
    m_fileName->setText(withExtension(m_fileName->text(), m_extension));
    // The directory comes first because the file is checked inside it. Either failure returns
    // without closing, leaving the entries to be corrected.
    if (!TovrinCommon::EnsureExportDirectory(directory, 1))
        return;
    // filePath puts the separator back: "C:/Out" and "sales.xml" give "C:/Out/sales.xml".
    if (!TovrinCommon::EnsureExportFile(QDir(directory).filePath(m_fileName->text()), 1))
        return;
    accept();
}

void TfrmExportOptions::BrowseClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("EFT Export Directory"), m_directory->text());
    // Empty when the user cancels, in which case the typed directory stays.
    if (!chosen.isEmpty())
        m_directory->setText(chosen);
}

} // namespace CustomReports
