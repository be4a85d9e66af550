/*
 * Builds the designer window around one ReportDesign: the canvas, the data page and the property
 * panel share it, and the menu commands act on it. Actions are found by object name, which is how
 * menus and toolbars reuse them, so they must be created before they are looked up. The data page
 * can hold edits that are not in the report yet, so saving, checking and closing apply them first.
 * Saving and previewing run inside guarded(), which turns exceptions into a message. Field names
 * for the panel and dialogs come from running the data views and are cached.
 */
#include "ReportDesigner.h"

#include "DataDictionary.h"
#include "DataViewCheck.h"
#include "DataViewsPage.h"
#include "DesignCanvas.h"
#include "DesignerDialogs.h"
#include "DesignerProperties.h"
#include "PropertyPanel.h"
#include "ReportDesign.h"

#include "reportengine/Report.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QInputDialog>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QUndoStack>
#include <exception>

namespace ReportEngine {

namespace {

// One holder for all designer windows, built on first use. It returns a reference so that the
// setter can assign through it; while the function is empty, the message box is used.
ReportDesigner::CloseQuestion &closeQuestion()
{
    static ReportDesigner::CloseQuestion question;
    return question;
}

ReportDesigner::ErrorShower &errorShower()
{
    static ReportDesigner::ErrorShower shower;
    return shower;
}

// One alignment command. The name becomes the action's object name, by which the toolbar finds the
// action that the menu created.
struct AlignEntry
{
    const char *name;
    const char *caption;
    AlignMode mode;
};

constexpr AlignEntry alignEntries[] = {
    {"actAlignLefts", "Align &Left Edges", AlignMode::Lefts},
    {"actAlignRights", "Align &Right Edges", AlignMode::Rights},
    {"actAlignTops", "Align &Top Edges", AlignMode::Tops},
    {"actAlignBottoms", "Align &Bottom Edges", AlignMode::Bottoms},
    {"actAlignHorizontalCentres", "Align &Horizontal Centres", AlignMode::HorizontalCentres},
    {"actAlignVerticalCentres", "Align &Vertical Centres", AlignMode::VerticalCentres},
    {"actSameWidth", "Same &Width", AlignMode::SameWidth},
    {"actSameHeight", "Same H&eight", AlignMode::SameHeight},
};

} // namespace

// The design exists before the body runs because the canvas, data page and panel take a reference
// to it. The dictionary is optional: without an alias column or a database the data page gets a
// null pointer.
ReportDesigner::ReportDesigner(Engine::Database *database, const QString &aliasColumn, QWidget *parent)
    : QMainWindow(parent)
    , m_database(database)
    , m_design(new ReportDesign(this))
{
    setObjectName(QStringLiteral("ReportDesigner"));
    // The window deletes itself once a close is accepted, so a pointer to it must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    if (!aliasColumn.isEmpty() && database) {
        m_dictionary = std::make_unique<DataDictionary>(database, aliasColumn);
        try {
            m_dictionary->load();
        } catch (const std::exception &error) {
            // The designer works without a dictionary; the SQL is typed then.
            statusBar()->showMessage(QString::fromUtf8(error.what()));
        }
    }
    m_canvas = new DesignCanvas(*m_design);
    // The canvas, pages and scroll area are created without a parent; setWidget(), addTab() and
    // setCentralWidget() hand them to the window, which deletes them.
    auto *scroll = new QScrollArea;
    scroll->setWidget(m_canvas);
    scroll->setBackgroundRole(QPalette::Dark);
    m_dataPage = new DataViewsPage(*m_design, m_dictionary.get());
    m_pages = new QTabWidget;
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_pages->addTab(scroll, tr("Design"));
    m_pages->addTab(m_dataPage, tr("Data"));
    setCentralWidget(m_pages);

    m_properties = new PropertyPanel(*m_design);
    // The panel asks for names when it needs them, so it follows later changes to the views and
    // has no need of the database.
    m_properties->setFieldSource([this](const QString &pipeline) { return fieldsOf(pipeline); });
    connect(m_properties, &PropertyPanel::failed, this, &ReportDesigner::showError);
    auto *dock = new QDockWidget(tr("Properties"), this);
    dock->setObjectName(QStringLiteral("dckProperties"));
    dock->setWidget(m_properties);
    addDockWidget(Qt::RightDockWidgetArea, dock);

