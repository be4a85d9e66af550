#include "SetEditDialogs.h"

#include "AddressBox.h"
#include "PhoneBox.h"

SetEditDialogs::SetEditDialogs(const Tables &tables, QWidget *parent)
    : m_address(std::make_unique<TFAddress>(tables.address, tables.suburbs, tables.states, tables.countries, parent))
    , m_phone(std::make_unique<TFPhone>(tables.phone, tables.countries, parent))
{
    install(this);
}

SetEditDialogs::~SetEditDialogs()
{
    if (&instance() == this)
        install(nullptr);
}

int SetEditDialogs::showAddress(int left, int top)
{
    m_address->move(left, top);
    const int result = m_address->exec();
    m_address->updateRecord();
    return result;
}

int SetEditDialogs::showPhone(int left, int top)
{
    m_phone->move(left, top);
    const int result = m_phone->exec();
    m_phone->updateRecord();
    return result;
}
