/*
 * Registers a company under a code and renames one already registered, working on the data sets
 * and callbacks handed in as RegistrationTables. Both commands check their input, then run their
 * own database work through step(), which turns a failure into a report and a false result. After
 * a false result they undo the earlier stages themselves. Later stages rely on where earlier ones
 * left the cursors, so the order of calls matters.
 */
#include "CompanyRegistration.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"

#include <QList>
#include <QPair>
#include <QVariant>

namespace Companies {

namespace {

using Values = QList<QPair<QString, QVariant>>;

const QString Code = QStringLiteral("Code");

// For example, "The ABN" with 15 gives "The ABN may have at most 15 characters".
QString tooLong(const char *what, int length)
{
    return QStringLiteral("%1 may have at most %2 characters").arg(QLatin1String(what)).arg(length);
}

// Locates this product's registration row of the column's value.
bool locateRegistration(Engine::DataSet &registration, const QString &productCode, const QString &column,
                        const QVariant &value)
{
    TovrinCommon::CheckTableOpen(&registration);
    // With Code as the column the key is "Code;Product", so the values must stand in that order;
    // the same code under another product does not match.
    return registration.locate(column + QStringLiteral(";Product"), {value, productCode});
}

// Without append the row under the cursor is changed, so the caller must have located it first.
void writeRow(Engine::DataSet &dataSet, bool append, const Values &values)
{
    if (append)
        dataSet.append();
    else
        dataSet.edit();
    try {
        for (const auto &[field, value] : values)
            dataSet.fieldByName(field)->setValue(value);
        dataSet.post();
    } catch (...) {
        // Otherwise a failed assignment or post could leave the data set in edit or insert state
        // with half the values; the rethrow lets the surrounding step report it.
        if (dataSet.isEditing())
            dataSet.cancel();
        throw;
    }
}

// The company row keeps the ABN in its ACN column.
Values companyNames(const QString &name, const QString &abn)
{
    return {{QStringLiteral("Name"), name}, {QStringLiteral("ACN"), abn}};
}

// Runs a step; false after it failed, reported as "(PRG) CompanyForm." + the routine's name.
bool step(const char *routine, const std::function<void()> &body)
{
    return TovrinCommon::Guarded(QStringLiteral("CompanyForm.") + QLatin1String(routine), body);
}

} // namespace

QString registrationInputProblem(const QString &code, const QString &name, const QString &abn)
{
    if (code.trimmed().isEmpty())
        return QStringLiteral("A registration code is required");
    // Lengths count after trimming, because the trimmed text is what gets stored: "AB1234 " has
    // seven characters but passes as six.
    if (code.trimmed().size() > RegistrationCodeLength)
        return tooLong("The registration code", RegistrationCodeLength);
    return renameInputProblem(name, abn);
}

QString renameInputProblem(const QString &name, const QString &abn)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("A company name is required");
    if (name.trimmed().size() > CompanyNameLength)
        return tooLong("The company name", CompanyNameLength);
    // An empty ABN passes; only its length is limited.
    if (abn.trimmed().size() > AbnLength)
        return tooLong("The ABN", AbnLength);
    return QString();
}

// Company code and product must match in the same row, so a registration for another product does
// not count. Code 0, which the window uses for an empty list, gives false.
bool isRegistered(const Engine::DataSet &registration, const QString &productCode, qint64 companyCode)
{
    if (!registration.isActive() || companyCode <= 0)
        return false;
    const Engine::Field *company = registration.fieldByName(QStringLiteral("CompanyCode"));
    const Engine::Field *product = registration.fieldByName(QStringLiteral("Product"));
    // The const data set yields const fields while the column list takes non-const ones, hence the
    // casts. The order listed here fixes row.at(0) as the company and row.at(1) as the product.
    for (const QVariantList &row : registration.columnValues({const_cast<Engine::Field *>(company),
                                                              const_cast<Engine::Field *>(product)}))
        if (row.at(0).toLongLong() == companyCode && row.at(1).toString() == productCode)
            return true;
    return false;
}

