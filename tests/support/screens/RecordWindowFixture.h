#pragma once

#include "HrFixture.h"

#include "data/modules/CommonTables.h"

#include <memory>

class TCustomTables;

namespace Engine {
class MemTable;
}

// What a record window opens over in the screens tests: the HR fixture with the common and custom
// tables made, the two data modules created on them, the form catalogue loaded from the fixture's
// options, every right granted, and the program state a record window reads as the main window
// leaves it (the user's view, free slots, closing and date checks passed, no window routines).
// When it goes, the kind forms are freed and that state is put back before the modules close.
//
// Rows that a module reads as it is created are added between the constructor and createModules.
class RecordWindowFixture : public HrFixture
{
public:
    RecordWindowFixture();
    ~RecordWindowFixture();

    // False when a data module fails to create (the test stops there).
    bool createModules(const TCommonTables::Security &security = {});

    TCommonTables &common() { return *m_common; }
    TCustomTables &custom() { return *m_custom; }

    // The user's alias of a table's field in the field dictionary, which the screens then read
    // for the program's tables by their base names (until the fixture goes). After createModules.
    void addUserAlias(const QString &table, const QString &field, const QString &alias);

private:
    std::unique_ptr<TCommonTables> m_common;
    std::unique_ptr<TCustomTables> m_custom;
    std::unique_ptr<Engine::MemTable> m_memForm, m_memTab;
};
