/*
 * Lays a field grid onto a report template in memory and checks the components that come out:
 * their names, positions, bands, fonts and print handlers. In the layout tests buildTemplate fills
 * a Report, row() and input() describe the grid and its settings, and TemplateSetup turns both
 * into components that the test then looks up by name. The LayoutState handed to TemplateSetup is
 * the one TemplateCleanup needs to undo the run, so a report and its state stay a pair. No data
 * set is opened; the last test leaves the template aside and checks the choice of printer, paper
 * and orientation.
 */
#include "reports/layout/ReportPrinters.h"
#include "reports/layout/ReportTemplate.h"

#include "engine/MemTable.h"
#include "reportengine/PrintContext.h"
#include "reportengine/ReportLayout.h"

#include <QTest>

#include <cmath>

using namespace ReportLayouts;
using ReportEngine::Component;
using ReportEngine::Report;

// The listing laid out at run time: columns, header positions, groups, totals and shading.
class TestReportLayout : public QObject
{
    Q_OBJECT

    static ReportQuery::GridRow row(const QString &field, const QString &letter, int defWidth, bool display = true)
    {
        ReportQuery::GridRow r;
        r.fieldName = field;
        r.name = field;
        r.letter = letter;
        r.defWidth = defWidth;
        r.display = display;
        return r;
    }

    // Date, page number and company name are switched off here, so a test sees only the header
    // parts it turns on itself. The grid is copied and its sort orders are read at once, so rows
    // must be complete before they are passed in.
    static LayoutInput input(const QList<ReportQuery::GridRow> &grid)
    {
        LayoutInput in;
        in.printableWidth = 700;
        in.grid = grid;
        // Only a grouped row hands its sort order on to its column; any other column gets 0.
        for (const ReportQuery::GridRow &r : grid)
            in.columns << ReportQuery::Column{r.fieldName, r.name, r.group ? r.sortOrder : 0};
        in.settings.dateFlag = false;
        in.settings.pageFlag = false;
        in.settings.companyFlag = false;
        // Fixed widths in place of real font metrics keep the expected positions the same on any
        // machine: 60 for the sample date, 30 for any other text.
        in.measure = [](const QString &text) { return text == QLatin1String("08/08/2002") ? 60 : 30; };
        return in;
    }

    // Rounded rather than cut off, since a position that comes out as 306.9999 would otherwise
    // compare as 306.
    static int left(const Component *c) { return int(std::lround(px(c->rect.left()))); }
    static int top(const Component *c) { return int(std::lround(px(c->rect.top()))); }

private slots:
    // Three columns of 300 do not fit a width of 700. The first starts at 2 and the second at 2 +
    // 300 + 5 = 307, ending at 607. The third would start at 612 and end at 912, so it goes back
    // to 2, one line of 14 further down.
    void columnsWiderThanThePageWrap()
    {
        Report report;
        buildTemplate(report);
        LayoutState state;
        TemplateSetup(report, state, input({row("A1", "A", 90), row("A2", "A", 90), row("A3", "A", 90)}));
        const Component *first = report.findComponent(QStringLiteral("lblColumn1"));
        const Component *third = report.findComponent(QStringLiteral("lblColumn3"));
        QVERIFY(first && third);
        QCOMPARE(left(report.findComponent(QStringLiteral("lblColumn2"))), 2 + 300 + 5);
        QCOMPARE(left(third), 2);
        QCOMPARE(top(third), top(first) + 14);
        // The data labels have to wrap exactly as their headings do, or values would print under
        // the wrong column.
        QCOMPARE(top(report.findComponent(QStringLiteral("varlabel3"))),
                 top(report.findComponent(QStringLiteral("varlabel1"))) + 14);
        QCOMPARE(report.findComponent(QStringLiteral("lblColumn1"))->text, QStringLiteral("A1"));

        // The next run starts from a clean template.
        TemplateCleanup(report, state);
        // Headings and data labels come from the run and go with it, while lblPageTitle belongs to
        // the template and stays.
        QVERIFY(!report.findComponent(QStringLiteral("lblColumn3")));
        QVERIFY(!report.findComponent(QStringLiteral("varlabel1")));
        QVERIFY(report.findComponent(QStringLiteral("lblPageTitle")));
    }

