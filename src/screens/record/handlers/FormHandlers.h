#pragma once

#include <QString>
#include <QVariantList>

#include <functional>

class QWidget;
class TKindForm;

// Binds the handlers of the employee, incident, committee, area and structure forms to their
// controls (one table of kind, control, event and handler), answers the record-kind routines the
// data rules call by name, and installs the area timesheet and risk matrix windows.
namespace FormHandlers {

// Attaches the kind's handlers to the controls the finder returns (those of the pages set up);
// a control already wired is left alone, so the set-up may run again on a page made later.
void wire(int kind, TKindForm &form, const std::function<QWidget *(const QString &)> &control);

// Runs a routine the rules named ("Custom.DisplayAddressPhone" ...); false when it is none of
// these.
bool run(TKindForm &form, const QString &routine, const QVariantList &arguments);

// The risk alert, the record window's routines these handlers own and the "FTimesheet" opener.
void install();

} // namespace FormHandlers
