#pragma once

#include "Band.h"
#include "DataView.h"
#include "FormatSettings.h"
#include "PageSetup.h"
#include "SearchCriterion.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Engine {
class DataSet;
}

namespace ReportEngine {

// The report model: page, bands, groups, data views, criteria and events. It is what templates
// store and what the designer edits; the layout reads it, never changes it.
class Report
{
public:
    Report();
    ~Report();
    Report(const Report &) = delete;
    Report &operator=(const Report &) = delete;

    QString name;
    QString documentName = QStringLiteral("Report");
    PageSetup page;

    Band title{BandKind::Title};
    Band pageHeader{BandKind::PageHeader};
    Band detail{BandKind::Detail};
    Band pageFooter{BandKind::PageFooter};
    Band summary{BandKind::Summary};

    // Groups in level order, the first outermost.
    const std::vector<std::unique_ptr<Group>> &groups() const { return m_groups; }
    Group *addGroup(const QString &name);
    Group *group(const QString &name) const; // any case
    bool removeGroup(const QString &name);
    void clearGroups() { m_groups.clear(); }

    // Every band in printing order (title, page header, group headers, detail, group footers,
    // summary, page footer) and a component of any of them by name.
    QList<Band *> bands();
    QList<const Band *> bands() const;
    Component *findComponent(const QString &name) const;

    // The pipeline the detail band prints one record of.
    QString masterPipeline = QStringLiteral("Data");
    QList<DataView> dataViews;
    QList<SearchCriterion> criteria;

    // Events as the template names them; the host binds the names (bindHandler). The direct
    // callbacks run after the named handlers.
    QString beforePrintHandler;
    QString afterPrintHandler;
    QString loadEndHandler;
    std::function<void(Report &)> beforePrint;
    std::function<void(Report &)> afterPrint;
    std::function<void(Report &)> onLoadEnd;

    // Output choices kept with the template.
    QString deviceType = QStringLiteral("Screen");
    QString outputFileName;
    bool showPrintDialog = true;
    // The PDF device prints rich text as a picture of its formatted text: the look is kept
    // exactly, at the cost of the words no longer being text in the file.
    bool pdfRichTextAsImage = false;
    QString noDataMessage = QStringLiteral("No data to print: the report found no records.");

    // ---- Run-time state, not stored ----------------------------------------------------------
    // Pipelines by name (any case); the report does not own the datasets.
    void setPipeline(const QString &name, Engine::DataSet *dataSet);
    Engine::DataSet *pipeline(const QString &name) const;
    QStringList pipelineNames() const;
    void clearPipelines() { m_pipelines.clear(); }

    using ReportHandler = std::function<void(Report &)>;
    using ComponentHandler = std::function<void(Component &, const class PrintContext &)>;
    void bindHandler(const QString &name, ReportHandler handler);
    void bindComponentHandler(const QString &name, ComponentHandler handler);
    // Runs the named handler (when bound) and then the callback of one of the three events.
    void fireBeforePrint();
    void fireAfterPrint();
    void fireLoadEnd();
    const ComponentHandler *componentHandler(const QString &name) const;

    // "Today" of the run; the current time when not set.
    QDateTime printDateTime;
    FormatSettings formatSettings;

private:
    void fire(const QString &handlerName, const std::function<void(Report &)> &callback);
    std::vector<std::unique_ptr<Group>> m_groups;
    QHash<QString, Engine::DataSet *> m_pipelines; // key: upper-cased name
    QHash<QString, QString> m_pipelineNames;
    QHash<QString, ReportHandler> m_handlers;
    QHash<QString, ComponentHandler> m_componentHandlers;
};

} // namespace ReportEngine
