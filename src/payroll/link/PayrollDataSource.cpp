// A company's payroll data source made from its payroll program's texts: the ODBC data source,
// the MYOB schema entry, the program's text file and its registry settings.
#include "PaylinkTables.h"

#include "PayrollTexts.h"

#include "payroll/connections/OdbcCatalog.h"

#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "foundation/ErrorReport.h"
#include "foundation/OdbcInstaller.h"
#include "foundation/OptionsStore.h"
#include "platform/registry/RegTransfer.h"
#include "platform/registry/RegistryStore.h"
#include "shared/MemIniFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>

namespace {

using Engine::EngineError;

// The values are kept here as the caller gave them. Each text gets them through its own form
// function in filled(), because an attribute list, a plain file and a registry text need different
// quoting.
struct Placeholders
{
    QString companyName, dataLocation, programFolder, userName;
};

// The texts' placeholders in the order they are replaced. The password is never written: the
// link passes it when it connects.
QStringList filled(QStringList lines, const QString &dataSourceName, const Placeholders &values,
                   const std::function<QString(const QString &)> &form)
{
    // The data source name goes in as it is, without the form function that the other values pass
    // through.
    Custom::ReplaceInList(lines, QStringLiteral("[DSN_NAME]"), dataSourceName);
    Custom::ReplaceInList(lines, QStringLiteral("[COMPANY_NAME]"), form(values.companyName));
    Custom::ReplaceInList(lines, QStringLiteral("[DB_PATH]"), form(values.dataLocation));
    Custom::ReplaceInList(lines, QStringLiteral("[EXE_PATH]"), form(values.programFolder));
    Custom::ReplaceInList(lines, QStringLiteral("[USER_NAME]"), form(values.userName));
    // The password's place is filled with the form of an empty text, so an attribute line
    // "PWD=[PASSWORD]" becomes "PWD=" and no placeholder is left standing.
    Custom::ReplaceInList(lines, QStringLiteral("[PASSWORD]"), form(QString()));
    return lines;
}

// The form for the program's text file, whose values are written without any quoting.
QString bare(const QString &value)
{
    return value;
}

// An attribute value cannot end its attribute early.
QString attributeValue(const QString &value)
{
    // Only a semicolon brings on the braces, and a closing brace inside is then doubled: "A;B}"
    // becomes "{A;B}}}", while "A}B" is returned unchanged.
    return value.contains(u';') ? QLatin1Char('{') + QString(value).replace(u'}', QLatin1String("}}")) + QLatin1Char('}')
                                : value;
}

QStringList linesOf(const QVariant &text)
{
    // The pair "\r\n" must come first in the pattern, or a Windows line end would count as two
    // breaks and leave an empty line between. A null or empty text still gives one empty line, so
    // takeFirst() in writeProgramFile has something to take.
    return text.toString().split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
}

// A value that would start a new line (or end the text) in what is written is refused.
void refuseLineBreaks(const QList<std::pair<const char *, QString>> &values)
{
    for (const auto &[name, value] : values) {
        // The message itself must stay on one line, so NULs become blanks and simplified() folds
        // the breaks: "Smith\r\nLtd" is shown as "Smith Ltd".
        if (value.contains(u'\r') || value.contains(u'\n') || value.contains(QChar(u'\0')))
            throw EngineError(QStringLiteral("The %1 \"%2\" holds a line break or NUL character")
                                  .arg(QLatin1String(name), QString(value).replace(QChar(u'\0'), u' ').simplified()));
    }
}

// Expects a path that is already absolute, cleaned and written with forward slashes, as
// writeProgramFile prepares it. The folder itself does not count as inside, and the comparison is
// case-sensitive.
bool inside(const QString &path, const QString &folder)
{
    // An empty folder would resolve to the current directory and let files there pass.
    if (folder.trimmed().isEmpty())
        return false;
    const QString root = QDir::cleanPath(QDir(QString(folder).replace(u'\\', u'/')).absolutePath());
    // The slash keeps sibling folders out: with the root "C:/Pay/Data", the path
    // "C:/Pay/Data2/x.ini" does not match.
    return path.startsWith(root + QLatin1Char('/'));
}

// The first line of the text names the file and the rest is its content. The path is made absolute
// and cleaned before the folder check, so that ".." steps cannot lead out of the allowed folders
// unnoticed.
void writeProgramFile(QStringList lines, const Placeholders &values)
{
    const QString path = QDir::cleanPath(QFileInfo(lines.takeFirst().trimmed().replace(u'\\', u'/')).absoluteFilePath());
    if (!inside(path, values.programFolder) && !inside(path, values.dataLocation))
        throw EngineError(QStringLiteral("%1 lies outside the payroll program and data folders").arg(path));
    // QSaveFile collects the text in a temporary file and replaces the target only on commit(), so
    // a failure leaves an existing file as it was. Failed writes also show up at commit(), which
    // is why write() is not checked in the loop.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw EngineError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    for (const QString &line : lines)
        file.write((line + QLatin1Char('\n')).toUtf8());
    if (!file.commit())
        throw EngineError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

// The MYOB driver finds its data sources in the schema folder's "oadrd.ini".
void addMyobSchemaEntry(const QString &dataSourceName)
{
    const QString folder = OptionsStore::OptionsIni().readString(QStringLiteral("Payroll"),
                                                                 QStringLiteral("ODBC driver configuration folder"));
    // Without a configured folder, an "openrda.ini", a schema path or an existing "oadrd.ini"
    // there is nothing to extend, and the function returns quietly. Only a schema file that exists
    // but cannot be opened is an error.
    if (folder.trimmed().isEmpty())
        return;
    const QString openRda = QDir(folder).filePath(QStringLiteral("openrda.ini"));
    if (!QFileInfo::exists(openRda))
        return;
    const QString schemaPath = QSettings(openRda, QSettings::IniFormat).value(QStringLiteral("Common/SchemaPath")).toString();
    const QString schemaFile = QDir(QString(schemaPath).replace(u'\\', u'/')).filePath(QStringLiteral("oadrd.ini"));
    QFile schema(schemaFile);
    if (schemaPath.isEmpty() || !schema.exists())
        return;
    if (!schema.open(QIODevice::ReadWrite))
        throw EngineError(QStringLiteral("%1 cannot be written: %2").arg(schemaFile, schema.errorString()));
    const QString section = QLatin1Char('[') + dataSourceName + QLatin1Char(']');
    const QStringList existing = QString::fromUtf8(schema.readAll()).split(QLatin1Char('\n'));
    // Trimming removes the "\r" that splitting at "\n" leaves behind. Ignoring case makes
    // "[MYOB_ab1]" and "[myob_AB1]" the same section, so creating the data source again adds no
    // second entry.
    if (std::any_of(existing.cbegin(), existing.cend(), [&section](const QString &line) {
            return line.trimmed().compare(section, Qt::CaseInsensitive) == 0;
        }))
        return;
    const QStringList entry{section, QStringLiteral("CONNECT_STRING="), QStringLiteral("TYPE=MYOB"),
                            QStringLiteral("SCHEMA_PATH="), QStringLiteral("REMARKS=")};
    // The new section goes after the existing text, which stays untouched.
    schema.seek(schema.size());
    schema.write((entry.join(QLatin1String("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// A registry line setting a password value: a password stays out of the settings store, as it
// stays out of odbc.ini; the connection is given it when it connects.
bool setsPassword(const QString &line)
{
    // Matches the value name as a whole, in any case: "Password"="x" and "PWD"="x" are caught,
    // "PasswordHint"="x" is not.
    static const QRegularExpression value(QStringLiteral("^\\s*\"(pwd|password)\"\\s*="),
                                          QRegularExpression::CaseInsensitiveOption);
    return value.match(line).hasMatch();
}

} // namespace

// Creates the data source first, then the MYOB entry, the program's file and the registry
// settings, the last two only if the PLProgram row has a text for them. A failing step ends the
// run with a false result, and the steps already done are not undone. With lenient set, neither an
// unlisted driver nor a failed installation stops the run.
bool TPaylinkTables::CreatePayrollDSN(const QString &programId, const QString &companyId, const QString &companyName,
                                      const QString &dataLocation, const QString &programFolder,
                                      const QString &userName, const QString &password, const QString &driver,
                                      bool lenient)
{
    Q_UNUSED(password) // never written; the connection passes it
    try {
        if (!lenient && !PayrollConnection::DriverListed(driver))
            throw EngineError(QStringLiteral("ODBC Driver \"%1\" is not found").arg(driver));
        // Checked before anything is written, because these values end up in line-based texts
        // where a break would add a line of its own.
        refuseLineBreaks({{"company code", companyId},
                          {"company name", companyName},
                          {"data location", dataLocation},
                          {"program folder", programFolder},
                          {"user name", userName}});
        const Placeholders values{companyName, dataLocation, programFolder, userName};
        auto program = m_dbFunctions.CreateQuery(QStringLiteral("select DSNCreateInfo, File, Registry from PLProgram "
                                                                "where Id = :ProgramID"),
                                                 false, {{QStringLiteral("ProgramID"), programId}});
        program->open();
        if (program->eof())
            throw EngineError(QStringLiteral("Payroll program \"%1\" is not found").arg(programId));

        // The three texts spell the name differently. For program "Myob" and company "ab1" the
        // data source is "MYOB_ab1", the program file gets "MYOB_AB1" and the registry text
        // "Myob_ab1".
        const QString dataSourceName = programId.toUpper() + QLatin1Char('_') + companyId;
        const QStringList attributes =
            filled(linesOf(program->fieldValue(QStringLiteral("DSNCreateInfo"))), dataSourceName, values, attributeValue);
        // The installation stands first in the condition so that it also runs when lenient is set;
        // only its failure is then ignored.
        if (!TovrinCommon::InstallODBCDriver(driver, Custom::JoinWithNul(attributes).toUtf8(), lenient) && !lenient)
            throw EngineError(QStringLiteral("(P4) Problem creating ODBC DSN entry for ") + companyName);

        // The test is case-sensitive and looks at the first three letters of the driver name.
        if (driver.left(3) == QLatin1String("MYO"))
            addMyobSchemaEntry(dataSourceName);

        if (const QVariant file = program->fieldValue(QStringLiteral("File")); !file.isNull() && !file.toString().isEmpty())
            writeProgramFile(filled(linesOf(file), (programId + QLatin1Char('_') + companyId).toUpper(), values, bare),
                             values);

        if (const QVariant registry = program->fieldValue(QStringLiteral("Registry"));
            !registry.isNull() && !registry.toString().isEmpty()) {
            QStringList lines =
                filled(linesOf(registry), programId + QLatin1Char('_') + companyId, values, &RegistryStore::QuotedText);
            // Done after the placeholders are filled and before the text reaches the import, so a
            // password line in the program's text is dropped whatever value it holds.
            lines.removeIf(setsPassword);
            QBuffer text;
            text.setData(lines.join(QLatin1String("\r\n")).toUtf8());
            text.open(QIODevice::ReadOnly);
            // Zero means success; any other result is put into the message as the error number.
            if (const int result = RegTransfer::ImportRegText(&text))
                throw EngineError(QStringLiteral("The registry settings of %1 could not be applied (error %2)")
                                      .arg(dataSourceName)
                                      .arg(result));
        }
        return true;
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::exceptionMessage(std::current_exception()));
        return false;
    }
}
