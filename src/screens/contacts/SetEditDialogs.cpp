/*
 * Keeps one address and one phone dialog and reuses them for every edit, either creating them
 * itself or borrowing the caller's. Each constructor installs the object as the current instance.
 */
#include "SetEditDialogs.h"

#include "AddressBox.h"
#include "PhoneBox.h"

SetEditDialogs::SetEditDialogs(const Tables &tables, QWidget *parent)
    : m_ownedAddress(std::make_unique<TFAddress>(tables.address, tables.suburbs, tables.states, tables.countries, parent))
    , m_ownedPhone(std::make_unique<TFPhone>(tables.phone, tables.countries, parent))
    , m_address(m_ownedAddress.get())
    , m_phone(m_ownedPhone.get())
{
    install(this);
}

SetEditDialogs::SetEditDialogs(TFAddress &address, TFPhone &phone)
    : m_address(&address)
    , m_phone(&phone)
{
    install(this);
}

SetEditDialogs::~SetEditDialogs()
{
    // Clears the instance only if it is still this one, so a later installed object stays in
    // place.
    if (&instance() == this)
        install(nullptr);
}

int SetEditDialogs::showAddress(int left, int top)
{
    m_address->move(left, top);
    const int result = m_address->exec();
    // Runs whatever exec returned; the saved result lets the caller tell acceptance from
    // cancelling.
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

int SetEditDialogs::addressWidth() const
{
    return m_address->frameGeometry().width();
}

int SetEditDialogs::phoneWidth() const
{
    return m_phone->frameGeometry().width();
}
