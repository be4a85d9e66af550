/*
 * Builds the monetary form by handing its description to TKindForm.
 */
#include "TFMonetary.h"

TFMonetary::TFMonetary(QWidget *parent)
    : TKindForm(RecordForms::monetaryForm(), parent)
{
}
