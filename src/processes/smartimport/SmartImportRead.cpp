/*
 * Turns a definition and a file into rows of the work table. read() makes the plan, rebuilds the
 * table, reads the lines and fills it. The first step that fails puts its reason in result.error
 * and ends the read, by which time the table may already have been rebuilt, so a caller tests
 * error first.
 */
#include "SmartImportRead.h"

#include "ImportReader.h"
#include "PayrollKeys.h"

#include "engine/DataSet.h"
#include "engine/MemTable.h"

#include <QFileInfo>

namespace SmartImportRead {

qint64 registeredCompany(Engine::DataSet &registrations, const QString &companyName)
{
    const QList<QVariantList> rows = registrations.columnValues(
        {registrations.fieldByName(QStringLiteral("CompanyName")), registrations.fieldByName(QStringLiteral("CompanyCode"))});
    for (const QVariantList &row : rows)
        if (row.value(0).toString() == companyName)
            return row.value(1).toLongLong();
    return -1;
}

Result read(const ImportDefinitions::Definition &definition, const QString &fileName, qint64 companyCode,
            Engine::DataSet &staff, Engine::MemTable &table)
{
    Result result;
    const ImportReader::Plan plan = ImportReader::plan(definition);
    if (!plan.error.isEmpty()) {
        result.error = plan.error;
        return result;
    }
    result.unknownNames = plan.unknownNames;
    if (!ImportReader::createTable(plan, table)) {
        result.error = QStringLiteral("The work table could not be made");
        return result;
    }
    QStringList lines;
    // isFile() turns away a folder as well as a missing path.
    if (!QFileInfo(fileName).isFile() || !ImportReader::readLines(fileName, lines)) {
        result.error = QStringLiteral("File ") + fileName + QStringLiteral(" could not be opened");
        return result;
    }
    // Looked up once for the whole file, and only for a definition with a key; otherwise the empty
    // hash makes the test below answer no.
    const QHash<QString, int> held = plan.keyed ? PayrollKeys::holders(staff, companyCode) : QHash<QString, int>();
    result.rows = ImportReader::fill(plan, lines, table,
                                     [&held](const QString &payrollKey) { return held.contains(payrollKey); });
    if (result.rows == 0)
        result.error = QStringLiteral("No entries found in file");
    return result;
}

} // namespace SmartImportRead
