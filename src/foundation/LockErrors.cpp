// Lock errors of every data module and the state dump written when an edit is given up.

#include "SecurityData.h"

#include "ErrorReport.h"
#include "MessageDialog.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "shared/TtvnDBISAMTable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// Line ending of the dump, written explicitly because the file is opened without text mode.
const QString crlf = QStringLiteral("\r\n");

// Constructed on first use and handed out by reference, so setDumpFolder assigns straight into it.
// While it is empty, dumpFilePath falls back to the application data folder.
QString &dumpFolder()
{
    static QString folder;
    return folder;
}

// Only an Engine::Table has a table name; for other datasets the messages show the component's
// name.
QString tableNameOf(const Engine::DataSet &dataSet)
{
    if (auto *table = dynamic_cast<const Engine::Table *>(&dataSet))
        return table->tableName();
    return dataSet.name();
}

// Number that tells one edit of a table from the next. Datasets of another class give 0, so for
// them sameOperation depends on the dataset's address alone.
quint64 operationOf(const Engine::DataSet &dataSet)
{
    auto *table = dynamic_cast<const TtvnDBISAMTable *>(&dataSet);
    return table ? table->editOperation() : 0;
}

QString firstFieldName(const Engine::DataSet &dataSet)
{
    return dataSet.fieldCount() > 0 ? dataSet.field(0)->fieldName() : QString();
}

// A field that cannot be read gives an empty text, so one bad row does not stop the dump of the
// other datasets.
QString firstFieldValue(const Engine::DataSet &dataSet)
{
    try {
        return dataSet.fieldCount() > 0 ? dataSet.field(0)->asString() : QString();
    } catch (const std::exception &) {
        return QString();
    }
}

// datasetList right-aligns the result to 20 characters; ":Edit", for instance, gets 15 blanks
// before it.
QString stateText(Engine::DataSetState state)
{
    switch (state) {
    case Engine::DataSetState::Browse:
        return QStringLiteral(":          Browse");
    case Engine::DataSetState::Insert:
        return QStringLiteral(":Insert");
    case Engine::DataSetState::Edit:
        return QStringLiteral(":Edit");
    default:
        return QStringLiteral("Other");
    }
}

// Every dataset of the database, module by module in creation order.
QString datasetList(const QString &databaseName)
{
    QString text;
    for (const DataModule *module : DataModule::modules())
        for (Engine::DataSet *dataSet : module->components()) {
            // Modules can hold datasets of several databases; the case-blind comparison keeps only
            // those of the list being built.
            if (module->databaseOf(dataSet).compare(databaseName, Qt::CaseInsensitive) != 0)
                continue;
            text += dataSet->name().rightJustified(30) + QStringLiteral("   ") + stateText(dataSet->state()).rightJustified(20);
            // Only a dataset being edited shows its first field, which points to the row
            // concerned.
            if (dataSet->isEditing())
                text += QStringLiteral("     ") + firstFieldName(*dataSet) + QStringLiteral(": ") + firstFieldValue(*dataSet);
            text += crlf;
        }
    return text + crlf;
}

} // namespace

// The address is only compared, never followed. A mark of table T in operation 7 does not match T
// in operation 8, so a later edit starts with a silent retry again.
bool TSecurityTables::sameOperation(const Engine::DataSet &dataSet) const
{
    return m_lockMark.set && m_lockMark.dataSet == &dataSet && m_lockMark.operation == operationOf(dataSet);
}

// There is one mark for all datasets: a first conflict on another dataset replaces it, and the
// earlier dataset's next conflict then counts as a first one.
void TSecurityTables::markConflict(const Engine::DataSet &dataSet)
{
    m_lockMark = {true, &dataSet, operationOf(dataSet)};
}

// Errors other than lock conflicts fail at once; an edit's first conflict is retried silently.
bool TSecurityTables::answeredWithoutAsking(const Engine::DataSet &dataSet, const Engine::EngineError &error,
                                            Engine::DataAction &action)
{
    if (!dynamic_cast<const Engine::LockConflict *>(&error)) {
        action = Engine::DataAction::Fail;
        return true;
    }
    // On the first conflict the edit is marked and retried. When the retry fails too, the mark
    // matches, false is returned and action stays untouched, so the caller has to set it.
    if (!sameOperation(dataSet)) {
        markConflict(dataSet);
        action = Engine::DataAction::Retry;
        return true;
    }
    return false;
}

