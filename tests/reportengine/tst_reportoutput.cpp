/*
 * Runs a staff listing, and a few small reports built on the spot, through layout and the output
 * devices, then checks pages, text and files. init() makes a fresh dataset and report, a test
 * changes what it needs, ReportLayout::run() turns the report into pages of draw commands, and
 * ReportPrinter or PrintJob writes them to a file or buffer. Some checks read the draw commands
 * through texts(); others compare bytes with expected files or read a PDF back with pdfinfo,
 * pdftotext and pdfimages. Files go into one temporary folder shared by the tests, so a name used
 * twice would mix their results.
 */
#include "OutputFiles.h"
#include "ReportFixture.h"

#include "reportengine/GraphicDevice.h"
#include "reportengine/PrintContext.h"
#include "reportengine/PrintJob.h"
#include "reportengine/Report.h"
#include "reportengine/ReportDevice.h"
#include "reportengine/ReportError.h"
#include "reportengine/ReportLayout.h"
#include "reportengine/ReportPrinter.h"
#include "reportengine/TemplateFormat.h"
#include "reportengine/TemplateFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>
#include <cmath>
#include <map>

using namespace ReportEngine;
using namespace OutputFiles;

namespace {

// PS_EXPECTED_DIR must be a quoted string literal, since the compiler joins it to the "/" beside
// it before QStringLiteral sees the result.
QString expectedPath(const QString &name)
{
    return QStringLiteral(PS_EXPECTED_DIR "/") + name;
}

// A file that cannot be opened gives the same empty array as an empty file, which is why
// compareWithExpected() reads an empty result as a missing file.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Compares output with the file kept beside the test. PS_UPDATE_EXPECTED=1 rewrites the files
// (then review the difference before committing it).
void compareWithExpected(const QByteArray &actual, const QString &name)
{
    const QString path = expectedPath(name);
    // The value must be exactly 1. In this mode nothing is compared, so a test that has no other
    // checks passes whatever the output was.
    if (qEnvironmentVariableIntValue("PS_UPDATE_EXPECTED") == 1) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    const QByteArray expected = readFile(path);
    // A failed check in this helper returns from the helper alone. Qt Test has recorded the
    // failure by then, but the calling test goes on with its next statement.
    QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("missing expected file %1").arg(path)));
    if (actual != expected) {
        const QList<QByteArray> a = actual.split('\n');
        const QList<QByteArray> e = expected.split('\n');
        // The loop runs to the end of the longer list. value(i) gives an empty array past the end
        // of the shorter one, where at(i) would assert. The first differing line ends the
        // function, so one message is reported, with lines counted from 1.
        for (int i = 0; i < std::max(a.size(), e.size()); ++i) {
            if (a.value(i) != e.value(i))
                QFAIL(qPrintable(QStringLiteral("%1 differs at line %2:\nactual:   %3\nexpected: %4")
                                     .arg(name).arg(i + 1).arg(QString::fromUtf8(a.value(i)), QString::fromUtf8(e.value(i)))));
        }
    }
}

// The number format the sheet gives a cell ("dd/mm/yyyy"), through its style.
QString cellNumberFormat(const QString &xlsx, const QString &cell)
{
    // A cell reaches its format in two steps: its "s" attribute is an index into the cellXfs list,
    // and the entry there holds a numFmtId that is looked up in this table.
    QHash<int, QString> codes; // numFmtId -> code
    QList<int> styles;         // cellXfs in order -> numFmtId
    QXmlStreamReader xml(unzipEntry(xlsx, QStringLiteral("xl/styles.xml")));
    // The style sheet has "xf" elements under cellStyleXfs as well as under cellXfs. Cells index
    // the cellXfs ones alone, so taking in the others would shift the positions in the list.
    bool inCellStyles = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            codes.insert(xml.attributes().value("numFmtId").toInt(), xml.attributes().value("formatCode").toString());
        else if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs"))
            inCellStyles = true;
        else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellStyles = false;
        else if (inCellStyles && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            styles << xml.attributes().value("numFmtId").toInt();
    }
    // The styles are read completely before the sheet is opened, because a cell can be resolved
    // only when both tables are filled. Just the first sheet is searched.
    QXmlStreamReader sheet(unzipEntry(xlsx, QStringLiteral("xl/worksheets/sheet1.xml")));
    while (!sheet.atEnd()) {
        sheet.readNext();
        if (sheet.isStartElement() && sheet.name() == QLatin1String("c") && sheet.attributes().value("r") == cell)
            return codes.value(styles.value(sheet.attributes().value("s").toInt()));
    }
    // Reached when the sheet has no such cell. An id without a numFmt entry, as the built-in
    // formats of the file format have, also comes out as an empty string, through the default of
    // QHash::value().
    return {};
}

// Gathers what one component printed, in page order and, within a page, in drawing order. A
// component that prints once a record gives one entry a record, so tests can compare the whole run
// with a list, and the size of the list counts the printings.
QStringList texts(const RenderedReport &pages, const QString &component)
{
    QStringList list;
    for (const RenderedPage &page : pages.pages) {
        for (const DrawCommand &command : page.commands) {
            if (command.component == component)
                list << command.text;
        }
    }
    return list;
}

// One record whose memo "Notes" holds the text.
void fillNotes(Engine::MemTable &notes, const QString &text)
{
    // The field is declared before the table opens, and its value is set between append() and
    // post(), while the new record is being edited.
    notes.addField(QStringLiteral("Notes"), Engine::FieldType::Memo);
    notes.open();
    notes.append();
    notes.fieldByName(QStringLiteral("Notes"))->setAsString(text);
    notes.post();
}

// The rich text "rtfLabel1" of the field "Notes".
Component *addNotesText(Band &band, const QRectF &rect)
{
    // No pipeline is set here. The tests that use this component register the notes table under
    // the name "Data".
    Component *rich = band.add(ComponentKind::DBRichText, QStringLiteral("rtfLabel1"));
    rich->field = QStringLiteral("Notes");
    rich->rect = rect;
    return rich;
}

// Prints finished pages without touching the disk. The device gets a stream in place of a file
// name, and its messages are copied out only when the caller passes a list for them.
QByteArray printToMemory(const RenderedReport &pages, const QString &device, QStringList *messages = nullptr)
{
    // The buffer writes straight into this array, so the array is declared first and outlives the
    // buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    DeviceTarget target;
    target.stream = &buffer;
    const QStringList result = ReportPrinter::print(pages, device, target);
    if (messages)
        *messages = result;
    return bytes;
}

} // namespace

