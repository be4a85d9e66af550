/*
 * Turns the payroll registration and template tables into the list of data sets offered for
 * import. Both public functions start from read, which runs the join, drops companies without an
 * active connection and folds the employee sub-datasets into one row. The automatic list then
 * keeps only the rows that a mark names, so a mark never brings in a data set that read left out.
 * Each function sorts its own result, since the join sets no order.
 */
#include "PayrollDatasets.h"

#include "engine/Query.h"
#include "foundation/neighbours/PayrollServices.h"

#include <QSet>

#include <algorithm>

namespace PayrollDatasets {

namespace {

const char *const datasetsSql =
    "select r.Code, r.CompanyName, d.IsEmployeeSub, d.UseLinkingKeys, t.ProgramId, s.DataSource, t.Id as TemplateId, "
    "d.DatasetName from Registration r "
    "inner join PLSetting s on s.CompanyId = r.Code "
    "inner join PLTemplate t on t.Id = s.TemplateId "
    "inner join PLProgramDataset d on d.TemplateId = t.Id "
    "where s.Active = True and s.TemplateId <> :RosteringExport";

const char *const autoSql =
    "select a.CompanyCode, a.TemplateId, a.DatasetName from PLAutoDataset a where a.Auto = True";

// The caller's SQL must return every column fetched below and take the RosteringExport parameter,
// which is set unconditionally.
QList<Row> read(Engine::Database &database, const QString &sql)
{
    Engine::Query query;
    query.setDatabase(&database);
    query.setSql(sql);
    query.setParam(QStringLiteral("RosteringExport"), PayrollServices::RosteringExportTemplate);
    query.open();
    QList<Row> rows;
    const PayrollServices &payroll = PayrollServices::instance();
    QSet<QString> masters; // the employee sub-datasets are read together: one "Masterfile" a template
    for (query.first(); !query.eof(); query.next()) {
        Row row;
        row.code = query.fieldValue(QStringLiteral("Code")).toString();
        if (!payroll.PayrollConnectionActive(row.code))
            continue;
        row.isEmployeeSub = query.fieldValue(QStringLiteral("IsEmployeeSub")).toBool();
        row.templateId = query.fieldValue(QStringLiteral("TemplateId")).toString();
        if (row.isEmployeeSub) {
            // The newline keeps the two parts apart: without it, code "A1" with template "2" and
            // code "A" with template "12" would give the same key. Later sub-datasets of a pair
            // are skipped, so the master row carries the linking keys, program and stored name of
            // the first one read.
            const QString master = row.code + QLatin1Char('\n') + row.templateId;
            if (masters.contains(master))
                continue;
            masters.insert(master);
        }
        row.companyName = query.fieldValue(QStringLiteral("CompanyName")).toString();
        row.useLinkingKeys = query.fieldValue(QStringLiteral("UseLinkingKeys")).toInt();
        row.programId = query.fieldValue(QStringLiteral("ProgramId")).toString();
        row.dataSource = query.fieldValue(QStringLiteral("DataSource")).toString();
        const QString name = query.fieldValue(QStringLiteral("DatasetName")).toString();
        row.storedName = name;
        // CompanyAutoDatasetnames compares marks with this name, while
        // PayrollImport::createComparison passes storedName for ordinary data sets; the two differ
        // only for the master.
        row.datasetName = row.isEmployeeSub ? QString::fromLatin1(MasterDatasetName) : name;
        row.dataset = row.companyName + (row.isEmployeeSub ? QStringLiteral(" - Masterfile") : QStringLiteral(" - ") + name);
        rows << row;
    }
    return rows;
}

} // namespace

QList<Row> CompanyDatasetnames(Engine::Database &database)
{
    QList<Row> rows = read(database, QString::fromLatin1(datasetsSql));
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.isEmployeeSub != b.isEmployeeSub)
            return a.isEmployeeSub;
        if (a.companyName != b.companyName)
            return a.companyName < b.companyName;
        return a.dataset < b.dataset;
    });
    return rows;
}

QList<Row> CompanyAutoDatasetnames(Engine::Database &database)
{
    const QList<Row> all = read(database, QString::fromLatin1(datasetsSql));
    Engine::Query marks;
    marks.setDatabase(&database);
    marks.setSql(QString::fromLatin1(autoSql));
    marks.open();
    QList<Row> rows;
    // A mark must agree on company, template and name. One that matches no row, for instance
    // because the company's connection is inactive, adds nothing and raises nothing.
    for (marks.first(); !marks.eof(); marks.next()) {
        const QString company = marks.fieldValue(QStringLiteral("CompanyCode")).toString();
        const QString templateId = marks.fieldValue(QStringLiteral("TemplateId")).toString();
        const QString name = marks.fieldValue(QStringLiteral("DatasetName")).toString();
        for (const Row &row : all) {
            if (row.code == company && row.templateId == templateId && row.datasetName == name)
                rows << row;
        }
    }
    // The stable sort leaves a company's ordinary data sets in the order their marks were read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.code != b.code)
            return a.code < b.code;
        return a.isEmployeeSub && !b.isEmployeeSub;
    });
    return rows;
}

} // namespace PayrollDatasets
