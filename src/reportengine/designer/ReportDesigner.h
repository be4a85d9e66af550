#pragma once

#include "reportengine/Component.h"

#include <QHash>
#include <QMainWindow>
#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QTabWidget;

namespace Engine {
class Database;
}

namespace ReportEngine {

class DataDictionary;
class DataViewsPage;
class DesignCanvas;
class PropertyPanel;
class Report;
class ReportDesign;

// The report designer: the layout's bands on the "Design" page with the palette of component
// kinds and the property panel, its data views on the "Data" page, groups, page setup and
// auto-search criteria from the Report menu, preview, undo and redo, and Save and Save As into
// the report library. Freed when closed.
class ReportDesigner : public QMainWindow
{
    Q_OBJECT
public:
    // Where Save As puts the layout: the library's chooser fills name and folder; false on Cancel.
    using SaveAsChooser = std::function<bool(QString &name, int &folderId)>;
    // What the user is asked before unsaved changes are dropped: QMessageBox's Save, Discard or
    // Cancel. Replaceable for tests.
    using CloseQuestion = std::function<int(const QString &question)>;
    using ErrorShower = std::function<void(const QString &message)>;

    // aliasColumn: the dictionary's alias column; empty: no dictionary.
    ReportDesigner(Engine::Database *database, const QString &aliasColumn, QWidget *parent = nullptr);
    ~ReportDesigner() override;

    // Without a chooser Save As asks for a name and keeps the folder.
    void setSaveAsChooser(SaveAsChooser chooser) { m_saveAs = std::move(chooser); }
    static void setCloseQuestion(CloseQuestion question);
    static void setErrorShower(ErrorShower shower);

    ReportDesign &design() { return *m_design; }
    DesignCanvas *canvas() const { return m_canvas; }
    PropertyPanel *properties() const { return m_properties; }
    DataViewsPage *dataPage() const { return m_dataPage; }
    QAction *action(const QString &name) const; // by objectName

    // Throws ReportError when the layout does not load.
    void openItem(const QString &name, int folderId);
    void openNew(int folderId);
    void openReport(const Report &report, const QString &name, int folderId);

    bool save();
    bool saveAs();
    void preview();
    void editPageSetup();
    void editGroups();
    void editCriteria();
    // Every data view opened on its own; the errors name the views. True when all open.
    bool checkDataViews();

Q_SIGNALS:
    // The designer became or stopped being the active window.
    void activeChanged(bool active);
    void saved(const QString &name, int folderId);

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createActions();
    void createPalette();
    void updateCaption();
    QStringList fieldsOf(const QString &pipeline);
    QStringList allFields();
    void showError(const QString &message);
    bool guarded(const std::function<void()> &body);

    Engine::Database *m_database;
    std::unique_ptr<DataDictionary> m_dictionary;
    ReportDesign *m_design;
    DesignCanvas *m_canvas;
    PropertyPanel *m_properties;
    DataViewsPage *m_dataPage;
    QTabWidget *m_pages;
    QActionGroup *m_palette;
    SaveAsChooser m_saveAs;
    QHash<QString, QStringList> m_fieldCache; // by upper-cased pipeline, until the views change
};

} // namespace ReportEngine
