#pragma once

#include "BandRef.h"

#include "reportengine/Component.h"

#include <QByteArray>
#include <QList>
#include <QUndoCommand>

namespace ReportEngine {

class ReportDesign;

// The designer's undoable edits. Each names its components and bands rather than pointing at
// them, so that any order of undo and redo finds them again.

// A component placed on a band from the palette.
class PlaceComponentCommand : public QUndoCommand
{
public:
    PlaceComponentCommand(ReportDesign &design, const BandRef &band, const Component &component);
    void redo() override;
    void undo() override;

private:
    ReportDesign &m_design;
    BandRef m_band;
    Component m_component;
};

// Components changed in place: moved, sized, aligned or given another property. Consecutive
// changes with the same merge id and components (arrow-key moves) are one step.
class ChangeComponentsCommand : public QUndoCommand
{
public:
    enum MergeId { NoMerge = -1, KeyMove = 1, KeyResize = 2 };

    ChangeComponentsCommand(ReportDesign &design, const QString &text, QList<Component> before,
                            QList<Component> after, int mergeId = NoMerge);
    void redo() override;
    void undo() override;
    int id() const override { return m_mergeId; }
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QList<Component> &states);

    ReportDesign &m_design;
    QList<Component> m_before;
    QList<Component> m_after;
    int m_mergeId;
};

// Any other change of the report (bands, groups, page, data views, criteria, deletions), kept as
// the template before and after, which holds everything the layout keeps.
class ReportStateCommand : public QUndoCommand
{
public:
    ReportStateCommand(ReportDesign &design, const QString &text, QByteArray before, QByteArray after);
    void redo() override;
    void undo() override;

private:
    ReportDesign &m_design;
    QByteArray m_before;
    QByteArray m_after;
    bool m_applied = true; // the change is already made when the command is pushed
};

} // namespace ReportEngine
