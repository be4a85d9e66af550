/*
 * Holds one report and turns designer actions into undo steps, telling listeners through changed()
 * and selectionChanged(). Edits to component state take the light path: changeSelection() compares
 * copies and pushes before and after states. Edits to the structure or to bands go through
 * changeReport(), which compares the whole template text. The selection is kept as names rather
 * than pointers, so modelChanged() must prune it after a change, before listeners look. The undo
 * stack's clean mark is what tells whether the layout has unsaved edits.
 */
#include "ReportDesign.h"

#include "DesignCommands.h"
#include "DesignerProperties.h"

#include "reportengine/Report.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateStore.h"

#include <QUndoStack>
#include <cmath>

namespace ReportEngine {

ReportDesign::ReportDesign(QObject *parent)
    : QObject(parent)
    , m_report(std::make_unique<Report>())
    , m_undo(new QUndoStack(this))
{
    // The clean flag is part of what listeners show, so a flip of it, such as undoing back to the
    // saved state, counts as a change too.
    connect(m_undo, &QUndoStack::cleanChanged, this, &ReportDesign::changed);
}

// Defined here and not in the header because unique_ptr needs the complete Report type to delete
// it.
ReportDesign::~ReportDesign() = default;

void ReportDesign::setNew(int folderId)
{
    // A default Report goes through the template text, so a new layout takes the same path as a
    // loaded one.
    restore(TemplateFormat::save(Report()));
    m_itemName.clear();
    m_folderId = folderId;
    m_undo->clear();
}

bool ReportDesign::isModified() const
{
    // Undoing every edit made since the last save makes this false again, since the stack is back
    // at its clean mark.
    return !m_undo->isClean();
}

void ReportDesign::load(Engine::Database *database, const QString &name, int folderId)
{
    Report loaded;
    // Reads into a local report first: if the store throws, the layout being edited, its name and
    // its undo steps are untouched.
    TemplateStore(database).load(loaded, name, folderId);
    loadFrom(loaded, name, folderId);
}

void ReportDesign::loadFrom(const Report &report, const QString &name, int folderId)
{
    restore(TemplateFormat::save(report));
    m_itemName = name;
    m_folderId = folderId;
    m_undo->clear();
    // Pruning in restore() is not enough here: a component of the new report may carry the same
    // name as a selected one of the old report and would stay selected.
    m_selection.clear();
    Q_EMIT selectionChanged();
}

void ReportDesign::save(Engine::Database *database)
{
    saveAs(database, m_itemName, m_folderId);
}

void ReportDesign::saveAs(Engine::Database *database, const QString &name, int folderId)
{
    // The report's own name follows the library name while the two agree or it is empty. With item
    // "Invoices", saving as "Sales" renames a report called "Invoices" but leaves one called
    // "Monthly list" alone. This has to come before the store writes the report.
    if (m_report->name.isEmpty() || m_report->name == m_itemName)
        m_report->name = name;
    TemplateStore(database).save(*m_report, name, folderId);
    // Reached when the store did not throw; after a failed save the item name, folder and clean
    // mark are still the old ones.
    m_itemName = name;
    m_folderId = folderId;
    m_undo->setClean();
    // setClean() signals nothing when the stack was clean already, yet a save under another name
    // must still reach the listeners.
    Q_EMIT changed();
}

double ReportDesign::snap(double mm) const
{
    if (!m_snap)
        return mm;
    // Goes to the nearest grid line: with a 2.5 mm grid, 3.7 gives 1.48 steps and snaps to 2.5,
    // while 3.8 gives 1.52 and snaps to 5.0. The division holds because setGridSize() ignores
    // sizes that are not above zero.
    return std::round(mm / m_gridSize) * m_gridSize;
}

// ---- selection ----------------------------------------------------------------------------

void ReportDesign::select(const QStringList &names)
{
    // Unknown names and repeats are dropped, and the component's own spelling of its name is
    // stored. Order is kept because the first name is the alignment anchor.
    QStringList kept;
    for (const QString &name : names) {
        if (Component *c = component(name); c && !kept.contains(c->name))
            kept.append(c->name);
    }
    if (kept == m_selection)
        return;
    m_selection = kept;
    Q_EMIT selectionChanged();
}

void ReportDesign::toggleSelected(const QString &name)
{
    QStringList names = m_selection;
    // removeAll() returns how many it took out, so zero means the name was not selected. A newly
    // added name goes last and leaves the anchor as it is.
    if (!names.removeAll(name))
        names.append(name);
    select(names);
}

void ReportDesign::selectAll()
{
    QStringList names;
    for (const Band *band : std::as_const(*m_report).bands())
        for (const auto &c : band->components())
            names.append(c->name);
    select(names);
}

Component *ReportDesign::component(const QString &name) const
{
    return name.isEmpty() ? nullptr : m_report->findComponent(name);
}

QList<Component *> ReportDesign::selectedComponents() const
{
    QList<Component *> list;
    for (const QString &name : m_selection) {
        if (Component *c = component(name))
            list.append(c);
    }
    return list;
}

void ReportDesign::pruneSelection()
{
    // The band may have gone with the edit or the undo; an empty reference then stands for no
    // current band.
    if (!m_currentBand.resolve(*m_report))
        m_currentBand = BandRef();
    QStringList kept;
    for (const QString &name : std::as_const(m_selection)) {
        if (component(name))
            kept.append(name);
    }
    if (kept != m_selection) {
        m_selection = kept;
        Q_EMIT selectionChanged();
    }
}

// ---- edits --------------------------------------------------------------------------------

QString ReportDesign::uniqueName(ComponentKind kind) const
{
    const QString base = componentKindName(kind);
    // Takes the lowest free number: with DBText1 and DBText3 in the report, the next one is
    // DBText2.
    for (int n = 1;; ++n) {
        const QString name = base + QString::number(n);
        if (!component(name))
            return name;
    }
}

Component *ReportDesign::place(ComponentKind kind, const BandRef &band, QPointF topLeft)
{
    return place(kind, band, QRectF(snap(topLeft), DesignerProperties::defaultSize(kind)));
}

Component *ReportDesign::place(ComponentKind kind, const BandRef &band, const QRectF &rect)
{
    if (!band.resolve(*m_report))
        return nullptr;
    Component component(kind, uniqueName(kind));
    component.rect = QRectF(qMax(0.0, rect.left()), qMax(0.0, rect.top()), rect.width(), rect.height());
    component.text = DesignerProperties::defaultText(kind);
    // Pushing runs the command's redo at once, so the component can be selected and looked up by
    // name right after. The local copy is not the one in the report.
    m_undo->push(new PlaceComponentCommand(*this, band, component));
    select({component.name});
    return this->component(component.name);
}

void ReportDesign::changeSelection(const QString &text, const std::function<void(Component &)> &edit, int mergeId)
{
    // The edit runs on copies, so the report changes through the command alone. If no copy
    // differs, nothing is pushed, which keeps the clean mark and any steps waiting to be redone.
    QList<Component> before, after;
    for (Component *c : selectedComponents()) {
        before.append(*c);
        Component changed = *c;
        edit(changed);
        after.append(changed);
    }
    bool differs = false;
    for (qsizetype i = 0; i < before.size() && !differs; ++i)
        differs = !DesignerProperties::sameState(before.at(i), after.at(i));
    if (differs)
        m_undo->push(new ChangeComponentsCommand(*this, text, std::move(before), std::move(after), mergeId));
}

void ReportDesign::moveSelection(QPointF delta, bool byKey)
{
    changeSelection(QStringLiteral("Move"), [delta](Component &c) {
        // Each component is held at the edge by itself: moved by -5, lefts of 3 and 10 become 0
        // and 5.
        c.rect.moveTopLeft(QPointF(qMax(0.0, c.rect.left() + delta.x()), qMax(0.0, c.rect.top() + delta.y())));
    }, byKey ? ChangeComponentsCommand::KeyMove : ChangeComponentsCommand::NoMerge);
}

void ReportDesign::moveSelectionToBand(const BandRef &target, QPointF delta)
{
    const QStringList names = m_selection;
    changeReport(QStringLiteral("Move"), [&](Report &report) {
        Band *into = target.resolve(report);
        if (!into)
            return;
        for (const QString &name : names) {
            BandRef from;
            if (!BandRef::ofComponent(report, name, &from))
                continue;
            Band *source = from.resolve(report);
            // The copy is made before the original is removed. It keeps its name, so the selection
            // still finds it in the new band.
            auto moved = std::make_unique<Component>(*source->find(name));
            moved->rect.moveTopLeft(QPointF(qMax(0.0, moved->rect.left() + delta.x()), qMax(0.0, moved->rect.top() + delta.y())));
            source->remove(name);
            into->add(std::move(moved));
        }
    });
}

void ReportDesign::resizeSelection(QSizeF delta, bool byKey)
{
    changeSelection(QStringLiteral("Resize"), [delta](Component &c) {
        c.rect.setWidth(qMax(0.0, c.rect.width() + delta.width()));
        c.rect.setHeight(qMax(0.0, c.rect.height() + delta.height()));
    }, byKey ? ChangeComponentsCommand::KeyResize : ChangeComponentsCommand::NoMerge);
}

void ReportDesign::setGeometry(const QString &name, const QRectF &rect)
{
    Component *c = component(name);
    if (!c || c->rect == rect)
        return;
    Component changed = *c;
    changed.rect = rect;
    m_undo->push(new ChangeComponentsCommand(*this, QStringLiteral("Resize"), {*c}, {changed}));
}

void ReportDesign::align(AlignMode mode)
{
    const QList<Component *> selected = selectedComponents();
    if (selected.size() < 2)
        return;
    // The anchor rectangle is a copy. For Rights, an anchor from 10 to 50 puts a component 20 wide
    // at left 30.
    const QRectF anchor = selected.first()->rect;
    using Edit = void (*)(QRectF &, const QRectF &);
    static const std::pair<AlignMode, Edit> edits[] = {
        {AlignMode::Lefts, [](QRectF &r, const QRectF &a) { r.moveLeft(a.left()); }},
        {AlignMode::Rights, [](QRectF &r, const QRectF &a) { r.moveRight(a.right()); }},
        {AlignMode::Tops, [](QRectF &r, const QRectF &a) { r.moveTop(a.top()); }},
        {AlignMode::Bottoms, [](QRectF &r, const QRectF &a) { r.moveBottom(a.bottom()); }},
        {AlignMode::HorizontalCentres, [](QRectF &r, const QRectF &a) { r.moveCenter({a.center().x(), r.center().y()}); }},
        {AlignMode::VerticalCentres, [](QRectF &r, const QRectF &a) { r.moveCenter({r.center().x(), a.center().y()}); }},
        {AlignMode::SameWidth, [](QRectF &r, const QRectF &a) { r.setWidth(a.width()); }},
        {AlignMode::SameHeight, [](QRectF &r, const QRectF &a) { r.setHeight(a.height()); }},
    };
    for (const auto &[m, edit] : edits) {
        if (m == mode)
            changeSelection(QStringLiteral("Align"), [&](Component &c) { edit(c.rect, anchor); },
                            ChangeComponentsCommand::NoMerge);
    }
}

void ReportDesign::setProperty(const QString &key, const QVariant &value)
{
    const DesignerProperty *property = DesignerProperties::find(key);
    if (!property)
        return;
    // Check the value once before any component takes it.
    for (Component *c : selectedComponents()) {
        // A value the property does not take throws here, on a copy, before a step exists. Kinds
        // without the key are skipped, so a mixed selection is fine.
        Component probe = *c;
        if (DesignerProperties::has(c->kind(), key))
            DesignerProperties::setValue(probe, key, value);
    }
    changeSelection(QString::fromLatin1(property->caption), [&](Component &c) {
        if (DesignerProperties::has(c.kind(), key))
            DesignerProperties::setValue(c, key, value);
    }, ChangeComponentsCommand::NoMerge);
}

void ReportDesign::deleteSelection()
{
    const QStringList names = m_selection;
    if (names.isEmpty())
        return;
    changeReport(QStringLiteral("Delete"), [&](Report &report) {
        for (Band *band : report.bands())
            for (const QString &name : names)
                band->remove(name);
    });
}

void ReportDesign::changeReport(const QString &text, const std::function<void(Report &)> &edit)
{
    // The edit works on the live report, and the text before and after decides whether there is a
    // step. An edit that returns early, such as for a band that does not resolve, leaves equal
    // texts and records nothing.
    const QByteArray before = TemplateFormat::save(*m_report);
    edit(*m_report);
    const QByteArray after = TemplateFormat::save(*m_report);
    if (after == before)
        return;
    m_undo->push(new ReportStateCommand(*this, text, before, after));
    modelChanged({});
}

void ReportDesign::setBandHeight(const BandRef &ref, double height)
{
    setBandProperty(ref, QStringLiteral("height"), height);
}

void ReportDesign::setBandProperty(const BandRef &ref, const QString &key, const QVariant &value)
{
    changeReport(QStringLiteral("Band"), [&](Report &report) {
        Band *band = ref.resolve(report);
        if (!band)
            return;
        // A negative height becomes 0, and an unknown key changes nothing and so leaves no undo
        // step.
        if (key == QLatin1String("height"))
            band->height = qMax(0.0, value.toDouble());
        else if (key == QLatin1String("visible"))
            band->visible = value.toBool();
        else if (key == QLatin1String("dynamicHeight"))
            band->dynamicHeight = value.toBool();
    });
}

void ReportDesign::setCurrentBand(const BandRef &band)
{
    if (band == m_currentBand)
        return;
    m_currentBand = band;
    Q_EMIT selectionChanged();
}

void ReportDesign::modelChanged(const QStringList &touched)
{
    Q_UNUSED(touched);
    // Pruning comes first so that those who hear changed() find no names of components that are
    // gone.
    pruneSelection();
    Q_EMIT changed();
}

void ReportDesign::restore(const QByteArray &templateText)
{
    // Loads into the existing Report object, so a reference taken from report() still refers to
    // the current report after undo and redo.
    TemplateFormat::load(*m_report, templateText);
    modelChanged({});
}

} // namespace ReportEngine