// Qt Test runs the private slots as tests, in the order they are declared. A slot ending in _data
// fills the table for the test of the same name, which then runs once for each row, with init()
// called before each of those runs. A new test must therefore be declared among these slots, and
// its name must match that of its _data function.
class ReportOutputTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void savedOutputs_data();
    void savedOutputs();
    void spreadsheetKeepsNumbers();
    void pdfPagesAndText();
    void groupBreaksAndSums();
    void datasetKeepsItsPlace();
    void pageNOfM();
    void newPageOnGroupBreak();
    void groupHeadersStayWithTheirFirstRecord_data();
    void groupHeadersStayWithTheirFirstRecord();
    void shapePrintEvent();
    void unquotedTextKeepsColumns();
    void saveAndLoadGiveSameOutput();
    void emptyDataGivesBlankPageMessage();
    void criteriaRestrictRecords();
    void criteriaErrors_data();
    void criteriaErrors();
    void templateFaults_data();
    void templateFaults();
    void picturePages();
    void devicesAreRegistered_data();
    void devicesAreRegistered();
    void richTextComponent();
    void richTextInThePdf_data();
    void richTextInThePdf();
    void stretchingComponentsGrowTheBand();
    void tallBandsGoOnOverThePages_data();
    void tallBandsGoOnOverThePages();
    void printerToFile();
    void printJobRunsInTheBackground_data();
    void printJobRunsInTheBackground();
    void printJobReportsFailure_data();
    void printJobReportsFailure();

private:
    // Declared before the report, which is given a plain pointer to this table. Members are
    // destroyed in reverse order, so the report goes first and does not outlive its data.
    std::unique_ptr<Engine::MemTable> m_staff;
    std::unique_ptr<Report> m_report;
    // Lives as long as the test object, not just for one test. Files left by one test or data row
    // are still there for the next, and the folder is removed at the end.
    QTemporaryDir m_dir;
};

// Gives every test and data row its own listing, so tests may change groups, criteria and
// components without putting them back.
void ReportOutputTest::init()
{
    // The old report goes before its table is replaced. In the other order it would for a moment
    // hold a pointer to a deleted dataset.
    m_report.reset();
    m_staff = std::make_unique<Engine::MemTable>();
    ReportFixture::fillStaff(*m_staff);
    m_report = std::make_unique<Report>();
    ReportFixture::buildListing(*m_report);
    // The components find their data by this name. Tests that swap the dataset, such as the one
    // with empty data, register another table under "Data" again.
    m_report->setPipeline(QStringLiteral("Data"), m_staff.get());
}

// A row pairs a device name with its expected file. A new text format needs a row here and a file,
// which a run with PS_UPDATE_EXPECTED=1 can create.
void ReportOutputTest::savedOutputs_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("expected");
    QTest::newRow("quoted text") << "TextFile" << "listing.txt";
    QTest::newRow("unquoted text") << "TextFileUnquoted" << "listing-unquoted.txt";
    QTest::newRow("html") << "HTMLFile" << "listing.html";
    QTest::newRow("xhtml") << "XHTMLFile" << "listing.xhtml";
    QTest::newRow("rich text") << "RTFFile" << "listing.rtf";
}

void ReportOutputTest::savedOutputs()
{
    QFETCH(QString, device);
    QFETCH(QString, expected);
    // Layout and printing are separate steps here, so the device sees finished pages and the bytes
    // come back through a buffer instead of a file.
    const RenderedReport pages = ReportLayout::run(*m_report);
    compareWithExpected(printToMemory(pages, device), expected);
}

// An xlsx file is a zip archive, so its bytes are not compared as a whole. The cells are drawn out
// of the sheet first and compared as text.
void ReportOutputTest::spreadsheetKeepsNumbers()
{
    const QString file = m_dir.filePath(QStringLiteral("listing.xlsx"));
    ReportPrinter::print(*m_report, QStringLiteral("ExcelFile"), file);
    const QByteArray cells = sheetCells(file);
    // An empty result would also fail the comparison below, but as a wrong expected file. This
    // check tells a failed unpacking apart from that.
    QVERIFY2(!cells.isEmpty(), "unzip found no sheet");
    compareWithExpected(cells, QStringLiteral("listing-cells.txt"));
    // Money and dates keep their formats as number formats of their cells.
    QCOMPARE(cellNumberFormat(file, QStringLiteral("I5")), QStringLiteral("$#,##0.00"));
    // Cell I5 holds an amount and G5 a date, both addressed by place. A change to the columns or
    // the header rows of the listing moves them.
    QCOMPARE(cellNumberFormat(file, QStringLiteral("G5")), QStringLiteral("dd/mm/yyyy"));
}

