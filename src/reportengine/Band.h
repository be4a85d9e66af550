#pragma once

#include "Component.h"

#include <memory>
#include <vector>

namespace ReportEngine {

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

QString bandKindName(BandKind kind);
bool bandKindFromName(const QString &name, BandKind *kind);

// A horizontal strip printed once per page, per group or per record. Heights in millimetres;
// a band with a dynamic height grows to hold its stretching components.
class Band
{
public:
    explicit Band(BandKind kind);

    BandKind kind() const { return m_kind; }

    double height = 10.0;
    bool visible = true;
    bool dynamicHeight = false;

    const std::vector<std::unique_ptr<Component>> &components() const { return m_components; }
    Component *add(ComponentKind kind, const QString &name);
    Component *add(std::unique_ptr<Component> component);
    Component *find(const QString &name) const; // any case
    // Removes and destroys the component; false when it is not in this band.
    bool remove(const QString &name);
    void clear() { m_components.clear(); }
    // Moves the component to the back of the band, so that it is painted first.
    void sendToBack(Component *component);

private:
    BandKind m_kind;
    std::vector<std::unique_ptr<Component>> m_components;
};

// A group made at run time or in the designer: it breaks when the value of its break field
// changes, with its own header and footer bands. Groups nest in list order, the first outermost.
class Group
{
public:
    explicit Group(const QString &name);

    QString name;
    QString breakPipeline; // empty: the master pipeline
    QString breakField;
    bool newPage = false;  // start each group after the first on a new page
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
};

} // namespace ReportEngine
