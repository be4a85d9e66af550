/*
 * Answers lookups by key in named datasets from memory. A name is resolved among the installed
 * datasets and then the data modules' components; each dataset gets one SourceRows, which first
 * asks the source itself and, after 32 remembered answers, reads it whole and indexes it per key
 * field list. What is remembered is forgotten when the source reports a change, closes or is
 * destroyed, and when a write to its table is announced. All of it hangs on one shared state
 * without locking, so calls must not overlap on several threads.
 */
#include "CalcSources.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "platform/ScopedValue.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"

#include <QHash>

#include <map>
#include <memory>

namespace CalcSources {
namespace {

// Values are compared as text: the number 5 and the text 5 are the same key, and so are null and
// an empty text. The separator after each value keeps 1, 23 apart from 12, 3.
QString keyText(const QVariantList &values)
{
    QString text;
    for (const QVariant &value : values) {
        text += value.toString();
        text += QChar(0x1f);
    }
    return text;
}

// The rows of one source cursor and, per key field list, where each key's first row is.
class SourceRows : public Engine::DataSetListener
{
public:
    explicit SourceRows(Engine::DataSet &source)
        : m_source(&source)
    {
        source.addListener(this);
    }

    Engine::DataSet *source() const { return m_source; }
    bool gone() const { return m_source == nullptr; }

    QVariantList lookup(const QString &keyFields, const QVariantList &keys, const QString &resultFields)
    {
        // The 32nd different question still goes to the source; the next call, even a repeated
        // one, finds 32 answers and reads the source whole.
        if (!m_loaded && m_asked.size() < PointLookups)
            return pointLookup(keyFields, keys, resultFields);
        const QList<int> results = fieldIndexes(resultFields);
        const Index &index = indexOf(keyFields);
        const auto found = index.find(keyText(keys));
        if (found == index.end())
            return {};
        const QList<QVariant> &row = m_rows.at(*found);
        QVariantList values;
        for (int result : results)
            values << row.value(result);
        return values;
    }

    void drop()
    {
        m_rows.clear();
        m_indexes.clear();
        m_asked.clear();
        m_loaded = false;
    }

    void dataSetChanged(Engine::DataSet &) override { drop(); }
    void dataSetStateChanged(Engine::DataSet &dataSet) override
    {
        if (!dataSet.isActive())
            drop();
    }
    // The object stays in the map under its old address with no source, until rowsOf() replaces
    // it.
    void dataSetDestroyed(Engine::DataSet &) override
    {
        drop();
        m_source = nullptr;
    }

private:
    using Index = QHash<QString, int>;

    // A record window or a cursor that just opened asks for a handful of keys: those are read one
    // by one through the source's own search (an indexed query on a table); only a source asked
    // for more keys than this is read whole.
    static constexpr int PointLookups = 32;

    QVariantList pointLookup(const QString &keyFields, const QVariantList &keys, const QString &resultFields)
    {
        // Field names are matched without regard to case, keys as they are. Empty answers are kept
        // and counted too.
        const QString asked = keyFields.toLower() + QChar(0x1e) + resultFields.toLower() + QChar(0x1e) + keyText(keys);
        const auto known = m_asked.constFind(asked);
        if (known != m_asked.constEnd())
            return *known;
        fieldIndexes(resultFields); // a missing result field fails even when no row matches
        ScopedValue noCalc(m_source->onCalcFields, Engine::DataSet::Event());
        const QVariantList found = m_source->lookup(keyFields, keys, resultFields);
        m_asked.insert(asked, found);
        return found;
    }

    QList<int> fieldIndexes(const QString &names) const
    {
        QList<int> indexes;
        for (const QString &name : names.split(QLatin1Char(';')))
            indexes << m_source->fieldByName(name.trimmed())->index();
        return indexes;
    }

    void load()
    {
        // The source's own '@' fields are not needed here and may read this very cache.
        ScopedValue noCalc(m_source->onCalcFields, Engine::DataSet::Event());
        m_rows.clear();
        for (Engine::RowValues &row : m_source->rowsAt(1, m_source->recordCount()))
            m_rows << std::move(row.values);
        // Set last, so that a read that throws does not leave a partial copy in use.
        m_loaded = true;
    }