void ReportOutputTest::pdfPagesAndText()
{
    const QString file = m_dir.filePath(QStringLiteral("listing.pdf"));
    ReportPrinter::print(*m_report, QStringLiteral("PDFFile"), file);
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    // The line break in the pattern is needed: without it, a file of 30 pages would match as well.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    // The final "-" sends the text to standard output, and -layout keeps the columns side by side
    // as they are on the page.
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    for (const char *expected : {"Staff by branch", "Page 1 of 3", "Page 3 of 3", "Smith, Jr", "GRAND TOTAL", "$17,831.83"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    // pdftotext ends each page with a form feed, so three of them mean three pages. This confirms
    // the count of pdfinfo from the text side.
    QCOMPARE(text.count(QLatin1Char('\f')), 3);
}

// Adds up the fixture's rows independently of the report engine and compares the results with what
// the group footers and the grand total printed.
void ReportOutputTest::groupBreaksAndSums()
{
    const RenderedReport pages = ReportLayout::run(*m_report);
    // Sums worked out from the fixture, in the order the groups close.
    QStringList departments;
    QStringList branches;
    // Totals are kept by branch name and not cleared at a break. The sums are right as long as the
    // rows of a branch stand together, since a branch that came back later would go on from its
    // old total.
    std::map<QString, double> branchTotals;
    QString lastKey;
    QString lastBranch;
    double departmentTotal = 0;
    double grand = 0;
    const auto &rows = ReportFixture::staffRows();
    for (int i = 0; i < rows.size(); ++i) {
        const QString branch = QString::fromUtf8(rows[i].branch);
        // The department key includes the branch, so departments of the same name in two
        // neighbouring branches close as two groups.
        const QString key = branch + QLatin1Char('/') + QString::fromUtf8(rows[i].department);
        departmentTotal += rows[i].salary;
        branchTotals[branch] += rows[i].salary;
        grand += rows[i].salary;
        const bool last = i + 1 == rows.size();
        // After the last row the next key is empty. A real key contains at least the slash, so the
        // two differ and the last department is closed as well.
        const QString nextKey = last ? QString() : QString::fromUtf8(rows[i + 1].branch) + QLatin1Char('/') + QString::fromUtf8(rows[i + 1].department);
        if (nextKey != key) {
            // The English locale puts in the thousands separator, so 17831.83 becomes "17,831.83".
            // The money() helper below adds the dollar sign to match the printed text.
            departments << QLocale(QLocale::English).toString(departmentTotal, 'f', 2);
            departmentTotal = 0;
        }
        // A branch closes at the last row or when the next row names another one. The last flag is
        // tested first, because rows[i + 1] does not exist after the last row.
        if (last || QString::fromUtf8(rows[i + 1].branch) != branch)
            branches << QLocale(QLocale::English).toString(branchTotals[branch], 'f', 2);
    }
    auto money = [](QStringList list) {
        for (QString &value : list)
            value = QStringLiteral("$") + value;
        return list;
    };
    QCOMPARE(texts(pages, QStringLiteral("groupCalc5_2")), money(departments));
    QCOMPARE(texts(pages, QStringLiteral("groupCalc5_1")), money(branches));
    QCOMPARE(texts(pages, QStringLiteral("TotalVarCalc5")), money({QLocale(QLocale::English).toString(grand, 'f', 2)}));
    // Records in each department in closing order: 3 + 3 + 1 + 2 + 4 + 1 + 2 = 16, the record
    // count checked at the end. The seven groups also match the seven department headers.
    QCOMPARE(texts(pages, QStringLiteral("groupCount_2")), (QStringList{"3", "3", "1", "2", "4", "1", "2"}));
    QCOMPARE(texts(pages, QStringLiteral("grouplabel1")), (QStringList{"North", "South", "West"}));
    QCOMPARE(texts(pages, QStringLiteral("grouplabel2")).size(), 7);
    QCOMPARE(pages.recordCount, 16);
}

// A layout walks through the whole dataset. The caller's table must afterwards stand on record 5
// again, with its controls enabled, or a form showing the same data would jump or stay frozen.
void ReportOutputTest::datasetKeepsItsPlace()
{
    m_staff->setRecNo(5);
    ReportLayout::run(*m_report);
    QCOMPARE(m_staff->recNo(), 5);
    QVERIFY(!m_staff->controlsDisabled());
}

void ReportOutputTest::pageNOfM()
{
    const RenderedReport pages = ReportLayout::run(*m_report);
    QCOMPARE(pages.pageCount(), 3);
    // The first page already names the total of 3, which is known only when the layout has reached
    // its end.
    QCOMPARE(texts(pages, QStringLiteral("lblPageNum")), (QStringList{"Page 1 of 3", "Page 2 of 3", "Page 3 of 3"}));
    QCOMPARE(texts(pages, QStringLiteral("lblPage")), (QStringList{"1", "2", "3"}));
    // Every page footer sits at the bottom margin.
    for (const RenderedPage &page : pages.pages) {
        for (const DrawCommand &command : page.commands) {
            // Measurements are in millimetres. The page is 100 high with a margin of 5, so nothing
            // may reach below 95, apart from a tiny allowance for rounding.
            QVERIFY(command.rect.bottom() <= 100.0 - 5.0 + 1e-6);
            // The footer band is 6 high and its components start 1 below its top: 100 - 5 - 6 + 1
            // = 90. The place must be the same on a last page that is only partly filled.
            if (command.band == BandKind::PageFooter)
                QCOMPARE(command.rect.top(), 100.0 - 5.0 - 6.0 + 1.0);
        }
    }
}

void ReportOutputTest::newPageOnGroupBreak()
{
    // With this set, a new Branch group starts a page even when there is room left on the current
    // one.
    m_report->group(QStringLiteral("Branch"))->newPage = true;
    const RenderedReport pages = ReportLayout::run(*m_report);
    QList<int> branchPages;
    for (const RenderedPage &page : pages.pages) {
        for (const DrawCommand &command : page.commands) {
            if (command.component == QLatin1String("grouplabel1")) {
                branchPages << page.number;
                // Top margin 5, page header 12 and an offset of 1 within the band put the header
                // at 18 mm.
                QCOMPARE(command.rect.top(), 5.0 + 12.0 + 1.0); // first under the page header
            }
        }
    }
    QCOMPARE(branchPages.size(), 3);
    // Three headers on rising page numbers mean that no two branches share a page, and also that
    // the first branch is not printed again.
    QVERIFY(branchPages[0] < branchPages[1] && branchPages[1] < branchPages[2]);
    // Both %1 markers are replaced by the one argument, so the last label must read the same
    // number twice. The page count itself is left open, as it depends on the breaks.
    QCOMPARE(texts(pages, QStringLiteral("lblPageNum")).last(), QStringLiteral("Page %1 of %1").arg(pages.pageCount()));
}

void ReportOutputTest::groupHeadersStayWithTheirFirstRecord_data()
{
    QTest::addColumn<double>("pageHeight");
    // Steps of 2.5 mm give 21 heights from 50 to 100, so that page ends fall at many different
    // places in the listing. A step of 2.5 is exact in binary, so the loop does reach 100.
    for (double height = 50; height <= 100; height += 2.5)
        QTest::newRow(qPrintable(QStringLiteral("%1 mm").arg(height))) << height;
}

void ReportOutputTest::groupHeadersStayWithTheirFirstRecord()
{
    // Tries one page height and looks for two faults: a group header left alone at the foot of a
    // page, and a record whose page number was worked out before the break that moved it.
    QFETCH(double, pageHeight);
    m_report->page.paperSize.setHeight(pageHeight);
    // An extra component in the detail band prints the page number beside each record, which ties
    // a record to the page it was laid out for.
    Component *number = m_report->detail.add(ComponentKind::SystemVariable, QStringLiteral("DetailPage"));
    number->variable = SystemVariableKind::PageNumber;
    number->rect = QRectF(136, 0.5, 4, 4);
    const RenderedReport pages = ReportLayout::run(*m_report);
    int details = 0;
    for (const RenderedPage &page : pages.pages) {
        // Set by a group header and cleared by the next detail command. If it is still set when
        // the page's commands end, the header has lost its first record to the next page. Group
        // and page footers do not clear it.
        bool headerWaiting = false;
        for (const DrawCommand &command : page.commands) {
            if (command.band == BandKind::GroupHeader)
                headerWaiting = true;
            if (command.band == BandKind::Detail)
                headerWaiting = false;
            if (command.component == QLatin1String("DetailPage")) {
                ++details;
                QCOMPARE(command.text, QString::number(page.number)); // laid out before a break, printed after it
            }
        }
        QVERIFY2(!headerWaiting, qPrintable(QStringLiteral("page %1 ends with a group header").arg(page.number)));
    }
    // Sixteen details and an unchanged grand total show that moving bands to the next page neither
    // drops nor repeats a record.
    QCOMPARE(details, 16);
    QCOMPARE(texts(pages, QStringLiteral("TotalVarCalc5")), QStringList{QStringLiteral("$17,831.83")});
}

void ReportOutputTest::shapePrintEvent()
{
    const RenderedReport pages = ReportLayout::run(*m_report);
    // Shaded on the 2nd, 4th, ... rows: 8 of 16, each as tall as its band.
    int shaded = 0;
    for (const RenderedPage &page : pages.pages) {
        for (const DrawCommand &command : page.commands) {
            // Counting works because a shape that its print handler hides leaves no draw command
            // on the page.
            if (command.component == QLatin1String("shapeDetail")) {
                ++shaded;
                QCOMPARE(command.rect.height(), 5.0);
            }
        }
    }
    QCOMPARE(shaded, 8);
}

// Compares the two text devices on values that hold commas and quotes. Unquoted output drops
// commas inside a value, since a reader would take them for separators; quoted output keeps them.
void ReportOutputTest::unquotedTextKeepsColumns()
{
    const RenderedReport pages = ReportLayout::run(*m_report);
    QStringList messages;
    const QByteArray unquoted = printToMemory(pages, QStringLiteral("TextFileUnquoted"), &messages);
    // The unquoted file ends without a line break, while the quoted one ends with one, as the last
    // check of this test shows.
    QVERIFY(!unquoted.endsWith("\r\n"));
    const QList<QByteArray> lines = unquoted.split('\n');
    for (const QByteArray &line : lines) {
        // Record 103 has a comma in the name and another in the amount: "John Smith, Jr" becomes
        // "John Smith Jr" and "$1,010.25" becomes "$1010.25". The trailing \r stays because the
        // text was split at \n alone.
        if (line.startsWith("103,"))
            QCOMPARE(line, QByteArray("103,John Smith Jr,04/01/2021,True,$1010.25\r"));
    }
    // The money text holds the thousands separator too: every changed value is reported.
    QVERIFY(!messages.isEmpty());
    // The message quotes the value as it was before the comma was removed, so a user can find the
    // record.
    QVERIFY2(messages.join('\n').contains(QLatin1String("\"John Smith, Jr\"")), qPrintable(messages.join('\n')));
    // Every detail line has the same number of fields.
    for (const QByteArray &line : lines) {
        // Detail lines are recognised by a three-digit number before the first comma. Four commas
        // make five fields, and a comma left inside a value would raise the count.
        if (QRegularExpression(QStringLiteral("^\\d{3},")).match(QString::fromUtf8(line)).hasMatch())
            QCOMPARE(line.count(','), 4);
    }
    const QByteArray quoted = printToMemory(pages, QStringLiteral("TextFile"));
    QVERIFY(quoted.contains("\"103\",\"John Smith, Jr\",\"04/01/2021\",\"True\",\"$1,010.25\"\r\n"));
    // A quote inside a quoted value is doubled, so Sam Lee "Bo" ends in three quotes: two for the
    // one in the name and one that closes the field.
    QVERIFY(quoted.contains("\"Sam Lee \"\"Bo\"\"\""));
    QVERIFY(quoted.endsWith("\r\n"));
}

// Takes the report through a template file and back, then compares what both reports print and how
// both are saved.
void ReportOutputTest::saveAndLoadGiveSameOutput()
{
    const RenderedReport original = ReportLayout::run(*m_report);
    const QString file = m_dir.filePath(QStringLiteral("listing.rtm.json"));
    TemplateFile::save(*m_report, file);

    Report loaded;
    TemplateFile::load(loaded, file);
    // The loaded report gets the fixture's print date, its dataset and its handler before it runs.
    // The handler is bound under the name "TFReport.shapeDetailPrint", and a different print date
    // would show up as a difference in the output.
    loaded.printDateTime = ReportFixture::printDate();
    loaded.setPipeline(QStringLiteral("Data"), m_staff.get());
    loaded.bindComponentHandler(QStringLiteral("TFReport.shapeDetailPrint"), [](Component &component, const PrintContext &context) {
        // Visibility is set both ways, not just switched off, because the same component object
        // serves all records. Record 1 gives false, record 2 true, record 3 false again.
        component.visible = context.recordNumber % 2 == 0;
    });
    const RenderedReport again = ReportLayout::run(loaded);
    for (const char *device : {"TextFile", "HTMLFile", "RTFFile"})
        QCOMPARE(printToMemory(again, QLatin1String(device)), printToMemory(original, QLatin1String(device)));
    // Saving both reports again also compares settings that have no effect on the three outputs
    // above.
    QCOMPARE(TemplateFormat::save(loaded), TemplateFormat::save(*m_report));
}

// Lays out a table without records and follows the resulting message page through a PDF, a text
// file and a web page.
void ReportOutputTest::emptyDataGivesBlankPageMessage()
{
    Engine::MemTable empty;
    ReportFixture::makeEmptyStaff(empty);
    // Registers the empty table under the same name, so it takes the place of the one from init().
    m_report->setPipeline(QStringLiteral("Data"), &empty);
    const RenderedReport pages = ReportLayout::run(*m_report);
    QVERIFY(pages.noData);
    QCOMPARE(pages.pageCount(), 1);
    QCOMPARE(texts(pages, QStringLiteral("NoDataMessage")), QStringList{m_report->noDataMessage});

    const QString pdf = m_dir.filePath(QStringLiteral("empty.pdf"));
    ReportPrinter::print(pages, QStringLiteral("PDFFile"), DeviceTarget{pdf, nullptr, false, {}});
    // simplified() trims the text and turns line breaks and the form feed at the end of the page
    // into single spaces, so that the message alone remains.
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    QCOMPARE(text, m_report->noDataMessage);
    // A payroll batch without rows must not carry the message as a record.
    QCOMPARE(printToMemory(pages, QStringLiteral("TextFileUnquoted")), QByteArray());
    QVERIFY(printToMemory(pages, QStringLiteral("HTMLFile")).contains(m_report->noDataMessage.toHtmlEscaped().toUtf8()));
}

// Checks that several criteria must hold together, and that the field name and the value match
// without regard to case: "branch" and "south" find the field Branch and the value South.
void ReportOutputTest::criteriaRestrictRecords()
{
    SearchCriterion criterion;
    criterion.pipeline = QStringLiteral("Data");
    criterion.field = QStringLiteral("branch");
    criterion.value = QStringLiteral("south");
    m_report->criteria.append(criterion);
    // The list holds its own copy of the first criterion, so the variable can be reused. It keeps
    // the pipeline set above and changes field, operator and value.
    criterion.field = QStringLiteral("Salary");
    criterion.op = SearchOperator::GreaterOrEqual;
    criterion.value = QStringLiteral("1000");
    m_report->criteria.append(criterion);
    const RenderedReport pages = ReportLayout::run(*m_report);
    QCOMPARE(texts(pages, QStringLiteral("varlabel1")), (QStringList{"108", "110", "111", "112"}));
    QCOMPARE(texts(pages, QStringLiteral("grouplabel1")), QStringList{QStringLiteral("South")});
    QCOMPARE(texts(pages, QStringLiteral("TotalVarCalc5")), QStringList{QStringLiteral("$6,250.75")});

    // A criterion switched to all values takes no part.
    m_report->criteria[0].showAllValues = true;
    // With the branch criterion out of the way the salary limit alone decides, and 9 records from
    // the whole table pass instead of the 4 in South. It also shows that one report can be run
    // again after its criteria change.
    QCOMPARE(texts(ReportLayout::run(*m_report), QStringLiteral("varlabel1")).size(), 9);
}

void ReportOutputTest::criteriaErrors_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("mandatory");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "Grade" << false << "The search field \"Grade\" is not in pipeline \"Data\"";
    QTest::newRow("mandatory without value") << "Branch" << true << "A value is required for the search on \"Branch\"";
}

void ReportOutputTest::criteriaErrors()
{
    QFETCH(QString, field);
    QFETCH(bool, mandatory);
    QFETCH(QString, message);
    SearchCriterion criterion;
    // The pipeline is left unset, yet the expected message for the unknown field names "Data".
    criterion.field = field;
    criterion.mandatory = mandatory;
    // The mandatory row leaves the value empty to cause its error. The other row has a value, so
    // that its unknown field is the one thing wrong.
    criterion.value = mandatory ? QString() : QStringLiteral("A");
    m_report->criteria.append(criterion);
    try {
        ReportLayout::run(*m_report);
        // QFAIL returns from the test, so it is reached only when the layout throws nothing.
        // Without it, a run without an error would pass unnoticed.
        QFAIL("the report ran");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
}

void ReportOutputTest::templateFaults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "field" << "Component \"varlabel2\": the field \"Nickname\" is not in pipeline \"Data\"";
    QTest::newRow("unknown pipeline") << "pipeline" << "Component \"varlabel2\": the pipeline \"Other\" is not available";
    QTest::newRow("unknown break field") << "group" << "Group \"Branch\": the break field \"Region\" is not in pipeline \"Data\"";
    QTest::newRow("unknown reset group") << "reset" << "the reset group \"Region\" does not exist";
    QTest::newRow("unknown device") << "device" << "The report device \"Fax\" is not known";
}

// Puts one fault into a working report per row and expects an error that names the component or
// group to look at, not just the missing name.
void ReportOutputTest::templateFaults()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    Component *name = m_report->findComponent(QStringLiteral("varlabel2"));
    if (fault == QLatin1String("field"))
        name->field = QStringLiteral("Nickname");
    else if (fault == QLatin1String("pipeline"))
        name->pipeline = QStringLiteral("Other");
    else if (fault == QLatin1String("group"))
        m_report->group(QStringLiteral("Branch"))->breakField = QStringLiteral("Region");
    else if (fault == QLatin1String("reset"))
        m_report->findComponent(QStringLiteral("groupCalc5_1"))->resetGroup = QStringLiteral("Region");
    try {
        // The "device" row changes nothing in the report and asks for an unknown device instead.
        // The other rows print to a valid text device, so the error can come only from the
        // template.
        ReportPrinter::print(*m_report, fault == QLatin1String("device") ? QStringLiteral("Fax") : QStringLiteral("TextFile"),
                             m_dir.filePath(QStringLiteral("fault.txt")));
        QFAIL("the report ran");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
    }
    // A failed run must leave no file that could be taken for a finished one. The rows share this
    // file name, so a file left by one of them fails the later ones too.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("fault.txt"))));
}

