#include "TFArea.h"

#include "screens/record/WebVisibleBoxes.h"

TFArea::TFArea(QWidget *parent)
    : TKindForm(RecordForms::areaForm(), parent)
{
    RecordForms::followWebVisible(*this, "cbGuidWebVisible", "cbGuidWebVisibleToAll", "areGrid2");
}

void TFArea::cbGuidWebVisibleClick()
{
    RecordForms::enableVisibleToAll(*this, "cbGuidWebVisible", "cbGuidWebVisibleToAll");
}
