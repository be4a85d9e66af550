/*
 * Keeps the copy of its branch that a tree row carries: its level, the codes and names of the rows
 * above it at each depth, and the texts joined from them. A change of name or parent rewrites the
 * edited row at once and queues a pass over its descendants with runAfterPost. That pass reads the
 * descendants through Unfiltered, shallowest first, and writes locked rows with a RowSetWriter and
 * the rest through the lookup cursor. A re-parent builds each branch from the one already rebuilt
 * for the parent, so it depends on that order; for locations it also updates employment companies.
 */
#include "OrganisationTrees.h"

#include "PostedUnit.h"
#include "TreeShape.h"

#include "data/associations/PositionLinks.h"
#include "data/associations/RowSetWriter.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"

#include <QMultiHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <functional>

namespace OrganisationTrees {

namespace {

// The entries are filled by position. The first word is what treeOf and treeNamed match on, and no
// word is the beginning of another, so the order of the rows does not affect the search. The last
// flag marks the tree whose rows also carry ParentCompanyCode.
const TreeDescriptor Trees[] = {
    {"Location", "TLocation", "FLocationLookup", "FLocationWork", "Name", "idxLocation_Level_Name", 11, true},
    {"Position", "TPosition", "FPositionLookup", "FPositionWork", "Description", "idxLevel_Name", 12, false},
    {"Area", "TArea", "FAreaLookup", "FAreaWork", "Name", "idxLevel_Name", 10, false},
    {"Committee", "TCommittee", "FCommitteeLookup", "FCommitteeWork", "Name", "idxLevel_Name", 9, false},
};

const QString Code = QStringLiteral("Code");
const QString Level = QStringLiteral("Level");

// Level 3 gives "Level3", the column with the code of the branch's row at depth 3. The plain Level
// column is something else: the row's own depth.
QString levelField(int level)
{
    return QStringLiteral("Level%1").arg(level);
}

QString descriptionField(int level)
{
    return QStringLiteral("LevelDescription%1").arg(level);
}

bool validLevel(int level)
{
    return level >= 1 && level <= MaxLevels;
}

// Reads the value from before the current edit, so it still gives the old depth after Level has
// been overwritten. A null old value gives 0, which the callers take as a new row without
// descendants.
int storedLevel(const Engine::Field &level)
{
    return level.oldValue().isNull() ? 0 : int(level.oldValue().toLongLong());
}

qint64 integerOf(const Engine::Field &field)
{
    return field.isNull() ? 0 : field.asInteger();
}

// A row's copy of its branch: the ancestors' codes and names at each depth, its own at its level.
struct Branch
{
    int level = 0;
    // Slot 0 stays unused so that a depth can serve directly as the index; a depth above MaxLevels
    // would run past the end, which is why callers check it before they write here.
    std::array<qint64, MaxLevels + 1> codes{}; // 1-based
    std::array<QString, MaxLevels + 1> names{};

