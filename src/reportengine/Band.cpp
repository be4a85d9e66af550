/*
 * Holds the components of a report strip and translates band kinds to and from their names. A band
 * owns its components through unique_ptr, and the raw pointers it hands out are borrowed from it.
 * The order of the list matters, since the front is the back of the painting order: add() appends
 * on top and sendToBack() moves an entry to the front.
 */
#include "Band.h"

#include <algorithm>
#include <array>

namespace ReportEngine {

namespace {

struct BandKindName
{
    BandKind kind;
    const char *name;
};

constexpr std::array<BandKindName, 7> bandNames{{
    {BandKind::Title, "Title"},
    {BandKind::PageHeader, "PageHeader"},
    {BandKind::GroupHeader, "GroupHeader"},
    {BandKind::Detail, "Detail"},
    {BandKind::GroupFooter, "GroupFooter"},
    {BandKind::Summary, "Summary"},
    {BandKind::PageFooter, "PageFooter"},
}};

} // namespace

QString bandKindName(BandKind kind)
{
    for (const BandKindName &entry : bandNames) {
        if (entry.kind == kind)
            return QString::fromLatin1(entry.name);
    }
    return QString();
}

// Writes *kind only on a match; for an unknown name the caller's value stays as it was.
bool bandKindFromName(const QString &name, BandKind *kind)
{
    for (const BandKindName &entry : bandNames) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0) {
            *kind = entry.kind;
            return true;
        }
    }
    return false;
}

Band::Band(BandKind kind)
    : m_kind(kind)
{
}

Component *Band::add(ComponentKind kind, const QString &name)
{
    return add(std::make_unique<Component>(kind, name));
}

Component *Band::add(std::unique_ptr<Component> component)
{
    // Growing the vector moves the unique_ptrs, not the components, so pointers returned earlier
    // stay valid until their component is removed.
    m_components.push_back(std::move(component));
    return m_components.back().get();
}

Component *Band::find(const QString &name) const
{
    // Names are not checked for duplicates on adding; the first match in list order wins, here and
    // in remove().
    for (const auto &component : m_components) {
        if (component->name.compare(name, Qt::CaseInsensitive) == 0)
            return component.get();
    }
    return nullptr;
}

bool Band::remove(const QString &name)
{
    const auto it = std::find_if(m_components.begin(), m_components.end(), [&](const auto &component) {
        return component->name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (it == m_components.end())
        return false;
    m_components.erase(it);
    return true;
}

void Band::sendToBack(Component *component)
{
    const auto it = std::find_if(m_components.begin(), m_components.end(),
                                 [&](const auto &entry) { return entry.get() == component; });
    if (it == m_components.end())
        return;
    // Ownership is taken out before the erase, which would otherwise destroy the component. With
    // A, B, C in the list, sending C to the back gives C, A, B.
    std::unique_ptr<Component> moved = std::move(*it);
    m_components.erase(it);
    m_components.insert(m_components.begin(), std::move(moved));
}

Group::Group(const QString &groupName)
    : name(groupName)
{
}

} // namespace ReportEngine
