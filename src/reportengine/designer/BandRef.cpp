/*
 * Translates between a stored band name, made of kind and group, and the bands of a given report.
 * resolve looks the band up afresh on each call, which is what lets a reference outlast a model
 * reload. all lists the references in order, and ofComponent resolves them one by one until a band
 * contains the component.
 */
#include "BandRef.h"

#include "reportengine/Report.h"

namespace ReportEngine {

Band *BandRef::resolve(Report &report) const
{
    switch (kind) {
    case BandKind::Title: return &report.title;
    case BandKind::PageHeader: return &report.pageHeader;
    case BandKind::Detail: return &report.detail;
    case BandKind::PageFooter: return &report.pageFooter;
    case BandKind::Summary: return &report.summary;
    case BandKind::GroupHeader:
    case BandKind::GroupFooter:
        // A group that has since been removed or renamed is not found and gives null, so callers
        // have to check the result.
        if (Group *g = report.group(group))
            return kind == BandKind::GroupHeader ? &g->header : &g->footer;
        return nullptr;
    }
    return nullptr;
}

QString BandRef::caption() const
{
    static const std::pair<BandKind, const char *> captions[] = {
        {BandKind::Title, "Title"}, {BandKind::PageHeader, "Page Header"}, {BandKind::GroupHeader, "Group Header"},
        {BandKind::Detail, "Detail"}, {BandKind::GroupFooter, "Group Footer"}, {BandKind::Summary, "Summary"},
        {BandKind::PageFooter, "Page Footer"},
    };
    QString text;
    for (const auto &[k, c] : captions) {
        if (k == kind)
            text = QString::fromLatin1(c);
    }
    return group.isEmpty() ? text : text + QStringLiteral(": ") + group;
}

QList<BandRef> BandRef::all(const Report &report)
{
    QList<BandRef> refs{{BandKind::Title, {}}, {BandKind::PageHeader, {}}};
    for (const auto &g : report.groups())
        refs.append({BandKind::GroupHeader, g->name});
    refs.append({BandKind::Detail, {}});
    // Footers run in reverse so that nested groups close from the inside out: groups A and B give
    // headers A, B and footers B, A.
    for (auto it = report.groups().rbegin(); it != report.groups().rend(); ++it)
        refs.append({BandKind::GroupFooter, (*it)->name});
    refs.append({BandKind::Summary, {}});
    refs.append({BandKind::PageFooter, {}});
    return refs;
}

bool BandRef::ofComponent(const Report &report, const QString &name, BandRef *ref)
{
    // resolve needs a mutable report, but the bands found here are only read.
    auto &model = const_cast<Report &>(report);
    for (const BandRef &candidate : all(report)) {
        const Band *band = candidate.resolve(model);
        // The output parameter is written only on a match and keeps its old value when the result
        // is false.
        if (band && band->find(name)) {
            *ref = candidate;
            return true;
        }
    }
    return false;
}

} // namespace ReportEngine
