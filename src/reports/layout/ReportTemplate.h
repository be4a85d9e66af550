#pragma once

#include "reports/fields/ReportLoading.h"
#include "reports/query/ReportStatement.h"

#include "reportengine/Report.h"

#include <QColor>
#include <QString>

#include <functional>

// The listing report laid out at run time on the report engine: the fixed template ppReport1
// (title, date, page, company, lines, row shading, summary label) and, per run, a caption and a
// data component per column, a group per grouped column and the totals. Positions are screen
// pixels as the report screen works in them; the engine's model holds millimetres.
namespace ReportLayouts {

// The "Report" options a Formatting value of "Default" or a grey box falls back on.
struct ReportDefaults
{
    QString titleAlign = QStringLiteral("Top Centre");
    bool dateFlag = true, pageFlag = true, companyFlag = true;
    QString dateText = QStringLiteral("Date:"), dateAlign = QStringLiteral("Top Left");
    QString pageText = QStringLiteral("Page:"), pageAlign = QStringLiteral("Top Left");
    QString companyText, companyAlign = QStringLiteral("Top Left");
    QString moneyFormat, numberFormat, floatFormat, dateFormat;
};

struct LayoutInput
{
    QList<ReportQuery::Column> columns;
    int groupCount = 0;
    int printableWidth = 0; // pixels
    QList<ReportQuery::GridRow> grid;
    ReportLoading::ReportSettings settings; // the Formatting tab
    ReportDefaults defaults;
    QString summary;
    QColor shading = QColor(0xC1, 0xFF, 0xC1);
    // The display width of a column's field when its row sets none (report table or checklist).
    std::function<int(const ReportQuery::GridRow &)> displayWidthOf;
    // The width in pixels of a text in the measuring label's font; the engine's measure when empty.
    std::function<int(const QString &)> measure;
};

// The run state the layout keeps between the routines.
struct LayoutState
{
    int slotTops[6] = {0, 0, 0, 0, 0, 0}; // header left, centre, right; footer left, centre, right
    int captionTop = 0;
    int footerHeight = 16;
    int x = 2;
    int detailOffset = 0;
    bool alternateRows = false;
    int previousColumns = 0;
    QList<int> previousGroupLevels;
};

// The report as the screen's form holds it at design time: A4, 6.35 mm margins, the header,
// detail, footer and summary components by their names.
void buildTemplate(ReportEngine::Report &ppReport1);

// The printable width in pixels, truncated.
int printableWidth(const ReportEngine::Report &report);

// "HL", "FC", "NN" ... of a position text.
QString GetShowLocation(const QString &position);

// The field of the column grouped at that level; empty when none.
QString FindGrpBrkField(const QList<ReportQuery::Column> &columns, int level);

void TemplateCleanup(ReportEngine::Report &report, LayoutState &state);
void TemplateSetup(ReportEngine::Report &report, LayoutState &state, const LayoutInput &input);
void HeaderSetup(ReportEngine::Report &report, LayoutState &state, const LayoutInput &input,
                 const QString &companyCode, const QString &dateCode, const QString &pageCode);
void SetHeaderPos(ReportEngine::Report &report, LayoutState &state, ReportEngine::Component &component,
                  const QString &code, int printableWidth);

// Pixels of the engine's millimetres and back.
double px(double mm);
double mm(double pixels);

} // namespace ReportLayouts