    // A branch that becomes shorter must not keep codes or names from its former depths, because
    // rows are found by these columns. With deepest equal to MaxLevels nothing is cleared.
    void cut(int deepest)
    {
        for (int n = deepest + 1; n <= MaxLevels; ++n) {
            codes[size_t(n)] = 0;
            names[size_t(n)].clear();
        }
    }
    // The ancestors' names, every one of them, blank ones too.
    QString parents() const
    {
        QStringList joined;
        joined.reserve(MaxLevels);
        // Blank names keep their place: at level 4 the names "Head", "" and "Depot" give
        // "Head//Depot", where parentDescOf would stop at "Head". A row at level 1 gets an empty
        // text.
        for (int n = 1; n < level; ++n)
            joined << names[size_t(n)];
        return joined.join(QLatin1Char('/'));
    }
};

Branch branchOf(Engine::DataSet &row)
{
    Branch branch;
    branch.level = int(integerOf(*row.fieldByName(Level)));
    for (int n = 1; n <= MaxLevels; ++n) {
        branch.codes[size_t(n)] = integerOf(*row.fieldByName(levelField(n)));
        branch.names[size_t(n)] = row.fieldByName(descriptionField(n))->asString();
    }
    return branch;
}

// The columns a branch copy fills, in the order branchValues gives them.
QStringList branchFields(const TreeDescriptor &tree)
{
    // This order is shared by branchValues and changedBranchFields, which are matched to it by
    // index. A column added here needs its entry at the same place in both.
    QStringList fields{Level};
    for (int n = 1; n <= MaxLevels; ++n)
        fields << levelField(n) << descriptionField(n);
    fields << QStringLiteral("Parents") << QStringLiteral("NameWithParents");
    if (tree.location)
        fields << QStringLiteral("ParentCompanyCode");
    return fields;
}

// The re-parent form: all the ancestors' names, and the name alone for a root.
QVariantList branchValues(const TreeDescriptor &tree, const Branch &branch, const QString &name)
{
    const QString parents = branch.parents();
    QVariantList values;
    values.reserve(2 * MaxLevels + 4);
    values << branch.level;
    for (int n = 1; n <= MaxLevels; ++n)
        values << branch.codes[size_t(n)] << branch.names[size_t(n)];
    // The name "Stores" under "Head/North" becomes "Stores (Head/North)", and with no parents text
    // it stays "Stores".
    values << parents << (parents.isEmpty() ? name : name + QStringLiteral(" (") + parents + QLatin1Char(')'));
    // The code at depth 1 is the location at the top of the branch; for a root that is the row's
    // own code.
    if (tree.location)
        values << branch.codes[1];
    return values;
}

void setFields(Engine::DataSet &row, const QStringList &fields, const QVariantList &values)
{
    // The pairs are made by index, so values must hold at least as many entries as fields.
    for (int i = 0; i < fields.size(); ++i)
        row.fieldByName(fields.at(i))->setValue(values.at(i));
}

void writeBranch(Engine::DataSet &row, const TreeDescriptor &tree, const Branch &branch)
{
    setFields(row, branchFields(tree),
              branchValues(tree, branch, row.fieldByName(QLatin1String(tree.nameColumn))->asString()));
}

// The ancestors' names, root first, up to the row's own level or the first blank one.
QString parentDescOf(int level, const std::function<QString(int)> &nameAt)
{
    QString parents;
    // The loop ends at the row's own depth, which keeps its own name out of the text. With level 0
    // that stop is not met, and the names run on to the first blank one or to MaxLevels.
    for (int n = 1; n <= MaxLevels && n != level; ++n) {
        const QString name = nameAt(n).trimmed();
        if (name.isEmpty())
            break;
        if (!parents.isEmpty())
            parents += QLatin1Char('/');
        parents += name;
    }
    return parents.trimmed();
}

// The rename form: the trimmed parents text, and the name followed by a blank for a root.
QString renamedWithParents(const QString &name, const QString &parents)
{
    const QString trimmed = parents.trimmed();
    return name + QLatin1Char(' ') + (trimmed.isEmpty() ? QString() : QLatin1Char('(') + trimmed + QLatin1Char(')'));
}

// Both texts are derived from what the row holds now, so the description columns and the name must
// be up to date before this is called.
void writeRenameTexts(Engine::DataSet &row, const TreeDescriptor &tree)
{
    const QString parents = GetParentDesc(row);
    row.fieldByName(QStringLiteral("Parents"))->setAsString(parents);
    row.fieldByName(QStringLiteral("NameWithParents"))
        ->setAsString(renamedWithParents(row.fieldByName(QLatin1String(tree.nameColumn))->asString(), parents));
}

// One descendant as read: its code, parent, name and branch copy.
struct Descendant
{
    qint64 code = 0;
    qint64 parent = 0;
    QString name;
    Branch stored;
    // Nulls are read as 0 or as empty text, so this mask is what still tells them apart when
    // changedBranchFields decides what to write. Its 32 bits must hold 4 + 2 * MaxLevels columns,
    // which allows at most 14 levels.
    quint32 nulls = 0; // the columns read null, one bit each in descendantColumns order
};

// The columns a descendant is made of, in the order descendantOf reads them.
QStringList descendantColumns(const TreeDescriptor &tree)
{
    // Other code relies on these positions: 0 is the code, 1 the parent, 2 the level and 3 the
    // name. After them depth n has its code at 2 + 2 * n and its name at 3 + 2 * n, so depth 1
    // sits at 4 and 5.
    QStringList columns{Code, QStringLiteral("ParentCode"), Level, QLatin1String(tree.nameColumn)};
    for (int n = 1; n <= MaxLevels; ++n)
        columns << levelField(n) << descriptionField(n);
    return columns;
}

// A descendant from one row's values; at[i] is where the i-th of descendantColumns sits.
Descendant descendantOf(const QList<QVariant> &values, const QList<int> &at)
{
    Descendant entry;
    const auto integer = [&](int column) {
        const QVariant &value = values.at(at.at(column));
        if (!value.isNull())
            return value.toLongLong();
        entry.nulls |= 1u << column;
        return qint64(0);
    };
    entry.code = integer(0);
    entry.parent = integer(1);
    entry.stored.level = int(integer(2));
    entry.name = values.at(at.at(3)).toString();
    for (int n = 1; n <= MaxLevels; ++n) {
        entry.stored.codes[size_t(n)] = integer(2 + 2 * n);
        const QVariant &name = values.at(at.at(3 + 2 * n));
        if (name.isNull())
            entry.nulls |= 1u << (3 + 2 * n);
        entry.stored.names[size_t(n)] = name.toString();
    }
    return entry;
}

// The descendants of the rows' values (at: see descendantOf), shallowest first and stable within
// a level: the rows are placed by a count of each level first, so that each of these large
// entries is made once, in its place.
QList<Descendant> byLevel(const QList<const QList<QVariant> *> &rows, const QList<int> &at)
{
    // A null or negative level goes to bucket 0 and one that is too deep to bucket MaxLevels + 1,
    // so odd rows are still returned, at the two ends, and cannot index outside the array.
    const auto bucket = [&](const QList<QVariant> &values) {
        const QVariant &level = values.at(at.at(2));
        return level.isNull() ? 0 : int(qBound(qint64(0), level.toLongLong(), qint64(MaxLevels + 1)));
    };
    // There are MaxLevels + 2 buckets, and one more slot because the counts are stored shifted by
    // one.
    std::array<int, MaxLevels + 3> starts{};
    for (const QList<QVariant> *values : rows)
        ++starts[size_t(bucket(*values)) + 1];
    // After the running sum, starts[b] is the number of rows in shallower buckets, hence the first
    // place for bucket b. For rows with levels 3, 2, 3, 2 bucket 2 starts at 0 and bucket 3 at 2,
    // and the order becomes rows 1, 3, 0, 2.
    for (size_t n = 1; n < starts.size(); ++n)
        starts[n] += starts[n - 1];
    QList<int> order(rows.size());
    for (int i = 0; i < rows.size(); ++i)
        order[starts[size_t(bucket(*rows.at(i)))]++] = i;
    QList<Descendant> found;
    found.reserve(rows.size());
    for (int i : std::as_const(order))
        found.append(descendantOf(*rows.at(i), at));
    return found;
}

// Which of branchFields a descendant's new branch changes from what is stored: the level and
// the level columns that differ or were null; the texts and the company always.
QList<bool> changedBranchFields(const TreeDescriptor &tree, const Branch &branch, const Descendant &stored)
{
    const auto wasNull = [&](int column) { return (stored.nulls & (1u << column)) != 0; };
    QList<bool> changed;
    changed.reserve(2 * MaxLevels + 4);
    // A column that was null counts as changed even where the new value is 0 or empty, since the
    // stored copy shows null in the same way.
    changed << (wasNull(2) || branch.level != stored.stored.level);
    for (int n = 1; n <= MaxLevels; ++n) {
        changed << (wasNull(2 + 2 * n) || branch.codes[size_t(n)] != stored.stored.codes[size_t(n)]);
        changed << (wasNull(3 + 2 * n) || branch.names[size_t(n)] != stored.stored.names[size_t(n)]);
    }
    // The joined texts and the company are not among descendantColumns, so there is no stored
    // value to compare them with.
    changed << true << true;
    if (tree.location)
        changed << true;
    return changed;
}

// The lookup's own filter, record filter and position come back on every path; in between it
// shows every row, whatever the user's area filter lets through.
class Unfiltered
{
public:
    explicit Unfiltered(Engine::Table &rows)
        : m_rows(rows)
        , m_filter(rows.filter())
        , m_filtered(rows.isFiltered())
        , m_recordFilter(rows.onFilterRecord)
    {
        // A closed or empty table has no position to remember; the bookmark then stays invalid and
        // the destructor leaves the cursor where it is.
        if (rows.isActive() && !rows.isEmpty())
            m_bookmark = rows.bookmark();
        m_rows.setFiltered(false);
        m_rows.setOnFilterRecord({});
        m_rows.setFilter(QString());
    }
    ~Unfiltered()
    {
        // This may run while another exception is on its way, and one that escaped a destructor
        // would end the program, so failures to restore are swallowed. A pending edit is cancelled
        // first, and the bookmark is tried last, once the filters that decide which rows are
        // visible are back.
        try {
            if (m_rows.isEditing())
                m_rows.cancel();
            m_rows.setFilter(m_filter);
            m_rows.setOnFilterRecord(m_recordFilter);
            m_rows.setFiltered(m_filtered);
            if (m_bookmark.isValid() && m_rows.bookmarkValid(m_bookmark))
                m_rows.gotoBookmark(m_bookmark);
        } catch (...) {
        }
    }
    Unfiltered(const Unfiltered &) = delete;
    Unfiltered &operator=(const Unfiltered &) = delete;

