/*
 * Resolves a suburb's state and country by following ParentCode links through one in-memory table
 * of names. The first entry call after construction or a drop loads every row, and later calls
 * read only the hash.
 */
#include "CountryNames.h"

#include "engine/DataSet.h"
#include "platform/AppState.h"

namespace CommonDataCalc {

CountryNames::CountryNames(Engine::DataSet &countryAll)
    : m_countryAll(countryAll)
{
}

void CountryNames::load()
{
    // Old rows linger after drop until this clear. m_loaded is set last, so a load that throws is
    // tried again on the next call.
    m_entries.clear();
    const int number = m_countryAll.fieldByName(QStringLiteral("Number"))->index();
    const int name = m_countryAll.fieldByName(QStringLiteral("Name"))->index();
    const int parent = m_countryAll.fieldByName(QStringLiteral("ParentCode"))->index();
    for (const Engine::RowValues &row : m_countryAll.rowsAt(1, m_countryAll.recordCount()))
        m_entries.insert(row.values.at(number).toLongLong(),
                         {row.values.at(name).toString(), row.values.at(parent).toLongLong()});
    m_loaded = true;
}

CountryNames::Entry CountryNames::entry(qint64 number)
{
    if (!m_loaded)
        load();
    return m_entries.value(number);
}

void QcomSuburbCalcFields(Engine::DataSet &suburb, CountryNames &names)
{
    if (AppState::instance().starting)
        return;
    Engine::Field *parentCode = suburb.findField(QStringLiteral("ParentCode"));
    Engine::Field *state = suburb.findField(QStringLiteral("@State"));
    if (!parentCode || !state)
        return;
    const CountryNames::Entry stateRow = names.entry(parentCode->asInteger());
    state->setAsString(stateRow.name);
    Engine::Field *country = suburb.findField(QStringLiteral("@Country"));
    // An unknown state gives parent code 0, so '@State' becomes empty text and '@Country' is not
    // written.
    if (country && stateRow.parentCode > 0)
        country->setAsString(names.entry(stateRow.parentCode).name);
}

} // namespace CommonDataCalc
