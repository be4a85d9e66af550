#pragma once

#include "reportengine/Band.h"

#include <QList>
#include <QString>

namespace ReportEngine {

class Report;

// A band of a report named by its kind and, for group bands, its group: it stays valid when the
// model is reloaded by undo, where a pointer would not.
struct BandRef
{
    BandKind kind = BandKind::Detail;
    QString group; // group header and footer only

    Band *resolve(Report &report) const;
    // The caption the designer shows on the band ("Detail", "Group Header: Branch").
    QString caption() const;
    bool operator==(const BandRef &) const = default;

    // Every band of the report in printing order.
    static QList<BandRef> all(const Report &report);
    // The band holding the component; false when no band does.
    static bool ofComponent(const Report &report, const QString &name, BandRef *ref);
};

} // namespace ReportEngine
