#include "OrganisationTrees.h"

#include "PostedUnit.h"
#include "TreeShape.h"

#include "data/associations/PositionLinks.h"
#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "engine/Table.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"

#include <QMultiHash>

#include <algorithm>
#include <array>

namespace OrganisationTrees {

namespace {

const TreeDescriptor Trees[] = {
    {"Location", "TLocation", "FLocationLookup", "FLocationWork", "Name", "idxLocation_Level_Name", 11, true},
    {"Position", "TPosition", "FPositionLookup", "FPositionWork", "Description", "idxLevel_Name", 12, false},
    {"Area", "TArea", "FAreaLookup", "FAreaWork", "Name", "idxLevel_Name", 10, false},
    {"Committee", "TCommittee", "FCommitteeLookup", "FCommitteeWork", "Name", "idxLevel_Name", 9, false},
};

const QString Code = QStringLiteral("Code");
const QString Level = QStringLiteral("Level");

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
    std::array<qint64, MaxLevels + 1> codes{}; // 1-based
    std::array<QString, MaxLevels + 1> names{};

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

// The re-parent form: all the ancestors' names, and the name alone for a root.
void writeBranch(Engine::DataSet &row, const TreeDescriptor &tree, const Branch &branch)
{
    const QString parents = branch.parents();
    const QString name = row.fieldByName(QLatin1String(tree.nameColumn))->asString();
    row.fieldByName(Level)->setAsInteger(branch.level);
    for (int n = 1; n <= MaxLevels; ++n) {
        row.fieldByName(levelField(n))->setAsInteger(branch.codes[size_t(n)]);
        row.fieldByName(descriptionField(n))->setAsString(branch.names[size_t(n)]);
    }
    row.fieldByName(QStringLiteral("Parents"))->setAsString(parents);
    if (tree.location)
        row.fieldByName(QStringLiteral("ParentCompanyCode"))->setAsInteger(branch.codes[1]);
    row.fieldByName(QStringLiteral("NameWithParents"))
        ->setAsString(parents.isEmpty() ? name : name + QStringLiteral(" (") + parents + QLatin1Char(')'));
}

// The rename form: the trimmed parents text, and the name followed by a blank for a root.
void writeRenameTexts(Engine::DataSet &row, const TreeDescriptor &tree)
{
    const QString parents = GetParentDesc(row);
    row.fieldByName(QStringLiteral("Parents"))->setAsString(parents);
    const QString trimmed = parents.trimmed();
    row.fieldByName(QStringLiteral("NameWithParents"))
        ->setAsString(row.fieldByName(QLatin1String(tree.nameColumn))->asString() + QLatin1Char(' ')
                      + (trimmed.isEmpty() ? QString() : QLatin1Char('(') + trimmed + QLatin1Char(')')));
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
        if (rows.isActive() && !rows.isEmpty())
            m_bookmark = rows.bookmark();
        m_rows.setFiltered(false);
        m_rows.setOnFilterRecord({});
        m_rows.setFilter(QString());
    }
    ~Unfiltered()
    {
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

    // The codes of the rows the filter selects, shallowest first.
    QList<qint64> keysUnder(const QString &filter)
    {
        m_rows.setFilter(filter);
        m_rows.setFiltered(true);
        QList<QPair<int, qint64>> found;
        for (m_rows.first(); !m_rows.eof(); m_rows.next())
            found.append({int(integerOf(*m_rows.fieldByName(Level))), m_rows.fieldByName(Code)->asInteger()});
        m_rows.setFiltered(false);
        m_rows.setFilter(QString());
        std::stable_sort(found.begin(), found.end(),
                         [](const auto &left, const auto &right) { return left.first < right.first; });
        QList<qint64> keys;
        for (const auto &entry : found)
            keys.append(entry.second);
        return keys;
    }

private:
    Engine::Table &m_rows;
    QString m_filter;
    bool m_filtered;
    Engine::DataSet::FilterEvent m_recordFilter;
    Engine::Bookmark m_bookmark;
};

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
    const QList<qint64> descendants = scope.keysUnder(QStringLiteral("Level%1 = %2").arg(level).arg(code));
    for (qint64 descendant : descendants) {
        if (descendant == code || !cursors.rows.locate(Code, descendant))
            continue;
        editAndPost(cursors.rows, [&] {
            cursors.rows.fieldByName(descriptionField(level))->setAsString(name);
            writeRenameTexts(cursors.rows, tree);
        });
    }
}

// The company of a branch: that of the location at its top.
qint64 companyOfTop(const TreeCursors &cursors, qint64 top)
{
    if (top < 1 || !cursors.locations)
        return 0;
    const QVariantList found = cursors.locations->lookup(Code, {top}, QStringLiteral("CompanyCode"));
    return found.isEmpty() || found.first().isNull() ? 0 : found.first().toLongLong();
}

// The positions at each location, read once for a whole pass.
QMultiHash<qint64, qint64> positionsByLocation(Engine::DataSet &positions)
{
    QMultiHash<qint64, qint64> found;
    if (auto *table = dynamic_cast<Engine::Table *>(&positions)) {
        Engine::Query query;
        query.setDatabase(table->database());
        query.setSql(QStringLiteral("SELECT Code, LocationCode FROM %1 WHERE LocationCode > 0")
                         .arg(Engine::tableBaseName(table->tableName())));
        query.open();
        for (query.first(); !query.eof(); query.next())
            found.insert(query.field(1)->asInteger(), query.field(0)->asInteger());
        return found;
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
    if (!validLevel(storedRowLevel) || code <= 0)
        return;
    QHash<qint64, Branch> rebuilt{{code, branchOf(row)}};
    TovrinCommon::OpenOrRefresh(cursors.rows);
    Unfiltered scope(cursors.rows);
    const QList<qint64> descendants = scope.keysUnder(
        QStringLiteral("(Level%1 = %2) and (Code <> %2)").arg(storedRowLevel).arg(code));
    Engine::Table &rows = cursors.rows;
    const bool employment = tree.location && cursors.positions && cursors.assignments && cursors.employment;
    const QMultiHash<qint64, qint64> positions =
        employment ? positionsByLocation(*cursors.positions) : QMultiHash<qint64, qint64>();
    for (qint64 descendant : descendants) {
        if (!rows.locate(Code, descendant))
            continue;
        const qint64 parent = integerOf(*rows.fieldByName(QStringLiteral("ParentCode")));
        // A row the level columns place below but whose parent is elsewhere hangs from the row.
        Branch branch = rebuilt.value(parent, rebuilt.value(code));
        branch.level += 1;
        if (branch.level > MaxLevels)
            throw Engine::EngineError(QStringLiteral("%1 %2 would be deeper than %3 levels")
                                          .arg(QLatin1String(tree.word))
                                          .arg(descendant)
                                          .arg(MaxLevels));
        branch.codes[size_t(branch.level)] = descendant;
        branch.names[size_t(branch.level)] = rows.fieldByName(QLatin1String(tree.nameColumn))->asString();
        branch.cut(branch.level);
        editAndPost(rows, [&] { writeBranch(rows, tree, branch); });
        rebuilt.insert(descendant, branch);
        if (!employment)
            continue;
        const qint64 company = companyOfTop(cursors, branch.codes[1]);
        for (qint64 position : positions.values(descendant))
            PositionLinks::setEmploymentCompanies(*cursors.assignments, *cursors.employment, position, company);
    }
}

QList<Engine::DataSet *> writtenCursors(const TreeCursors &cursors)
{
    QList<Engine::DataSet *> written{&cursors.rows};
    for (Engine::DataSet *dataSet : {cursors.positions, cursors.assignments, cursors.employment})
        if (dataSet)
            written.append(dataSet);
    return written;
}

} // namespace

const TreeDescriptor *treeOf(const Engine::DataSet &dataSet)
{
    const QString name = dataSet.name().mid(1);
    for (const TreeDescriptor &tree : Trees)
        if (name.startsWith(QLatin1String(tree.word), Qt::CaseInsensitive))
            return &tree;
    return nullptr;
}

const TreeDescriptor *treeNamed(const QString &word)
{
    for (const TreeDescriptor &tree : Trees)
        if (word.compare(QLatin1String(tree.word), Qt::CaseInsensitive) == 0)
            return &tree;
    return nullptr;
}

QString GetParentDesc(Engine::DataSet &row)
{
    QString parents;
    const bool done = TovrinCommon::Guarded(QStringLiteral("CustomData.GetParentDesc"), [&] {
        const qint64 level = integerOf(*row.fieldByName(Level));
        for (int n = 1; n <= MaxLevels && n != level; ++n) {
            const QString name = row.fieldByName(descriptionField(n))->asString().trimmed();
            if (name.isEmpty())
                break;
            if (!parents.isEmpty())
                parents += QLatin1Char('/');
            parents += name;
        }
    });
    return done ? parents.trimmed() : QString();
}

void TreeNameChange(Engine::Field &name, const TreeCursors &cursors)
{
    TovrinCommon::Guarded(QStringLiteral("CustomData.TreeNameChange"), [&] {
        Engine::DataSet &row = *name.dataSet();
        const TreeDescriptor *tree = treeOf(row);
        if (!tree)
            return;
        const int level = int(integerOf(*row.fieldByName(Level)));
        if (validLevel(level))
            row.fieldByName(descriptionField(level))->setAsString(name.asString());
        writeRenameTexts(row, *tree);
        // A re-parent waiting for the post rebuilds the names of the whole branch anyway.
        if (workPending(row) || storedLevel(*row.fieldByName(Level)) < 1)
            return;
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
        const TreeShape shape(cursors.rows, *tree);
        Branch branch;
        branch.level = shape.levelOf(integerOf(parentCode)) + 1;
        if (branch.level > MaxLevels)
            throw Engine::EngineError(QStringLiteral("A parent at level %1 cannot take children").arg(MaxLevels));
        for (const TreeShape::Ancestor &ancestor : shape.ancestorsFrom(integerOf(parentCode))) {
            if (ancestor.level >= branch.level)
                continue; // a stored level out of step with its child's
            branch.codes[size_t(ancestor.level)] = ancestor.code;
            branch.names[size_t(ancestor.level)] = ancestor.name;
        }
        branch.codes[size_t(branch.level)] = code;
        branch.names[size_t(branch.level)] = row.fieldByName(QLatin1String(tree->nameColumn))->asString();
        branch.cut(branch.level);
        writeBranch(row, *tree, branch);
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