// One device writes several picture types and chooses among them by the extension of the file
// name. It makes one file for each page.
void ReportOutputTest::picturePages()
{
    const QString png = m_dir.filePath(QStringLiteral("listing.png"));
    ReportPrinter::print(*m_report, QStringLiteral("GraphicFile"), png);
    for (int page = 1; page <= 3; ++page) {
        const QImage image(GraphicDevice::pageFileName(png, page));
        // 150 / 25.4 * 96 = 566.9 and 100 / 25.4 * 96 = 377.95, which round to 567 and 378 pixels.
        QCOMPARE(image.size(), QSize(567, 378)); // 150 x 100 mm at 96 dpi
    }
    // The page number goes before the extension. The plain name checked for its size below belongs
    // to page 1.
    QCOMPARE(GraphicDevice::pageFileName(png, 2), m_dir.filePath(QStringLiteral("listing_2.png")));
    // A mostly white page compresses well (stored without compression it is over 600 kB).
    QVERIFY2(QFileInfo(png).size() < 150000, qPrintable(QString::number(QFileInfo(png).size())));
    const QString jpeg = m_dir.filePath(QStringLiteral("listing.jpg"));
    ReportPrinter::print(*m_report, QStringLiteral("GraphicFile"), jpeg);
    // The three bytes that open a JPEG file. They show that the extension changed the encoding and
    // not just the name.
    QCOMPARE(readFile(jpeg).left(3), QByteArray("\xFF\xD8\xFF"));
    // Vector pictures: a file a page, drawn in the raster pictures' pixels.
    const QString svg = m_dir.filePath(QStringLiteral("listing.svg"));
    ReportPrinter::print(*m_report, QStringLiteral("GraphicFile"), svg);
    for (int page = 1; page <= 3; ++page)
        QVERIFY(readFile(GraphicDevice::pageFileName(svg, page)).contains("viewBox=\"0 0 567 378\""));
    // A fourth file would mean that the page loop ran one step too far.
    QVERIFY(!QFile::exists(GraphicDevice::pageFileName(svg, 4)));
    try {
        // The folder "none" does not exist. The device must report this with the file name,
        // neither passing over it in silence nor creating the folder.
        ReportPrinter::print(*m_report, QStringLiteral("GraphicFile"), m_dir.filePath(QStringLiteral("none/listing.svg")));
        QFAIL("a picture was written into a missing folder");
    } catch (const ReportError &error) {
        QVERIFY2(error.message().contains(QLatin1String("listing.svg")), qPrintable(error.message()));
    }
    try {
        ReportPrinter::print(*m_report, QStringLiteral("GraphicFile"), m_dir.filePath(QStringLiteral("listing.wmf")));
        QFAIL("a picture type nobody writes was written");
    } catch (const ReportError &error) {
        // The type in the message comes from the extension, put into capitals.
        QCOMPARE(error.message(), QStringLiteral("Pictures of type \"WMF\" cannot be written; use PNG, JPEG or BMP"));
    }
}

