#pragma once

#include <QString>

class QAbstractButton;
class QLineEdit;
class QWidget;
class TKindForm;

// The area and structure forms' handlers: contacts taken from the parent area, a guideline
// published as its location's policy, a location's address and phones inherited from its parent,
// and the file and web-address buttons of meetings, guidelines and policies.
namespace Custom {

// A user's click on an area contact's parent box, the guideline's policy box or a location's
// inherit box (nothing while the program is starting).
void CheckBoxClick(TKindForm &form, QAbstractButton &box);
void AreaContactControlSet(TKindForm &form, int contact, bool hasContactType, bool ticked);

void UpdateFileNameInDS(int kind, const QString &fileName);
// The file-name edit's browse button: the chosen file into the edit and the row.
void FileNameAfterDialog(TKindForm &form, QLineEdit &edit);
void FileImageClick(TKindForm &form);
void WebAddressClick(TKindForm &form, QWidget &button);

// The file-name edit of the kind's form ("comFilenameEdit1" ...); empty for other kinds.
QString fileNameEditOf(int kind);

} // namespace Custom
