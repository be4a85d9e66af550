/*
 * Builds the SQL that fills ChartAll for a graph, from the graph's declaration and the viewer's
 * choices. CreateChartAll picks the declared item and measure, gathers them in a Build and hands
 * it to dateStatement for a date axis or asOfStatement for the rest, which passes interval bands
 * on to bandStatement. Each of these fills Select values that written() turns into text, and sets
 * flags in the ChartRequest on the way. enter() must therefore set the defaults first, and the
 * members that mirror the request are copied only after the statement is built.
 */
#include "GraphCustom.h"

#include "GraphDeclarations.h"
#include "LocationKeys.h"

#include "graphs/time/TimeLabels.h"
#include "shared/catalogue/CodeLists.h"

#include <QStringList>

#include <algorithm>
#include <functional>

using namespace GraphDeclarations;

namespace {

// Two quote characters of SQL, not an empty C++ text: the column still needs an expression before
// its AS.
const QString Empty = QStringLiteral(R"("")");

// One column of the select list: an expression and its name; an unnamed column has none, and a
// labelled legend carries its "n AS QUERYTYPE," in the expression.
struct Column
{
    QString expression;
    QString name;
};

struct Select
{
    QList<Column> columns;
    // Set for one select per statement, the first, even in a union.
    bool into = false;
    QString from;
    QStringList joins;
    QString where;
    // Has to be filled, because written() puts out the GROUP BY line without a test.
    QString groupBy;
    QString having;
};

QString written(const Select &select)
{
    QStringList list;
    for (const Column &column : select.columns)
        list << (column.name.isEmpty() ? column.expression : column.expression + QStringLiteral(" AS ") + column.name);
    QStringList lines{QStringLiteral("SELECT ") + list.join(QStringLiteral(", "))};
    if (select.into)
        lines << QStringLiteral("INTO MEMORY ChartAll");
    lines << QStringLiteral("FROM ") + select.from;
    for (const QString &join : select.joins)
        if (!join.isEmpty())
            lines << join;
    // No keyword is added here, so what CheckWhere returns must already be a whole WHERE line. The
    // having text below likewise brings its own keyword.
    const QString where = GraphTime::CheckWhere(select.where);
    if (!where.isEmpty())
        lines << where;
    lines << QStringLiteral("GROUP BY ") + select.groupBy;
    if (!select.having.trimmed().isEmpty())
        lines << select.having;
    return lines.join(QLatin1Char('\n'));
}

QString conditions(std::initializer_list<QString> parts)
{
    // Parts may be empty, such as a missing date range; they are handed to WhereAdd like the
    // others, in the order given.
    QString where;
    for (const QString &part : parts)
        where = GraphTime::WhereAdd(where, part);
    return where;
}

QList<Column> unnamed(const char *extra)
{
    QList<Column> columns;
    // Splitting an empty text would give one empty column and a stray comma in the select list.
    // The split is at every comma, so an aggregate in the declaration cannot contain one itself.
    if (*extra)
        for (const QString &aggregate : QString::fromUtf8(extra).split(QLatin1Char(',')))
            columns << Column{aggregate, QString()};
    return columns;
}

// What one build works from: the declaration, the choices and the pieces they give.
struct Build
{
    const Declaration &declaration;
    const GraphChoices &choices;
    ChartRequest &request;
    // Null when no primary choice applies; it points into the declaration.
    const Item *item = nullptr;
    // Must be set before y() or having() is called.
    const Measure *measure = nullptr;
    QString p;       // P, empty without a primary choice
    QString base;    // the base condition
    // True when a secondary location level is chosen, which brings location keys into the
    // statement.
    bool level = false;

