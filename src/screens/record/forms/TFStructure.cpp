/*
 * Builds the company structure form and, once cbPolWebVisible is built, links it with
 * cbPolWebVisibleToAll and locGrid2.
 */
#include "TFStructure.h"

#include "screens/record/WebVisibleBoxes.h"

TFStructure::TFStructure(QWidget *parent)
    : TKindForm(RecordForms::structureForm(), parent)
{
    whenBuilt(QStringLiteral("cbPolWebVisible"), [this] {
        RecordForms::followWebVisible(*this, "cbPolWebVisible", "cbPolWebVisibleToAll", "locGrid2");
    });
}

void TFStructure::cbPolWebVisibleClick()
{
    RecordForms::enableVisibleToAll(*this, "cbPolWebVisible", "cbPolWebVisibleToAll");
}