    void headerPositions()
    {
        Report report;
        buildTemplate(report);
        LayoutState state;
        LayoutInput in = input({row("A1", "A", 10)});
        in.settings.dateFlag = true;
        in.settings.dateAlign = QStringLiteral("Top Right");
        in.settings.dateText = QStringLiteral("Date:");
        in.settings.companyFlag = true;
        in.settings.companyAlign = QStringLiteral("Bottom Left");
        in.settings.companyText = QStringLiteral("Acme");
        in.summary = QStringLiteral("Sorted By: Surname");
        TemplateSetup(report, state, in);
        // The caption is measured as 30 wide, so it ends at 638 and leaves 4 before the date at
        // 642.
        QCOMPARE(left(report.findComponent(QStringLiteral("lblDate"))), 608);
        QCOMPARE(left(report.findComponent(QStringLiteral("lblDateText"))), 642);
        // Asked of the band itself, because a search through the whole report would not tell
        // header from footer.
        QVERIFY(report.pageHeader.find(QStringLiteral("lblDate")));
        const Component *company = report.pageFooter.find(QStringLiteral("lblCompanyName"));
        QVERIFY(company && company->visible);
        QCOMPARE(top(company), 30);
        QCOMPARE(left(company), 1);
        // A part that is switched off remains in the template and is only hidden, so the lookup
        // still finds it.
        QVERIFY(!report.findComponent(QStringLiteral("lblPage"))->visible);
        QCOMPARE(report.findComponent(QStringLiteral("lblSummary"))->text, in.summary);
        // The position text becomes a two-letter code; "Default" names no position and gives NN.
        QCOMPARE(GetShowLocation(QStringLiteral("Bottom Centre")), QStringLiteral("FC"));
        QCOMPARE(GetShowLocation(QStringLiteral("Default")), QStringLiteral("NN"));
    }

    // Two groups and a totalled currency column: a bold sum per group footer and a grand total.
    void groupsAndTotals()
    {
        Report report;
        buildTemplate(report);
        LayoutState state;
        // Branch is grouped but not displayed, Site is grouped and displayed, and Cost is the
        // totalled column. The three rows cover the two ways a group can show its value.
        ReportQuery::GridRow branch = row("Branch", "A", 20, false);
        branch.group = true;
        branch.sortOrder = 1;
        branch.pageBreak = true;
        ReportQuery::GridRow site = row("Site", "A", 20);
        site.group = true;
        site.sortOrder = 2;
        ReportQuery::GridRow cost = row("Cost", "E", 20);
        cost.total = true;
        LayoutInput in = input({branch, site, cost});
        // Set by hand to match the two grouped rows, as input() does not count them.
        in.groupCount = 2;
        in.settings.moneyFormat = QStringLiteral("$#,##0.00");
        TemplateSetup(report, state, in);
        QCOMPARE(int(report.groups().size()), 2);
        // Groups stand in sort order, the outermost first.
        const ReportEngine::Group *outer = report.groups().at(0).get();
        const ReportEngine::Group *inner = report.groups().at(1).get();
        QCOMPARE(outer->breakField, QStringLiteral("Branch"));
        QVERIFY(outer->header.visible && outer->newPage);
        QVERIFY(outer->header.find(QStringLiteral("grouplabel1"))->font.bold);
        QVERIFY(!inner->header.visible); // shown as a column
        for (const ReportEngine::Group *group : {outer, inner}) {
            // The first number is the column's place in the grid, the second the group's: Cost is
            // third, so the outer sum is groupCalc3_1 and the inner one groupCalc3_2.
            const Component *sum = group->footer.find(QStringLiteral("groupCalc3_%1").arg(group == outer ? 1 : 2));
            QVERIFY(group->footer.visible && sum && sum->font.bold);
            // Tied to its own group, the sum starts again whenever that group changes.
            QCOMPARE(sum->resetGroup, group->name);
            QCOMPARE(sum->displayFormat, QStringLiteral("$#,##0.00"));
        }
        QVERIFY(report.summary.find(QStringLiteral("TotalVarCalc3"))->font.bold);
        QCOMPARE(report.summary.find(QStringLiteral("TotalVarLabel3"))->text, QStringLiteral("GRAND TOTAL"));
        // The grouped column that is not shown takes no room.
        QCOMPARE(left(report.findComponent(QStringLiteral("varlabel2"))), 2);
    }

