/*
 * Builds a modal question with three save targets, a name field and buttons to save, discard or
 * cancel. One handler, radioClicked, keeps the name field and the save button in step with the
 * chosen target; it runs at the end of construction, on a radio click and on a text change. Saving
 * goes through saveNow, which stores the choice and closes the dialog only when a new report's
 * name passes the check. The caller then reads the choice and the trimmed name.
 */
#include "TFReportSave.h"

#include "reports/saved/ReportStore.h"

#include "foundation/ErrorReport.h"
#include "toolkit/FormHelpers.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace Reports {

TFReportSave::TFReportSave(const QString &reportName, const Allowed &allowed, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FReportSave"));
    setWindowTitle(QStringLiteral("Save Report?"));
    // CheckSave makes this dialog on the stack and reads its choice after exec, so closing it must
    // not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(330, 135);

    auto *layout = new QGridLayout(this);
    const auto radio = [this](const char *name, const char *caption) {
        auto *button = new QRadioButton(QLatin1String(caption), this);
        button->setObjectName(QLatin1String(name));
        button->setAutoExclusive(true);
        connect(button, &QRadioButton::clicked, this, [this] { radioClicked(); });
        return button;
    };
    RadioButton1 = radio("RadioButton1", "Overwrite current");
    RadioButton2 = radio("RadioButton2", "New Global");
    RadioButton3 = radio("RadioButton3", "New User");
    // New User is never disabled, so it can be the preselected choice when overwriting is not
    // allowed.
    RadioButton1->setEnabled(allowed.overwrite);
    RadioButton2->setEnabled(allowed.newGlobal);
    (allowed.overwrite ? RadioButton1 : RadioButton3)->setChecked(true);
    layout->addWidget(RadioButton1, 0, 0);
    layout->addWidget(RadioButton2, 0, 1);
    layout->addWidget(RadioButton3, 0, 2);

    auto *label = new QLabel(QStringLiteral("Report Name"), this);
    edtReportName = new QLineEdit(reportName, this);
    edtReportName->setObjectName(QStringLiteral("edtReportName"));
    edtReportName->setMaxLength(ReportSaved::NameLimit + 1);
    label->setBuddy(edtReportName);
    layout->addWidget(label, 1, 0);
    layout->addWidget(edtReportName, 1, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    btnSaveNow = new QPushButton(QStringLiteral("&Save Now"), this);
    btnSaveNow->setObjectName(QStringLiteral("btnSaveNow"));
    btnSaveNow->setDefault(true);
    auto *dontSave = new QPushButton(QStringLiteral("&Dont Save"), this);
    dontSave->setObjectName(QStringLiteral("btnDontSave"));
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *button : {btnSaveNow, dontSave, cancel})
        buttons->addWidget(button);
    layout->addLayout(buttons, 2, 0, 1, 3);
    connect(btnSaveNow, &QPushButton::clicked, this, [this] { saveNow(); });
    connect(dontSave, &QPushButton::clicked, this, [this] { done(DontSave); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtReportName, &QLineEdit::textChanged, this, [this] { radioClicked(); });

    // The area's centre minus the dialog's own centre gives the top left corner: on an area of
    // 1920 by 1040 at 0,0 that is 959 - 164 and 519 - 67, so 795,452.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // setChecked does not emit clicked, so the first state of the name field and button is set
    // here.
    radioClicked();
}

QString TFReportSave::newName() const
{
    return edtReportName->text().trimmed();
}

void TFReportSave::radioClicked()
{
    const bool overwrite = RadioButton1->isChecked();
    Toolkit::setChildrenEnabled(edtReportName, !overwrite, true);
    // A new report needs a name.
    btnSaveNow->setEnabled(overwrite || !newName().isEmpty());
}

void TFReportSave::saveNow()
{
    // The choice is stored before the name check; if the check fails the dialog stays open and the
    // next press sets it again.
    m_choice = RadioButton1->isChecked() ? 1 : RadioButton2->isChecked() ? 2 : 3;
    if (m_choice != 1) {
        if (const QString problem = ReportSaved::nameProblem(newName()); !problem.isEmpty()) {
            TovrinCommon::CallError(edtReportName->objectName(), problem);
            return;
        }
    }
    accept();
}

} // namespace Reports