    // The rows below code at level (and the row itself when withRow), shallowest first, read
    // without moving the cursor.
    QList<Descendant> rowsUnder(int level, qint64 code, bool withRow, const TreeDescriptor &tree)
    {
        QList<int> at;
        for (const QString &column : descendantColumns(tree))
            at.append(m_rows.fieldByName(column)->index());
        // byLevel works on pointers into these rows, so the list has to live until it returns.
        const QList<Engine::RowValues> rows = read(level, code, withRow);
        QList<const QList<QVariant> *> values;
        values.reserve(rows.size());
        for (const Engine::RowValues &row : rows)
            values.append(&row.values);
        return byLevel(values, at);
    }

    // The same rows, each locked for the writer where it can be, read past the cursor (only the
    // columns the passes use) as they are stored once locked. Those not locked come back too, for
    // the cursor to write.
    QList<Descendant> lockedUnder(int level, qint64 code, bool withRow, const TreeDescriptor &tree,
                                  Associations::RowSetWriter &writer, QSet<qint64> &locked)
    {
        // Nothing is added to locked on this route, so the caller writes all the rows through the
        // cursor.
        if (!writer.usable())
            return rowsUnder(level, code, withRow, tree);
        const QStringList columns = descendantColumns(tree);
        QList<int> at;
        // The writer is asked for the columns in descendantColumns order, so here a column's
        // position is simply its own index.
        for (int i = 0; i < columns.size(); ++i)
            at.append(i);
        const QList<Associations::RowSetWriter::StoredRow> rows =
            writer.lockRowsWhere(columns, {{levelField(level), QStringLiteral("="), code}});
        QList<const QList<QVariant> *> values;
        values.reserve(rows.size());
        for (const Associations::RowSetWriter::StoredRow &row : rows) {
            // A row holds its own code in the column of its own level, so the condition finds the
            // starting row too. It is dropped here, before it is marked as locked, unless the
            // caller wants it.
            const qint64 rowCode = row.values.at(0).toLongLong();
            if (rowCode == code && !withRow)
                continue;
            if (row.locked)
                locked.insert(rowCode);
            values.append(&row.values);
        }
        return byLevel(values, at);
    }

private:
    QList<Engine::RowValues> read(int level, qint64 code, bool withRow)
    {
        // For level 2 and code 57 without the row itself this gives "(Level2 = 57) and (Code <>
        // 57)". One argument fills both places of %2.
        const QString filter = withRow ? QStringLiteral("%1 = %2").arg(levelField(level)).arg(code)
                                       : QStringLiteral("(%1 = %2) and (Code <> %2)").arg(levelField(level)).arg(code);
        m_rows.setFilter(filter);
        m_rows.setFiltered(true);
        QList<Engine::RowValues> rows = m_rows.rowsAt(1, m_rows.recordCount());
        // The filter is taken off again at once because the passes later locate rows by code in
        // the same table.
        m_rows.setFiltered(false);
        m_rows.setFilter(QString());
        return rows;
    }