    QString y() const { return QString::fromUtf8(measure->y); }
    QString having() const { return QString::fromUtf8(measure->having); }
    QStringList joins() const
    {
        // With a location level, an item's levelJoin replaces both its ordinary join and the staff
        // join. Empty entries in the returned lists are dropped by written().
        if (level && item && *item->levelJoin)
            return {QString::fromUtf8(declaration.fixedJoin), QString::fromUtf8(item->levelJoin)};
        const bool staff = declaration.staffJoinAlways || level;
        return {QString::fromUtf8(declaration.fixedJoin), item ? QString::fromUtf8(item->join) : QString(),
                staff ? QString::fromUtf8(declaration.staffJoin) : QString()};
    }
    LocationKeys::Keys keys(bool withPrimary) const
    {
        // Without the primary, the key builder gets an empty text in its place.
        return LocationKeys::BuildLocationKeys(choices, withPrimary ? p : QString(), declaration.terminated);
    }
};

QString primaryExpression(const Item &item, const Declaration &declaration, const GraphChoices &choices)
{
    const QString column = QString::fromUtf8(item.p);
    // Only the first part's date column counts here; a declaration without parts gives an empty
    // text.
    const QString date = declaration.parts.empty() ? QString() : QString::fromUtf8(declaration.parts.front().dateColumn);
    switch (item.band) {
    case Band::None:
        return column;
    case Band::OfExtra:
        // The choice counts from 0 and the interval codes used here from 4: choice 0 gives 4,
        // choice 1 gives 5.
        return GraphTime::GetTimeAsOfSQL(column, QString(), false, choices.primaryOther + 4);
    case Band::OfInterval:
        return GraphTime::GetTimeAsOfSQL(column, QString(), false, choices.interval);
    case Band::OfExtraAtDate:
        return GraphTime::GetTimeAsOfSQL(column, date, false, choices.primaryOther + 4);
    case Band::YearsAtDate:
        return GraphTime::GetTimeAsOfSQL(column, date, false, GraphTime::Year);
    }
    return QString();
}

// The part label of a two-part graph: a literal per select, or computed per row.
struct PartLabel
{
    QString extra; // AS keyPrimaryExtra
    // Takes the SQL of a key and returns the SQL of that key with the part's label behind it.
    std::function<QString(const QString &)> labelled; // a series key followed by the label
};

PartLabel partLabel(const Declaration &d, const Part &part)
{
    // With a row condition a single select covers both labels and each row picks its own. For
    // condition X and pair A^B the label is A where X holds and B elsewhere.
    if (*d.rowLabelCondition) {
        const QString condition = QString::fromUtf8(d.rowLabelCondition);
        const QStringList pair = QString::fromUtf8(d.rowLabelPair).split(QLatin1Char('^'));
        // Both branches are cast to the same three-character type, so longer labels do not fit.
        const auto text = [](const QString &label) { return QStringLiteral(R"(CAST("%1" AS CHAR(3)))").arg(label); };
        // value() gives an empty text where the pair lacks a word, rather than reading past the
        // list.
        return {QStringLiteral(" IF (%1 then %2 else %3)").arg(condition, text(pair.value(0)), text(pair.value(1))),
                [condition, pair, text](const QString &key) {
                    // The key stands in both branches. All four texts go in with one arg call, so
                    // a percent sign in the key is not taken for a placeholder.
                    return QStringLiteral(R"( IF (%1 then %2 || " " || %3 else %2 || " " || %4))")
                        .arg(condition, key, text(pair.value(0)), text(pair.value(1)));
                }};
    }
    const QString label = QString::fromUtf8(part.label);
    // Without a declared suffix, key k and label A give k || " A". A declared suffix is used as it
    // stands and must bring its own space.
    const QString suffix = *part.suffix ? QString::fromUtf8(part.suffix) : QLatin1Char(' ') + label;
    return {LocationKeys::quoted(label), [suffix](const QString &key) { return key + QStringLiteral(R"( || ")") + suffix + QLatin1Char('"'); }};
}

// Shapes 1 to 4 and the two-part union: one select per part, the first into ChartAll.
QString dateStatement(Build &b)
{
    ChartRequest &request = b.request;
    // A graph is paired either by having several parts, each with its own select, or by a row
    // condition within one select.
    const bool paired = b.declaration.parts.size() > 1 || *b.declaration.rowLabelCondition;
    request.dateKeyed = true;
    request.sourceKind = b.item || b.level || paired ? ChartRequest::SeriesByDate : ChartRequest::OneByDate;
    request.secondaryOnly = b.level && !b.item;
    if (*b.declaration.rowLabelCondition) {
        request.pair = QString::fromUtf8(b.declaration.rowLabelPair);
    } else if (paired) {
        QStringList labels;
        for (const Part &part : b.declaration.parts)
            labels << QString::fromUtf8(part.label);
        // Joined with "^", the separator that CreateSource1Extra expects between the words of a
        // pair.
        request.pair = labels.join(QLatin1Char('^'));
    }
    const LocationKeys::Keys keys = b.level ? b.keys(true) : LocationKeys::Keys();
    QStringList selects;
    for (const Part &part : b.declaration.parts) {
        const QString d = QString::fromUtf8(part.dateColumn);
        const QString range = GraphTime::GetDateWHERE(d, b.choices.dates);
        Select select;
        // The list is still empty on the first pass only, so just the first select of the union
        // names ChartAll.
        select.into = selects.isEmpty();
        select.from = QString::fromUtf8(b.declaration.table);
        select.joins = b.joins();
        // When the dates give no range, the part's own noRange condition stands in for it.
        select.where = conditions({b.base, keys.filter, QString::fromUtf8(part.condition),
                                   range.isEmpty() ? QString::fromUtf8(part.noRange) : range});
        select.having = b.having();
        // The true asks for the labelled form, which brings the QUERYTYPE column with it; the
        // series key further down uses false to get the label alone.
        const Column legend{GraphTime::GetDateSQL(d, b.choices.interval, true), QStringLiteral("legend")};
        // The 0 only creates the xaxis column; TimeAxisFill writes the real numbers later. key1
        // holds the date itself, so the rows sort by time and not by label text.
        const Column measures[] = {{b.y(), QStringLiteral("yaxis")}, {QStringLiteral("0"), QStringLiteral("xaxis")},
                                   {d, QStringLiteral("key1")}};
        QString series, primary, secondary = Empty;
        if (b.level) {
            series = keys.combined;
            primary = b.item ? b.p : Empty;
            secondary = keys.key;
        } else if (b.item) {
            series = primary = b.p;
        } else {
            // With neither item nor location level the date label serves as key. In a paired graph
            // the part's label replaces it below.
            series = primary = GraphTime::GetDateSQL(d, b.choices.interval, false);
        }
        QString extra, original;
        if (paired) {
            // The part's label follows the series key; without a series it is the key.
            const PartLabel label = partLabel(b.declaration, part);
            extra = label.extra;
            // Keeps the primary key without the part's label, which the labelled primary no longer
            // shows by itself.
            original = b.item ? b.p : Empty;
            // For primary key p and label A the series is p || " A"; with neither item nor level
            // it is just the label.
            series = b.level || b.item ? label.labelled(series) : extra;
            primary = b.item ? label.labelled(b.p) : extra;
        }
        select.columns << legend;
        // Left out for a plain single series, whose ChartAll has only keyCombined. The same
        // expression goes into both columns when it is present.
        if (b.level || b.item || paired)
            select.columns << Column{series, QStringLiteral("SecondaryCombined")};
        select.columns << measures[0] << measures[1] << measures[2] << Column{series, QStringLiteral("keyCombined")}
                       << Column{primary, QStringLiteral("keyPrimary")} << Column{secondary, QStringLiteral("keySecondary")};
        if (paired)
            select.columns << Column{extra, QStringLiteral("keyPrimaryExtra")} << Column{original, QStringLiteral("keyPrimaryOrig")};
        // Every series path groups by its series key: a series column neither grouped nor
        // aggregated would take one row's value and merge the series.
        // (A part's literal label is one value per select: the server refuses to group by it.)
        if (b.level || (paired && (b.item || *b.declaration.rowLabelCondition)))
            select.groupBy = QStringLiteral("legend, SecondaryCombined");
        else if (b.item)
            select.groupBy = QStringLiteral("legend, ") + (*b.item->grouping ? QString::fromUtf8(b.item->grouping)
                                                                               : QStringLiteral("SecondaryCombined"));
        else
            select.groupBy = QStringLiteral("legend");
        selects << written(select);
    }
    // UNION drops equal rows, but keyPrimaryExtra differs between parts with different labels, so
    // equal counts on one date both stay. The order clause stands once, after the last select, and
    // sorts the whole union.
    return selects.join(QStringLiteral("\nUNION\n")) + QStringLiteral("\nORDER BY key1");
}

// An age or service band of the staff counts: shape 5 or 7 with the band as legend and key1.
QString bandStatement(Build &b, const QString &base)
{
    ChartRequest &request = b.request;
    // b.item must be set; asOfStatement calls this only for an item with an interval band. The raw
    // column gives the band, the date filter and key1.
    const QString column = QString::fromUtf8(b.item->p);
    request.dateKeyed = true;
    // Tells the later steps that the labels are bands and not calendar dates.
    request.calendarLegend = false;
    request.sourceKind = b.level ? ChartRequest::SeriesByBand : ChartRequest::OneByBand;
    // The primary is left out of the location keys because the band is already the legend.
    const LocationKeys::Keys keys = b.level ? b.keys(false) : LocationKeys::Keys();
    Select select;
    select.into = true;
    select.from = QString::fromUtf8(b.declaration.table);
    select.joins = b.joins();
    select.where = conditions({keys.filter, base, GraphTime::GetDateWHERE(column, b.choices.dates)});
    select.having = b.having();
    select.columns << Column{GraphTime::GetTimeAsOfSQL(column, QString(), true, b.choices.interval), QStringLiteral("legend")};
    if (b.level)
        select.columns << Column{keys.key, QStringLiteral("SecondaryCombined")};
    select.columns << Column{b.y(), QStringLiteral("yaxis")} << Column{QStringLiteral("0"), QStringLiteral("xaxis")}
                   << Column{column, QStringLiteral("key1")};
    if (b.level)
        select.columns << Column{keys.key, QStringLiteral("keyCombined")};
    // For this band type b.p is the legend's band without the query type, built from the same
    // column and interval, so grouping by legend covers it.
    select.columns << Column{b.p, QStringLiteral("keyPrimary")};
    if (b.level)
        select.columns << Column{keys.key, QStringLiteral("keySecondary")};
    select.groupBy = b.level ? QStringLiteral("legend, SecondaryCombined") : QStringLiteral("legend");
    return written(select) + QStringLiteral("\nORDER BY key1");
}

// Shapes 5 to 7: the primary key as legend, location keys as series.
QString asOfStatement(Build &b)
{
    const Declaration &d = b.declaration;
    ChartRequest &request = b.request;
    // Set ahead of the band branch, so band graphs carry the flag as well.
    request.legendIsPrimary = true;
    // Only the from date enters this condition. A declaration without a start column gets none.
    const QString asOf = *d.asOfStart ? GraphTime::WhereSourceDateBetween(QString::fromUtf8(d.asOfStart),
                                                                          QString::fromUtf8(d.asOfFinish), b.choices.dates.from)
                                      : QString();
    const QString base = conditions({b.base, asOf});
    if (b.item && b.item->band == Band::OfInterval)
        return bandStatement(b, base);
    Select select;
    select.into = true;
    select.from = QString::fromUtf8(d.table);
    select.joins = b.joins();
    select.having = b.having();
    // The shapes with location keys are sorted only for Order::Always.
    bool ordered = d.order == Order::Always;
    const Column measures[] = {{b.y(), QStringLiteral("yaxis")}, {QStringLiteral("0"), QStringLiteral("xaxis")}};
    // An item is certain here, since CreateChartAll turns away an as-of graph that has neither
    // item nor level.
    if (!b.level) {
        select.where = base;
        select.columns << Column{b.p, QStringLiteral("legend")} << measures[0] << measures[1] << Column{b.p, QStringLiteral("keyPrimary")};
        select.groupBy = QStringLiteral("legend");
        // Without location keys, any setting but None sorts the legend.
        ordered = d.order != Order::None;
    } else if (!b.item) {
        // The locations themselves become the legend of one series, and the combined key fills
        // both key columns as well.
        request.secondaryOnly = true;
        request.seriesCount = 1;
        const LocationKeys::Keys keys = b.keys(false);
        select.where = conditions({keys.filter, base});
        select.columns << Column{QStringLiteral("0"), QStringLiteral("QueryType")} << Column{keys.combined, QStringLiteral("legend")}
                       << measures[0] << measures[1] << Column{keys.combined, QStringLiteral("keyCombined")}
                       << Column{keys.combined, QStringLiteral("keySecondary")};
        select.groupBy = QStringLiteral("legend");
    } else {
        // The kind says by date, yet the legend is the primary key; dateKeyed is not set in this
        // shape.
        request.sourceKind = ChartRequest::SeriesByDate;
        // The declaration decides whether the primary expression also goes into the location keys.
        const LocationKeys::Keys keys = b.keys(d.extraOnBoth);
        select.where = conditions({keys.filter, base});
        select.columns << Column{QStringLiteral("10"), QStringLiteral("QueryType")} << Column{b.p, QStringLiteral("legend")}
                       << Column{keys.key, QStringLiteral("SecondaryCombined")} << measures[0] << measures[1]
                       << Column{keys.combined, QStringLiteral("keyCombined")} << Column{b.p, QStringLiteral("keyPrimary")}
                       << Column{keys.key, QStringLiteral("keySecondary")};
        select.groupBy = QStringLiteral("legend, SecondaryCombined");
    }
    // The unnamed aggregates come last, behind the columns that are read by name.
    select.columns << unnamed(b.measure->extra);
    return written(select) + (ordered ? QStringLiteral("\nORDER BY legend") : QString());
}

} // namespace

// Clears what an earlier graph left in the members, so one object can build several graphs in
// turn. In the request only the series count and kind are reset; the builders set dateKeyed but do
// not clear it, so a new request is expected for each graph.
void GraphCustom::enter(const GraphChoices &choices, ChartRequest &request)
{
    SecondaryLevel = choices.secondaryLevel;
    ChartSourceBuilt = true;
    PrimaryLookupTable.clear();
    PrimaryLookupField.clear();
    SecondarySourceTable = QLatin1String(LocationKeys::SourceTable);
    SecondaryKeyPrefix = QLatin1String(LocationKeys::DefaultPrefix);
    SecondaryOnly = false;
    CalendarLegend = true;
    request.seriesCount = 1;
    request.sourceKind = ChartRequest::OneByDate;
}

// Returns false, with ChartSourceBuilt false and no statement written, when the choices give
// nothing to chart. On success the request holds both the chart statement and the one for the
// secondary source.
bool GraphCustom::CreateChartAll(const GraphChoices &choices, ChartRequest &request)
{
    enter(choices, request);
    const Declaration *declaration = GraphDeclarations::find(choices.graphCode);
    if (!declaration) {
        // Nothing to run: the viewer says there is no data rather than running an empty text.
        ChartSourceBuilt = false;
        return false;
    }
    // The values are matched by position, so they must follow the order of Build's members.
    Build b{*declaration, choices, request, nullptr, nullptr, QString(), QString::fromUtf8(declaration->base), false};
    b.level = SecondaryLevel > 0;
    if (declaration->areaLevels) {
        // The list is the area levels: item t charts the areas of level t + 1; none, nothing.
        if (choices.primary < 0 || declaration->items.empty()) {
            ChartSourceBuilt = false;
            return false;
        }
        // One declared item serves all area levels; the level condition tells them apart.
        b.item = &declaration->items.front();
        b.base = conditions({QStringLiteral("a.Level = ") + QString::number(choices.primary + 1), b.base});
        // Lasts only for an as-of graph without a location level; the other shapes set their own
        // kind when the statement is built.
        request.sourceKind = ChartRequest::SeriesByDate;
    } else if (choices.primary >= 1 && choices.primary <= int(declaration->items.size())) {
        // Choices count from 1, so choice 1 is items[0]. Any number outside the list leaves the
        // item null, which means no primary.
        b.item = &declaration->items[size_t(choices.primary - 1)];
    }
    // Out-of-range choices go to the nearest measure: with three measures, 5 gives the last and -1
    // the first. The same choice picks the band in primaryExpression, so with one measure it
    // always falls to index 0. The list must not be empty.
    b.measure = &declaration->measures[size_t(std::clamp(choices.primaryOther, 0, int(declaration->measures.size()) - 1))];
    // A date axis can still plot its dates without item or level, but an as-of graph would have no
    // legend.
    if (declaration->axis == Axis::AsOf && !b.item && !b.level) {
        ChartSourceBuilt = false;
        return false;
    }
    if (b.item) {
        b.p = primaryExpression(*b.item, *declaration, choices);
        // An item without a lookup name, or a name that yields no list, leaves the lookup fields
        // as enter() cleared them.
        if (const Catalogue::CodeListCursor *list = *b.item->lookup ? Catalogue::codeListCursor(QString::fromUtf8(b.item->lookup)) : nullptr) {
            PrimaryLookupTable = QStringLiteral("TableCode");
            PrimaryLookupField = QStringLiteral("descriptionlong");
            request.primaryLookupList = list->list;
        }
    }
    if (*declaration->format)
        request.format = QString::fromUtf8(declaration->format);
    // Item, measure, primary expression and base condition must all be in place by now, because
    // the builders read them.
    request.statement = declaration->axis == Axis::Dates ? dateStatement(b) : asOfStatement(b);
    request.source2Statement = LocationKeys::CreateSource2(choices, SecondarySourceTable);
    request.primaryLookupTable = PrimaryLookupTable;
    request.primaryLookupField = PrimaryLookupField;
    // Copied only now, since the builders above decide both flags.
    SecondaryOnly = request.secondaryOnly;
    CalendarLegend = request.calendarLegend;
    return ChartSourceBuilt;
}
