/*
 * Builds the committee form by handing its description to TKindForm.
 */
#include "TFCommittee.h"

TFCommittee::TFCommittee(QWidget *parent)
    : TKindForm(RecordForms::committeeForm(), parent)
{
}
