/*
 * Turns employee values into ordered, size-checked procedure arguments, and the procedures' result
 * rows into ids and lists. Every request ends in the virtual call(), which a derived class
 * supplies; this code decides what is sent and how the answer is read. A value that is too long,
 * or a create or update answer without a numeric ID, is raised as an EngineError.
 */
#include "HaldrowGateway.h"

#include "engine/Errors.h"

#include <QDate>

namespace Haldrow {

// The rows must stay in the order of the Parameter enum: employeeArguments uses one index for both
// this table and the values, so a moved row would send a value under another parameter's name and
// size.
const std::array<ParameterDeclaration, ParameterCount> parameters = {{
    {"safrin_Code", 10, nullptr},
    {"Surname", 50, "Surname"},
    {"GivenName", 50, "GivenName"},
    {"MiddleName", 50, "MiddleName"},
    {"Number", 20, "Number"},
    {"Title", 10, "Title"},
    {"Street1", 38, "ResidentialStreet1"},
    {"Street2", 38, "ResidentialStreet2"},
    {"Suburb", 27, "ResidentialSuburb"},
    {"State", 3, "ResidentialState"},
    {"Postcode", 4, "ResidentialPostcode"},
    {"Telephone", 50, "Telephone"},
    {"EmailAddress", 50, "EmailAddress"},
    {"Birthdate", 20, "BirthDate"},
    {"DateResigned", 20, "DateResigned"},
    {"DateCommenced", 20, "DateCommenced"},
    {"TaxFilenumber", 9, "TaxFileNumber"},
    {"Gender", 1, "Gender"},
    {"User", 20, nullptr},
}};

} // namespace Haldrow

const QString HaldrowGateway::NewEmployeeProcedure = QStringLiteral("spNewTovrinEmployee");
const QString HaldrowGateway::UpdateEmployeeProcedure = QStringLiteral("spCurrentTovrinEmployee ");
const QString HaldrowGateway::GetEmployeeProcedure = QStringLiteral("spTovrinEmployee");
const QString HaldrowGateway::RetrieveKeysProcedure = QStringLiteral("spAllActiveEmployee");

namespace {

// Text as sent, dates "yyyy-mm-dd"; nulls stay typed text so that the driver binds them as such.
QVariant sentValue(const QVariant &value)
{
    if (value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // The time of day is dropped, so 5 March 2024 14:30 goes as 2024-03-05.
    if (value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return value.toString();
}

HaldrowGateway::Argument checked(const char *name, int size, const QVariant &value)
{
    const QVariant sent = sentValue(value);
    // The size is measured on the converted text, and a value of exactly that size passes: State
    // takes three characters and refuses four. Nulls are not measured.
    if (!sent.isNull() && sent.toString().size() > size)
        throw Engine::EngineError(QStringLiteral("The value of @%1 is longer than its %2 characters")
                                      .arg(QLatin1String(name))
                                      .arg(size));
    return {QLatin1String(name), sent};
}

QList<HaldrowGateway::Argument> employeeArguments(const Haldrow::Employee &values)
{
    QList<HaldrowGateway::Argument> arguments;
    for (int i = 0; i < Haldrow::ParameterCount; ++i)
        arguments << checked(Haldrow::parameters[size_t(i)].name, Haldrow::parameters[size_t(i)].size, values[size_t(i)]);
    return arguments;
}

} // namespace

// The keys are compared one by one because the map itself is case-sensitive.
QVariant haldrowColumn(const HaldrowGateway::Row &row, const QString &name)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    }
    return {};
}

// Only the first row counts. A missing row or unreadable ID throws, so a returned 0 is Haldrow's
// own Failed and not a parsing default.
int HaldrowGateway::resultId(const QString &procedure, const QList<Argument> &arguments)
{
    const QList<Row> rows = call(procedure, arguments);
    bool ok = false;
    const int id = rows.isEmpty() ? 0 : haldrowColumn(rows.first(), QStringLiteral("ID")).toInt(&ok);
    if (!ok)
        throw Engine::EngineError(QStringLiteral("%1 gave no ID").arg(procedure.trimmed()));
    return id;
}

int HaldrowGateway::NewEmployee(const Haldrow::Employee &values)
{
    return resultId(NewEmployeeProcedure, employeeArguments(values));
}

int HaldrowGateway::UpdateEmployee(qint64 employeeId, const Haldrow::Employee &values)
{
    QList<Argument> arguments = employeeArguments(values);
    // EmployeeID goes in front of the shared arguments, since call() takes them in order. Twenty
    // characters hold any qint64: nineteen digits and a sign.
    arguments.prepend(checked("EmployeeID", 20, QString::number(employeeId)));
    return resultId(UpdateEmployeeProcedure, arguments);
}

HaldrowGateway::Row HaldrowGateway::GetEmployee(qint64 employeeId, const QString &user)
{
    const QList<Row> rows = call(GetEmployeeProcedure, {{QStringLiteral("EmployeeID"), int(employeeId)},
                                                         checked("User", 20, user)});
    return rows.isEmpty() ? Row() : rows.first();
}

QList<qint64> HaldrowGateway::RetrieveKeys()
{
    QList<qint64> keys;
    // An id that cannot be read as a number enters the list as 0.
    for (const Row &row : call(RetrieveKeysProcedure, {}))
        keys << haldrowColumn(row, QStringLiteral("EmployeeId")).toLongLong();
    return keys;
}
