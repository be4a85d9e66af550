#pragma once

#include "data/contacts/SetEditWindows.h"

#include <memory>

namespace Engine {
class DataSet;
}
class TFAddress;
class TFPhone;
class QWidget;

// The program's address and phone windows ("FAddress", "FPhone"), made once and shown modally at
// the position the module asks for. Installs itself for its lifetime.
class SetEditDialogs : public CommonData::SetEditWindows
{
public:
    struct Tables
    {
        Engine::DataSet &address;
        Engine::DataSet &phone;
        Engine::DataSet &suburbs;
        Engine::DataSet &states;
        Engine::DataSet &countries;
    };
    explicit SetEditDialogs(const Tables &tables, QWidget *parent = nullptr);
    // Windows made elsewhere (the start-up makes each in its own step); they must outlive this.
    SetEditDialogs(TFAddress &address, TFPhone &phone);
    ~SetEditDialogs() override;

    int showAddress(int left, int top) override;
    int showPhone(int left, int top) override;
    int addressWidth() const override;
    int phoneWidth() const override;

    TFAddress &addressWindow() { return *m_address; }
    TFPhone &phoneWindow() { return *m_phone; }

private:
    std::unique_ptr<TFAddress> m_ownedAddress;
    std::unique_ptr<TFPhone> m_ownedPhone;
    TFAddress *m_address;
    TFPhone *m_phone;
};