    Engine::Table &m_rows;
    QString m_filter;
    bool m_filtered;
    Engine::DataSet::FilterEvent m_recordFilter;
    Engine::Bookmark m_bookmark;
};

// When the change or the post fails, the row is taken out of edit mode and the exception goes on
// to the caller, which ends the pass at that row.
void editAndPost(Engine::DataSet &row, const std::function<void()> &change)
{
    row.edit();
    try {
        change();
        row.post();
    } catch (...) {
        if (row.isEditing())
            row.cancel();
        throw;
    }
}

void renameDescendants(Engine::DataSet &row, const TreeDescriptor &tree, const TreeCursors &cursors)
{
    const int level = int(integerOf(*row.fieldByName(Level)));
    const qint64 code = integerOf(*row.fieldByName(Code));
    if (!validLevel(level) || code <= 0)
        return;
    const QString name = row.fieldByName(QLatin1String(tree.nameColumn))->asString();
    TovrinCommon::OpenOrRefresh(cursors.rows);
    Unfiltered scope(cursors.rows);
    // The values given to write must follow this column order: the name at the renamed depth, the
    // parents text, the name with parents.
    Associations::RowSetWriter writer(cursors.rows, {Code},
                                      {descriptionField(level), QStringLiteral("Parents"), QStringLiteral("NameWithParents")});
    QSet<qint64> locked;
    const QList<Descendant> descendants =
        scope.lockedUnder(level, code, true, tree, writer, locked);
    for (const Descendant &descendant : descendants) {
        // The rows were read with the renamed row among them; TreeNameChange has already written
        // that one's texts.
        if (descendant.code == code)
            continue;
        if (locked.contains(descendant.code)) {
            // The stored copy still holds the old name at the renamed depth, so the new one is put
            // in its place. Renaming "North" at level 2 to "South" turns "Head/North/Depot" into
            // "Head/South/Depot" for a row at level 4.
            const QString parents = parentDescOf(descendant.stored.level, [&](int n) {
                return n == level ? name : descendant.stored.names[size_t(n)];
            });
            writer.write({descendant.code}, {name, parents, renamedWithParents(descendant.name, parents)});
            continue; // a row deleted since is left, as the cursor would not find it

        }
        if (!cursors.rows.locate(Code, descendant.code))
            continue;
        editAndPost(cursors.rows, [&] {
            // The description has to be set first, because writeRenameTexts builds the parents
            // text from the description columns.
            cursors.rows.fieldByName(descriptionField(level))->setAsString(name);
            writeRenameTexts(cursors.rows, tree);
        });
    }
    writer.finish();
}

// The company of a branch: that of the location at its top.
qint64 companyOfTop(const TreeCursors &cursors, qint64 top)
{
    // A missing location, a null company and a branch without a top all give 0.
    if (top < 1 || !cursors.locations)
        return 0;
    const QVariantList found = cursors.locations->lookup(Code, {top}, QStringLiteral("CompanyCode"));
    return found.isEmpty() || found.first().isNull() ? 0 : found.first().toLongLong();
}

// The positions at each location, read once for a whole pass.
QMultiHash<qint64, qint64> positionsByLocation(Engine::DataSet &positions)
{
    QMultiHash<qint64, qint64> found;
    // A stored table is read directly, which leaves the positions cursor where it is; other data
    // sets are walked row by row. Both routes leave out positions without a location.
    if (auto *table = dynamic_cast<Engine::Table *>(&positions)) {
        Associations::StoredTable stored(table->database(), table->tableName());
        if (stored.isStored()) {
            for (const Associations::StoredTable::Row &row :
                 stored.select({Code, QStringLiteral("LocationCode")}, {{QStringLiteral("LocationCode"), QStringLiteral(">"), 0}}))
                found.insert(row.values.at(1).toLongLong(), row.values.at(0).toLongLong());
            return found;
        }
    }
    TovrinCommon::OpenOrRefresh(positions);
    TovrinCommon::ScopedFilter scope(positions, QStringLiteral("LocationCode > 0"));
    for (positions.first(); !positions.eof(); positions.next())
        found.insert(positions.fieldByName(QStringLiteral("LocationCode"))->asInteger(),
                     positions.fieldByName(Code)->asInteger());
    return found;
}

// Every descendant's copy is rebuilt from its parent's, parents before children.
void reparentDescendants(Engine::DataSet &row, const TreeDescriptor &tree, const TreeCursors &cursors,
                         int storedRowLevel)
{
    const qint64 code = integerOf(*row.fieldByName(Code));
    // The descendants still carry the row's code in the column of its old depth. If row 57 moves
    // from level 2 to level 4, they are found by Level2 = 57, so the old level is needed here and
    // not the one now in the row.
    if (!validLevel(storedRowLevel) || code <= 0)
        return;
    // The moved row's new branch is the seed from which the descendants' branches are built.
    QHash<qint64, Branch> rebuilt{{code, branchOf(row)}};
    TovrinCommon::OpenOrRefresh(cursors.rows);
    Unfiltered scope(cursors.rows);
    Engine::Table &rows = cursors.rows;
    Associations::RowSetWriter writer(rows, {Code}, branchFields(tree));
    QSet<qint64> locked;
    const QList<Descendant> descendants = scope.lockedUnder(storedRowLevel, code, false, tree, writer, locked);
    // Employment companies depend on the top location, so they are handled for the location tree
    // alone, and then only when all three cursors were given.
    const bool employment = tree.location && cursors.positions && cursors.assignments && cursors.employment;
    const QMultiHash<qint64, qint64> positions =
        employment ? positionsByLocation(*cursors.positions) : QMultiHash<qint64, qint64>();
    QHash<qint64, qint64> companies; // by the branch's top, asked once a pass
    for (const Descendant &descendant : descendants) {
        const bool direct = locked.contains(descendant.code);
        if (!direct && !rows.locate(Code, descendant.code))
            continue;
        // A locked row is used as it was read under its lock. For the others the cursor has just
        // been placed on the row, and it must stay there until editAndPost below.
        const qint64 parent =
            direct ? descendant.parent : integerOf(*rows.fieldByName(QStringLiteral("ParentCode")));
        const QString name =
            direct ? descendant.name : rows.fieldByName(QLatin1String(tree.nameColumn))->asString();
        // A row the level columns place below but whose parent is elsewhere hangs from the row.
        const auto parentBranch = rebuilt.constFind(parent);
        Branch branch = parentBranch != rebuilt.constEnd() ? *parentBranch : rebuilt.value(code);
        branch.level += 1;
        // The check must come before the arrays are written, as the next index would lie past
        // their end. The exception leaves the pass before writer.finish is reached.
        if (branch.level > MaxLevels)
            throw Engine::EngineError(QStringLiteral("%1 %2 would be deeper than %3 levels")
                                          .arg(QLatin1String(tree.word))
                                          .arg(descendant.code)
                                          .arg(MaxLevels));
        branch.codes[size_t(branch.level)] = descendant.code;
        branch.names[size_t(branch.level)] = name;
        branch.cut(branch.level);
        if (!direct)
            editAndPost(rows, [&] { writeBranch(rows, tree, branch); });
        else if (!writer.write({descendant.code}, branchValues(tree, branch, name),
                               changedBranchFields(tree, branch, descendant)))
            continue; // deleted since: the cursor would not have found it
        // Taken before the branch is moved into the hash on the next line.
        const qint64 top = branch.codes[1];
        rebuilt.insert(descendant.code, std::move(branch));
        if (!employment)
            continue;
        const QList<qint64> here = positions.values(descendant.code);
        if (here.isEmpty())
            continue;
        // Testing for the key and not the value means that a company of 0 is remembered as well
        // and not looked up again.
        if (!companies.contains(top))
            companies.insert(top, companyOfTop(cursors, top));
        for (qint64 position : here)
            PositionLinks::setEmploymentCompanies(*cursors.assignments, *cursors.employment, position, companies.value(top));
    }
    writer.finish();
}

// Lists the cursors a pass may write through, for runAfterPost. The locations cursor is left out
// because the passes only look companies up in it.
QList<Engine::DataSet *> writtenCursors(const TreeCursors &cursors)
{
    QList<Engine::DataSet *> written{&cursors.rows};
    for (Engine::DataSet *dataSet : {cursors.positions, cursors.assignments, cursors.employment})
        if (dataSet)
            written.append(dataSet);
    return written;
}

} // namespace

// The first letter of the component name is dropped and the rest matched by its beginning, so
// "TLocation", "FLocationLookup" and "FLocationWork" all find the location tree. The pointer
// refers to the static table, so queued work may keep it.
const TreeDescriptor *treeOf(const Engine::DataSet &dataSet)
{
    const QString name = dataSet.name().mid(1);
    for (const TreeDescriptor &tree : Trees)
        if (name.startsWith(QLatin1String(tree.word), Qt::CaseInsensitive))
            return &tree;
    return nullptr;
}

// Compares the whole word, unlike treeOf: "location" is found, "LocationLookup" gives null.
const TreeDescriptor *treeNamed(const QString &word)
{
    for (const TreeDescriptor &tree : Trees)
        if (word.compare(QLatin1String(tree.word), Qt::CaseInsensitive) == 0)
            return &tree;
    return nullptr;
}

// Builds the text from the row's own description columns, without reading the parent rows, so it
// is as current as that copy. A failure gives an empty text.
QString GetParentDesc(Engine::DataSet &row)
{
    QString parents;
    const bool done = TovrinCommon::Guarded(QStringLiteral("CustomData.GetParentDesc"), [&] {
        parents = parentDescOf(int(integerOf(*row.fieldByName(Level))),
                               [&](int n) { return row.fieldByName(descriptionField(n))->asString(); });
    });
    return done ? parents : QString();
}

void TreeNameChange(Engine::Field &name, const TreeCursors &cursors)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TreeNameChange"), [&] {
        Engine::DataSet &row = *name.dataSet();
        const TreeDescriptor *tree = treeOf(row);
        if (!tree)
            return;
        const int level = int(integerOf(*row.fieldByName(Level)));
        // The row's copy includes its own name at its own depth, which has to follow the new name.
        // An unplaced row has no such column.
        if (validLevel(level))
            row.fieldByName(descriptionField(level))->setAsString(name.asString());
        writeRenameTexts(row, *tree);
        // A re-parent waiting for the post rebuilds the names of the whole branch anyway.
        if (workPending(row) || storedLevel(*row.fieldByName(Level)) < 1)
            return;
        // The work runs later, so it captures the descriptor and the cursors but not the row,
        // which is handed back as posted. The copied cursors still refer to the same tables, and
        // these must exist until then.
        runAfterPost(
            row, QStringLiteral("CustomData.TreeNameChange"),
            [tree, cursors](Engine::DataSet &posted) { renameDescendants(posted, *tree, cursors); },
            writtenCursors(cursors));
    });
}

