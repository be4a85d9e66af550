/*
 * Holds the undo steps for changes to a report. Two of them edit components through copies they
 * keep and then call modelChanged with the names concerned; the third swaps the whole report
 * through serialized states passed to restore. All work through the design, so it must outlive the
 * commands.
 */
#include "DesignCommands.h"

#include "ReportDesign.h"

#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"

namespace ReportEngine {

PlaceComponentCommand::PlaceComponentCommand(ReportDesign &design, const BandRef &band, const Component &component)
    : QUndoCommand(QStringLiteral("Place %1").arg(component.name))
    , m_design(design)
    , m_band(band)
    , m_component(component)
{
}

// Adds a new copy each time, so undo and redo don't depend on the object that was in the band
// before.
void PlaceComponentCommand::redo()
{
    if (Band *band = m_band.resolve(m_design.report()))
        band->add(std::make_unique<Component>(m_component));
    m_design.modelChanged({m_component.name});
}

void PlaceComponentCommand::undo()
{
    if (Band *band = m_band.resolve(m_design.report()))
        band->remove(m_component.name);
    m_design.modelChanged({});
}

ChangeComponentsCommand::ChangeComponentsCommand(ReportDesign &design, const QString &text, QList<Component> before,
                                                 QList<Component> after, int mergeId)
    : QUndoCommand(text)
    , m_design(design)
    , m_before(std::move(before))
    , m_after(std::move(after))
    , m_mergeId(mergeId)
{
}

// Finds components by name and assigns in place; one that no longer exists is skipped.
void ChangeComponentsCommand::apply(const QList<Component> &states)
{
    QStringList names;
    for (const Component &state : states) {
        if (Component *component = m_design.report().findComponent(state.name))
            *component = state;
        names.append(state.name);
    }
    m_design.modelChanged(names);
}

void ChangeComponentsCommand::redo()
{
    apply(m_after);
}

void ChangeComponentsCommand::undo()
{
    apply(m_before);
}

bool ChangeComponentsCommand::mergeWith(const QUndoCommand *other)
{
    // QUndoStack offers only commands with the same id for merging, which the cast relies on.
    const auto *next = static_cast<const ChangeComponentsCommand *>(other);
    if (next->m_after.size() != m_after.size())
        return false;
    for (qsizetype i = 0; i < m_after.size(); ++i) {
        if (next->m_after.at(i).name != m_after.at(i).name)
            return false;
    }
    // m_before stays as it was, so three merged 1 mm moves are undone as one step of 3 mm.
    m_after = next->m_after;
    return true;
}

ReportStateCommand::ReportStateCommand(ReportDesign &design, const QString &text, QByteArray before, QByteArray after)
    : QUndoCommand(text)
    , m_design(design)
    , m_before(std::move(before))
    , m_after(std::move(after))
{
}

void ReportStateCommand::redo()
{
    // QUndoStack::push calls redo at once; while m_applied is set, that call only clears it, and
    // later ones restore the state.
    if (!std::exchange(m_applied, false))
        m_design.restore(m_after);
}

void ReportStateCommand::undo()
{
    m_design.restore(m_before);
}

} // namespace ReportEngine
