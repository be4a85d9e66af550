/*
 * Finds rows by key values and keeps the dataset's filter in force. A search turns field names
 * into fields and the wanted values into those fields' types, then asks the back end or walks the
 * rows that pass the filter; locate moves the cursor to the match, while lookup only reads values
 * from it. Filter text is parsed into an expression, offered to the back end, and evaluated here
 * row by row if the back end does not take it, with the callback having the last word. The setters
 * share one path on an open dataset: change the setting, apply the filter again, return to the
 * first row.
 */
#include "DataSet.h"

#include "DataSetPrivate.h"
#include "FieldConversion.h"
#include "FilterExpression.h"

// Finding rows: locate and lookup on one or several fields, and the filter (text and callback).

namespace Engine {

namespace Conv = FieldConversion;

// ---- Locate and lookup -------------------------------------------------------------------------

QList<Field *> DataSet::Private::keyFields(const QString &names) const
{
    QList<Field *> fields;
    // Empty parts and blanks are dropped, so "A; B;" gives the two fields A and B, and an empty
    // text gives an empty list, which findMatch refuses.
    for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        if (!trimmed.isEmpty())
            fields << q->fieldByName(trimmed);
    }
    return fields;
}

bool DataSet::Private::matches(const Record &record, const QList<Field *> &keys, const QVariantList &values,
                               LocateOptions options) const
{
    // Relies on values being at least as long as keys, which findMatch checks before it calls
    // here.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Field *key = keys[i];
        const QVariant have = Conv::fromStorage(key->dataType(), record.values.value(key->index()));
        if (!Conv::matchesKey(have, values[i], key->dataType(), options))
            return false;
    }
    return true;
}

bool DataSet::Private::findMatch(const QList<Field *> &keys, const QVariantList &values, LocateOptions options,
                                 Record &found)
{
    if (keys.isEmpty() || keys.size() != values.size())
        throw EngineError(QStringLiteral("Searching %1 needs one value for each of its %2 key fields, not %3")
                              .arg(q->description(), QString::number(keys.size()), QString::number(values.size())));
    QVariantList wanted;
    wanted.reserve(values.size());
    for (qsizetype i = 0; i < keys.size(); ++i)
        wanted << keys[i]->convert(values[i]);

    // The back end can search only stored columns, and it knows nothing of a filter applied in
    // memory, so it might answer with a row that does not show. Either case needs the walk below.
    const bool allData = std::all_of(keys.begin(), keys.end(),
                                     [](const Field *key) { return key->fieldKind() == FieldKind::Data; });
    if (allData && !filteringInMemory()) {
        RowBuffer row;
        switch (q->backendLocate(keys, wanted, options, row)) {
        case LocateResult::Found:
            buildRecord(row, found);
            return true;
        case LocateResult::NotFound:
            return false;
        // Not an answer about the row: the search carries on with the walk.
        case LocateResult::Unsupported:
            break;
        }
    }
    Record record;
    // Each step continues from the identity of the row just read, and found is written only on a
    // match.
    for (bool more = fetch(Move::First, {}, record); more; more = fetch(Move::Next, record.rowId, record)) {
        if (matches(record, keys, wanted, options)) {
            found = std::move(record);
            return true;
        }
    }
    return false;
}

bool DataSet::locate(const QString &keyFields, const QVariantList &values, LocateOptions options)
{
    d->requireActive();
    checkBrowseMode();
    const QList<Field *> keys = d->keyFields(keyFields);
    // Runs before the search, so the event comes even when nothing matches; after a miss the
    // cursor stays where it was and doAfterScroll is not called.
    doBeforeScroll();
    Record record;
    if (!d->findMatch(keys, values, options, record))
        return false;
    d->setCurrent(std::move(record));
    m_eof = m_bof = false;
    d->notifyScrolled();
    doAfterScroll();
    return true;
}

QVariantList DataSet::lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields)
{
    d->requireActive();
    const QList<Field *> keys = d->keyFields(keyFields);
    const QList<Field *> results = d->keyFields(resultFields);
    Record record;
    // An empty list means no match; a match gives one value per result field, in the order named.
    if (!d->findMatch(keys, values, {}, record))
        return {};
    QVariantList found;
    for (const Field *result : results)
        found << Conv::fromStorage(result->dataType(), record.values.value(result->index()));
    return found;
}

// ---- Filter ----------------------------------------------------------------------------------

