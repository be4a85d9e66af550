#pragma once

namespace Engine { class DataSet; }
namespace Toolkit { class DataGrid; struct GridOptions; }

namespace RecordWindow {

// The windows that hang off a record: the attachments window ("FAttachment"), the checklist
// window and its set-up ("FQuestionSetup"), and the sub-process menu the rules ask for by name.
void installLinkedWindows();

// A linked window's list takes the main window's list settings; without a main window (tools,
// tests) the program's plain ones.
void assignLinkedGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const Toolkit::GridOptions &options);

} // namespace RecordWindow
