#pragma once

#include "payroll/templates/MapFields.h"

#include <QString>
#include <memory>
#include <vector>

// One payroll connection per registered company, with the template it reads through. Opening
// the outside program's database comes with the connections themselves.
class TPayroll
{
public:
    MapFields::TTemplate Template;
    QString CompanyId;
    QString TemplateId;
    bool Active = false;          // the connection is open
    bool ActiveRequested = false; // the company's setting asks for it
};

// Owns its connections.
class TPayrolls
{
public:
    TPayroll &Add(const QString &companyId);
    // The connection of exactly that company id, or nullptr.
    TPayroll *Find(const QString &companyId) const;
    int Count() const { return int(m_items.size()); }
    TPayroll *Items(int index) const;
    void Clear() { m_items.clear(); }

private:
    std::vector<std::unique_ptr<TPayroll>> m_items;
};
