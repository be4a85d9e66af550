#pragma once

#include <QString>
#include <QVariantList>

class TFSub;

// Insert and Delete of the record window: the record rules installed as the window's new and
// delete steps, and the window steps those rules ask for by name (the first page, a tab's
// panels and first entry, the employee header's focus).
namespace RecordEntrySteps {

// Fills the record window's new and delete routines and the rules' record routines.
void install();

// Runs a window step the rules named; false when the name is not one of these steps.
bool run(TFSub &window, const QString &routine, const QVariantList &arguments);

} // namespace RecordEntrySteps
