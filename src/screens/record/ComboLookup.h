#pragma once

#include "data/lookups/LookupControl.h"
#include "toolkit/DBLookupCombo.h"

namespace Custom {

// A lookup combo as the not-in-list rules see it: its list, its field and its shown text.
class ComboLookup : public CommonData::LookupControl
{
public:
    explicit ComboLookup(Toolkit::DBLookupCombo &combo) : m_combo(combo) {}

    Engine::DataSet &lookupDataSet() const override;
    QString lookupField() const override { return m_combo.lookupField(); }
    Engine::DataSet *dataSet() const override;
    QString dataField() const override { return m_combo.dataField(); }
    void setText(const QString &text) override { m_combo.setEditText(text); }
    void setValue(const QString &value) override { m_combo.setValue(value); }

private:
    Toolkit::DBLookupCombo &m_combo;
};

} // namespace Custom
