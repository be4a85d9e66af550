#pragma once

class TKindForm;

// The guideline and policy pages' "visible to all" box follows its "web visible" box, on a
// click and when another entry comes into the list's focus.
namespace RecordForms {

void enableVisibleToAll(TKindForm &form, const char *visible, const char *visibleToAll);
void followWebVisible(TKindForm &form, const char *visible, const char *visibleToAll, const char *grid);

} // namespace RecordForms
