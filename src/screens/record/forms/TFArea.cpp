/*
 * Builds the area form from its description and, once cbGuidWebVisible is built, links it with
 * cbGuidWebVisibleToAll and areGrid2.
 */
#include "TFArea.h"

#include "screens/record/WebVisibleBoxes.h"

TFArea::TFArea(QWidget *parent)
    : TKindForm(RecordForms::areaForm(), parent)
{
    whenBuilt(QStringLiteral("cbGuidWebVisible"), [this] {
        RecordForms::followWebVisible(*this, "cbGuidWebVisible", "cbGuidWebVisibleToAll", "areGrid2");
    });
}

void TFArea::cbGuidWebVisibleClick()
{
    RecordForms::enableVisibleToAll(*this, "cbGuidWebVisible", "cbGuidWebVisibleToAll");
}