void ReportOutputTest::devicesAreRegistered_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("description");
    QTest::newRow("screen") << "Screen" << "" << "Screen";
    QTest::newRow("printer") << "Printer" << "" << "Printer";
    QTest::newRow("print file") << "PrinterFile" << "prn" << "Printer File";
    QTest::newRow("pdf") << "PDFFile" << "pdf" << "PDF File";
    QTest::newRow("excel") << "ExcelFile" << "xlsx" << "Excel File";
    QTest::newRow("rtf") << "RTFFile" << "rtf" << "RTF File";
    QTest::newRow("html") << "HTMLFile" << "html" << "HTML File";
    QTest::newRow("xhtml") << "XHTMLFile" << "xml" << "XHTML File";
    QTest::newRow("text") << "TextFile" << "txt" << "Text File";
    // Written in small letters on purpose: the registry must find a device whatever the case of
    // its name, as this row shows.
    QTest::newRow("unquoted") << "textfileunquoted" << "txt" << "Text File Unquoted";
    QTest::newRow("graphic") << "GraphicFile" << "png" << "Graphic File";
}

void ReportOutputTest::devicesAreRegistered()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, description);
    // find() gives a null pointer for an unknown name, so the pointer is checked before its fields
    // are read.
    const DeviceInfo *info = DeviceRegistry::instance().find(name);
    QVERIFY(info);
    QCOMPARE(info->defaultExtension, extension);
    QCOMPARE(info->description, description);
    // Creates a device without printing, which shows that the registered factory works.
    QVERIFY(info->create());
}

