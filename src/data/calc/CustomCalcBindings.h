#pragma once

#include <QList>
#include <QString>

class DataModule;
namespace Engine {
class DataSet;
}

// The calculated-field handlers of the custom data modules: each named OnCalcFields handler
// calls its routine with the dataset being calculated, inside a frame of its own that reports
// a failure as the handler's tag, two carriage returns and the message, and lets the row show.
namespace CustomCalc {

using Routine = void (*)(Engine::DataSet &);

struct CalcBinding
{
    const char *handler;
    const char *dataSets; // ';' list of the components it is bound to
    Routine routine;
    Routine then;         // a second routine run after the first, or nullptr
    const char *tag;
};

// Every binding of both custom modules.
const QList<CalcBinding> &calcBindings();

// Registers, on the module, the handler of every binding one of whose datasets the module has;
// the bindings are those given (tests hand in changed routines), else calcBindings().
void bindCalcFields(DataModule &module);
void bindCalcFields(DataModule &module, const QList<CalcBinding> &bindings);

// Runs one binding's routines on the dataset in its frame.
void runCalcBinding(const CalcBinding &binding, Engine::DataSet &dataSet);

} // namespace CustomCalc
