#pragma once

#include "shared/CommonDataShare.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace Engine {
class DataSet;
class Table;
}

// An occupational-health-and-safety coding standard imported into the code lists: its agent,
// mechanism and nature codes into three of the nine incident category lists, its bodily
// locations into the body parts list, and the chosen category fields captioned after the kinds.
// No widgets: the installation wizard's page shows the choices.
namespace OhsStandard {

inline constexpr int CategoryCount = 9;
inline constexpr int BodyPartsList = 856;
inline constexpr int CodeListCounter = 12;

// The kinds a category may hold, by their line in the category lists.
enum Kind { NotUsed = 0, Agent = 1, Mechanism = 2, Nature = 3 };
const QStringList &kindLines();
// "Agent", "Mechanism", "Nature": a kind's caption; empty for NotUsed.
QString kindCaption(int kind);

// The standards offered, by their line in the standard list (line 0 is "...None Selected").
struct Standard
{
    const char *line;
    const char *code;
};
const QList<Standard> &standards();
const QString &noneSelectedLine();
// The import file of a standard: the folder + "OHSstd_" + code + ".txt".
QString fileOf(const QString &importFolder, const QString &code);
// The program folder's "Import".
QString programImportFolder();

// The kinds the nine categories show (index 0 is category 1).
using Categories = std::array<int, CategoryCount>;
// A standard's defaults: categories 1 to 3 Agent, Mechanism, Nature, 4 and 5 Not Used (with no
// standard all five Not Used); 6 to 9 kept.
void applyDefaults(Categories &categories, bool standardChosen);
// Category n (1-based) shows the kind: every other category of that kind turns Not Used.
void chooseKind(Categories &categories, int category, int kind);

// "Category" for 1, "Category" + n after it; likewise "IncCat".
QString categoryField(int category);
QString categoryListDescription(int category);

// Where each kind goes: its category field and code list (0: no list), and the body parts list.
struct Target
{
    QString field;
    int list = 0;
};
struct Plan
{
    std::array<Target, 4> kinds; // by Kind; NotUsed unused
    int bodyParts = BodyPartsList;
    // The lists the import replaces, each once, without 0.
    QList<int> lists() const;
};
// Categories in order, so that of two categories of one kind the higher-numbered wins; the list
// of category n is the Table of the list-description row whose Description is exactly "IncCat"
// (+ n).
Plan planOf(const Categories &categories, Engine::DataSet &listDescriptions);

// The confirmation: the four lists named.
QString confirmationText(const Plan &plan, Engine::DataSet &listDescriptions);

// One line of the file: kind letter, short and long description.
struct Line
{
    QString kind;
    QString shortText; // to 10 characters
    QString longText;  // to 80 characters
};
// Lines of fewer than three '^' parts are left out and counted in skipped; blank lines ignored.
QList<Line> parse(const QStringList &lines, int &skipped);

// Where the import writes: the common database's code table, list descriptions, field
// dictionary and key cursors.
struct Cursors
{
    Engine::Table &tableCode;
    Engine::DataSet &listDescriptions;
    Engine::Table &fieldDef;
    CommonDataShare::KeyCursors keys;
};

struct Result
{
    int added = 0;
    int skipped = 0;        // lines without three parts, an unknown kind letter, or a kind without a list
    QString text;           // the result line
};

// Refuses a path that names no file: "File " + path + " could not be opened" (an EngineError).
void requireFile(const QString &path);

// The import of the file. A missing file is refused with "File " + path + " could not be opened"
// (an EngineError), nothing deleted. Otherwise, in one transaction of the common database, the
// plan's lists are emptied and filled from the file's lines (codes of counter 12, drawn first,
// protected "DMN"), and the category fields of the kinds are captioned. A kind without a list
// and an unknown letter touch no list: their lines are skipped. A failure rolls everything back.
Result import(const Cursors &cursors, const Plan &plan, const QString &path);

} // namespace OhsStandard
