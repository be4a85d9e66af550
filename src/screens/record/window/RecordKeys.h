#pragma once

#include <QString>

// The keys the record window forms for attachments and e-mail, and its counter texts. The
// four employee kinds (2 to 5) share kind 2's key for the employee; child records are keyed with
// their own kind and tab.
namespace RecordKeys {

// The catalogue code of the kind the main record's key is formed with.
int mainKeyKind(int kind);
// "HR" + the catalogue code of the kind + the record's code.
QString mainAttachKey(int kind, qint64 code);
// "HR" + the catalogue code of the kind + the child's code + "_" + tab.
QString childAttachKey(int kind, qint64 childCode, int tab);
// The prefix passed to the e-mail window: "HR" + code (kind 2's for kinds 2 to 5), and for a
// child "HR" + the kind's code + "_" + tab.
QString mainEmailPrefix(int kind);
QString childEmailPrefix(int kind, int tab);

// "No entries", "1 entry", "n entries".
QString counterText(int count);

} // namespace RecordKeys
