/*
 * Builds the biography form by handing its description to TKindForm.
 */
#include "TFBiog.h"

TFBiog::TFBiog(QWidget *parent)
    : TKindForm(RecordForms::biographyForm(), parent)
{
}