    createActions();
    createPalette();
    connect(m_design, &ReportDesign::changed, this, &ReportDesigner::updateCaption);
    // An edit, undo or redo may have changed the data views, so the page is read again, except
    // while it holds pending edits that a reload could overwrite.
    connect(m_design->undoStack(), &QUndoStack::indexChanged, this, [this] {
        if (!m_dataPage->hasPendingEdits())
            m_dataPage->reload();
    });
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { m_dataPage->reload(); });
    // A palette button places one component. Unchecking it fires its toggled handler, which also
    // ends the canvas's placing mode.
    connect(m_canvas, &DesignCanvas::placed, this, [this] {
        for (QAction *act : m_palette->actions())
            act->setChecked(false);
    });
    resize(1000, 700);
    updateCaption();
}

ReportDesigner::~ReportDesigner()
{
    // The model goes first and quietly: its stack clears itself, and the pages must not hear it.
    m_design->undoStack()->blockSignals(true);
    m_design->blockSignals(true);
    // Deleting a child takes it off the window's child list, so the base destructor does not
    // delete it a second time.
    delete m_design;
}

// Applies to every designer window, open or later. The function must return a QMessageBox button
// value, as closeEvent() compares it with Cancel and Save; an empty function brings the message
// box back.
void ReportDesigner::setCloseQuestion(CloseQuestion question)
{
    closeQuestion() = std::move(question);
}

void ReportDesigner::setErrorShower(ErrorShower shower)
{
    errorShower() = std::move(shower);
}

// Searches the whole tree below the window, since palette and alignment actions belong to a
// toolbar or menu. Gives null for an unknown name.
QAction *ReportDesigner::action(const QString &name) const
{
    return findChild<QAction *>(name);
}

