#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <memory>

class QSqlDatabase;

// The Haldrow payroll's employee procedures, as one company's database offers them.
namespace Haldrow {

// The employee values, in the procedures' declaration order.
enum Parameter {
    SafrinCode, Surname, GivenName, MiddleName, Number, Title, Street1, Street2, Suburb, State, Postcode,
    Telephone, EmailAddress, Birthdate, DateResigned, DateCommenced, TaxFilenumber, Gender, User,
    ParameterCount
};

struct ParameterDeclaration
{
    const char *name; // without the leading at sign
    int size;         // declared text size
    const char *payrollField; // the template's "Employee" field an update may leave alone; null: always sent
};

extern const std::array<ParameterDeclaration, ParameterCount> parameters;

// Dates as QDate (sent "yyyy-mm-dd"), everything else as text; a null QVariant goes as Null.
using Employee = std::array<QVariant, ParameterCount>;

// "~" tells Haldrow to keep what it has.
inline const QString KeepValue = QStringLiteral("~");
inline const QString DefaultUser = QStringLiteral("tovrinHR");

// Results of the create and update procedures.
enum Result { Failed = 0, MandatoryMissing = -1, NotAuthorised = -2, AlreadyExists = -3 };

} // namespace Haldrow

// One Haldrow database's procedures. The values are checked against their declared sizes before
// anything is sent; a refusal names the parameter. Errors of the peer reach the caller.
class HaldrowGateway
{
public:
    static const QString NewEmployeeProcedure;
    static const QString UpdateEmployeeProcedure; // ends with one blank
    static const QString GetEmployeeProcedure;
    static const QString RetrieveKeysProcedure;

    struct Argument
    {
        QString name;
        QVariant value;
    };
    using Row = QVariantMap; // column names as the peer gives them

    virtual ~HaldrowGateway() = default;

    // Whether the database behind it is open.
    virtual bool connected() const = 0;

    // The new Haldrow id, or a Haldrow::Result.
    int NewEmployee(const Haldrow::Employee &values);
    // The employee's id on success, or a Haldrow::Result other than AlreadyExists.
    int UpdateEmployee(qint64 employeeId, const Haldrow::Employee &values);
    // The employee's payroll data; empty when Haldrow has no such employee.
    Row GetEmployee(qint64 employeeId, const QString &user);
    // The ids of the active Haldrow employees.
    QList<qint64> RetrieveKeys();

    // The gateway over an open ODBC connection.
    static std::unique_ptr<HaldrowGateway> overConnection(const QSqlDatabase &connection);

protected:
    // Runs the procedure with the arguments in their order and gives its result rows.
    virtual QList<Row> call(const QString &procedure, const QList<Argument> &arguments) = 0;

private:
    int resultId(const QString &procedure, const QList<Argument> &arguments);
};

// A column of the row by name, case ignored; null when absent.
QVariant haldrowColumn(const HaldrowGateway::Row &row, const QString &name);