    void evenRowsAreShaded()
    {
        Report report;
        buildTemplate(report);
        LayoutState state;
        LayoutInput in = input({row("A1", "A", 10)});
        in.settings.alternateRow = true;
        TemplateSetup(report, state, in);
        Component *shape = report.findComponent(QStringLiteral("shapeDetail"));
        // The component holds only the handler's name; the report resolves it to the function, or
        // to null if none is registered.
        const Report::ComponentHandler *handler = report.componentHandler(shape->onPrintHandler);
        QVERIFY(handler);
        QList<bool> shown;
        for (int record = 1; record <= 4; ++record) {
            ReportEngine::PrintContext context;
            context.recordNumber = record;
            (*handler)(*shape, context);
            shown << shape->visible;
        }
        // Records count from 1, so 2 and 4 are shaded. The parentheses keep the macro from
        // splitting the list at its commas.
        QCOMPARE(shown, (QList<bool>{false, true, false, true}));
    }

    // A memo column prints as rich text; the Formatting tab's choice makes its PDF a picture,
    // and each run sets the choice afresh.
    void richTextAsImageFollowsTheTab()
    {
        Report report;
        buildTemplate(report);
        LayoutState state;
        LayoutInput in = input({row("Notes", "M", 40)});
        // True comes first, so the second pass shows that the choice is taken back and not merely
        // left at its default.
        for (const bool asImage : {true, false}) {
            in.settings.richTextAsImage = asImage;
            TemplateCleanup(report, state);
            TemplateSetup(report, state, in);
            const Component *rich = report.findComponent(QStringLiteral("rtfLabel1"));
            QVERIFY(rich);
            QCOMPARE(rich->kind(), ReportEngine::ComponentKind::DBRichText);
            QCOMPARE(report.pdfRichTextAsImage, asImage);
        }
    }

    // A printer that is not installed is the default printer; "Default" paper and orientation
    // change nothing.
    void printerChoices()
    {
        // Compared with the answer for "Default" instead of a fixed name, since the installed
        // printers differ from machine to machine.
        QCOMPARE(SetCurrentPrinter(QStringLiteral("No Such Printer")), SetCurrentPrinter(QStringLiteral("Default")));
        QCOMPARE(GetPapernames(QStringLiteral("No Such Printer")).size(), GetPapernames(QStringLiteral("Default")).size());
        ReportEngine::PageSetup page;
        // False means the page was left alone; the fresh PageSetup is still A4 and portrait below.
        // A named paper returns true, and A5 gives its width of 148 mm.
        QVERIFY(!SetCurrentPaper(page, QStringLiteral("Default"), QStringLiteral("Default")));
        SetCurrentOrientation(page, QStringLiteral("Default"));
        QCOMPARE(page.paperName, QStringLiteral("A4"));
        QCOMPARE(page.orientation, ReportEngine::Orientation::Portrait);
        QVERIFY(SetCurrentPaper(page, QStringLiteral("Default"), QStringLiteral("A5")));
        QCOMPARE(qRound(page.paperSize.width()), 148);
        SetCurrentOrientation(page, QStringLiteral("Landscape"));
        QCOMPARE(page.orientation, ReportEngine::Orientation::Landscape);
    }
};

// Supplies main() and runs the private slots in order of declaration. The moc file is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestReportLayout)
#include "tst_reportlayout.moc"