void ReportDesigner::createActions()
{
    struct Entry
    {
        const char *name;
        const char *caption;
        QKeySequence keys;
        std::function<void()> run;
    };
    // The names here are the keys that the menus and toolbars below look up, so renaming one means
    // changing those lists too.
    const Entry entries[] = {
        {"actSave", "&Save", QKeySequence::Save, [this] { save(); }},
        {"actSaveAs", "Save &As...", QKeySequence::SaveAs, [this] { saveAs(); }},
        {"actPageSetup", "Page Set&up...", {}, [this] { editPageSetup(); }},
        {"actPreview", "Print Pre&view", QKeySequence(Qt::CTRL | Qt::Key_P), [this] { preview(); }},
        {"actClose", "&Close", QKeySequence::Close, [this] { close(); }},
        {"actDelete", "&Delete", {}, [this] { m_design->deleteSelection(); }},
        {"actSelectAll", "Select &All", QKeySequence::SelectAll, [this] { m_design->selectAll(); }},
        {"actGroups", "&Groups...", {}, [this] { editGroups(); }},
        {"actCriteria", "Auto &Search...", {}, [this] { editCriteria(); }},
        {"actData", "&Data", {}, [this] { m_pages->setCurrentIndex(1); }},
        {"actCheckData", "&Check Data Views", {}, [this] { checkDataViews(); }},
        {"actZoomIn", "Zoom &In", QKeySequence::ZoomIn, [this] { m_canvas->setZoom(m_canvas->zoom() * 1.25); }},
        {"actZoomOut", "Zoom &Out", QKeySequence::ZoomOut, [this] { m_canvas->setZoom(m_canvas->zoom() / 1.25); }},
        {"actZoom100", "&Actual Size", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { m_canvas->setZoom(1.0); }},
    };
    for (const Entry &e : entries) {
        auto *act = new QAction(tr(e.caption), this);
        act->setObjectName(QString::fromLatin1(e.name));
        act->setShortcut(e.keys);
        connect(act, &QAction::triggered, this, e.run);
    }
    // The stack itself enables and disables these two actions and adds the step's text to the
    // caption.
    QAction *undo = m_design->undoStack()->createUndoAction(this, tr("&Undo"));
    undo->setObjectName(QStringLiteral("actUndo"));
    undo->setShortcut(QKeySequence::Undo);
    QAction *redo = m_design->undoStack()->createRedoAction(this, tr("&Redo"));
    redo->setObjectName(QStringLiteral("actRedo"));
    redo->setShortcut(QKeySequence::Redo);
    auto *snap = new QAction(tr("Snap to &Grid"), this);
    snap->setObjectName(QStringLiteral("actSnapToGrid"));
    snap->setCheckable(true);
    // Set before the connection is made, so the starting state does not run the handler.
    snap->setChecked(m_design->snapToGrid());
    connect(snap, &QAction::toggled, this, [this](bool on) {
        m_design->setSnapToGrid(on);
        m_canvas->update();
    });

    // An empty name stands for a separator. Every other name must belong to an action that exists
    // by now.
    const auto menu = [this](const QString &caption, std::initializer_list<const char *> names) {
        QMenu *m = menuBar()->addMenu(caption);
        for (const char *name : names) {
            if (*name)
                m->addAction(action(QString::fromLatin1(name)));
            else
                m->addSeparator();
        }
        return m;
    };
    menu(tr("&File"), {"actSave", "actSaveAs", "", "actPageSetup", "actPreview", "", "actClose"});
    menu(tr("&Edit"), {"actUndo", "actRedo", "", "actDelete", "actSelectAll", "", "actSnapToGrid"});
    menu(tr("&View"), {"actZoomIn", "actZoomOut", "actZoom100"});
    QMenu *align = menuBar()->addMenu(tr("&Align"));
    // These actions are created by the menu itself, so the toolbar loop further down has to run
    // after this one.
    for (const AlignEntry &entry : alignEntries) {
        QAction *act = align->addAction(tr(entry.caption), this, [this, mode = entry.mode] { m_design->align(mode); });
        act->setObjectName(QString::fromLatin1(entry.name));
    }
    menu(tr("&Report"), {"actData", "actCheckData", "", "actGroups", "actCriteria"});

    QToolBar *bar = addToolBar(tr("Standard"));
    bar->setObjectName(QStringLiteral("tbrStandard"));
    for (const char *name : {"actSave", "actPreview", "actUndo", "actRedo", "actDelete"})
        bar->addAction(action(QString::fromLatin1(name)));
    bar->addSeparator();
    for (const AlignEntry &entry : alignEntries)
        bar->addAction(action(QString::fromLatin1(entry.name)));
}

void ReportDesigner::createPalette()
{
    QToolBar *bar = addToolBar(tr("Components"));
    bar->setObjectName(QStringLiteral("tbrPalette"));
    m_palette = new QActionGroup(this);
    // At most one kind is chosen, and clicking the checked button again clears it, which a plain
    // exclusive group would not allow.
    m_palette->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (ComponentKind kind : DesignerProperties::paletteKinds()) {
        QAction *act = bar->addAction(DesignerProperties::paletteCaption(kind));
        act->setObjectName(QStringLiteral("pal") + componentKindName(kind));
        act->setCheckable(true);
        m_palette->addAction(act);
        connect(act, &QAction::toggled, this, [this, kind](bool on) {
            if (on) {
                m_pages->setCurrentIndex(0);
                m_canvas->setPlacingKind(kind);
            } else if (m_canvas->placingKind() == kind) {
                // Clears the mode if the canvas still waits for this kind. When the user switches
                // from one button to another, the old one going up cannot cancel the new choice,
                // whichever signal comes first.
                m_canvas->setPlacingKind(std::nullopt);
            }
        });
    }
}

void ReportDesigner::updateCaption()
{
    const QString name = m_design->itemName().isEmpty() ? tr("(new report)") : m_design->itemName();
    // Both values go into one arg() call, so a report name that contains "%2" is not taken for a
    // place to fill.
    setWindowTitle(tr("Report Designer - %1%2").arg(name, m_design->undoStack()->isClean() ? QString() : QStringLiteral(" *")));
}

