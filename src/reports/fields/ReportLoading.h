#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace Engine {
class DataSet;
}
class ReportFieldGrid;

// Loading a stored report into the screen: its page furniture from its Report.DAT row, its
// field settings from its ReportFields.DAT rows.
namespace ReportLoading {

// The Formatting tab's values. A flag is empty (shown greyed) when the row has no value.
struct ReportSettings
{
    QString title;
    QString titleAlign, dateAlign, pageAlign, companyAlign;
    std::optional<bool> dateFlag, pageFlag, companyFlag, iconFlag;
    QString dateText, pageText, companyText;
    QString moneyFormat, numberFormat, floatFormat, dateFormat;
    QString printer, paper, orientation;
    bool alternateRow = true;
    bool richTextAsImage = false;
};

// The current Report.DAT row's settings, the "Report" options filling what it leaves empty.
ReportSettings readReportSettings(const Engine::DataSet &report);

// ChooseAutoFields: the grid's settings from the report's field rows (in display order); a row
// naming a field the grid lacks is passed over. The location-level fields without a saved row
// follow the highest saved order, switched off; rows still without an order are numbered last.
// Rows just made hold no settings of another report: settingsClear says so, and they are not
// cleared again.
void ChooseAutoFields(ReportFieldGrid &grid, Engine::DataSet &fieldRows, const QStringList &levelFields,
                      bool settingsClear = false);

// Numbers the rows without an order with the smallest free numbers, skipping the saved orders
// and the reserved range highest + 1 .. highest + reserved.
void ReAssignFieldOrder(ReportFieldGrid &grid, int highest, int reserved, const QList<int> &savedOrders);

} // namespace ReportLoading
