#pragma once

#include <QString>

class QListWidget;
class QObject;
class QWidget;

// Small services the record forms, the wizards and the checklist window share: check-list boxes
// kept as Y/N texts, and copies of a control with its stored properties.
namespace Custom {

// Ticks item i (from 0) exactly when the text's character i is "Y"; items past its end unticked.
void CheckListFromFlags(const QString &flags, QListWidget &list);
// One "Y" or "N" per item, in item order; an empty box gives an empty text.
void CheckListToFlags(const QListWidget &list, QString &flags);

// A new control of the control's own class carrying every stored Qt property of it (and its
// dynamic properties such as "tag"), named "clone_" + its name, without a parent and without
// the controls placed inside it. The owner keeps it until the caller gives it a parent; a second
// copy whose name an unrenamed copy in the same owner still has is refused (std::invalid_argument),
// as is a class the program has no factory for. Nothing without a control.
QWidget *CloneControl(QWidget *control, QObject *owner);

} // namespace Custom

namespace Custom {

// Hooks that forms call where a later rule may act; they do nothing.
inline void incActionEnableCheckbox() {}
inline void EmptyHandler() {}

} // namespace Custom
