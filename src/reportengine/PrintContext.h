#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace ReportEngine {

class Report;

// What a print event sees of the run: the record and page being printed, and field values.
class PrintContext
{
public:
    Report *report = nullptr;
    int recordNumber = 0; // 1-based number of the master record, 0 outside the detail records
    int pageNumber = 0;
    std::function<QVariant(const QString &pipeline, const QString &field)> valueReader;

    QVariant value(const QString &field) const { return valueReader ? valueReader(QString(), field) : QVariant(); }
    QVariant value(const QString &pipeline, const QString &field) const
    {
        return valueReader ? valueReader(pipeline, field) : QVariant();
    }
};

} // namespace ReportEngine