// The mark belongs to one edit: its first conflict is retried silently, a second one in the same
// edit asks. A mark left by an edit that then went through is not this edit's.
void TSecurityTables::DBISAMEditError(Engine::DataSet &dataSet, const Engine::EngineError &error,
                                      Engine::DataAction &action)
{
    if (answeredWithoutAsking(dataSet, error, action))
        return;
    // Cleared before asking, so a retry chosen with OK gets its own silent attempt: conflict 1 is
    // retried silently, 2 asks, 3 is silent, 4 asks.
    m_lockMark = {};
    QVariant unused;
    const int answer = TovrinCommon::DisplayDialog(
        1, QStringLiteral("Lock Error!"),
        QStringLiteral("(C49) Cannot modify entry in table ") + tableNameOf(dataSet)
            + QStringLiteral(" because the entry is being edited by another user"),
        QStringLiteral("Check which user is editing record and select OK to retry saving entry"),
        QStringLiteral("Press CANCEL only if absolutely necessary and report this to support"), false, unused);
    if (answer == int(DialogResult::Ok)) {
        action = Engine::DataAction::Retry;
        return;
    }
    // Written before Abort is handed back, so the list shows the dataset states as they were at
    // the conflict.
    DumpTableStats(dataSet);
    action = Engine::DataAction::Abort;
}

// Unlike DBISAMEditError this offers no further retry: the second conflict in the same edit shows
// a box with OK alone, writes the dump and aborts.
void TSecurityTables::MasterEditError(Engine::DataSet &dataSet, const Engine::EngineError &error,
                                      Engine::DataAction &action)
{
    if (answeredWithoutAsking(dataSet, error, action))
        return;
    QVariant unused;
    TovrinCommon::DisplayDialog(5, QStringLiteral("Lock Error!"), QString(),
                                QStringLiteral("(C50) Cannot modify entry in table ") + tableNameOf(dataSet)
                                    + QStringLiteral(" because the entry is being edited by another user"),
                                QString(), false, unused);
    m_lockMark = {};
    DumpTableStats(dataSet);
    action = Engine::DataAction::Abort;
}

// Reads the field directly rather than through firstFieldValue, so a failed read gives an empty
// text as a whole and not a field name without a value.
QString TSecurityTables::DataDump(Engine::DataSet &dataSet)
{
    try {
        if (dataSet.fieldCount() == 0)
            return QString();
        return firstFieldName(dataSet) + QStringLiteral(": ") + dataSet.field(0)->asString();
    } catch (const std::exception &) {
        return QString();
    }
}

// An empty folder brings back the default location.
void TSecurityTables::setDumpFolder(const QString &folder)
{
    dumpFolder() = folder;
}

QString TSecurityTables::dumpFilePath()
{
    QString folder = dumpFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("TovrinFileState.txt"));
}

// The dump lists row values: it is readable by its owner only.
void TSecurityTables::DumpTableStats(Engine::DataSet &dataSet)
{
    // Failures end in CallError rather than in the edit error handlers, which still have to set
    // Abort after this call.
    try {
        const QString text = dataSet.name() + QStringLiteral("   ") + firstFieldName(dataSet) + QStringLiteral(": ")
                             + firstFieldValue(dataSet) + crlf + crlf + QStringLiteral("CommonTables") + crlf
                             + datasetList(QStringLiteral("DBCommon")) + crlf + QStringLiteral("CustomTables") + crlf
                             + datasetList(QStringLiteral("DBCustom")) + crlf;
        const QString path = dumpFilePath();
        // Opening a file does not create missing folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        const QFile::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile file(path);
        // The permissions given to open() apply only to a file it creates. An existing dump is
        // therefore restricted first, before row values go into it, and nothing is written when
        // that fails.
        if (file.exists() && !file.setPermissions(ownerOnly))
            throw Engine::EngineError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
        // Truncating keeps the latest dump only.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, ownerOnly) || file.write(text.toUtf8()) < 0)
            throw Engine::EngineError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(
            QStringLiteral("SecurityTables.DumpTableStats"), TovrinCommon::exceptionMessage(std::current_exception())));
    }
}
