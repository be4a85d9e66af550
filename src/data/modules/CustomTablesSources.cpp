/*
 * Gives the module's datasets their data sources and routes the change events of some of them to
 * named handlers. Names follow a rule with listed exceptions and are looked up without regard to
 * case. m_sources owns the sources, while m_sourcesByName only points at them. Handlers sit in
 * shared slots, so one may be registered before or after declareDataSources() has made the
 * connections.
 */
#include "CustomTables.h"

#include "engine/Errors.h"
#include "toolkit/DataSource.h"

namespace {

// Datasets that no screen shows through a data source of this module.
const char *const WithoutSource[] = {"FStaffProcess", "FStaffRemunerationCalc", "FStaffEmploymentLookup",
                                     "FAreaTimesheetWork", "FMedication", "QCourseDur", "QASCO", "QRemAwards"};

// Names that do not follow the rule.
struct SourceName
{
    // In ChangeHandlers this member holds a data source's name, and the next one the name of its
    // handler.
    const char *dataSet;
    const char *source;
};
// Checked before the general rule, which would turn FAreaLookup into SFAreaLookup. QCourseDur1 and
// QAsco_ take the names that QCourseDur and QASCO would occupy, ignoring case; those two are in
// WithoutSource, so nothing clashes.
const SourceName SourceNames[] = {
    {"FLocationLookup", "SLocationLookup"},
    {"FAreaLookup", "SAreaLookup"},
    {"FSuccessorRequired", "SSuccessorRequired"},
    {"FStaffLeaveExportTemp", "sStaffLeaveExportTemp"},
    {"QCourseDur1", "SCourseDur"},
    {"QAsco_", "SAsco"},
};

// Data sources whose change handler the rules bind.
const SourceName ChangeHandlers[] = {
    {"SLocation", "AllOnDataChange"},
    {"SPrescription", "SPrescriptionDataChange"},
};

// "S" and the dataset's name without its leading T or Q; cursors beginning with F keep it.
QString sourceNameOf(const QString &dataSet)
{
    for (const SourceName &named : SourceNames)
        if (dataSet == QLatin1String(named.dataSet))
            return QLatin1String(named.source);
    const bool dropFirst = dataSet.startsWith(QLatin1Char('T')) || dataSet.startsWith(QLatin1Char('Q'));
    return QLatin1Char('S') + (dropFirst ? dataSet.mid(1) : dataSet);
}

bool hasNoSource(const Engine::DataSet &dataSet, const ComponentDecl *decl)
{
    if (decl && decl->kind == ComponentDecl::Query)
        return true;
    for (const char *name : WithoutSource)
        if (dataSet.name() == QLatin1String(name))
            return true;
    return false;
}

} // namespace

void TCustomTables::declareDataSources()
{
    for (Engine::DataSet *component : components()) {
        if (hasNoSource(*component, declarationOf(component)))
            continue;
        auto source = std::make_unique<Toolkit::DataSource>(component);
        const QString name = sourceNameOf(component->name());
        // Tested first because insert() would replace the earlier entry without notice.
        if (m_sourcesByName.contains(name.toUpper()))
            throw Engine::EngineError(QStringLiteral("%1: two data sources named %2").arg(this->name(), name));
        source->setObjectName(name);
        m_sourcesByName.insert(name.toUpper(), source.get());
        m_sources.push_back(std::move(source));
    }
    for (const SourceName &bound : ChangeHandlers) {
        // An unknown name gives null, so each row of ChangeHandlers must name a source made above,
        // as SLocation is from TLocation.
        Toolkit::DataSource *source = dataSource(QLatin1String(bound.dataSet));
        const QString handler = QLatin1String(bound.source);
        declareHandler(handler);
        auto &slot = m_dataChangeHandlers[handler.toUpper()];
        if (!slot)
            slot = std::make_shared<DataChangeEvent>();
        // The lambda keeps its own share of the slot, not a reference into the map. A handler
        // registered later fills the same object and is found at the next event; until then the
        // event is ignored.
        const std::shared_ptr<DataChangeEvent> call = slot;
        auto forward = [source, call](Engine::Field *field) {
            if (*call)
                (*call)(*source, field);
        };
        QObject::connect(source, &Toolkit::DataSource::scrolled, source, [forward] { forward(nullptr); });
        QObject::connect(source, &Toolkit::DataSource::dataChanged, source, [forward] { forward(nullptr); });
        QObject::connect(source, &Toolkit::DataSource::fieldValueChanged, source, forward);
    }
}

Toolkit::DataSource *TCustomTables::dataSource(const QString &name) const
{
    return m_sourcesByName.value(name.toUpper());
}

QStringList TCustomTables::dataSourceNames() const
{
    QStringList names;
    for (const auto &source : m_sources)
        names << source->objectName();
    return names;
}

void TCustomTables::registerDataChangeHandler(const QString &name, DataChangeEvent handler)
{
    auto &slot = m_dataChangeHandlers[name.toUpper()];
    if (!slot)
        slot = std::make_shared<DataChangeEvent>();
    *slot = std::move(handler);
}

// declareDataSources() creates slots that are still empty, so a slot's existence is not enough: it
// must also hold a handler.
bool TCustomTables::boundElsewhere(const QString &name) const
{
    const auto slot = m_dataChangeHandlers.value(name.toUpper());
    return slot && *slot;
}