std::unique_ptr<FilterExpression> DataSet::Private::parseFilter(const QString &text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    const bool caseInsensitive = q->m_filterCaseInsensitive;
    const auto known = std::find_if(parsedFilters.begin(), parsedFilters.end(), [&](const ParsedFilter &parsed) {
        return parsed.caseInsensitive == caseInsensitive && parsed.text == text;
    });
    if (known != parsedFilters.end()) {
        // Moves the entry used to the back and keeps the order of the rest: A, B, C becomes B, C,
        // A when A is asked for again. The front is therefore the one unused longest, and the one
        // dropped when the list is full.
        std::rotate(known, known + 1, parsedFilters.end());
        return parsedFilters.back().expression->share();
    }
    std::unique_ptr<FilterExpression> parsed = FilterExpression::parse(
        text,
        [this](const QString &name) {
            const Field *field = q->findField(name);
            return field ? field->dataType() : FieldType::Unknown;
        },
        caseInsensitive);
    constexpr size_t Kept = 8;
    if (parsedFilters.size() == Kept)
        parsedFilters.erase(parsedFilters.begin());
    parsedFilters.push_back({text, caseInsensitive, parsed->share()});
    return parsed;
}

bool DataSet::Private::accepts(Record &record)
{
    if (!filteringInMemory())
        return true;
    // The callback reads the row through the dataset's fields, so they must point at this record
    // meanwhile. The scope puts state and buffer back on every way out, exceptions included.
    StateScope scope(*this, DataSetState::Filter, record);
    if (q->m_filterExpression && !filterPushedDown) {
        const bool passes = q->m_filterExpression->evaluateIndexed([this, &record](int number) -> const QVariant & {
            const Field *field = filterFields[number];
            const QVariant &stored = std::as_const(record.values)[field->index()];
            if (field->dataType() != FieldType::Currency)
                return stored;
            // The evaluator takes a reference, so the converted value must outlive the lambda; a
            // local would be gone on return.
            filterScratch = Conv::fromStorage(field->dataType(), stored);
            return filterScratch;
        });
        if (!passes)
            return false;
    }
    // A handler that leaves the flag alone lets the row through.
    bool accept = true;
    if (q->onFilterRecord)
        q->onFilterRecord(*q, accept);
    return accept;
}

void DataSet::Private::applyFilter()
{
    // The expression asks for fields by number, so this list must follow the order of
    // fieldNames().
    filterFields.clear();
    if (q->m_filterExpression) {
        for (const QString &name : q->m_filterExpression->fieldNames())
            filterFields << q->fieldByName(name);
    }
    const FilterExpression *expression = q->m_filtered ? q->m_filterExpression.get() : nullptr;
    // The back end is called even with a null expression, so that it hears when filtering ends;
    // that case never counts as pushed down.
    filterPushedDown = q->backendApplyFilter(expression) && expression;
}

// After the filter changed on an open dataset: the back end is told, the cursor goes to the first
// row that shows, and the controls redraw.
void DataSet::Private::refilter()
{
    // Must come before first(), whose fetching depends on who applies the filter.
    applyFilter();
    q->first();
    notifyChanged();
}

void DataSet::setFilter(const QString &text)
{
    // Setting the filter in force again changes nothing, and leaves the cursor where it is.
    if (text == m_filterText && (!isActive() || m_filterExpression || text.trimmed().isEmpty()))
        return;
    if (!isActive()) {
        // While closed, only the text is kept, since parsing needs the fields' types.
        m_filterText = text;
        m_filterExpression.reset();
        return;
    }
    // A malformed text leaves the filter in force as it was.
    std::unique_ptr<FilterExpression> parsed = d->parseFilter(text);
    checkBrowseMode();
    m_filterText = text;
    m_filterExpression = std::move(parsed);
    if (m_filtered)
        d->refilter();
}

void DataSet::setFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = filtered;
    if (isActive())
        d->refilter();
}

void DataSet::setFilterCaseInsensitive(bool on)
{
    if (on == m_filterCaseInsensitive)
        return;
    const bool previous = m_filterCaseInsensitive;
    // Set before parsing because parseFilter reads it; if parsing throws, the old flag returns and
    // the old expression was never replaced.
    m_filterCaseInsensitive = on;
    if (!isActive())
        return;
    try {
        m_filterExpression = d->parseFilter(m_filterText);
    } catch (...) {
        m_filterCaseInsensitive = previous;
        throw;
    }
    if (m_filtered)
        d->refilter();
}

void DataSet::setOnFilterRecord(FilterEvent handler)
{
    onFilterRecord = std::move(handler);
    if (isActive() && m_filtered)
        d->refilter();
}

} // namespace Engine
