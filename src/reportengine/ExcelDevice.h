#pragma once

#include "ReportDevice.h"

#include <QMap>
#include <map>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace ReportEngine {

// A spreadsheet of the report's texts: one sheet, a column for each distinct left edge, a row for
// each row of texts, numbers and dates written as numbers and dates with their display format
// turned into the spreadsheet's. The page header is written once and page footers not at all,
// since a sheet has no pages.
class ExcelDevice : public ReportDevice
{
public:
    ExcelDevice();
    ~ExcelDevice() override;

protected:
    bool startJob(const RenderedReport &report, const DeviceTarget &target) override;
    void receivePage(const RenderedPage &page) override;
    void endJob() override;

private:
    lxw_format *formatFor(const DrawCommand &command);
    void writeCell(int row, int column, const DrawCommand &command);

    DeviceTarget m_target;
    QString m_fileName;
    QString m_temporaryName;
    lxw_workbook *m_workbook = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QMap<int, int> m_columnOf; // left edge in tenths of a millimetre -> column
    QMap<int, double> m_columnWidth;
    std::map<QString, lxw_format *> m_formats;
    int m_row = 0;
};

// The spreadsheet spelling of a display format: literals in double quotes; for dates "nn"
// minutes as "mm" and "am/pm" as "AM/PM". Empty for an empty format.
QString spreadsheetNumberFormat(const QString &displayFormat, bool dateFormat);

} // namespace ReportEngine
