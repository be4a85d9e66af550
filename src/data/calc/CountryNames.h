#pragma once

#include <QHash>
#include <QString>

namespace Engine {
class DataSet;
}

namespace CommonDataCalc {

// The names and parents of the Country.DAT rows (countries, states and suburbs) by Number, read
// once from the dataset over the whole table and kept until dropped: the suburbs' '@' fields read
// them per row without a query each. The module drops it when that table is posted, deleted or
// refreshed.
class CountryNames
{
public:
    explicit CountryNames(Engine::DataSet &countryAll);

    struct Entry
    {
        QString name;
        qint64 parentCode = 0;
    };
    // The row of that Number; an empty entry when there is none.
    Entry entry(qint64 number);
    void drop() { m_loaded = false; }

private:
    void load();

    Engine::DataSet &m_countryAll;
    QHash<qint64, Entry> m_entries;
    bool m_loaded = false;
};

// The suburb's '@State' (its parent row's name) and '@Country' (the state's parent's name), each
// only where the dataset has the field; nothing while the program is starting.
void QcomSuburbCalcFields(Engine::DataSet &suburb, CountryNames &names);

} // namespace CommonDataCalc
