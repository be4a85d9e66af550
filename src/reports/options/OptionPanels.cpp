// The interpreter of the option panel table: builds a panel's controls and applies its choices.
#include "OptionPanels.h"

#include "reports/fields/FieldGrid.h"
#include "reports/viewer/OptionChoices.h"

#include "engine/Field.h"
#include "foundation/DateRoutines.h"

#include <QRegularExpression>
#include <QVariant>

namespace ReportOptions {

namespace {

// One '|' segment of an alias spec: a table and the fields named after its colon.
struct Part
{
    QString table;
    QStringList fields;
};

// "Staff.dat:FullName|Passport.dat:Name" in its parts.
QList<Part> aliasParts(const QString &spec)
{
    QList<Part> parts;
    // Empty segments are dropped, so an empty spec gives no parts at all; the hazard group of
    // report 6012 relies on this when its click list stands in for the fields.
    for (const QString &segment : spec.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const int colon = segment.indexOf(QLatin1Char(':'));
        parts << Part{segment.left(colon), segment.mid(colon + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)};
    }
    return parts;
}

// Returns one caption for each field of the spec, in spec order, so that a caption's position also
// identifies the field in fieldsOf().
QStringList aliasesOf(const QString &spec, const OptionContext &context)
{
    QStringList captions;
    for (const Part &part : aliasParts(spec)) {
        const QStringList found = context.aliases ? context.aliases(part.table, part.fields.join(QLatin1Char(';')))
                                                  : QStringList();
        // If the lookup is not set or returns a different number of captions than fields, the
        // field names of that part are shown instead. That keeps the count right: one missing
        // caption would otherwise shift every later item onto the wrong field.
        captions << (found.size() == part.fields.size() ? found : part.fields);
    }
    return captions;
}

QStringList fieldsOf(const QString &spec)
{
    QStringList fields;
    for (const Part &part : aliasParts(spec))
        fields << part.fields;
    return fields;
}

// "All;{1} Only" with the aliases put in.
QStringList expandItems(const GroupDef &group, const OptionContext &context)
{
    QString items = group.items;
    const QStringList captions = aliasesOf(group.aliases, context);
    // Placeholders count from 1 while the list counts from 0. They are filled in before the text
    // is split at ';', so a caption must not contain a semicolon or it would become two items.
    for (qsizetype i = captions.size(); i >= 1; --i)
        items.replace(QStringLiteral("{%1}").arg(i), captions.at(i - 1));
    return items.split(QLatin1Char(';'));
}

// Gives the fields behind the items of a group-by group, without an entry for "None": item i is
// name i - 1. The level fields come last, just as buildPanel() puts the level captions last.
QStringList clickList(const GroupDef &group, const OptionContext &context)
{
    QStringList names = group.clickList.isEmpty() ? fieldsOf(group.aliases)
                                                  : group.clickList.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (group.levels)
        names << context.levelFields;
    return names;
}

QString dateText(const QDate &date)
{
    return TovrinCommon::DateToDMYText(TovrinCommon::DateOnly(date));
}

// The value with its date words and the user worked out for today.
QString expand(const QString &value, const OptionContext &context, int item)
{
    // Ordinary values such as "True" or "Married" leave here, before any date is worked out.
    if (!value.startsWith(QLatin1Char('{')))
        return value;
    using namespace TovrinCommon;
    const QDateTime today = DateOnly(context.today);
    const QDateTime yearAgo = today.addDays(-365);
    // Going through a real date carries the year along: on 15 December 2024 this is 1 January
    // 2025, so {nextMonth} gives 1 and {nextMonthYear} gives 2025.
    const QDate nextMonth = QDate(context.today.year(), context.today.month(), 1).addMonths(1);
    // The range depends on the clicked item, so it means something only for a period group; the
    // other words do not read it.
    const DateRange period = periodRange(item, context.today);
    // The functions capture locals by reference, which is fine because they run before this call
    // returns, and only the matching one runs.
    const QList<QPair<const char *, std::function<QString()>>> words = {
        {"{today}", [&] { return dateText(context.today); }},
        {"{user}", [&] { return context.userCode; }},
        {"{calStart}", [&] { return dateText(StartYear(today).date()); }},
        {"{calEnd}", [&] { return dateText(EndYear(today).date()); }},
        {"{finStart}", [&] { return dateText(StartFinancialYear(today).date()); }},
        {"{finEnd}", [&] { return dateText(EndFinancialYear(today).date()); }},
        {"{prevCalStart}", [&] { return dateText(StartYear(yearAgo).date()); }},
        {"{prevCalEnd}", [&] { return dateText(EndYear(yearAgo).date()); }},
        {"{prevFinStart}", [&] { return dateText(StartFinancialYear(yearAgo).date()); }},
        {"{prevFinEnd}", [&] { return dateText(EndFinancialYear(yearAgo).date()); }},
        {"{yearEnd}", [&] { return dateText(EndYear(today).date()); }},
        {"{nextMonth}", [&] { return QString::number(nextMonth.month()); }},
        {"{nextMonthYear}", [&] { return QString::number(nextMonth.year()); }},
        {"{thisMonth}", [&] { return QString::number(context.today.month()); }},
        {"{periodStart}", [&] { return dateText(period.start); }},
        {"{periodEnd}", [&] { return dateText(period.end); }},
    };
    // The word must be the whole value. Text that opens with a brace but matches no entry is
    // handed back unchanged.
    for (const auto &[word, make] : words)
        if (value == QLatin1String(word))
            return make();
    return value;
}

// The shared groups' choices on their field, as action lists.
QList<ChoiceActions> choicesOf(const GroupDef &group)
{
    const QString f = group.field;
    const auto set = [&f](const char *op1, const char *value1, const char *andOr = "", const char *op2 = "",
                          const char *value2 = "") {
        return FieldAction{ActionKind::Set, f, QLatin1String(op1), QLatin1String(value1), QLatin1String(andOr),
                           QLatin1String(op2), QLatin1String(value2)};
    };
    // Item 0 of the shared groups is "All", which removes the criterion from the field.
    const ChoiceActions none{FieldAction{ActionKind::Clear, f, {}, {}, {}, {}, {}}};
    const auto range = [&set](const char *start, const char *end) {
        return ChoiceActions{set(">=", start, "AND", "<=", end)};
    };
    // The position in each list must agree with the item labels that buildPanel() gives the same
    // kind, because the clicked item is used directly as the index.
    switch (group.kind) {
    case GroupKind::Plain:
        return group.choices;
    case GroupKind::Active:
        return {none, {set("=", "True")}};
    case GroupKind::Expiry:
        // "Current" also accepts an empty expiry date, through the OR half. "Expires Next Month"
        // compares month and year separately: on 15 December 2024 they are 1 and 2025.
        return {none,
                {set(">=", "{today}", "OR", "=", "")},
                {set("[M]", "{nextMonth}", "AND", "[Y]", "{nextMonthYear}")},
                range("{today}", "{yearEnd}")};
    case GroupKind::Month:
        return {none, {set("=", "{nextMonth}")}, {set(">=", "{thisMonth}")}};
    case GroupKind::Year:
        return {none, range("{calStart}", "{calEnd}"), range("{finStart}", "{finEnd}"),
                range("{prevCalStart}", "{prevCalEnd}"), range("{prevFinStart}", "{prevFinEnd}")};
    case GroupKind::Period: {
        QList<ChoiceActions> choices{none};
        // The choices are all alike; the loop only supplies one for each period. Which dates they
        // stand for is decided in expand(), from the item number that apply() passes on.
        for (int item = ThisWeek; item <= NextYear; ++item)
            choices << range("{periodStart}", "{periodEnd}");
        return choices;
    }
    case GroupKind::IssueType: {
        const auto display = [&f](bool on) {
            return FieldAction{on ? ActionKind::Show : ActionKind::Hide, f, {}, {}, {}, {}, {}};
        };
        // A single type needs no type field, so items 1 and 2 hide it and "All" shows it again.
        // Hiding comes after the criterion is set and passes keep() for it, so the criterion is
        // not overwritten.
        return {{none.first(), display(true)}, {set("=", "G"), display(false)}, {set("=", "C"), display(false)}};
    }
    default:
        return {};
    }
}

// Stands in the operator and value arguments of SetFieldOptions when a change concerns only
// display, sorting or grouping. Clear passes empty strings there instead.
const QString &keep()
{
    return ReportFieldGrid::Keep;
}

void apply(const FieldAction &action, const OptionContext &context, int item)
{
    ReportFieldGrid &grid = *context.grid;
    Engine::MemTable &rows = grid.table();
    // The lookup also moves the table to the field's row, which the read of SortOrder below
    // depends on.
    if (!rows.locate(QStringLiteral("FieldName"), action.field, Engine::LocateOption::CaseInsensitive))
        return; // a field the report lacks is passed over
    // A criterion leaves the field's place in the sort as it is.
    const int sortOrder = rows.fieldByName(QStringLiteral("SortOrder"))->asInteger();
    const QVariant none;
    switch (action.kind) {
    case ActionKind::Set: {
        // Both values are expanded with the same item, so the start and end of a period come from
        // one range.
        const QString value1 = expand(action.value1, context, item), value2 = expand(action.value2, context, item);
        grid.SetFieldOptions(action.field, -1, sortOrder, none, none, none, none, action.op1, value1, action.andOr,
                             action.op2, value2);
        break;
    }
    case ActionKind::Clear:
        grid.SetFieldOptions(action.field, -1, sortOrder, none, none, none, none, QString(), QString(), QString(),
                             QString(), QString());
        break;
    case ActionKind::Show:
    case ActionKind::Hide:
        grid.SetFieldOptions(action.field, -1, sortOrder, action.kind == ActionKind::Show, none, none, none, keep(),
                             keep(), keep(), keep(), keep());
        break;
    case ActionKind::SortFirst:
        // Puts the field first in the sort with grouping off, while groupField() writes the same
        // sort order with grouping on.
        grid.SetFieldOptions(action.field, -1, 1, none, none, false, none, keep(), keep(), keep(), keep(), keep());
        break;
    }
}

// A grouped field gets sort order 1 and an ungrouped one 0. The criterion arguments are keep(), so
// changing the grouping does not reset a filter chosen in another group.
void groupField(ReportFieldGrid &grid, const QString &field, bool on)
{
    grid.SetFieldOptions(field, -1, on ? 1 : 0, QVariant(), QVariant(), on, QVariant(), keep(), keep(), keep(),
                         keep(), keep());
}

// Item 0 ungroups the whole list, item i groups by its i-th name and ungroups the others.
void groupByList(const QStringList &names, int item, const OptionContext &context)
{
    // The others are ungrouped first and the chosen field is written last. If a name occurs twice,
    // as in A, B, A with item 1, the second A is switched off before the first is switched on, and
    // A ends up grouped.
    for (int i = 0; i < names.size(); ++i)
        if (i != item - 1)
            groupField(*context.grid, names.at(i), false);
    if (item >= 1 && item <= names.size())
        groupField(*context.grid, names.at(item - 1), true);
}

// Returns false only for a levels-only group, telling applyClick() to use the level fields; true
// means the click has been dealt with.
bool applyGroup(const GroupDef &group, int item, const OptionContext &context)
{
    if (group.kind == GroupKind::LevelsOnly)
        return false;
    if (group.kind == GroupKind::GroupBy) {
        const QStringList names = clickList(group, context);
        // For sort items the whole list is ungrouped first, which resets the sort orders, and then
        // the chosen field alone is put first. In report 515, item 2 sorts by BirthDate without
        // grouping.
        if (item >= 1 && item <= group.sortItems) {
            groupByList(names, 0, context);
            apply({ActionKind::SortFirst, names.value(item - 1), {}, {}, {}, {}, {}}, context, item);
        } else {
            groupByList(names, item, context);
        }
        return true;
    }
    // value() returns a copy that the loop keeps alive after the list from choicesOf() is gone; a
    // reference from at() would dangle. An item out of range gives an empty list and changes
    // nothing.
    for (const FieldAction &action : choicesOf(group).value(item))
        apply(action, context, item);
    return true;
}

} // namespace

// Describes the panel without touching the grid. A report with no entry in the table still gets a
// level group when the context has level captions.
PanelSpec buildPanel(int report, const OptionContext &context)
{
    PanelSpec spec;
    bool levelsOffered = false;
    const QString firstLevel = context.levelCaptions.value(0);
    if (const PanelDef *panel = panelOf(report)) {
        levelsOffered = panel->levelsFlag;
        for (const GroupDef &group : panel->groups) {
            RadioSpec radio;
            radio.number = group.number;
            radio.caption = group.caption;
            radio.defaultItem = group.defaultItem;
            switch (group.kind) {
            case GroupKind::GroupBy:
                // "None" takes position 0, which is why the click code subtracts 1. Without
                // aliases the group's own fixed items are used.
                radio.items = QStringList{QStringLiteral("None")}
                              << (group.aliases.isEmpty() ? group.items.split(QLatin1Char(';'))
                                                          : aliasesOf(group.aliases, context));
                if (group.levels)
                    radio.items << context.levelCaptions;
                break;
            case GroupKind::LevelsOnly:
                radio.items = QStringList{QStringLiteral("None")} << context.levelCaptions;
                break;
            case GroupKind::Expiry:
                radio.items = QStringLiteral("All;Current;Expires Next Month;Expires By End of Year").split(QLatin1Char(';'));
                break;
            case GroupKind::Month:
                radio.items = QStringLiteral("All;Next Month;To End Of Year").split(QLatin1Char(';'));
                break;
            case GroupKind::Period:
                radio.items = periodItems().split(QLatin1Char(';'));
                break;
            case GroupKind::Year:
                radio.items = yearChoiceItems().split(QLatin1Char(';'));
                break;
            case GroupKind::IssueType: {
                const auto tab = [&context](int t) { return context.tabCaption ? context.tabCaption(4, t) : QString(); };
                // The group has a single alias, which serves as its caption; the item labels come
                // from the tab captions and are empty in that part when no lookup is set.
                radio.caption = aliasesOf(group.aliases, context).value(0);
                radio.items = {QStringLiteral("All"), tab(1) + QStringLiteral(" Items Only"), tab(2) + QStringLiteral(" Only")};
                radio.issueType = true;
                break;
            }
            default:
                radio.items = expandItems(group, context);
            }
            // A group whose items include the first level caption already offers the levels, so no
            // generic group is needed. Period, year and issue type groups are left out of this
            // test, so a level caption that equals one of their labels does not count.
            const bool counted = group.kind != GroupKind::Period && group.kind != GroupKind::Year
                                 && group.kind != GroupKind::IssueType;
            if (counted && !firstLevel.isEmpty() && radio.items.contains(firstLevel))
                levelsOffered = true;
            spec.groups << radio;
        }
        // Taken by value, because the text may be replaced below and the table is shared by every
        // call.
        for (PlacedDef placed : panel->placed) {
            // A label with a colon is an alias spec, so "AreaTimesheet.dat:PeriodStart" turns into
            // that field's caption, while "As of Date" stays as written.
            if (!placed.datePicker && placed.text.contains(QLatin1Char(':')))
                placed.text = aliasesOf(placed.text, context).value(0);
            spec.placed << placed;
        }
    }
    if (!context.levelCaptions.isEmpty() && !levelsOffered) {
        int n = 1;
        const auto taken = [&spec](int number) {
            for (const RadioSpec &radio : spec.groups)
                if (radio.number == number)
                    return true;
            return false;
        };
        // Takes the lowest number no group uses: 1 for report 724, whose only group is 99, and 3
        // for report 535, which uses 1 and 2.
        while (taken(n))
            ++n;
        spec.genericGroup = n;
        spec.groups << RadioSpec{n, QStringLiteral("Group By"), QStringList{QStringLiteral("None")} << context.levelCaptions,
                                 0, false};
    }
    return spec;
}

// Applies one clicked item to the grid. A number that the panel does not define, such as that of
// the generic group, falls through to the level fields; false means there was nothing to apply.
bool applyClick(int report, int groupNumber, int item, const OptionContext &context)
{
    if (const PanelDef *panel = panelOf(report)) {
        for (const GroupDef &group : panel->groups) {
            // 540 takes any of its groups as its group-by list.
            if (group.number == groupNumber || (report == 540 && group.kind == GroupKind::GroupBy)) {
                if (applyGroup(group, item, context))
                    return true;
                // Reached when applyGroup() declines a levels-only group; the search stops and the
                // level fields below take the click.
                break;
            }
        }
    }
    if (context.levelFields.isEmpty())
        return false;
    groupByList(context.levelFields, item, context);
    return true;
}

// Writes a picked date as criteria. Blank text clears them; unreadable text or an unknown picker
// returns false and leaves the grid alone.
bool applyDate(int report, const QString &picker, const QString &text, const OptionContext &context)
{
    QDate date;
    if (!text.trimmed().isEmpty()) {
        const QString typed = text.trimmed();
        // The picker's own "d/m/yyyy", ISO, or the program's date text ("5-MAR-2024").
        for (const char *format : {"d/M/yyyy", "yyyy-MM-dd"})
            if (!date.isValid())
                date = QDate::fromString(typed, QLatin1String(format));
        // Lets only day, month letters and year through to ParseDateText: "5-MAR-2024" passes,
        // whereas "5-3-2024" does not and is refused.
        static const QRegularExpression dateWords(QStringLiteral("^\\d{1,2}-[A-Za-z]{3,}-\\d{2,4}$"));
        if (!date.isValid() && dateWords.match(typed).hasMatch())
            date = TovrinCommon::ParseDateText(typed);
        if (!date.isValid())
            return false;
    }
    const QString d = date.isValid() ? dateText(date) : QString();
    // The second value is always empty, so an op2 of "=" adds "or the field is blank" to the
    // criterion.
    const auto criterion = [&](const char *field, const char *op1, const char *andOr = "", const char *op2 = "") {
        FieldAction action{ActionKind::Set, QLatin1String(field), QLatin1String(op1), d, QLatin1String(andOr),
                           QLatin1String(op2), QString()};
        if (!date.isValid())
            action.kind = ActionKind::Clear;
        apply(action, context, 0);
    };
    // Selects what was in force on the date: with 1 July 2024, records effective by that day that
    // expire on it or later, or have no expiry date.
    if (report == 3000 && picker == QLatin1String("optDBDate1")) {
        criterion("EffectiveDate", "<=");
        criterion("ExpiryDate", ">=", "OR", "=");
    } else if (report == 6432 && picker == QLatin1String("PeriodStart")) {
        criterion("PeriodStart", ">=");
    } else if (report == 6432 && picker == QLatin1String("PeriodEnd")) {
        criterion("PeriodEnd", "<=");
    } else {
        return false;
    }
    return true;
}

} // namespace ReportOptions