void ReportOutputTest::richTextComponent()
{
    Engine::MemTable notes;
    // The source mixes a bold word, an accented letter written as a byte (\'e9) and a paragraph
    // break, the three things that the checks below follow through the layout.
    fillNotes(notes, QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Hello {\\b bold} caf\\'e9\\par Second line}"));
    Report report;
    report.printDateTime = ReportFixture::printDate();
    Component *rich = addNotesText(report.detail, QRectF(0, 0, 100, 4));
    rich->save = true;
    report.setPipeline(QStringLiteral("Data"), &notes);
    const RenderedReport pages = ReportLayout::run(report);
    // The plain text of the command drops the formatting and turns \par into a line break. The
    // formatted version travels beside it in richHtml.
    QCOMPARE(texts(pages, QStringLiteral("rtfLabel1")), QStringList{QStringLiteral("Hello bold caf\u00e9\nSecond line")});
    // The report has one component and one record, so the first command of the first page is the
    // rich text.
    const DrawCommand &command = pages.pages.at(0).commands.at(0);
    QVERIFY(command.rect.height() > 6.0); // two lines stretch the component
    QVERIFY(command.richHtml.contains(QLatin1String("font-weight:bold;\">bold")));
    const QByteArray rtf = ReportPrinter::printToRichText(report);
    QVERIFY(rtf.startsWith("{\\rtf1"));
    // The accented letter comes back as its decimal code, since hexadecimal e9 is 14 * 16 + 9 =
    // 233. The question mark is what readers without Unicode show in its place.
    QVERIFY(rtf.contains("Hello bold caf\\u233?\\line Second line"));
}

void ReportOutputTest::richTextInThePdf_data()
{
    QTest::addColumn<bool>("asImage");
    QTest::newRow("as text") << false;
    QTest::newRow("as a picture") << true;
}

// Rich text goes into the PDF as text, or, when the report asks for it, as a picture of its
// formatted text: its words then leave the file's text and a picture with dark pixels takes
// their place. The choice is kept with the template.
void ReportOutputTest::richTextInThePdf()
{
    QFETCH(bool, asImage);
    Engine::MemTable notes;
    fillNotes(notes, QStringLiteral("{\\rtf1\\ansi {\\b Formatted} notes\\par Second line}"));
    Report report;
    report.printDateTime = ReportFixture::printDate();
    // An ordinary label stays text in both rows. It shows that the choice concerns the rich text
    // alone, and that pdftotext could read the file.
    Component *label = report.detail.add(ComponentKind::Label, QStringLiteral("Caption"));
    label->text = QStringLiteral("Plain caption");
    label->rect = QRectF(0, 0, 40, 5);
    addNotesText(report.detail, QRectF(50, 0, 100, 5));
    report.pdfRichTextAsImage = asImage;
    // The template round trip is done on a second report, and the one printed below is the
    // original. The option is thus tested for saving and for its effect separately.
    Report loaded;
    TemplateFormat::load(loaded, TemplateFormat::save(report));
    QCOMPARE(loaded.pdfRichTextAsImage, asImage);
    report.setPipeline(QStringLiteral("Data"), &notes);

    const QString file = m_dir.filePath(QStringLiteral("rich.pdf"));
    ReportPrinter::print(report, QStringLiteral("PDFFile"), file);
    const QString text = run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    QVERIFY2(text.contains(QLatin1String("Plain caption")), qPrintable(text));
    QCOMPARE(text.contains(QLatin1String("Formatted notes")), !asImage);
    QCOMPARE(text.contains(QLatin1String("Second line")), !asImage);

    // The list names each picture "image", and its transparency beside it "smask".
    const QString list = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file});
    // The first two columns are the page and the picture number, and the third is the type.
    // Matching the third column for "image" leaves out the smask rows, and the multiline option
    // lets ^ match at each line and not just at the start of the list.
    QCOMPARE(list.count(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s"),
                                           QRegularExpression::MultilineOption)),
             asImage ? 1 : 0);
    if (asImage) {
        const QString prefix = m_dir.filePath(QStringLiteral("picture"));
        // The pictures are written in the order of the list: the image itself becomes -000 and its
        // mask -001.
        QVERIFY(QProcess::execute(QStringLiteral("pdfimages"), {QStringLiteral("-png"), file, prefix}) == 0);
        const QImage picture(prefix + QStringLiteral("-000.png"));
        // 100 mm is 1181.1 pixels at 300 dpi. The picture is rounded up to 1182, so that the last
        // part of a pixel is not cut off.
        QCOMPARE(picture.width(), int(std::ceil(100 / 25.4 * 300))); // the component's width at 300 dpi
        // The picture is clear but for the words: the shading of its row shows through.
        const QImage mask = QImage(prefix + QStringLiteral("-001.png")).convertToFormat(QImage::Format_Grayscale8);
        QCOMPARE(mask.size(), picture.size());
        // In the mask, light means opaque. More than 500 opaque pixels show that words were drawn,
        // and less than a quarter of the area shows that the background was left clear.
        int inked = 0;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x)
                inked += qGray(mask.pixel(x, y)) > 128;
        QVERIFY2(inked > 500 && inked < mask.width() * mask.height() / 4, qPrintable(QString::number(inked)));
    }
}

