/*
 * Registers the windows that open from a record under their names, and sends the main window's
 * checklist call through that same register. It also picks the source of a linked list's grid
 * settings.
 */
#include "LinkedWindows.h"

#include "foundation/neighbours/MainWindowServices.h"
#include "foundation/neighbours/WindowOpeners.h"
#include "screens/record/attachments/TFAttachment.h"
#include "screens/record/checklists/TFQuestionSetup.h"
#include "screens/main/TFMain.h"
#include "screens/record/checklists/TFQuestions.h"
#include "toolkit/GridSettings.h"

namespace RecordWindow {

void installLinkedWindows()
{
    TFAttachment::install();
    TFQuestionSetup::install();
    // The record window's buttons and the data rules' mandatory check open the same checklist.
    WindowOpeners::install(QStringLiteral("FQuestions"), [](const QVariantList &arguments) {
        // The order kind, tab, code is fixed by position and must match the callers of
        // "FQuestions". An argument left out reads as 0, because value() then gives an empty
        // variant.
        TFQuestions::ShowChecklist(arguments.value(0).toInt(), arguments.value(1).toInt(), arguments.value(2).toLongLong());
    });
    MainWindowServices::recordRoutines().ShowChecklist = [](int kind, int tab, qint64 code) {
        WindowOpeners::open(QStringLiteral("FQuestions"), {kind, tab, code});
    };
}

void assignLinkedGridSettings(Toolkit::DataGrid &grid, Engine::DataSet &dataSet, const Toolkit::GridOptions &options)
{
    if (TFMain *main = TFMain::instance())
        main->AssignGridSettings(grid, dataSet, options);
    else
        Toolkit::assignGridSettings(grid, dataSet, nullptr, options, nullptr);
}

} // namespace RecordWindow
