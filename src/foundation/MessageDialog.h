#pragma once

#include "platform/UiServices.h"

#include <QString>
#include <QVariant>

// The program's message box, by the kind numbers the system has always used:
// 0 Yes/No, 1 OK/Cancel, 2 Yes/No/Cancel, 3 Yes/No/Back, 5 OK, 6 error, 7 delete, 8 delete with
// detail, 10 OK with the alert picture, 11 Continue/Cancel.
namespace TovrinCommon {

// Value of the last box's entry field.
extern QVariant DialogValue;

// Shows the box and returns the button's modal result: Yes 6, No 7, OK 1, Cancel 2 (also when
// the box is closed, or could not be shown). Empty texts are hidden; an empty caption keeps the
// kind's own. With input, the entry field shows value and value receives what was typed.
int DisplayDialog(int kind, const QString &caption, const QString &first, const QString &second,
                  const QString &third, bool input, QVariant &value);

// The request the box shows for these arguments (kind's caption and text rules applied).
// Throws Engine::EngineError for a kind the box does not have.
DialogRequest dialogRequest(int kind, const QString &caption, const QString &first, const QString &second,
                            const QString &third, bool input, const QVariant &value);

// The modal result number of an answer to a box of the kind.
int modalResult(DialogKind kind, DialogResult answer);

} // namespace TovrinCommon