void ReportDesigner::openItem(const QString &name, int folderId)
{
    // Not guarded: an error from the store goes to the caller, and the layout that was open stays.
    m_design->load(m_database, name, folderId);
    // Reopening a layout asks the database for the field names again, even where the SQL is the
    // same.
    m_fieldCache.clear();
    m_dataPage->reload();
    updateCaption();
}

void ReportDesigner::openNew(int folderId)
{
    m_design->setNew(folderId);
    m_dataPage->reload();
    updateCaption();
}

void ReportDesigner::openReport(const Report &report, const QString &name, int folderId)
{
    m_design->loadFrom(report, name, folderId);
    m_dataPage->reload();
    // Needed although the design signals changes itself: loadFrom() sends changed() from
    // restore(), before the new item name is set.
    updateCaption();
}

void ReportDesigner::showError(const QString &message)
{
    if (errorShower())
        errorShower()(message);
    else
        QMessageBox::critical(this, windowTitle(), message);
}

// Returns whether the body ran to its end. The cursor is restored because preview() may throw
// while the wait cursor is on; with no override cursor set, the call does nothing.
bool ReportDesigner::guarded(const std::function<void()> &body)
{
    try {
        body();
        return true;
    } catch (const std::exception &error) {
        QApplication::restoreOverrideCursor();
        showError(QString::fromUtf8(error.what()));
        return false;
    }
}

bool ReportDesigner::save()
{
    // A layout without a library name has nowhere to be written yet, so the first save asks for
    // one.
    if (m_design->itemName().isEmpty())
        return saveAs();
    m_dataPage->apply();
    const bool ok = guarded([this] { m_design->save(m_database); });
    if (ok)
        Q_EMIT saved(m_design->itemName(), m_design->folderId());
    return ok;
}

bool ReportDesigner::saveAs()
{
    m_dataPage->apply();
    QString name = m_design->itemName();
    int folderId = m_design->folderId();
    // The replacement for the dialog takes the name and folder by reference and may change both;
    // returning false cancels. The built-in dialog asks for the name alone and keeps the folder.
    if (m_saveAs) {
        if (!m_saveAs(name, folderId))
            return false;
    } else {
        bool ok = false;
        name = QInputDialog::getText(this, tr("Save As"), tr("Report name"), QLineEdit::Normal, name, &ok).trimmed();
        if (!ok)
            return false;
    }
    // Checked for both ways of asking. A name of blanks is refused, and "  Sales " is saved as
    // "Sales".
    if (name.trimmed().isEmpty()) {
        showError(tr("A report needs a name to be saved."));
        return false;
    }
    const bool ok = guarded([&] { m_design->saveAs(m_database, name.trimmed(), folderId); });
    if (ok)
        Q_EMIT saved(m_design->itemName(), m_design->folderId());
    return ok;
}

bool ReportDesigner::checkDataViews()
{
    m_dataPage->apply();
    QStringList errors;
    // Goes on after a failing view so that one message lists all errors, one per line. A report
    // without views passes.
    for (const DataView &view : std::as_const(m_design->report().dataViews)) {
        const DataViewCheck check = DataViewCheck::run(view, m_database);
        if (!check.ok())
            errors.append(check.error);
    }
    if (!errors.isEmpty())
        showError(errors.join(QLatin1Char('\n')));
    return errors.isEmpty();
}

void ReportDesigner::preview()
{
    if (!checkDataViews())
        return;
    guarded([this] {
        // The preview runs on a copy: the pipelines it binds are no part of the layout.
        Report copy;
        TemplateFormat::load(copy, TemplateFormat::save(m_design->report()));
        // Declared after the copy and therefore destroyed before it, so the report outlives the
        // runner that opened its views.
        DataViewRunner views;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        views.open(copy, m_database);
        ReportPrinter::print(copy, QStringLiteral("Screen"), QString());
        QApplication::restoreOverrideCursor();
    });
}

