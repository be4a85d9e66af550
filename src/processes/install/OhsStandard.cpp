/*
 * Replaces the program's incident category and body part codes with those of a standard's text
 * file. The category choice becomes a plan that ties each used kind to a category field and a code
 * list; the confirmation text and the import both work from that plan. The import parses the file
 * and draws keys first, then deletes, inserts and renames captions in one transaction. List number
 * 0 means "no list" throughout: it is never deleted, and lines that lead to it are counted as
 * skipped.
 */
#include "OhsStandard.h"

#include "processes/keys/KeyBlock.h"

#include "data/imports/ListEntries.h"
#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/FileRoutines.h"
#include "platform/AppState.h"
#include "platform/Clock.h"
#include "shared/DataSetShare.h"
#include "shared/TextLists.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace OhsStandard {

namespace {

// Limits in characters for the short and long text; parse() cuts longer ones without counting the
// line as skipped.
constexpr int ShortSize = 10;
constexpr int LongSize = 80;
const QString IncidentTable = QStringLiteral("Incident.Dat");

// The file's kind letters and where each goes.
struct Letter
{
    const char *letter;
    int kind; // NotUsed for the body parts
};
constexpr Letter Letters[] = {{"M", Mechanism}, {"A", Agent}, {"N", Nature}, {"B", NotUsed}};

QString numbered(const char *base, int category)
{
    // The first category carries no number: "Category" for 1 but "Category2" for 2, and likewise
    // "IncCat" and "IncCat2".
    return QLatin1String(base) + (category == 1 ? QString() : QString::number(category));
}

// The list a line's letter goes to; 0 for none.
int listOf(const Plan &plan, const QString &letter)
{
    // The comparison is exact, so a lower-case letter matches nothing and its line ends up among
    // the skipped ones.
    for (const Letter &entry : Letters)
        if (letter == QLatin1String(entry.letter))
            return entry.kind == NotUsed ? plan.bodyParts : plan.kinds.at(entry.kind).list;
    return 0;
}

QVariant orNull(const QString &text)
{
    // An empty text is written as a null value, not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

} // namespace

const QStringList &kindLines()
{
    // The position of each line is its kind number, relied on by kindCaption() and by the wizard's
    // boxes; reordering means changing the kind constants too.
    static const QStringList lines{QStringLiteral("Not Used"), QStringLiteral("Agent"), QStringLiteral("Mechanism"),
                                   QStringLiteral("Nature")};
    return lines;
}

QString kindCaption(int kind)
{
    // Not Used and numbers out of range have no caption and give an empty string.
    return kind > NotUsed && kind < kindLines().size() ? kindLines().at(kind) : QString();
}

const QList<Standard> &standards()
{
    static const QList<Standard> offered{{"Australia Standard AS1885.1-1990", "AS1990"}};
    return offered;
}

const QString &noneSelectedLine()
{
    static const QString line = QStringLiteral("...None Selected");
    return line;
}

QString fileOf(const QString &importFolder, const QString &code)
{
    // The code "AS1990" gives OHSstd_AS1990.txt in the import folder.
    return QDir(importFolder).filePath(QStringLiteral("OHSstd_") + code + QStringLiteral(".txt"));
}

QString programImportFolder()
{
    // Taken from the program's own folder, so the directory it was started from does not matter.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Import"));
}

void applyDefaults(Categories &categories, bool standardChosen)
{
    // With a standard chosen, category 1 becomes Agent, 2 Mechanism and 3 Nature, while 4 and 5
    // are unused. Later categories are not touched in either case.
    static constexpr int defaults[5] = {Agent, Mechanism, Nature, NotUsed, NotUsed};
    for (int i = 0; i < 5; ++i)
        categories.at(i) = standardChosen ? defaults[i] : NotUsed;
}

void chooseKind(Categories &categories, int category, int kind)
{
    if (category < 1 || category > CategoryCount)
        return;
    categories.at(category - 1) = kind;
    // Any number of categories may be Not Used, so this choice must return before the loop that
    // takes a kind away from the others.
    if (kind == NotUsed)
        return;
    for (int i = 0; i < CategoryCount; ++i)
        if (i != category - 1 && categories.at(i) == kind)
            categories.at(i) = NotUsed;
}

QString categoryField(int category)
{
    return numbered("Category", category);
}

QString categoryListDescription(int category)
{
    return numbered("IncCat", category);
}

QList<int> Plan::lists() const
{
    QList<int> found;
    // Zeros and repeats are dropped, so a list shared by two targets is named and deleted once:
    // 12, 0, 15 and 12 give 12 and 15.
    for (int list : {kinds.at(Agent).list, kinds.at(Mechanism).list, kinds.at(Nature).list, bodyParts})
        if (list != 0 && !found.contains(list))
            found << list;
    return found;
}

Plan planOf(const Categories &categories, Engine::DataSet &listDescriptions)
{
    TovrinCommonShare::OpenOrRefresh(listDescriptions);
    QHash<QString, int> listByDescription;
    // Where a description occurs more than once, the first row's list number is kept.
    for (const QVariantList &row : listDescriptions.columnValues(
             {listDescriptions.fieldByName(QStringLiteral("Description")), listDescriptions.fieldByName(QStringLiteral("Table"))}))
        if (!listByDescription.contains(row.at(0).toString()))
            listByDescription.insert(row.at(0).toString(), row.at(1).toInt());
    Plan plan;
    for (int category = 1; category <= CategoryCount; ++category) {
        const int kind = categories.at(category - 1);
        if (kind == NotUsed)
            continue;
        // Category 2 set to Mechanism gives the field "Category2" and the list described as
        // "IncCat2". If no such description exists the list is 0, and the Mechanism lines of the
        // file are skipped.
        plan.kinds.at(kind) = {categoryField(category), listByDescription.value(categoryListDescription(category))};
    }
    return plan;
}

QString confirmationText(const Plan &plan, Engine::DataSet &listDescriptions)
{
    TovrinCommonShare::OpenOrRefresh(listDescriptions);
    QStringList names;
    for (int list : plan.lists()) {
        const QVariantList found =
            listDescriptions.lookup(QStringLiteral("Table"), {list}, QStringLiteral("Description"));
        // A list that is not found, or has no description, is shown by its bare number so that the
        // user still sees it will be emptied.
        const QString name = found.value(0).toString();
        names << (name.isEmpty() ? QString::number(list) : QStringLiteral("%1 (%2)").arg(name).arg(list));
    }
    return QStringLiteral("All entries of these lists will be deleted and replaced by the standard's codes: ")
           + names.join(QStringLiteral(", ")) + QLatin1Char('.');
}

QList<Line> parse(const QStringList &lines, int &skipped)
{
    using TovrinCommonShare::ExtractWordN;
    const QString caret = QStringLiteral("^");
    QList<Line> parsed;
    // Reset here, so the caller has to add its own skipped lines after this call.
    skipped = 0;
    for (const QString &text : lines) {
        if (text.trimmed().isEmpty())
            continue;
        // Blank lines are passed over uncounted, while a line with fewer than three parts counts
        // as skipped. Parts after the third are ignored.
        if (TovrinCommonShare::FieldCount(text, caret) < 3) {
            ++skipped;
            continue;
        }
        // "A^ 12 ^Ladder" gives kind A, short text 12 and long text Ladder. Trimming comes before
        // cutting, so padding does not use up the allowed length.
        parsed.append({ExtractWordN(1, text, caret).trimmed(), ExtractWordN(2, text, caret).trimmed().left(ShortSize),
                       ExtractWordN(3, text, caret).trimmed().left(LongSize)});
    }
    return parsed;
}

void requireFile(const QString &path)
{
    // A folder or a missing path fails as well; the file is only looked up here, not opened.
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw Engine::EngineError(QStringLiteral("File ") + path + QStringLiteral(" could not be opened"));
}

Result import(const Cursors &cursors, const Plan &plan, const QString &path)
{
    // Repeated here so that a call without the wizard also stops before anything is deleted.
    requireFile(path);
    QStringList text;
    TovrinCommon::LoadTextFile(path, text);
    Result result;
    QList<std::pair<int, Line>> rows;
    for (Line &line : parse(text, result.skipped)) {
        const int list = listOf(plan, line.kind);
        if (list == 0)
            ++result.skipped;
        else
            rows.append({list, std::move(line)});
    }

    Engine::Database &database = *cursors.tableCode.database();
    // One key is requested for each row that will be stored, before the transaction opens; keys
    // and rows are then paired by index, so rows must not change after this.
    const QList<qint64> keys = KeyBlock::draw({database, cursors.keys.checkKey, cursors.keys.tableCode},
                                              CodeListCounter, QStringLiteral("TableCode"), int(rows.size()));
    const AppState &state = AppState::instance();
    {
        // The deletion, the new codes and the captions belong together: an exception on the way
        // leaves this block without reaching the commit.
        Engine::TransactionScope unit(&database, {&cursors.tableCode, &cursors.fieldDef});
        Engine::Query write;
        write.setDatabase(&database);
        const QList<int> lists = plan.lists();
        // An empty IN list is not valid SQL, so without lists the deletion is left out. Two lists
        // produce "IN (:L0, :L1)".
        if (!lists.isEmpty()) {
            QStringList params;
            for (qsizetype i = 0; i < lists.size(); ++i) {
                params << QStringLiteral(":L%1").arg(i);
                write.setParam(QStringLiteral("L%1").arg(i), lists.at(i));
            }
            write.setSql(QStringLiteral("DELETE FROM TableCode WHERE ParentCode IN (") + params.join(QStringLiteral(", "))
                         + QLatin1Char(')'));
            write.execSql();
        }
        // The list parameters of the deletion do not occur in the insert and are removed before
        // the query is used again.
        write.clearParams();
        write.setSql(QStringLiteral("INSERT INTO TableCode (Code, ParentCode, Protected, DescriptionShort, "
                                    "DescriptionLong, CreatedBy, CreatedByEmployee, CreatedWhen) VALUES (:Code, "
                                    ":Parent, :Protected, :Short, :Long, :By, :Employee, :When)"));
        // These four values are set once and hold for every row, which also gives the whole import
        // a single creation time; the loop changes only the other four.
        write.setParam(QStringLiteral("Protected"), ListEntries::ProtectedByModule);
        write.setParam(QStringLiteral("By"), orNull(state.userCode));
        write.setParam(QStringLiteral("Employee"), orNull(state.userFullName));
        write.setParam(QStringLiteral("When"), Clock::now());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            write.setParam(QStringLiteral("Code"), keys.at(i));
            write.setParam(QStringLiteral("Parent"), rows.at(i).first);
            write.setParam(QStringLiteral("Short"), orNull(rows.at(i).second.shortText));
            write.setParam(QStringLiteral("Long"), orNull(rows.at(i).second.longText));
            write.execSql();
        }
        Engine::Table &fields = cursors.fieldDef;
        TovrinCommonShare::OpenOrRefresh(fields);
        for (int kind : {Agent, Mechanism, Nature}) {
            const Target &target = plan.kinds.at(kind);
            if (target.field.isEmpty())
                continue;
            // The grids name the table without ".Dat": a dictionary row of either spelling is captioned.
            for (const QString &table : {IncidentTable, Engine::tableBaseName(IncidentTable)}) {
                // A spelling without a dictionary row is passed over; no row is added for it.
                if (!fields.locate(QStringLiteral("TableName;FieldName"), {table, target.field},
                                   Engine::LocateOption::CaseInsensitive))
                    continue;
                // Works on the row just located: with Mechanism in category 2, the alias of
                // Category2 becomes "Mechanism".
                fields.edit();
                fields.fieldByName(QStringLiteral("UserAlias"))->setAsString(kindCaption(kind));
                fields.post();
            }
        }
        unit.commit();
    }
    // The rows were written through a separate query, so the open table has to be refreshed to
    // show them.
    cursors.tableCode.refresh();
    // Of ten filled lines, one with two parts and two of a kind without a list, seven are reported
    // as added and three as skipped.
    result.added = int(rows.size());
    result.text = QStringLiteral("Import completed. ") + QString::number(result.added)
                  + QStringLiteral(" entries were added");
    if (result.skipped > 0)
        result.text += QStringLiteral("; ") + QString::number(result.skipped)
                       + QStringLiteral(" lines were skipped (too few parts, or a kind without a list)");
    return result;
}

} // namespace OhsStandard
