/*
 * Gives the report tests fixed input: staff rows, tables filled from them, one print date and a
 * listing template. Both table builders go through addFields, so an empty table has the same
 * fields as a full one. The listing refers to those fields by name only, so renaming a field means
 * changing the template as well. Its components are built in layers: add places one, data ties it
 * to a field and a save order, and total turns that into a salary figure.
 */
#include "ReportFixture.h"

#include "engine/Field.h"
#include "reportengine/PrintContext.h"

using namespace ReportEngine;

namespace ReportFixture {

// The rows are built once and live until the program ends, so the reference stays valid. Their
// order matters to the listing: each branch, and each department within it, is one unbroken run,
// giving 3 branches and 7 departments. A row out of place would split a run and add a group.
const QList<StaffRow> &staffRows()
{
    static const QList<StaffRow> rows{
        {101, "North", "Admin", "Adams", "Jane", 1200.50, QDate(2019, 2, 1), true},
        {102, "North", "Admin", "Brown", "Tom", 950.00, QDate(2020, 7, 15), false},
        {103, "North", "Admin", "Smith, Jr", "John", 1010.25, QDate(2021, 1, 4), true},
        {104, "North", "Sales", "Clark", "Amy", 1500.00, QDate(2018, 3, 10), true},
        {105, "North", "Sales", "Davis", "Ken", 0.0, QDate(2023, 11, 20), false},
        {106, "North", "Sales", "Lee \"Bo\"", "Sam", 1333.33, QDate(2017, 5, 5), true},
        {107, "North", "Stores", "Evans", "Ruth", 870.10, QDate(2022, 9, 30), true},
        {108, "South", "Admin", "Fox", "Ian", 1100.00, QDate(2016, 4, 18), true},
        {109, "South", "Admin", "Green", "Lily", 990.90, QDate(2015, 12, 1), true},
        {110, "South", "Sales", "Hall", "Max", 2100.00, QDate(2014, 6, 23), false},
        {111, "South", "Sales", "Irwin", "Zoe", 1800.75, QDate(2019, 8, 8), true},
        {112, "South", "Sales", "Jones", "Ann", 1250.00, QDate(2020, 10, 12), true},
        {113, "South", "Sales", "King", "Bob", 640.00, QDate(2024, 1, 2), true},
        {114, "West", "Admin", "Lane", "Cara", 1420.40, QDate(2013, 3, 3), true},
        {115, "West", "Stores", "Moss", "Dan", 760.00, QDate(2021, 7, 7), false},
        {116, "West", "Stores", "Nash", "Eve", 905.60, QDate(2022, 2, 14), true},
    };
    return rows;
}

namespace {

void addFields(Engine::MemTable &table)
{
    table.setName(QStringLiteral("Staff"));
    table.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
    table.addField(QStringLiteral("Branch"), Engine::FieldType::String, 20);
    table.addField(QStringLiteral("Department"), Engine::FieldType::String, 20);
    table.addField(QStringLiteral("Surname"), Engine::FieldType::String, 30);
    table.addField(QStringLiteral("FirstName"), Engine::FieldType::String, 30);
    table.addField(QStringLiteral("Salary"), Engine::FieldType::Float);
    table.addField(QStringLiteral("StartDate"), Engine::FieldType::Date);
    table.addField(QStringLiteral("Active"), Engine::FieldType::Boolean);
    // 61 holds the longest result: 30 for the first name, one blank, 30 for the surname.
    table.addField(QStringLiteral("FullName"), Engine::FieldType::String, 61, Engine::FieldKind::Calculated);
    // The handler works on the data set it is handed and captures nothing, so it doesn't depend on
    // the caller's variable.
    table.onCalcFields = [](Engine::DataSet &dataSet) {
        dataSet.fieldByName(QStringLiteral("FullName"))
            ->setValue(dataSet.fieldByName(QStringLiteral("FirstName"))->asString() + QLatin1Char(' ')
                       + dataSet.fieldByName(QStringLiteral("Surname"))->asString());
    };
}

} // namespace

// Adds the fields itself, so it needs a table that has none yet. A negative count gives each staff
// row once, 0 leaves the table open and empty, and a count above 16 starts the list again.
void fillStaff(Engine::MemTable &table, int rows)
{
    addFields(table);
    table.open();
    const QList<StaffRow> &all = staffRows();
    const int count = rows < 0 ? int(all.size()) : rows;
    for (int i = 0; i < count; ++i) {
        const StaffRow &row = all.at(i % all.size());
        table.append();
        // Each pass through the list adds 1000, which keeps codes unique: row 16 is 101 + 1000 =
        // 1101, and row 33 is 102 + 2000 = 2102.
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(row.code + 1000 * (i / all.size()));
        table.fieldByName(QStringLiteral("Branch"))->setAsString(QString::fromUtf8(row.branch));
        table.fieldByName(QStringLiteral("Department"))->setAsString(QString::fromUtf8(row.department));
        table.fieldByName(QStringLiteral("Surname"))->setAsString(QString::fromUtf8(row.surname));
        table.fieldByName(QStringLiteral("FirstName"))->setAsString(QString::fromUtf8(row.firstName));
        table.fieldByName(QStringLiteral("Salary"))->setAsFloat(row.salary);
        table.fieldByName(QStringLiteral("StartDate"))->setAsDate(row.start);
        table.fieldByName(QStringLiteral("Active"))->setAsBoolean(row.active);
        table.post();
    }
    // After the last post the table stands on the last row, so it is moved back for readers that
    // start where they find it.
    table.first();
}

void makeEmptyStaff(Engine::MemTable &table)
{
    addFields(table);
    table.open();
}

QDateTime printDate()
{
    // Fixed so that printed pages are the same on each run. Day 5 and month 3 differ, so a swapped
    // date order shows up.
    return QDateTime(QDate(2024, 3, 5), QTime(10, 30));
}

namespace {

Component *add(Band &band, ComponentKind kind, const QString &name, QRectF rect)
{
    Component *component = band.add(kind, name);
    component->rect = rect;
    return component;
}

// A save order above 0 also marks the component as saved; 0 would leave it out. Numbering starts
// at 1 again in each band. The field may be empty, as it is for the record count.
Component *data(Band &band, ComponentKind kind, const QString &name, const QString &field, QRectF rect, int saveOrder)
{
    Component *component = add(band, kind, name, rect);
    component->field = field;
    component->font.pointSize = 8;
    component->save = saveOrder > 0;
    component->saveOrder = saveOrder;
    return component;
}

// Leaves calc at the component's default, unlike the record count, which sets its own. The reset
// group is the group at whose change the figure starts again; an empty one lets it run through the
// whole report.
Component *total(Band &band, const QString &name, const QString &resetGroup, QRectF rect, int saveOrder)
{
    Component *component = data(band, ComponentKind::DBCalc, name, QStringLiteral("Salary"), rect, saveOrder);
    component->resetGroup = resetGroup;
    component->displayFormat = QStringLiteral("$#,##0.00");
    component->alignment = TextAlignment::Right;
    component->font.bold = true;
    return component;
}

} // namespace

// Expects a report without groups, since it adds its own. The page is kept low to force page
// breaks: 100 less margins of 10, header of 12 and footer of 6 leaves 72 for the other bands.
// Sixteen rows take 80, the department bands 70, the branch bands 36 and the summary 8, 194 in
// all, so at least three pages.
void buildListing(Report &report)
{
    report.name = QStringLiteral("Staff listing");
    report.documentName = QStringLiteral("Staff listing");
    report.page.paperName = QStringLiteral("Custom");
    // A width of 150 less two margins of 5 leaves 140, where the title line, the row shading and
    // the page number end. Changing the paper or margins means moving these too.
    report.page.paperSize = QSizeF(150, 100);
    report.page.margins = QMarginsF(5, 5, 5, 5);
    report.printDateTime = printDate();

    report.pageHeader.height = 12;
    Component *title = add(report.pageHeader, ComponentKind::Label, QStringLiteral("lblPageTitle"), {0, 0, 80, 5});
    title->text = QStringLiteral("Staff by branch");
    title->font.bold = true;
    title->font.pointSize = 11;
    Component *pages = add(report.pageHeader, ComponentKind::SystemVariable, QStringLiteral("lblPageNum"), {100, 0, 40, 5});
    pages->variable = SystemVariableKind::PageNOfM;
    pages->alignment = TextAlignment::Right;
    Component *date = add(report.pageHeader, ComponentKind::SystemVariable, QStringLiteral("lblDateText"), {100, 5, 40, 4});
    date->variable = SystemVariableKind::PrintDate;
    date->displayFormat = QStringLiteral("dd/mm/yyyy");
    date->alignment = TextAlignment::Right;
    date->font.pointSize = 8;
    add(report.pageHeader, ComponentKind::Line, QStringLiteral("colTitleLine"), {0, 11, 140, 1});

    Group *branch = report.addGroup(QStringLiteral("Branch"));
    branch->breakField = QStringLiteral("Branch");
    branch->header.height = 6;
    data(branch->header, ComponentKind::DBText, QStringLiteral("grouplabel1"), QStringLiteral("Branch"), {0, 1, 60, 4}, 1)->font.bold = true;
    branch->footer.height = 6;
    Component *branchCaption = add(branch->footer, ComponentKind::Label, QStringLiteral("lblBranchTotal"), {60, 1, 30, 4});
    branchCaption->text = QStringLiteral("Branch total");
    branchCaption->font.pointSize = 8;
    branchCaption->save = true;
    branchCaption->saveOrder = 1;
    // For the sixteen rows the North total is $6,864.18, and the figure starts again at South.
    total(branch->footer, QStringLiteral("groupCalc5_1"), QStringLiteral("Branch"), {100, 1, 30, 4}, 2);

    Group *department = report.addGroup(QStringLiteral("Department"));
    department->breakField = QStringLiteral("Department");
    department->header.height = 5;
    data(department->header, ComponentKind::DBText, QStringLiteral("grouplabel2"), QStringLiteral("Department"), {4, 0.5, 60, 4}, 1);
    department->footer.height = 5;
    total(department->footer, QStringLiteral("groupCalc5_2"), QStringLiteral("Department"), {100, 0.5, 30, 4}, 1);
    // Counts records, so it needs no field.
    Component *count = data(department->footer, ComponentKind::DBCalc, QStringLiteral("groupCount_2"), QString(), {131, 0.5, 9, 4}, 2);
    count->calc = CalcKind::Count;
    count->resetGroup = QStringLiteral("Department");
    count->alignment = TextAlignment::Right;

    report.detail.height = 5;
    // Added before the texts of the band because components are painted in the order they were
    // added; later it would cover them.
    Component *shade = add(report.detail, ComponentKind::Shape, QStringLiteral("shapeDetail"), {0, 0, 140, 5});
    shade->noPen = true;
    shade->brushColor = QColor(0xC1, 0xFF, 0xC1);
    shade->stretchWithBand = true;
    shade->onPrintHandler = QStringLiteral("TFReport.shapeDetailPrint");
    // The component holds just the handler's name, and the function is bound to the report under
    // that name. It sets visible both ways because one shape serves all rows: if it only hid
    // itself, it would stay hidden after record 1.
    report.bindComponentHandler(shade->onPrintHandler, [](Component &component, const PrintContext &context) {
        component.visible = context.recordNumber % 2 == 0;
    });
    data(report.detail, ComponentKind::DBText, QStringLiteral("varlabel1"), QStringLiteral("Code"), {8, 0.5, 12, 4}, 1);
    data(report.detail, ComponentKind::DBText, QStringLiteral("varlabel2"), QStringLiteral("FullName"), {22, 0.5, 45, 4}, 2);
    data(report.detail, ComponentKind::DBText, QStringLiteral("varlabel3"), QStringLiteral("StartDate"), {68, 0.5, 22, 4}, 3)
        ->displayFormat = QStringLiteral("dd/mm/yyyy");
    data(report.detail, ComponentKind::DBCheckBox, QStringLiteral("checklabel4"), QStringLiteral("Active"), {92, 0.5, 3.5, 3.5}, 4);
    Component *salary = data(report.detail, ComponentKind::DBText, QStringLiteral("varlabel5"), QStringLiteral("Salary"), {100, 0.5, 30, 4}, 5);
    salary->displayFormat = QStringLiteral("$#,##0.00");
    // Code 105 has a salary of 0, so its cell prints empty, not as $0.00.
    salary->blankWhenZero = true;
    salary->alignment = TextAlignment::Right;

    report.summary.visible = true;
    report.summary.height = 8;
    Component *grand = add(report.summary, ComponentKind::Label, QStringLiteral("TotalVarLabel5"), {1, 2, 40, 4});
    grand->text = QStringLiteral("GRAND TOTAL");
    grand->font.pointSize = 8;
    grand->save = true;
    grand->saveOrder = 1;
    // With no reset group this adds up all sixteen rows: $17,831.83.
    total(report.summary, QStringLiteral("TotalVarCalc5"), QString(), {100, 2, 30, 4}, 2);

    report.pageFooter.height = 6;
    Component *number = add(report.pageFooter, ComponentKind::SystemVariable, QStringLiteral("lblPage"), {0, 1, 20, 4});
    number->variable = SystemVariableKind::PageNumber;
    number->font.pointSize = 8;
    Component *company = add(report.pageFooter, ComponentKind::Label, QStringLiteral("lblCompanyName"), {40, 1, 60, 4});
    company->text = QStringLiteral("Example Pty Ltd");
    company->alignment = TextAlignment::Centre;
    company->font.pointSize = 8;
}

} // namespace ReportFixture
