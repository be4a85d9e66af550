#pragma once

#include <QString>

#include <vector>

// What the statement of each standard graph is assembled from: its table, date column, measures,
// conditions, joins per primary item and per path, grouping and lookup list. One row per graph;
// GraphCustom writes the statement shapes from them.
namespace GraphDeclarations {

// The legend: calendar intervals of a date column, or the primary key as of a date.
enum class Axis { Dates, AsOf };

// An item's expression that is an age or service band of a date column.
enum class Band {
    None,
    OfExtra,       // band kind: the extra choice's item + 4 (the years list), as of today
    OfInterval,    // band kind: the x-axis interval, with its QueryType prefix; its own statement
    OfExtraAtDate, // as OfExtra, as of the graph's date column
    YearsAtDate    // whole years as of the graph's date column
};

struct Measure
{
    const char *y;      // AS yaxis
    const char *having; // the whole clause; "" for none
    const char *extra = ""; // unnamed aggregates the clause tests, selected after the keys
};

struct Item
{
    const char *p;                // P; for a band, its date column
    const char *join = "";        // joined ahead of the staff join
    const char *grouping = "";    // G without a location level; "" groups by the series key
    const char *lookup = "";      // the code-list cursor of every possible key ("QEmployType")
    Band band = Band::None;
    const char *levelJoin = "";   // with a location level, in place of the item's and the staff join
};

// One select of the statement: a date-axis graph has one, a two-part graph one per part.
struct Part
{
    const char *dateColumn;       // D: legend, key1 and the date range
    const char *noRange = "";     // the date condition when no range is set
    const char *label = "";       // the part's label (two-part graphs), as the rows carry it
    const char *condition = "";   // the part's own condition
    const char *suffix = "";      // what follows a series key; a blank and the label when empty
};

enum class Order { None, PrimaryOnly, Always }; // ORDER BY legend of the as-of shapes

struct Declaration
{
    int code;
    Axis axis;
    const char *table;            // "staff", "education a"
    std::vector<Part> parts;      // date-axis graphs
    std::vector<Measure> measures; // by the extra choice's item; one for most graphs
    std::vector<Item> items;      // primary items 1, 2 ...
    const char *base = "";        // base condition
    const char *asOfStart = "";   // as-of graphs: the record is in force between these columns
    const char *asOfFinish = "";
    const char *fixedJoin = "";   // always, ahead of the item's join
    const char *staffJoin = "";   // after the item's join, on the location paths
    bool staffJoinAlways = false; // ... and on every path
    bool terminated = false;      // location keys of terminated staff: the location they left
    bool extraOnBoth = true;      // as-of with both groupings: the combined key carries P
    Order order = Order::None;
    const char *format = "";      // of the values; "" leaves it
    // A two-part graph of one select: the label each row computes (its condition chooses the
    // first of the pair), and the pair "YES^NO".
    const char *rowLabelCondition = "";
    const char *rowLabelPair = "";
    bool areaLevels = false;      // the primary list is the area levels: a filter, the series the areas
};

// The declaration of a graph, or nullptr for a graph without a statement.
const Declaration *find(int code);

} // namespace GraphDeclarations
