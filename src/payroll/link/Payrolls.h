#pragma once

#include "payroll/connections/PayrollQuery.h"
#include "payroll/haldrow/HaldrowGateway.h"
#include "payroll/templates/MapFields.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <vector>

// One company's link to its outside payroll database: the template it reads through, the ODBC
// connection and the payroll's employee list.
class TPayroll
{
public:
    // The template id of the Haldrow payroll, which connects through a data-link file.
    static const QString HaldrowTemplateId;

    TPayroll();
    ~TPayroll();
    TPayroll(const TPayroll &) = delete;
    TPayroll &operator=(const TPayroll &) = delete;

    MapFields::TTemplate Template;
    bool Active = false;          // the link is in force
    bool ActiveRequested = false; // what the last Connect was asked for; a failure keeps it
    QString CompanyId;
    QString TemplateId;
    // The connection the last Connect made (invalid before the first); a new one each time.
    QSqlDatabase Connection() const;
    PayrollQuery EmployeeQuery;
    // The Haldrow procedures on this company's own connection; made by a Haldrow Connect that
    // opened, gone with the connection.
    std::unique_ptr<HaldrowGateway> Gateway;

    void CloseConnection();
    // Opens or closes the link. The password is the stored form; the data source is the ODBC
    // data source, or for Haldrow the folder of "Payroll.UDL". Failures while opening are
    // reported unless silent and leave the link off; only an interactive call for a missing
    // data-link file raises.
    void Connect(const QString &userName, const QString &password, const QString &dataSource,
                 const QString &templateId, bool active, bool useCredentials, bool silent);
    // The template's "Employee" statement, without a top-level ordering, into EmployeeQuery.
    void LoadEmployeeSql(const QString &templateId);

    // The statement without its top-level "order by" clause (any letter case); orderings inside
    // brackets or quotes and words such as "orders" stay.
    static QString WithoutOrdering(const QString &statement);

private:
    void openLink(const QString &connectionText, const QString &templateId);
    QString m_connectionName;
};

// Owns its connections.
class TPayrolls
{
public:
    TPayroll &Add(const QString &companyId);
    // The connection of exactly that company id (case and blanks count), or nullptr.
    TPayroll *Find(const QString &companyId) const;
    int Count() const { return int(m_items.size()); }
    TPayroll *Items(int index) const;
    void Clear() { m_items.clear(); }
    int ActiveCount() const;

private:
    std::vector<std::unique_ptr<TPayroll>> m_items;
};
