/*
 * Gives a lookup combo's two data sets: the list it chooses from, which must exist, and the one it
 * edits, which may not.
 */
#include "ComboLookup.h"

#include "toolkit/DataSource.h"

#include <stdexcept>

namespace Custom {

Engine::DataSet &ComboLookup::lookupDataSet() const
{
    // This returns a reference, so a combo without a list throws.
    if (!m_combo.lookupDataSet())
        throw std::runtime_error("the lookup has no list");
    return *m_combo.lookupDataSet();
}

Engine::DataSet *ComboLookup::dataSet() const
{
    // A combo without a data source gives null here, which callers must expect.
    return m_combo.dataSource() ? m_combo.dataSource()->dataSet() : nullptr;
}

} // namespace Custom