void ReportOutputTest::tallBandsGoOnOverThePages_data()
{
    QTest::addColumn<bool>("rich");
    QTest::newRow("memo") << false;
    QTest::newRow("rich text") << true;
}

// A text longer than a page is cut after a line and goes on at the top of the next page: no
// line is lost, none is repeated, and nothing runs into the bottom margin.
void ReportOutputTest::tallBandsGoOnOverThePages()
{
    QFETCH(bool, rich);
    QStringList lines;
    // The lines are numbered, so that a lost, repeated or swapped one shows in the comparison at
    // the end.
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("line %1").arg(i);
    Engine::MemTable notes;
    // Both rows fill the table, but the memo row does not register it and prints its own text in a
    // single detail band without data.
    fillNotes(notes, QStringLiteral("{\\rtf1 ") + lines.join(QStringLiteral("\\par ")) + QLatin1Char('}'));
    Report report;
    report.printDateTime = ReportFixture::printDate();
    Component *label = report.detail.add(ComponentKind::Label, QStringLiteral("Heading"));
    label->text = QStringLiteral("Notes");
    label->rect = QRectF(0, 0, 30, 4);
    Component *text = report.detail.add(rich ? ComponentKind::DBRichText : ComponentKind::Memo, QStringLiteral("Text"));
    text->rect = QRectF(0, 5, 100, 4);
    // Lets the text grow beyond the 4 mm of its rectangle. The band grows with it and becomes too
    // tall for a page.
    text->stretch = true;
    if (rich) {
        text->field = QStringLiteral("Notes");
        report.setPipeline(QStringLiteral("Data"), &notes);
    } else {
        text->text = lines.join(QLatin1Char('\n'));
    }
    const RenderedReport pages = ReportLayout::run(report);
    QVERIFY2(pages.pages.size() >= 3, qPrintable(QString::number(pages.pages.size())));
    // Worked out from the report's own page settings, as this report keeps the default paper and
    // not the small page of the listing.
    const double bottom = report.page.pageSize().height() - report.page.margins.bottom();
    for (const RenderedPage &page : pages.pages) {
        for (const DrawCommand &command : page.commands)
            QVERIFY2(command.rect.bottom() <= bottom + 0.01, qPrintable(QString::number(command.rect.bottom())));
    }
    // Each page gives one piece of the text. Joined with a line break they must equal the source
    // exactly, which holds only if the cuts fall between lines.
    QCOMPARE(texts(pages, QStringLiteral("Text")).join(QLatin1Char('\n')), lines.join(QLatin1Char('\n')));
    // The heading stands above the text in the same band. It belongs to the first piece and must
    // not be repeated when the band goes on over the page.
    QCOMPARE(texts(pages, QStringLiteral("Heading")).size(), 1);
}

