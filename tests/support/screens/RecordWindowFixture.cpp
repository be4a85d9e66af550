/*
 * Prepares what a record window needs around it and undoes it on destruction. The constructor
 * makes only the database tables, which leaves room to add rows before createModules builds the
 * modules over them. Much of the state set here lives in process-wide instances, so it would reach
 * the next fixture if the destructor did not reset it.
 */
#include "RecordWindowFixture.h"

#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/ErrorReport.h"
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"
#include "platform/AppState.h"
#include "screens/catalogue/FormCatalogue.h"
#include "screens/main/ScreenState.h"
#include "screens/record/KindForms.h"
#include "screens/record/window/RecordWindowRoutines.h"
#include "shared/ShareState.h"
#include "toolkit/GridSettings.h"

RecordWindowFixture::RecordWindowFixture()
{
    for (const char *database : {"DBCommon", "DBCustom"})
        createTables(QLatin1String(database));
}

RecordWindowFixture::~RecordWindowFixture()
{
    // The resolver that addUserAlias installs is process-wide, so it is cleared whether or not an
    // alias was added.
    Toolkit::setTableNameResolver({});
    Custom::FreeKindForms();
    RecordWindowRoutines::instance() = {};
    AdministrationServices::values() = {};
    ShareState::instance().UserViewWhich = 0;
    ScreenState::instance() = ScreenState{};
    AppState::instance().currentRecordKind = 0;
    AppState::instance().openRecordWindows = 0;
    AppState::instance().kindTablesOpened.fill(false);
    // The modules go in the reverse of their creation order, custom before common.
    m_custom.reset();
    m_common.reset();
    m_memForm.reset();
    m_memTab.reset();
}

void RecordWindowFixture::addUserAlias(const QString &table, const QString &field, const QString &alias)
{
    Engine::DataSet &dictionary = *m_common->component(QStringLiteral("TcomFieldDef"));
    if (!dictionary.isActive())
        dictionary.open();
    dictionary.append();
    dictionary.fieldByName(QStringLiteral("TableName"))->setValue(table);
    dictionary.fieldByName(QStringLiteral("FieldName"))->setValue(field);
    // FieldAlias repeats the field's own name; only UserAlias carries the new text.
    dictionary.fieldByName(QStringLiteral("FieldAlias"))->setValue(field);
    dictionary.fieldByName(QStringLiteral("UserAlias"))->setValue(alias);
    dictionary.post();
    Toolkit::setTableNameResolver([](const Engine::DataSet &dataSet) {
        // Only an Engine::Table has a stored table name to reduce to its base; other datasets
        // resolve to an empty string.
        const auto *stored = dynamic_cast<const Engine::Table *>(&dataSet);
        return stored ? Engine::tableBaseName(stored->tableName()) : QString();
    });
}

bool RecordWindowFixture::createModules(const TCommonTables::Security &security)
{
    m_common = std::make_unique<TCommonTables>(security);
    // A false return leaves the catalogue tables and the state below unset. Modules made so far
    // stay in their members until the destructor releases them.
    if (!m_common->create())
        return false;
    m_custom = std::make_unique<TCustomTables>(locationSettings());
    if (!m_custom->create())
        return false;
    m_memForm = std::make_unique<Engine::MemTable>();
    m_memTab = std::make_unique<Engine::MemTable>();
    // The two tables get their fields first, because load works on them as already defined.
    FormCatalogue::defineFormTable(*m_memForm);
    FormCatalogue::defineTabTable(*m_memTab);
    FormCatalogue::load(*m_memForm, *m_memTab, options());
    AdministrationServices::values().UserRights = Rights::all(true);
    ShareState::instance().UserViewWhich = 1;
    ScreenState::instance().resetSlots();
    AppState::instance().recordWindowMayClose = true;
    AppState::instance().dateValidationPassed = true;
    RecordWindowRoutines::instance() = {};
    TovrinCommon::LastError.clear();
    return true;
}