void ReportDesigner::editPageSetup()
{
    PageSetupDialog dialog(m_design->report().page, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const PageSetup page = dialog.page();
    // changeReport() makes this one undo step, or none if the dialog was accepted with the page
    // unchanged.
    m_design->changeReport(tr("Page Setup"), [&](Report &report) { report.page = page; });
}

void ReportDesigner::editGroups()
{
    GroupsDialog dialog(GroupsDialog::settingsOf(m_design->report()), allFields(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<GroupSettings> groups = dialog.groups();
    m_design->changeReport(tr("Groups"), [&](Report &report) { GroupsDialog::apply(report, groups); });
}

void ReportDesigner::editCriteria()
{
    // Only the fields the dictionary lets users search on are offered; typed names still go.
    QStringList searchable;
    if (m_dictionary) {
        // A field is offered if the dictionary marks it searchable and some data view of this
        // report delivers it. Letter case is ignored, as the two sources may spell names
        // differently.
        for (const DictionaryTable &table : m_dictionary->tables())
            for (const DictionaryField &field : m_dictionary->fields(table.tableName))
                if (field.searchable && allFields().contains(field.fieldName, Qt::CaseInsensitive))
                    searchable.append(field.fieldName);
    }
    // Without a dictionary, or when no searchable field matches, all fields are offered instead of
    // an empty list.
    if (searchable.isEmpty())
        searchable = allFields();
    searchable.removeDuplicates();
    CriteriaDialog dialog(m_design->report().criteria, searchable, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QList<SearchCriterion> criteria = dialog.criteria();
    for (SearchCriterion &c : criteria) {
        // A criterion left without a pipeline is tied to the master one: if that is "Orders", a
        // blank becomes "Orders". This happens before the edit, so it is part of the same undo
        // step.
        if (c.pipeline.isEmpty())
            c.pipeline = m_design->report().masterPipeline;
    }
    m_design->changeReport(tr("Auto Search"), [&](Report &report) { report.criteria = criteria; });
}

QStringList ReportDesigner::fieldsOf(const QString &pipeline)
{
    for (const DataView &view : std::as_const(m_design->report().dataViews)) {
        if (view.pipeline.compare(pipeline, Qt::CaseInsensitive) != 0)
            continue;
        // The SQL is part of the key, so changing a view's query leads to a new lookup while an
        // unchanged one is answered from the cache. View "Orders" gives "ORDERS", a newline and
        // its SQL.
        const QString key = view.pipeline.toUpper() + QLatin1Char('\n') + view.sql;
        if (!m_fieldCache.contains(key))
            m_fieldCache.insert(key, DataViewCheck::run(view, m_database).fields);
        return m_fieldCache.value(key);
    }
    // No view has this pipeline name, so there are no fields to offer.
    return {};
}

QStringList ReportDesigner::allFields()
{
    QStringList fields;
    // Names follow the order of the views, and a name that several views deliver is listed once.
    for (const DataView &view : std::as_const(m_design->report().dataViews))
        fields += fieldsOf(view.pipeline);
    fields.removeDuplicates();
    return fields;
}

void ReportDesigner::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange)
        Q_EMIT activeChanged(isActiveWindow());
    QMainWindow::changeEvent(event);
}

void ReportDesigner::closeEvent(QCloseEvent *event)
{
    // Has to come before the question: isModified() looks at the undo stack, which knows nothing
    // of edits still pending on the page.
    m_dataPage->apply();
    if (m_design->isModified()) {
        const QString question = tr("Save changes to \"%1\"?").arg(m_design->itemName().isEmpty() ? tr("(new report)") : m_design->itemName());
        const int answer = closeQuestion() ? closeQuestion()(question)
                                           : QMessageBox::question(this, windowTitle(), question,
                                                                   QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
        // A save that fails or is cancelled in its name dialog keeps the window open, so the edits
        // are not lost. Discard falls through and closes.
        if (answer == QMessageBox::Cancel || (answer == QMessageBox::Save && !save())) {
            event->ignore();
            return;
        }
    }
    // Sent while the window still exists; after the accepted close it is due for deletion.
    Q_EMIT activeChanged(false);
    event->accept();
}

} // namespace ReportEngine