void ReportOutputTest::stretchingComponentsGrowTheBand()
{
    Report report;
    report.printDateTime = ReportFixture::printDate();
    report.setPipeline(QStringLiteral("Data"), m_staff.get());
    // Lower than what the three components need, so the place of the next record shows whether the
    // band has grown.
    report.detail.height = 5;
    Component *memo = report.detail.add(ComponentKind::Memo, QStringLiteral("Lines"));
    memo->text = QStringLiteral("first\nsecond\nthird");
    memo->rect = QRectF(0, 0, 40, 4);
    Component *name = report.detail.add(ComponentKind::DBText, QStringLiteral("Name"));
    name->field = QStringLiteral("FullName");
    name->rect = QRectF(50, 0, 12, 4);
    name->wordWrap = true;
    // The name is wrapped within 12 mm and may grow, while the memo beside it grows without either
    // setting.
    name->stretch = true;
    QImage dot(4, 4, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    dot.save(&png, "PNG");
    Component *picture = report.detail.add(ComponentKind::Image, QStringLiteral("Logo"));
    // The component takes encoded PNG bytes and not an image object, hence the small picture is
    // first written into a buffer.
    picture->picture = png.data();
    picture->rect = QRectF(70, 0, 8, 4);

    const RenderedReport pages = ReportLayout::run(report);
    QList<double> memoTops;
    double memoHeight = 0;
    for (const DrawCommand &command : pages.pages.at(0).commands) {
        if (command.component == QLatin1String("Lines")) {
            memoTops << command.rect.top();
            memoHeight = command.rect.height();
        }
        if (command.component == QLatin1String("Name") && command.text == QLatin1String("Jane Adams"))
            QVERIFY(command.rect.height() > 6.0); // wraps to two lines in 12 mm
        // The size is in pixels of the source picture. Layout hands it on as it is and leaves
        // fitting it into the 8 x 4 mm rectangle to the device.
        if (command.component == QLatin1String("Logo"))
            QCOMPARE(command.image.size(), QSize(4, 4));
    }
    // 10 points are 3.53 mm, so three lines need at least 10.6 mm, well above the 4 mm the memo
    // started with. By the same sum two lines need at least 7.06 mm, hence the limit of 6 for the
    // name.
    QVERIFY(memoHeight > 8.0); // three lines of 10 points
    QVERIFY(memoTops.size() >= 2);
    // The distance between two records equals the memo's height because the memo is the tallest
    // component and starts at the top of the band.
    QCOMPARE(memoTops.at(1) - memoTops.at(0), memoHeight); // the next record starts under the grown band
    QVERIFY(printToMemory(pages, QStringLiteral("HTMLFile")).contains("src=\"data:image/png;base64,"));
}

void ReportOutputTest::printerToFile()
{
    // The printer device prints to a file when it is given one (the print-to-file choice).
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    // A dialog would wait for a user and hold up the test run. The printer name matches no real
    // printer, so the output has to go to the file.
    m_report->showPrintDialog = false;
    m_report->page.printerName = QStringLiteral("No such printer");
    ReportPrinter::print(*m_report, QStringLiteral("Printer"), file);
    const QString info = run(QStringLiteral("pdfinfo"), {file});
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))), qPrintable(info));
    QVERIFY(run(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QLatin1String("Page 2 of 3")));
    // The print-file device never asks, even when the template wants the print dialog.
    m_report->showPrintDialog = true;
    const QString printFile = m_dir.filePath(QStringLiteral("later.prn"));
    ReportPrinter::print(*m_report, QStringLiteral("PrinterFile"), printFile);
    // Despite its extension the print file is a PDF, which is why pdfinfo can count its pages.
    QVERIFY(run(QStringLiteral("pdfinfo"), {printFile}).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
}

void ReportOutputTest::printJobRunsInTheBackground_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QString>("file");
    QTest::newRow("unquoted text") << "TextFileUnquoted" << "background.txt";
    QTest::newRow("pdf") << "PDFFile" << "background.pdf";
    QTest::newRow("spreadsheet") << "ExcelFile" << "background.xlsx";
}

// Prints through a job that works in slices from the event loop, and expects the same files as the
// direct way.
void ReportOutputTest::printJobRunsInTheBackground()
{
    QFETCH(QString, device);
    QFETCH(QString, file);
    const QString path = m_dir.filePath(file);
    auto *job = new PrintJob(*m_report, device, DeviceTarget{path, nullptr, false, {}});
    job->setSliceSize(5);
    // The spies are attached before start(), so that signals sent early are recorded too.
    QSignalSpy layout(job, &PrintJob::layoutProgress);
    QSignalSpy pagesDone(job, &PrintJob::pageProgress);
    QSignalSpy finished(job, &PrintJob::finished);
    job->start();
    // wait() looks for a signal that comes after the call. The test therefore also requires that
    // start() returns before the job is finished.
    QVERIFY(finished.wait(20000));
    QVERIFY2(finished.at(0).at(0).toBool(), qPrintable(finished.at(0).at(1).toString()));
    // The progress comes after records 5, 10, 15 and 16, so at least four signals, the last of
    // which carries the full count.
    QVERIFY(layout.count() >= 4); // 16 records in slices of 5
    QCOMPARE(layout.last().at(0).toInt(), 16);
    // This check keeps the event loop running for a while, as the last page signal may arrive
    // after finished().
    QTRY_COMPARE(pagesDone.last().at(0).toInt(), 3);
    QVERIFY(QFileInfo(path).size() > 0);
    if (device == QLatin1String("TextFileUnquoted")) {
        QVERIFY(!finished.at(0).at(2).toStringList().isEmpty()); // the commas it left out
        // The same expected file serves the direct printing in savedOutputs(), so both ways must
        // give identical bytes.
        compareWithExpected(readFile(path), QStringLiteral("listing-unquoted.txt"));
    }
}

void ReportOutputTest::printJobReportsFailure_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown field") << "field" << "Nickname";
    QTest::newRow("print handler throws") << "handler" << "the handler failed";
}

// An error inside the job cannot reach the caller as an exception. It must come back through
// finished() with false and the text of the error.
void ReportOutputTest::printJobReportsFailure()
{
    QFETCH(QString, fault);
    QFETCH(QString, message);
    if (fault == QLatin1String("field")) {
        m_report->findComponent(QStringLiteral("varlabel2"))->field = QStringLiteral("Nickname");
    } else {
        // Bound under the name that the shading handler uses, so it is called while the detail
        // bands are laid out. It throws at record 7, with some records already done, and it throws
        // a standard exception, which the job must report just as it reports a ReportError.
        m_report->bindComponentHandler(QStringLiteral("TFReport.shapeDetailPrint"), [](Component &, const PrintContext &context) {
            if (context.recordNumber == 7)
                throw std::runtime_error("the handler failed");
        });
    }
    auto *job = new PrintJob(*m_report, QStringLiteral("PDFFile"), DeviceTarget{m_dir.filePath(QStringLiteral("x.pdf")), nullptr, false, {}});
    QSignalSpy finished(job, &PrintJob::finished);
    job->start();
    // A fault may be found while start() is still running. The signal has then been recorded
    // already and wait() would look in vain for another, so the count is tested first.
    QVERIFY(finished.count() == 1 || finished.wait(10000));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY2(finished.at(0).at(1).toString().contains(message), qPrintable(finished.at(0).at(1).toString()));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.pdf"))));
}

// Supplies main() with an application object, which fonts, pictures and the event loop of the jobs
// need. The .moc file is included below because the class with Q_OBJECT is defined in a .cpp file,
// where its generated code needs to see the definition.
QTEST_MAIN(ReportOutputTest)
#include "tst_reportoutput.moc"