qint64 registerCompany(const RegistrationTables &tables, const QString &code, const QString &name, const QString &abn)
{
    if (const QString problem = registrationInputProblem(code, name, abn); !problem.isEmpty()) {
        TovrinCommon::CallError(problem);
        return -1;
    }
    const QString registration = code.trimmed();
    qint64 company = 0;
    bool existing = false;
    if (!step("RegisterCompany", [&] {
            existing = locateRegistration(tables.registration, tables.productCode, Code, registration);
            if (existing)
                company = tables.registration.fieldByName(QStringLiteral("CompanyCode"))->asInteger();
        }))
        return -1;
    // Decides what may be undone later: a company found through an existing code is never deleted.
    const bool companyMade = !existing;
    if (companyMade) {
        company = tables.newCompany(name.trimmed());
        // Nothing has been written at this point that needs taking back, and newCompany has
        // reported its own failure.
        if (company <= 0)
            return -1;
    }
    // Takes back what this command made, on the way out of a failure.
    const auto takeBack = [&](bool location) {
        step("RegisterCompany", [&] {
            if (location)
                tables.removeLocation(company);
            if (companyMade) {
                tables.company.refresh();
                // Deletes only after finding the row again, so a failed search cannot remove
                // whichever company the cursor is on.
                if (tables.company.locate(Code, company))
                    tables.company.deleteRecord();
            }
        });
    };
    // addLocation works on the company under the cursor, so the row must be found first; when that
    // step fails, the || skips addLocation.
    if (!step("RegisterCompany", [&] {
            tables.company.refresh();
            if (!tables.company.locate(Code, company))
                throw Engine::NotFound(QStringLiteral("(C3) Cannot find Company %1").arg(company));
        })
        || !tables.addLocation(company)) {
        // Neither failure leaves a location behind, so at most the new company is removed.
        takeBack(false);
        return -1;
    }
    const bool written = step("RegisterCompany", [&] {
        // A new code is looked up again because it may have been taken since the first search. For
        // an existing code the edit below relies on the cursor from that first search, so nothing
        // in between may move it.
        if (!existing && locateRegistration(tables.registration, tables.productCode, Code, registration))
            throw Engine::EngineError(QStringLiteral("The registration code %1 was taken meanwhile").arg(registration));
        Values values{{QStringLiteral("CompanyName"), name.trimmed()}, {QStringLiteral("CompanyACN"), abn.trimmed()}};
        // A re-used row keeps its code, company, product and primary flag; only the two names
        // above change.
        if (!existing)
            values += Values{{Code, registration},
                             {QStringLiteral("CompanyCode"), company},
                             {QStringLiteral("Product"), tables.productCode},
                             {QStringLiteral("Primary"), false}};
        writeRow(tables.registration, !existing, values);
    });
    if (!written) {
        // A new company cannot have had a location before.
        takeBack(companyMade);
        return -1;
    }
    return company;
}

bool renameRegisteredCompany(const RegistrationTables &tables, qint64 companyCode, const QString &name,
                             const QString &abn)
{
    if (const QString problem = renameInputProblem(name, abn); !problem.isEmpty()) {
        TovrinCommon::CallError(problem);
        return false;
    }
    QString registration, oldName, oldAbn;
    if (!step("RenameRegisteredCompany", [&] {
            if (!locateRegistration(tables.registration, tables.productCode, QStringLiteral("CompanyCode"), companyCode))
                throw Engine::NotFound(QStringLiteral("The company %1 is not registered").arg(companyCode));
            // Kept because the code goes into the employee rows and finds this registration row
            // again for the last write.
            registration = tables.registration.fieldByName(Code)->asString();
            tables.company.refresh();
            if (!tables.company.locate(Code, companyCode))
                throw Engine::NotFound(QStringLiteral("(C3) Cannot find Company %1").arg(companyCode));
            // Read before the edit, as putCompanyBack needs the former values.
            oldName = tables.company.fieldByName(QStringLiteral("Name"))->asString();
            oldAbn = tables.company.fieldByName(QStringLiteral("ACN"))->asString();
            writeRow(tables.company, false, companyNames(name.trimmed(), abn.trimmed()));
        }))
        return false;
    const auto putCompanyBack = [&] {
        step("RenameRegisteredCompany", [&] {
            if (tables.company.locate(Code, companyCode))
                writeRow(tables.company, false, companyNames(oldName, oldAbn));
        });
    };
    // A false result means no employee was changed, so only the company row has to go back.
    if (!tables.renameEmployees(companyCode, name.trimmed(), registration)) {
        putCompanyBack();
        return false;
    }
    const bool written = step("RenameRegisteredCompany", [&] {
        if (!locateRegistration(tables.registration, tables.productCode, Code, registration))
            throw Engine::NotFound(QStringLiteral("The registration %1 was deleted meanwhile").arg(registration));
        writeRow(tables.registration, false,
                 {{QStringLiteral("CompanyName"), name.trimmed()}, {QStringLiteral("CompanyACN"), abn.trimmed()}});
    });
    if (!written) {
        // Undone in reverse order: the employees get the old name first, then the company row.
        tables.renameEmployees(companyCode, oldName, registration);
        putCompanyBack();
        return false;
    }
    return true;
}

} // namespace Companies
