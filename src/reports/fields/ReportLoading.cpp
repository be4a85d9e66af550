/*
 * Turns a stored report's rows back into screen state: readReportSettings maps one row to a plain
 * settings struct, and ChooseAutoFields walks the field rows and writes them into the grid's
 * table. A missing text becomes "Default" or an option's value, while a missing display flag may
 * stay empty for the layout to resolve. ChooseAutoFields gathers the orders it meets and hands
 * them to ReAssignFieldOrder, which has to run last because it numbers the remaining rows around
 * them.
 */
#include "ReportLoading.h"

#include "FieldGrid.h"

#include "engine/DataSet.h"
#include "engine/Field.h"
#include "screens/main/TFMain.h"

#include <QSet>
#include <QVariant>

namespace ReportLoading {

namespace {

// Only an empty text is replaced; a text of blanks counts as a value.
QString orDefault(const QString &text, const QString &fallback = QStringLiteral("Default"))
{
    return text.isEmpty() ? fallback : text;
}

// A null field gives an invalid QVariant instead of false, so the receiver can tell "no value"
// from "off".
QVariant boolOrKeep(const Engine::Field *field)
{
    return field->isNull() ? QVariant() : QVariant(field->asBoolean());
}

} // namespace

ReportSettings readReportSettings(const Engine::DataSet &report)
{
    const TFMain::Values &options = TFMain::values();
    // Both lambdas use the field at once without a check, so each name passed must be a field of
    // the row.
    const auto text = [&report](const char *name) { return report.fieldByName(QLatin1String(name))->asString(); };
    const auto flag = [&report](const char *name) -> std::optional<bool> {
        const Engine::Field *field = report.fieldByName(QLatin1String(name));
        return field->isNull() ? std::nullopt : std::optional<bool>(field->asBoolean());
    };
    ReportSettings s;
    s.title = text("Title");
    s.titleAlign = orDefault(text("TitleAlign"));
    s.dateAlign = orDefault(text("DateAlign"));
    s.pageAlign = orDefault(text("PageAlign"));
    s.companyAlign = orDefault(text("CompanyAlign"));
    s.dateFlag = flag("DateDisplay");
    s.pageFlag = flag("PageDisplay");
    s.companyFlag = flag("CompanyDisplay");
    s.iconFlag = flag("IconDisplay");
    // The icon flag takes its option here; the date, page and company flags stay empty when the
    // row has none, and the layout's positionCode resolves them.
    if (!s.iconFlag)
        s.iconFlag = options.IconFlag;
    // Three levels: the row's text, the option's text, then the built-in word. An empty DateText
    // with the option "Printed" gives "Printed"; with both empty it gives "Date:".
    s.dateText = orDefault(text("DateText"), orDefault(options.DateText, QStringLiteral("Date:")));
    s.pageText = orDefault(text("PageText"), orDefault(options.PageText, QStringLiteral("Page:")));
    // There is no built-in word here, so the company text can end up empty.
    s.companyText = orDefault(text("CompanyText"), options.CompanyText);
    s.dateFormat = orDefault(text("FormatDate"));
    s.moneyFormat = orDefault(text("FormatMoney"));
    s.numberFormat = orDefault(text("FormatNumber"));
    s.floatFormat = orDefault(text("FormatFloat"));
    s.printer = orDefault(text("Printer"));
    s.paper = orDefault(text("PrinterPage"));
    s.orientation = orDefault(text("PrinterOrientation"));
    // value_or replaces only a missing value: a stored false wins over an option that is true.
    s.alternateRow = flag("AlternateRow").value_or(options.AlternateRow);
    s.richTextAsImage = flag("RichTextAsImage").value_or(options.RichTextAsImage);
    return s;
}

void ChooseAutoFields(ReportFieldGrid &grid, Engine::DataSet &fieldRows, const QStringList &levelFields,
                      bool settingsClear)
{
    if (!settingsClear)
        grid.ClearFields();
    // Another report's sorted and grouped fields never carry over.
    grid.sortList().clear();
    grid.groupList().clear();
    Engine::MemTable &rows = grid.table();
    int highest = 0;
    QList<int> savedOrders;
    QSet<QString> saved;
    const auto field = [&fieldRows](const char *name) { return fieldRows.fieldByName(QLatin1String(name)); };
    for (fieldRows.first(); !fieldRows.eof(); fieldRows.next()) {
        const QString name = field("FieldName")->asString();
        // The match also places the grid's table on that row, which the edit below depends on. A
        // row passed over here adds nothing to highest or savedOrders.
        if (!rows.locate(QStringLiteral("FieldName"), name, Engine::LocateOption::CaseInsensitive))
            continue;
        const int order = field("Order")->asInteger();
        grid.SetFieldOptions(name, order, field("SortOrder")->asInteger(), boolOrKeep(field("Display")),
                             boolOrKeep(field("Total")), boolOrKeep(field("Group")), boolOrKeep(field("PageBreak")),
                             field("Op1")->asString(), field("Crit1")->asString(), field("AndOr")->asString(),
                             field("Op2")->asString(), field("Crit2")->asString());
        rows.edit();
        const QList<QPair<const char *, const char *>> definitions = {
            {"defTitle", "Title"}, {"defWidth", "Width"}, {"defFormat", "Format"}, {"defCaseSens", "CaseSens"}};
        for (const auto &[to, from] : definitions)
            rows.fieldByName(QLatin1String(to))->setValue(field(from)->value());
        rows.post();
        highest = qMax(highest, order);
        savedOrders << order;
        // Names are kept in upper case so that the level check below ignores case, as locate does.
        saved.insert(name.toUpper());
    }
    int added = 0;
    // Numbers run on without gaps: with highest 5 and levels A, B, C of which B is saved, A gets 6
    // and C gets 7.
    for (const QString &level : levelFields) {
        if (saved.contains(level.toUpper()))
            continue;
        ++added;
        grid.SetFieldOptions(level, highest + added, 0, false, false, false, false, QString(), QString(), QString(),
                             QString(), QString());
    }
    // The whole level count is reserved, saved levels included, so in that example 6 to 8 are held
    // back although only 6 and 7 are taken.
    ReAssignFieldOrder(grid, highest, int(levelFields.size()), savedOrders);
}

// With saved orders 1, 2 and 5, highest 5 and reserved 2, the rows without an order get 3, 4, 8, 9
// and so on.
void ReAssignFieldOrder(ReportFieldGrid &grid, int highest, int reserved, const QList<int> &savedOrders)
{
    Engine::MemTable &rows = grid.table();
    const QSet<int> used(savedOrders.begin(), savedOrders.end());
    // The callback sees a row as a plain list, so the column is addressed by its index.
    const int order = rows.fieldByName(QStringLiteral("Order"))->index();
    int next = 0;
    grid.rewriteRows([&](QVariantList &row) {
        // Zero, negative and null orders all count as missing; a row with a positive order is left
        // as it is.
        if (row.at(order).toInt() > 0)
            return false;
        // next lives outside the callback and only grows, so no two rows are given the same
        // number.
        do
            ++next;
        while (used.contains(next) || (next > highest && next <= highest + reserved));
        row[order] = next;
        return true;
    });
    rows.first();
}

} // namespace ReportLoading
