#pragma once

#include <array>

class QTabWidget;
class TKindForm;

// The record-kind forms of the program: one per kind 2 to 12, made on first use and kept until
// the program ends. The record window borrows the current kind's page control.
namespace Custom {

// Per record kind (index kind - 1): the kind's form has been made (or its making was tried).
extern std::array<bool, 15> KindFormCreated;

// Makes the form of the current record kind when it has not been made yet; the flag is set
// first, so a failure is not tried again. Kinds without a form do nothing. A failure is
// reported as "(PRG) Custom.CreateCurrentForm".
void CreateCurrentForm();
// The form of the current kind, nullptr before it was made and for kinds without one.
TKindForm *GetCurrentForm();
TKindForm *KindForm(int kind);
// The current kind's form takes its page control back.
void RevertParent(QTabWidget *currentPageControl);
bool KindIsNotRoot();
bool KindIsTree();

// Frees every kind form and clears the flags (the end of the program, and tests).
void FreeKindForms();

} // namespace Custom
