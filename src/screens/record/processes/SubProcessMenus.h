#pragma once

#include <QString>
#include <QtGlobal>

class QObject;

// The record window's sub-process menu: the follow-up and bulk processes that fit the page in
// front, under the user's rights and the options, and the descriptions of the child row that the
// attachment and checklist windows put in their captions.
namespace Custom {

// Fills the menu for the kind and page in front of the record window: the button and the nine
// entries hidden, then each entry of the page whose conditions hold shown.
void SubProcessMenus();
// The positions form's quick-add entries follow the focused incumbent.
void StaffSubProcessCaptions();
// The text that describes the sub-navigator's row on the tab, empty for a kind or tab without one.
QString AttachSubDescription(int tab);
// The change hook of the record window's extra combo boxes.
void PanelExtraObjectChange(QObject *object);

} // namespace Custom

namespace SubProcesses {

// The sub-process entries' Tags: entry n (1..9) is Tag n + 10.
constexpr int tagOfEntry(int entry) { return entry + 10; }

// Makes the routines above the record window's and the data rules' (by name and through the
// window routines).
void install();

} // namespace SubProcesses
