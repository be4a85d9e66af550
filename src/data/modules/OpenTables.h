#pragma once

#include <QString>

#include <functional>

class DataModule;
namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace CustomData {

// The modules whose datasets a record kind opens: the common module (whose contact table the
// staff contacts copy), the custom module, and its second module, which a kind's tables name as
// "CustomTables1.<component>".
struct KindTableModules
{
    DataModule &common;
    DataModule &custom;
    DataModule &custom1;
};

// What the opening of the master tables needs of the custom module's own rules.
struct KindTableHooks
{
    // The company check of the staff contacts, bound to the copied CompanyCode field.
    std::function<void(Engine::Field &)> CompanyCodeValidate;
    // The custom module's mark that a posted position's location level descriptions changed;
    // opening the position table clears it.
    bool *positionDescriptionsChanged = nullptr;
};

// The lazy opening of a record kind's tables. Nothing of the HR and safety record opens at
// start-up: a record window, the report screen or a wizard opens its kind's datasets here, and
// the BeforeOpen and AfterOpen handlers of the master tables prepare the field sets of their
// lookup and work cursors and keep pay fields the user may not see out of the field lists.
//
// What has been opened lives in AppState::kindTablesOpened, which cursors hold their master's
// fields in the cursors' Tags (0, then 1); the object itself only remembers that the staff
// contacts took the contact table's fields.
class KindTables
{
public:
    explicit KindTables(const KindTableModules &modules, KindTableHooks hooks = {});

    // Mode "Screen" opens a kind once until the record windows clear AppState's
    // kindTablesOpened; "Report" opens (refreshes) it on every call. Kinds 1 to 12 open their
    // datasets; any other kind opens nothing but still sets the level labels, and any other mode
    // does nothing. A dataset that fails is reported and the next one opened.
    void OpenTables(const QString &mode, int kind);
    // The step every kind but 1 runs in its sequence.
    void OpenTablesShared(int kind);
    // BeforeOpen and AfterOpen of the master tables, chosen by the dataset's component name;
    // they catch nothing, so a failure reaches the opening call and is reported there.
    void OpenTablesBefore(Engine::DataSet &dataSet);
    void OpenTablesRely(Engine::DataSet &dataSet);

    // Binds OpenTablesBefore and OpenTablesRely by name on the custom module; the handlers keep
    // their own copy of the opening, so the caller need not keep one.
    static void registerHandlers(const KindTableModules &modules, KindTableHooks hooks = {});

    // The dataset a kind's table names ("TStaff", "CustomTables1.FStaffWork"); nullptr when the
    // module has no such component.
    Engine::DataSet *find(const QString &name) const;
    Engine::DataSet &dataSet(const QString &name) const; // throws NotFound

private:
    void openSequence(int kind);
    void prepareContactStaff(Engine::DataSet &contactStaff);
    void hideFields(Engine::DataSet &dataSet);
    void copyMasterFields(Engine::DataSet &master);

    KindTableModules m_modules;
    KindTableHooks m_hooks;
    bool m_contactStaffCopied = false;
};

} // namespace CustomData
