/*
 * Builds the positions form and makes its education area picker and label visible.
 */
#include "TFPositionForm.h"

TFPositionForm::TFPositionForm(QWidget *parent)
    : TKindForm(RecordForms::positionForm(), parent)
{
    FormCreate();
}

void TFPositionForm::FormCreate()
{
    // Deferred through whenBuilt, because ShowAreaFields skips a control that does not exist yet.
    whenBuilt(QStringLiteral("cboPositionEducationArea"), [this] { ShowAreaFields(); });
}

void TFPositionForm::ShowAreaFields()
{
    // The area picker stays beside the location picker.
    for (const char *name : {"cboPositionEducationArea", "lbl_cboPositionEducationArea"})
        if (QWidget *widget = control(QLatin1String(name)))
            widget->setVisible(true);
}
