#pragma once

#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonData {

// What the not-in-list rules need of a lookup control: its list (lookup dataset and the field it
// stores, "Code" or a text), the dataset and field it is bound to (none for an unbound lookup),
// and setting what it shows or holds. The screens fill it over their lookup combo boxes.
class LookupControl
{
public:
    virtual ~LookupControl() = default;

    virtual Engine::DataSet &lookupDataSet() const = 0;
    virtual QString lookupField() const = 0;
    // nullptr when the lookup has no data source.
    virtual Engine::DataSet *dataSet() const = 0;
    virtual QString dataField() const = 0;

    virtual void setText(const QString &text) = 0;
    virtual void setValue(const QString &value) = 0;
};

} // namespace CommonData
