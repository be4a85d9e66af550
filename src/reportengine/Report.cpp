/*
 * Holds the parts of a report together: fixed bands, an ordered list of groups, and tables of
 * pipelines and event handlers. Names are matched without regard to case, by comparison for groups
 * and by upper-cased keys for the tables. The bands list fixes the printing order, and
 * findComponent searches in that same order. Events go through fire, which runs a handler bound by
 * name before the direct callback.
 */
#include "Report.h"

#include <algorithm>

namespace ReportEngine {

Report::Report()
{
    detail.dynamicHeight = true;
    title.visible = false;
    summary.visible = false;
}

Report::~Report() = default;

// The new group becomes the innermost. Each group has its own allocation, so the returned pointer
// survives later additions and ends with removeGroup or clearGroups. Names are not checked for
// duplicates; lookups find the outermost match.
Group *Report::addGroup(const QString &groupName)
{
    m_groups.push_back(std::make_unique<Group>(groupName));
    return m_groups.back().get();
}

Group *Report::group(const QString &groupName) const
{
    for (const auto &entry : m_groups) {
        if (entry->name.compare(groupName, Qt::CaseInsensitive) == 0)
            return entry.get();
    }
    return nullptr;
}

bool Report::removeGroup(const QString &groupName)
{
    const auto it = std::find_if(m_groups.begin(), m_groups.end(), [&](const auto &entry) {
        return entry->name.compare(groupName, Qt::CaseInsensitive) == 0;
    });
    if (it == m_groups.end())
        return false;
    m_groups.erase(it);
    return true;
}

QList<Band *> Report::bands()
{
    // Footers run in reverse so that groups nest around the detail: groups A and B give header A,
    // header B, detail, footer B, footer A.
    QList<Band *> list{&title, &pageHeader};
    for (const auto &entry : m_groups)
        list << &entry->header;
    list << &detail;
    for (auto it = m_groups.rbegin(); it != m_groups.rend(); ++it)
        list << &(*it)->footer;
    list << &summary << &pageFooter;
    return list;
}

QList<const Band *> Report::bands() const
{
    QList<const Band *> list;
    // The cast shares one definition of the order; the called overload merely collects addresses.
    for (Band *band : const_cast<Report *>(this)->bands())
        list << band;
    return list;
}

Component *Report::findComponent(const QString &componentName) const
{
    // If two bands hold a component of the same name, the earlier band in printing order wins.
    for (const Band *band : bands()) {
        if (Component *component = band->find(componentName))
            return component;
    }
    return nullptr;
}

// A null dataset removes the entry. The name is stored a second time as spelled, because the
// upper-cased key would be wrong for display.
void Report::setPipeline(const QString &pipelineName, Engine::DataSet *dataSet)
{
    const QString key = pipelineName.toUpper();
    if (dataSet) {
        m_pipelines.insert(key, dataSet);
        m_pipelineNames.insert(key, pipelineName);
    } else {
        m_pipelines.remove(key);
        m_pipelineNames.remove(key);
    }
}

Engine::DataSet *Report::pipeline(const QString &pipelineName) const
{
    return m_pipelines.value(pipelineName.toUpper(), nullptr);
}

QStringList Report::pipelineNames() const
{
    QStringList names = m_pipelineNames.values();
    // QHash keeps no useful order, so the list is sorted to be stable.
    names.sort(Qt::CaseInsensitive);
    return names;
}

void Report::bindHandler(const QString &handlerName, ReportHandler handler)
{
    // Binding a name again replaces its earlier handler.
    m_handlers.insert(handlerName.toUpper(), std::move(handler));
}

void Report::bindComponentHandler(const QString &handlerName, ComponentHandler handler)
{
    m_componentHandlers.insert(handlerName.toUpper(), std::move(handler));
}

// Returns null for an empty or unbound name. The pointer leads into the hash, so do not keep it
// across a bindComponentHandler call.
const Report::ComponentHandler *Report::componentHandler(const QString &handlerName) const
{
    if (handlerName.isEmpty())
        return nullptr;
    const auto it = m_componentHandlers.constFind(handlerName.toUpper());
    return it == m_componentHandlers.constEnd() ? nullptr : &it.value();
}

void Report::fire(const QString &handlerName, const std::function<void(Report &)> &callback)
{
    if (!handlerName.isEmpty()) {
        const auto it = m_handlers.constFind(handlerName.toUpper());
        // A template may name a handler that the host has not bound; it is passed over without an
        // error.
        if (it != m_handlers.constEnd() && it.value())
            it.value()(*this);
    }
    if (callback)
        callback(*this);
}

void Report::fireBeforePrint()
{
    fire(beforePrintHandler, beforePrint);
}

void Report::fireAfterPrint()
{
    fire(afterPrintHandler, afterPrint);
}

void Report::fireLoadEnd()
{
    fire(loadEndHandler, onLoadEnd);
}

} // namespace ReportEngine