    // The returned index lives in m_indexes and maps a key to a row number in m_rows; drop() ends
    // both together.
    const Index &indexOf(const QString &keyFields)
    {
        const QList<int> keys = fieldIndexes(keyFields);
        if (!m_loaded)
            load();
        const QString name = keyFields.toLower();
        auto found = m_indexes.find(name);
        if (found != m_indexes.end())
            return *found;
        // The first row of a key wins: walk backwards, as insert() replaces.
        Index index;
        index.reserve(m_rows.size());
        // If rows 2 and 7 share a key, 7 goes in first and 2 then replaces it.
        for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
            QVariantList values;
            for (int key : keys)
                values << m_rows.at(i).value(key);
            index.insert(keyText(values), i);
        }
        return *m_indexes.insert(name, std::move(index));
    }

    Engine::DataSet *m_source;
    QList<QList<QVariant>> m_rows;
    QHash<QString, Index> m_indexes;
    QHash<QString, QVariantList> m_asked; // the answers of the point lookups, until the source is read whole
    bool m_loaded = false;
};

// The map owns each SourceRows through a pointer, so that the address registered as a listener
// never moves. Installed datasets are not owned; take one out by installing nullptr before
// destroying it.
struct State
{
    QHash<QString, Engine::DataSet *> installed; // by lower-case name
    std::map<Engine::DataSet *, std::unique_ptr<SourceRows>> rows;
    bool observing = false;
};

State &state()
{
    static State instance;
    return instance;
}

// A listener hears only of its own dataset; a write through another cursor on the same table
// arrives through this observer. The flag keeps it to one registration.
void observeWrites()
{
    State &s = state();
    if (s.observing)
        return;
    s.observing = true;
    TtvnDBISAMTable::addWriteObserver([](const QString &tableName) { dropTable(tableName); });
}

SourceRows &rowsOf(Engine::DataSet &source)
{
    observeWrites();
    auto &rows = state().rows;
    auto found = rows.find(&source);
    // A dataset made where a destroyed one stood is a new source.
    if (found != rows.end() && found->second->gone()) {
        rows.erase(found);
        found = rows.end();
    }
    if (found == rows.end())
        found = rows.emplace(&source, std::make_unique<SourceRows>(source)).first;
    return *found->second;
}

} // namespace

void install(const QString &name, Engine::DataSet *dataSet)
{
    if (dataSet)
        state().installed.insert(name.toLower(), dataSet);
    else
        state().installed.remove(name.toLower());
}

void clear()
{
    state().installed.clear();
    dropAll();
}

// An installed dataset hides a module component of the same name.
Engine::DataSet *find(const QString &name)
{
    if (Engine::DataSet *installed = state().installed.value(name.toLower()))
        return installed;
    for (const DataModule *module : DataModule::modules())
        if (Engine::DataSet *component = module->component(name))
            return component;
    return nullptr;
}

QVariantList lookup(const QString &source, const QString &keyFields, const QVariantList &keys,
                    const QString &resultFields, Opening opening)
{
    Engine::DataSet *dataSet = find(source);
    if (!dataSet)
        return {};
    if (!dataSet->isActive()) {
        if (opening != Opening::OpenFirst)
            return {};
        dataSet->open();
    }
    return rowsOf(*dataSet).lookup(keyFields, keys, resultFields);
}

QVariant lookupValue(const QString &source, const QString &keyFields, const QVariantList &keys,
                     const QString &resultField, Opening opening)
{
    const QVariantList found = lookup(source, keyFields, keys, resultField, opening);
    // No matching row gives an invalid value, which isNull() does not tell apart from a stored
    // null.
    return found.isEmpty() ? QVariant() : found.first();
}

void dropTable(const QString &tableName)
{
    const QString base = Engine::tableBaseName(tableName);
    for (auto &[dataSet, rows] : state().rows) {
        // Tested first, as the map's key for a destroyed dataset points to nothing and must not
        // reach the cast below.
        if (rows->gone())
            continue;
        const auto *table = dynamic_cast<const Engine::Table *>(dataSet);
        if (table && Engine::tableBaseName(table->tableName()).compare(base, Qt::CaseInsensitive) == 0)
            rows->drop();
    }
}

void dropAll()
{
    // The entries themselves stay, so the sources keep their listeners.
    for (auto &[dataSet, rows] : state().rows)
        rows->drop();
}

} // namespace CalcSources
