/*
 * Builds the equipment form by handing its description to TKindForm.
 */
#include "TFEquipment.h"

TFEquipment::TFEquipment(QWidget *parent)
    : TKindForm(RecordForms::equipmentForm(), parent)
{
}
