#include "Payrolls.h"

TPayroll &TPayrolls::Add(const QString &companyId)
{
    m_items.push_back(std::make_unique<TPayroll>());
    m_items.back()->CompanyId = companyId;
    return *m_items.back();
}

TPayroll *TPayrolls::Find(const QString &companyId) const
{
    for (const auto &payroll : m_items) {
        if (payroll->CompanyId == companyId)
            return payroll.get();
    }
    return nullptr;
}

TPayroll *TPayrolls::Items(int index) const
{
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}
