/*
 * Builds the issue form by handing its description to TKindForm.
 */
#include "TFIssue.h"

TFIssue::TFIssue(QWidget *parent)
    : TKindForm(RecordForms::issueForm(), parent)
{
}