void TreeParentCodeChange(Engine::Field &parentCode, const TreeCursors &cursors)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TreeParentCodeChange"), [&] {
        Engine::DataSet &row = *parentCode.dataSet();
        const TreeDescriptor *tree = treeOf(row);
        if (!tree)
            return;
        const qint64 code = integerOf(*row.fieldByName(Code));
        const TreeShape shape(cursors.rows, *tree, integerOf(parentCode));
        Branch branch;
        branch.level = shape.levelOf(integerOf(parentCode)) + 1;
        // Refused before anything is written to the row; the arrays below could not hold the extra
        // depth.
        if (branch.level > MaxLevels)
            throw Engine::EngineError(QStringLiteral("A parent at level %1 cannot take children").arg(MaxLevels));
        for (const TreeShape::Ancestor &ancestor : shape.ancestorsFrom(integerOf(parentCode))) {
            if (ancestor.level >= branch.level)
                continue; // a stored level out of step with its child's
            branch.codes[size_t(ancestor.level)] = ancestor.code;
            branch.names[size_t(ancestor.level)] = ancestor.name;
        }
        // The row closes its own branch, so that a search on its level column finds it together
        // with its descendants.
        branch.codes[size_t(branch.level)] = code;
        branch.names[size_t(branch.level)] = row.fieldByName(QLatin1String(tree->nameColumn))->asString();
        branch.cut(branch.level);
        writeBranch(row, *tree, branch);
        // Level was overwritten just above, but the old value still gives the depth the
        // descendants are stored under. For the same reason a second change of parent before the
        // post yields the same level.
        const int storedRowLevel = storedLevel(*row.fieldByName(Level));
        if (storedRowLevel < 1)
            return; // a new row has no descendants
        runAfterPost(
            row, QStringLiteral("CustomData.TreeParentCodeChange"),
            [tree, cursors, storedRowLevel](Engine::DataSet &posted) {
                reparentDescendants(posted, *tree, cursors, storedRowLevel);
            },
            writtenCursors(cursors));
    });
}

bool passPending(const Engine::DataSet &row)
{
    return workPending(row);
}

} // namespace OrganisationTrees
