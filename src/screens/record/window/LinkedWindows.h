#pragma once

namespace RecordWindow {

// The windows that hang off a record: the attachments window ("FAttachment"), the checklist
// window and its set-up ("FQuestionSetup"), and the sub-process menu the rules ask for by name.
void installLinkedWindows();

} // namespace RecordWindow
