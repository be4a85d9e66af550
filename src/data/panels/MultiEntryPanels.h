#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

namespace CustomData {

// The counter label of a multi-entry panel on the record form, by table component; empty for a
// dataset that has no panel.
QString panelCounterLabel(const QString &componentName);

// OnNewRecord of a panel table: the label counts the entries and the one being added. Nothing
// while starting or while the table's controls are disabled (bulk work).
void spinNewRecord(Engine::DataSet &panel);
// AfterDelete of a panel table: the label counts what is left.
void spinDeleteRecord(Engine::DataSet &panel);

// AfterPost of a staff panel table: the entry whose key field was emptied is deleted, and the
// mark lowered.
void TStaffMultiAfterPost(Engine::DataSet &panel, bool &emptiedEntry);

// AfterInsert of the allergy, ailment and disability tables: Indicator 'A', 'L' or 'D', the staff
// row's code and no medicine. Failures are reported.
void TMedicalAfterInsert(Engine::DataSet &medical, const Engine::DataSet &staff);
// AfterInsert of the inoculations: the staff row's code.
void TInoculationAfterInsert(Engine::DataSet &inoculation, const Engine::DataSet &staff);

} // namespace CustomData
