#pragma once

#include "BandRef.h"

#include "reportengine/Component.h"

#include <QObject>
#include <QPointF>
#include <QStringList>
#include <functional>
#include <memory>

class QUndoStack;

namespace Engine {
class Database;
}

namespace ReportEngine {

class Report;

enum class AlignMode { Lefts, Rights, Tops, Bottoms, HorizontalCentres, VerticalCentres, SameWidth, SameHeight };

// What the designer edits, without any widget: one report, the selected components, the grid
// and the undo stack that every edit goes through. The window and the tests drive this.
class ReportDesign : public QObject
{
    Q_OBJECT
public:
    explicit ReportDesign(QObject *parent = nullptr);
    ~ReportDesign() override;

    Report &report() { return *m_report; }
    QUndoStack *undoStack() const { return m_undo; }

    // Where the layout is kept in the library; an empty name for a new layout.
    const QString &itemName() const { return m_itemName; }
    int folderId() const { return m_folderId; }
    void setNew(int folderId);
    bool isModified() const;

    // The library: load replaces the layout and clears the undo stack; save writes it (the
    // store sets Size and Modified) and marks the stack clean. Both throw ReportError.
    void load(Engine::Database *database, const QString &name, int folderId);
    void loadFrom(const Report &report, const QString &name, int folderId);
    void save(Engine::Database *database);
    void saveAs(Engine::Database *database, const QString &name, int folderId);

    // The grid, in mm; positions placed or moved by the mouse snap to it while snapping is on.
    double gridSize() const { return m_gridSize; }
    void setGridSize(double mm) { m_gridSize = mm > 0 ? mm : m_gridSize; }
    bool snapToGrid() const { return m_snap; }
    void setSnapToGrid(bool on) { m_snap = on; }
    double snap(double mm) const;
    QPointF snap(QPointF mm) const { return {snap(mm.x()), snap(mm.y())}; }

    // Selection by component name; the first is the anchor that alignment follows.
    const QStringList &selection() const { return m_selection; }
    void select(const QStringList &names);
    void toggleSelected(const QString &name);
    void selectAll();
    Component *component(const QString &name) const;
    QList<Component *> selectedComponents() const;

    // ---- edits, each one undoable step ---------------------------------------------------
    // Places a new component of the kind, selected, named after its kind ("DBText1", ...).
    Component *place(ComponentKind kind, const BandRef &band, QPointF topLeft);
    Component *place(ComponentKind kind, const BandRef &band, const QRectF &rect);
    // Moves the selection by mm; a key move merges with the key moves before it. The
    // components stay inside their band's top and left edges.
    void moveSelection(QPointF delta, bool byKey = false);
    // Moves the selection into another band, by delta in that band's millimetres.
    void moveSelectionToBand(const BandRef &band, QPointF delta);
    void resizeSelection(QSizeF delta, bool byKey = false);
    void setGeometry(const QString &name, const QRectF &rect);
    void align(AlignMode mode);
    // Sets a property (a template key, see DesignerProperties) on every selected component that
    // has it. Throws ReportError for a value the property does not take.
    void setProperty(const QString &key, const QVariant &value);
    void deleteSelection();
    // Any other change: the edit runs on the report and becomes one step (nothing is recorded
    // when it changes nothing).
    void changeReport(const QString &text, const std::function<void(Report &)> &edit);
    void setBandHeight(const BandRef &band, double height);
    // "height" (mm), "visible" or "dynamicHeight" of a band.
    void setBandProperty(const BandRef &band, const QString &key, const QVariant &value);

    // The band the user last clicked; the panel shows it while no component is selected.
    const BandRef &currentBand() const { return m_currentBand; }
    void setCurrentBand(const BandRef &band);

    QString uniqueName(ComponentKind kind) const;

    // For the commands: the model changed under them.
    void modelChanged(const QStringList &touched);
    void restore(const QByteArray &templateText);

Q_SIGNALS:
    void changed();
    void selectionChanged();

private:
    void changeSelection(const QString &text, const std::function<void(Component &)> &edit, int mergeId);
    void pruneSelection();

    std::unique_ptr<Report> m_report;
    QUndoStack *m_undo;
    QString m_itemName;
    int m_folderId = -1;
    double m_gridSize = 2.5;
    bool m_snap = true;
    QStringList m_selection;
    BandRef m_currentBand;
};

} // namespace ReportEngine
