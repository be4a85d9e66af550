#pragma once

#include <QString>

#include <functional>

namespace Engine {
class Database;
}

// A committed leave batch printed or exported through the report-library item the options name:
// the item found by name, its search set on "ProcessNumber", printed to its own device or to a
// text file (quoted or unquoted as the options say) the user chooses.
namespace LeaveBatchOutput {

enum Kind { Print, Export };

static inline const QString NotFoundText = QStringLiteral("(PRG) Selected report cannot be found");
static inline const QString FileExistsText = QStringLiteral("File already exists.");
static inline const QString OverrideQuestion = QStringLiteral("Do you wish to override current file?");
static inline const QString CannotDeleteText = QStringLiteral("Could not delete file, therefore cannot create file");
static inline const QString TextFilter = QStringLiteral("Text Files|*.txt");

// The export's save dialog: proposed folder and file name; empty when cancelled. The program's
// is a file dialog; tests put their own.
using ChooseFile = std::function<QString(const QString &folder, const QString &fileName)>;
void setChooseFile(ChooseFile choose);

// Prints or exports batch `process` with the item of the options (library on `library`, data
// views on their own databases). False when nothing was printed or written.
bool run(Kind kind, Engine::Database *library, int process);

} // namespace LeaveBatchOutput
