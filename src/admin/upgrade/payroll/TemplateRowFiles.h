#pragma once

#include "TemplateRowLine.h"

// The delivered rows of each version, one resource file a version, and their run through the
// upgrade's statement runner.
namespace PayrollRows {

// The places of a version's file; none for a version without one.
const QList<Place> &placesOf(const QString &version);
// Runs the statements of one place in their order, each under its own number, so that a resume
// after a number runs the statements after it only.
void runPlace(const QString &version, int step);

} // namespace PayrollRows
