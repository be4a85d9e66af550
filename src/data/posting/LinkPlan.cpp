/*
 * Collects changes to linked rows and writes them together, keeping the source row's link fields
 * in step. Callers add changes first and then call apply once; until then only appended rows are
 * pending, in insert state. Both a failed plan and a failed write end in fail, which cancels those
 * rows, restores the source's links and raises the silent abort. A plan destroyed without either
 * call just cancels its appended rows.
 */
#include "LinkPlan.h"

#include "RuleContext.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "foundation/ErrorReport.h"

namespace Posting {

LinkPlan::LinkPlan(Engine::DataSet &source)
    : m_source(source)
{
}

LinkPlan::~LinkPlan()
{
    if (!m_done)
        cancelAppended();
}

void LinkPlan::add(const LinkChange &change)
{
    m_changes.append(change);
    if (change.sourceLinkField.isEmpty())
        return;
    // The first value saved for a field wins, compared without regard to case, so a second change
    // through the same field cannot replace the original.
    for (const auto &saved : std::as_const(m_sourceLinks))
        if (saved.first.compare(change.sourceLinkField, Qt::CaseInsensitive) == 0)
            return;
    m_sourceLinks.append({change.sourceLinkField, m_source.fieldByName(change.sourceLinkField)->value()});
}

void LinkPlan::refreshAfter(Engine::DataSet *dataSet)
{
    if (dataSet && !m_refresh.contains(dataSet))
        m_refresh.append(dataSet);
}

void LinkPlan::cancelAppended()
{
    for (const LinkChange &change : std::as_const(m_changes))
        if (change.target && change.target->state() == Engine::DataSetState::Insert)
            change.target->cancel();
}

void LinkPlan::restoreSource()
{
    // Values can be put back only while the source is being edited.
    if (!m_source.isEditing())
        return;
    for (const auto &[field, value] : std::as_const(m_sourceLinks)) {
        try {
            m_source.fieldByName(field)->setValue(value);
        } catch (...) {
            // The post fails anyway; a field that cannot be put back keeps the planned code.
        }
    }
}

void LinkPlan::fail(const QString &tag, std::exception_ptr error)
{
    // Set first, so that the destructor does not cancel the rows again.
    m_done = true;
    cancelAppended();
    restoreSource();
    try {
        // Rethrown to sort it by type: an abort passes on without a message, anything else is
        // reported once and then turned into an abort.
        std::rethrow_exception(error);
    } catch (const Engine::Abort &) {
        throw;
    } catch (...) {
        TovrinCommon::CallError(TovrinCommon::routineErrorText(tag, TovrinCommon::exceptionMessage(error)));
    }
    throw Engine::Abort();
}

void LinkPlan::applyOne(const LinkChange &change)
{
    Engine::DataSet &target = *change.target;
    // An appended row has no code to search for; the cursor already stands on it in insert, so it
    // is neither located nor put in edit.
    const bool appended = change.kind == LinkChange::Write && change.code <= 0;
    if (!appended && !target.locate(QStringLiteral("Code"), change.code))
        throw Engine::NotFound(QStringLiteral("The linked entry %1 of %2 is gone").arg(change.code).arg(target.name()));
    switch (change.kind) {
    case LinkChange::Write:
        if (!appended)
            target.edit();
        Links::writeValues(target, change.values);
        target.post();
        // Read after the post, so the source receives the code of the stored row.
        if (!change.sourceLinkField.isEmpty())
            m_source.fieldByName(change.sourceLinkField)->setValue(target.fieldByName(QStringLiteral("Code"))->value());
        break;
    case LinkChange::Delete:
        target.deleteRecord();
        if (!change.sourceLinkField.isEmpty())
            m_source.fieldByName(change.sourceLinkField)->clear();
        break;
    case LinkChange::Unflag:
        target.edit();
        target.fieldByName(change.flagField)->setAsBoolean(false);
        target.post();
        if (!change.sourceLinkField.isEmpty())
            m_source.fieldByName(change.sourceLinkField)->clear();
        break;
    }
}

void LinkPlan::apply()
{
    if (m_changes.isEmpty()) {
        m_done = true;
        return;
    }
    QList<Engine::DataSet *> touched;
    for (const LinkChange &change : std::as_const(m_changes))
        if (!touched.contains(change.target))
            touched.append(change.target);
    // Starts with the first tag in case the unit fails before any change begins; a failure after
    // the loop carries the last one.
    QString failedTag = m_changes.first().tag;
    try {
        runAsOneUnit(databaseOf(*m_changes.first().target), touched, [&] {
            for (const LinkChange &change : std::as_const(m_changes)) {
                failedTag = change.tag;
                applyOne(change);
            }
        });
    } catch (...) {
        fail(failedTag, std::current_exception());
    }
    m_done = true;
    // Closed datasets and those being edited are passed over, so a refresh does not disturb a row
    // in edit.
    for (Engine::DataSet *dataSet : std::as_const(m_refresh))
        if (dataSet->isActive() && !dataSet->isEditing())
            dataSet->refresh();
}

} // namespace Posting
