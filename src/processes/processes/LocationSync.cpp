/*
 * Recomputes the texts and levels that positions, employments, employees and areas copy from one
 * another, in seven phases that each commit as one unit. A phase first tries a row-set pass, which
 * collects the changed rows and writes them together; where the pass is not usable it edits row by
 * row through the cursor. The phases share the same cursors, so filters, indexes and switches are
 * changed through scoped objects that put them back. The order of the phases matters, because
 * later ones read what earlier ones wrote.
 */
#include "LocationSync.h"

#include "PositionChain.h"

#include "data/modules/CustomTables.h"
#include "data/posting/RowSetPass.h"
#include "data/trees/TreeShape.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/ErrorReport.h"
#include "foundation/MessageDialog.h"
#include "foundation/Progress.h"
#include "foundation/TextHelpers.h"
#include "platform/AppState.h"
#include "platform/ScopedValue.h"
#include "shared/DataModule.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/custom/CustomDataShare.h"

#include <QCoreApplication>
#include <QDate>
#include <QHash>

#include <algorithm>
#include <optional>

namespace LocationSync {

namespace {

using TovrinCommon::ProgressBarDo;
using TovrinCommon::ProgressPosition;
using TovrinCommon::ProgressStart;

QString text(const Engine::DataSet &row, const char *field)
{
    return row.fieldByName(QLatin1String(field))->asString();
}

qint64 integer(const Engine::DataSet &row, const char *field)
{
    return row.fieldByName(QLatin1String(field))->asInteger();
}

void set(Engine::DataSet &row, const QString &field, const QVariant &value)
{
    row.fieldByName(field)->setValue(value);
}

// The fields' values of the cursor's rows (its filter and range), read without moving it.
QList<QVariantList> valuesOf(Engine::DataSet &rows, const QList<const char *> &fields)
{
    // Each returned row holds its values in the order of the names passed in; the callers pick
    // them out by position, so a changed name list needs its indexes changed too.
    QList<Engine::Field *> read;
    for (const char *name : fields)
        read << rows.fieldByName(QLatin1String(name));
    return rows.columnValues(read);
}

// A cursor without its filter for the length of a phase, the filter back on every path out.
class Unfiltered
{
public:
    explicit Unfiltered(Engine::DataSet &dataSet) : m_dataSet(dataSet), m_filtered(dataSet.isFiltered())
    {
        m_dataSet.setFiltered(false);
    }
    ~Unfiltered()
    {
        // A destructor may run while another exception is on its way, and a second one leaving it
        // would end the program, so a failure to restore the filter is swallowed.
        try {
            m_dataSet.setFiltered(m_filtered);
        } catch (...) {
        }
    }
    // A copy would put the filter back twice, the first time too early.
    Unfiltered(const Unfiltered &) = delete;
    Unfiltered &operator=(const Unfiltered &) = delete;

private:
    Engine::DataSet &m_dataSet;
    bool m_filtered;
};

// Another index on a table for the length of a scope. The former index name is noted before the
// change and set again on the way out, with failures swallowed as in Unfiltered.
class IndexFor
{
public:
    IndexFor(Engine::Table &table, const QString &index) : m_table(table), m_index(table.indexName())
    {
        m_table.setIndexName(index);
    }
    ~IndexFor()
    {
        try {
            m_table.setIndexName(m_index);
        } catch (...) {
        }
    }
    IndexFor(const IndexFor &) = delete;
    IndexFor &operator=(const IndexFor &) = delete;

private:
    Engine::Table &m_table;
    QString m_index;
};

// One phase: the gauge over its total and its rows as one unit on the database.
class Phase
{
public:
    // Starts the gauge at once. Only references to the cursors and rules are kept, so both have to
    // outlive the phase.
    Phase(const Cursors &cursors, const Rules &rules, int number, int total)
        : m_cursors(cursors), m_rules(rules), m_number(number), m_total(total)
    {
        ProgressBarDo(ProgressStart, 1, 0, total, QStringLiteral("Phase %1").arg(number), false);
    }

    // Every tenth row moves the gauge.
    void step(int done) const
    {
        // With 27 rows the gauge moves at 10 and 20 and does not reach the end by itself.
        if (done % 10 == 0)
            moveTo(done);
    }
    void moveTo(int done) const
    {
        ProgressBarDo(ProgressPosition, 0, done, m_total, QStringLiteral("Phase %1").arg(m_number), false);
    }

    // Runs the body inside a transaction over the touched tables, which have to include those the
    // body writes. When the body or the commit throws, the unit ends uncommitted and the error
    // goes on with the phase number in front of its text. Phases committed earlier stay as they
    // are.
    void run(const QList<Engine::DataSet *> &touched, const std::function<void(const Phase &)> &body) const
    {
        try {
            Engine::TransactionScope unit(m_cursors.database, touched);
            body(*this);
            unit.commit();
        } catch (...) {
            throw Engine::EngineError(QStringLiteral("Phase %1 was rolled back: %2")
                                          .arg(m_number)
                                          .arg(TovrinCommon::exceptionMessage(std::current_exception())));
        }
        // Outside the try block, so that an error while repainting is not reported as a phase
        // rolled back after it has in fact been committed.
        if (m_rules.repaint)
            m_rules.repaint();
    }

private:
    const Cursors &m_cursors;
    const Rules &m_rules;
    int m_number;
    int m_total;
};

// The depth of a row in the stored tree: 1 at the top (a missing parent or the row its own
// parent); 0 when its chain loops or runs too deep, so that its level stays as it was.
int depthOf(const OrganisationTrees::TreeShape &shape, const QHash<qint64, qint64> &parents, qint64 code)
{
    const OrganisationTrees::TreeShape::Walk walk = shape.walkUp(code);
    if (walk.tooLong || walk.chain.isEmpty())
        return 0;
    // A row that is its own parent also makes the walk loop, but counts as a top. With 7 under 3,
    // 3 under 1 and 1 under itself, the chain ends at 1, whose parent is 1, and 7 gets depth 3. If
    // 1 pointed back to 3 instead, the last row would not be its own parent and the result would
    // be 0.
    if (walk.looped) {
        const qint64 last = walk.chain.last().code;
        if (parents.value(last) != last)
            return 0;
    }
    return int(walk.chain.size());
}

// The rows whose level changes, by their codes.
QHash<qint64, int> changedLevels(Engine::Table &table, const char *word)
{
    const OrganisationTrees::TreeDescriptor *tree = OrganisationTrees::treeNamed(QLatin1String(word));
    // The filter is off so that rows it hides are levelled too and their parents are known.
    Unfiltered unfiltered(table);
    QHash<qint64, qint64> parents;
    QHash<qint64, qint64> levels;
    const QList<QVariantList> rows = table.columnValues(
        {table.fieldByName(QStringLiteral("Code")), table.fieldByName(QStringLiteral("ParentCode")),
         table.fieldByName(QStringLiteral("Level"))});
    for (const QVariantList &row : rows) {
        parents.insert(row.at(0).toLongLong(), row.at(1).toLongLong());
        levels.insert(row.at(0).toLongLong(), row.at(2).toLongLong());
    }
    const OrganisationTrees::TreeShape shape(table, *tree);
    QHash<qint64, int> changed;
    for (const QVariantList &row : rows) {
        const qint64 code = row.at(0).toLongLong();
        const int level = depthOf(shape, parents, code);
        // Depth 0 means that no level could be worked out, so the row is left out and keeps what
        // is stored. Rows already at the right level are left out as well.
        if (level != 0 && levels.value(code) != level)
            changed.insert(code, level);
    }
    return changed;
}

// The tree's changed levels, past the cursor where it allows, else row by row through it.
class TreeLevels
{
public:
    TreeLevels(Engine::Table &table, const char *word)
        : m_table(table)
        , m_pass(table, {QStringLiteral("Code"), QStringLiteral("Level")}, {QStringLiteral("Level")})
        , m_changed(changedLevels(table, word))
    {
    }
    int rows() const { return m_table.recordCount(); }
    // Writes the changed levels in one go where the pass is usable, else by walking the table. The
    // caller hands the same done counter to each tree, so the gauge runs on from one tree to the
    // next.
    void write(const Phase &phase, int &done)
    {
        if (m_pass.usable()) {
            QList<Posting::RowSetPass::Change> changes;
            for (const Engine::RowValues &row : m_pass.rows()) {
                const qint64 code = row.values.value(m_pass.slot(QStringLiteral("Code"))).toLongLong();
                // The rows come from the pass and the levels from the map made in the constructor;
                // a code without an entry there needs no write.
                if (const auto level = m_changed.constFind(code); level != m_changed.constEnd())
                    changes.append({row.bookmark, code, {*level}});
            }
            m_pass.write(changes);
            done += rows();
            phase.moveTo(done);
            return;
        }
        // The walk has to see the same rows as changedLevels did, so the filter is off here as
        // well.
        Unfiltered unfiltered(m_table);
        for (m_table.first(); !m_table.eof(); m_table.next()) {
            phase.step(++done);
            const auto level = m_changed.constFind(integer(m_table, "Code"));
            if (level == m_changed.constEnd())
                continue;
            m_table.edit();
            set(m_table, QStringLiteral("Level"), *level);
            m_table.post();
        }
    }

private:
    Engine::Table &m_table;
    Posting::RowSetPass m_pass;
    QHash<qint64, int> m_changed;
};

void phaseLevels(const Cursors &c, const Rules &rules)
{
    // Made before the unit, so that the rows they write stay locked until it is committed.
    TreeLevels trees[] = {{c.locations, "Location"}, {c.positions, "Position"}, {c.committees, "Committee"},
                          {c.areas, "Area"}};
    // The four trees share one gauge: with 5, 40, 3 and 12 rows it runs to 60.
    int total = 0;
    for (const TreeLevels &tree : trees)
        total += tree.rows();
    const Phase phase(c, rules, 1, total);
    phase.run({&c.locations, &c.positions, &c.committees, &c.areas}, [&](const Phase &p) {
        int done = 0;
        for (TreeLevels &tree : trees)
            tree.write(p, done);
    });
}

// The changes of a pass: the rows whose written fields do not hold their values yet.
class PassChanges
{
public:
    explicit PassChanges(Posting::RowSetPass &pass) : m_pass(pass), m_code(pass.slot(QStringLiteral("Code"))) {}
    // The values have to stand in the order of the pass's written fields, since they are compared
    // by index. The first one that differs records the whole set and ends the search, so a row is
    // added at most once; a row that already holds them all is not written.
    void add(const Engine::RowValues &row, const QVariantList &values)
    {
        for (int i = 0; i < values.size(); ++i)
            if (!m_pass.holds(row, i, values.at(i))) {
                m_changes.append({row.bookmark, row.values.value(m_code).toLongLong(), values});
                return;
            }
    }
    void write() { m_pass.write(m_changes); }

private:
    Posting::RowSetPass &m_pass;
    int m_code;
    QList<Posting::RowSetPass::Change> m_changes;
};

// Empties the holder lists of all positions, so that phase 3 can build them from nothing, and
// writes each position's parent chain into its level fields. Positions whose chain is not valid
// keep their level fields and are named in the result.
void phasePositions(const Cursors &c, const Rules &rules, Result &result)
{
    // The order is used below: the two holder lists come first, so index 2 is the first field of
    // the chain.
    const QStringList written =
        QStringList{QStringLiteral("IncumbentCodesCurrent"), QStringLiteral("IncumbentNamesCurrent")} + PositionChain::fields();
    // Made before the unit, so that the rows it writes stay locked until it is committed.
    Posting::RowSetPass pass(c.positions, QStringList{QStringLiteral("Code")} + written, written);
    const Phase phase(c, rules, 2, c.positions.recordCount());
    phase.run({&c.positions}, [&](const Phase &p) {
        Unfiltered unfiltered(c.positions);
        IndexFor byLevel(c.positions, QStringLiteral("idxLevel_Name"));
        // The calculated-field handler is taken off for the phase, so that it does not run at each
        // row, and is put back on every way out.
        ScopedValue<Engine::DataSet::Event> noCalculated(c.positions.onCalcFields, {});
        // Read inside the unit and shared by all rows, so the parents are not looked up again for
        // each position.
        const OrganisationTrees::TreeShape shape(c.positions, *OrganisationTrees::treeNamed(QStringLiteral("Position")));
        const auto chainOf = [&](qint64 code, const QString &description, qint64 parent) {
            const PositionChain::Chain chain = PositionChain::of(shape, code, description, parent);
            // Each position passes through here once, so a broken one is reported once, in the
            // form "Clerk (12)".
            if (!chain.valid)
                result.brokenPositions << QStringLiteral("%1 (%2)").arg(description).arg(code);
            return chain;
        };
        int done = 0;
        if (!pass.usable()) {
            for (c.positions.first(); !c.positions.eof(); c.positions.next()) {
                p.step(++done);
                c.positions.edit();
                // The rule runs before the two lists are emptied, the same order as on the other
                // route.
                if (rules.setLocationDescriptions)
                    rules.setLocationDescriptions(c.positions, true);
                set(c.positions, QStringLiteral("IncumbentCodesCurrent"), QString());
                set(c.positions, QStringLiteral("IncumbentNamesCurrent"), QString());
                const PositionChain::Chain chain =
                    chainOf(integer(c.positions, "Code"), text(c.positions, "Description"), integer(c.positions, "ParentCode"));
                // A chain that loops or is too deep writes nothing, so the level fields keep their
                // stored values.
                if (chain.valid)
                    PositionChain::write(chain, c.positions);
                c.positions.post();
            }
            return;
        }
        // The location rule edits each position (it reads the incumbents it propagates to, so it
        // runs before they are emptied); the chains and the emptied lists go past the cursor.
        if (rules.setLocationDescriptions)
            for (c.positions.first(); !c.positions.eof(); c.positions.next()) {
                p.step(++done);
                c.positions.edit();
                rules.setLocationDescriptions(c.positions, true);
                c.positions.post();
            }
        // Worked out for all positions before the pass is read, and matched to its rows by code.
        QHash<qint64, PositionChain::Chain> chains;
        for (const QVariantList &row : valuesOf(c.positions, {"Code", "Description", "ParentCode"}))
            chains.insert(row.at(0).toLongLong(),
                          chainOf(row.at(0).toLongLong(), row.at(1).toString(), row.at(2).toLongLong()));
        PassChanges changes(pass);
        // The slot where the chain fields begin. Taking the old values with mid() relies on these
        // fields lying next to each other in the pass, in the order of written.
        const int first = pass.slot(written.at(2));
        for (const Engine::RowValues &row : pass.rows()) {
            const PositionChain::Chain chain = chains.value(row.values.value(pass.slot(QStringLiteral("Code"))).toLongLong());
            // The two empty strings clear the holder lists. Even a position with a broken chain
            // gets them, since phase 3 fills in only the positions that have holders.
            QVariantList values{QString(), QString()};
            if (chain.valid)
                values << PositionChain::values(chain);
            else // its level fields as they were
                values << row.values.mid(first, written.size() - 2);
            changes.add(row, values);
        }
        changes.write();
        p.moveTo(c.positions.recordCount());
    });
}

// One active incumbency: its own code, the position held and the contact code of the holder, by
// which the name is found.
struct Incumbency
{
    qint64 code;
    qint64 position;
    qint64 contact;
};

// The positions' holder lists as the incumbents rule makes them from empty lists (phase 2 emptied
// them), in the order the incumbencies are read: the rule run on a one-row list of the two fields.
class HolderLists
{
public:
    HolderLists()
    {
        for (const char *name : {"IncumbentCodesCurrent", "IncumbentNamesCurrent"})
            m_row.addField(QLatin1String(name), Engine::FieldType::Memo);
        // The single row is appended once and used again for each position; it serves only as a
        // place for the rule to write to and is not posted here.
        m_row.open();
        m_row.append();
    }
    QVariantList of(const QList<Incumbency> &holders, const QHash<qint64, QString> &names)
    {
        // Both fields are emptied at each call, otherwise the holders of the position before would
        // carry over.
        m_row.field(0)->setAsString(QString());
        m_row.field(1)->setAsString(QString());
        // A holder whose contact has no employee row is left out of both lists. The result has the
        // codes first and the names second, as phaseIncumbents writes them.
        for (const Incumbency &holder : holders)
            if (const auto name = names.constFind(holder.contact); name != names.constEnd())
                CustomDataShare::UpdateIncumbents(QStringLiteral("A"), m_row, holder.code, *name);
        return {m_row.field(0)->asString(), m_row.field(1)->asString()};
    }

private:
    Engine::MemTable m_row;
};

// Each position takes all its holders at once, in the order the incumbencies are read.
void phaseIncumbents(const Cursors &c, const Rules &rules)
{
    QList<Incumbency> active;
    {
        // The filter lives only in this block, so the table has its former one back before the
        // names are read.
        TovrinCommon::ScopedFilter filter(c.positionStaff, QStringLiteral("Active = True"));
        for (const QVariantList &row : valuesOf(c.positionStaff, {"Code", "PositionCode", "ContactCode"}))
            active << Incumbency{row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toLongLong()};
    }
    // Brings the holders of a position together. The sort is stable, so they keep the order in
    // which they were read: A on 9, B on 4 and C on 9 become B on 4, then A and C on 9.
    std::stable_sort(active.begin(), active.end(),
                     [](const Incumbency &a, const Incumbency &b) { return a.position < b.position; });
    QHash<qint64, QString> names; // the employees' names by contact
    {
        Unfiltered all(c.staff);
        // When a contact has several employee rows, the first name read is kept.
        for (const QVariantList &row : valuesOf(c.staff, {"ContactCode", "FullName"}))
            if (!names.contains(row.at(0).toLongLong()))
                names.insert(row.at(0).toLongLong(), row.at(1).toString());
    }
    QList<qint64> order; // the positions in the order of their first holder
    QHash<qint64, QList<Incumbency>> holdersOf;
    for (const Incumbency &holder : std::as_const(active)) {
        // Asked before the next line, since operator[] creates the entry and the position would
        // otherwise never reach the order list.
        if (!holdersOf.contains(holder.position))
            order << holder.position;
        holdersOf[holder.position] << holder;
    }
    const QStringList written{QStringLiteral("IncumbentCodesCurrent"), QStringLiteral("IncumbentNamesCurrent")};
    // Made before the unit, so that the rows it writes stay locked until it is committed.
    Posting::RowSetPass pass(c.positions, QStringList{QStringLiteral("Code")} + written, written);
    // The gauge counts incumbencies and not positions, so a position with three holders moves it
    // by three.
    const Phase phase(c, rules, 3, int(active.size()));
    phase.run({&c.positions}, [&](const Phase &p) {
        HolderLists lists;
        if (pass.usable()) {
            PassChanges changes(pass);
            const int codeSlot = pass.slot(QStringLiteral("Code"));
            // Positions without an active holder are not touched: phase 2 has already emptied
            // their lists.
            for (const Engine::RowValues &row : pass.rows())
                if (const auto holders = holdersOf.constFind(row.values.value(codeSlot).toLongLong());
                    holders != holdersOf.constEnd())
                    changes.add(row, lists.of(*holders, names));
            changes.write();
            p.moveTo(int(active.size()));
            return;
        }
        int done = 0;
        for (qint64 position : std::as_const(order)) {
            const QList<Incumbency> &holders = holdersOf[position];
            // A position that cannot be located is passed over, but its holders still count below,
            // so that the gauge reaches its total.
            if (c.positions.locate(QStringLiteral("Code"), position)) {
                const QVariantList values = lists.of(holders, names);
                c.positions.edit();
                for (int i = 0; i < written.size(); ++i)
                    set(c.positions, written.at(i), values.at(i));
                c.positions.post();
            }
            done += int(holders.size());
            p.moveTo(done);
        }
    });
}

// The incumbencies' positions and the positions' texts the employment entries copy, read once.
QHash<qint64, qint64> positionOfHolding(Engine::Table &positionStaff)
{
    // Read without the filter, so that an employment entry finds its position whichever incumbency
    // it points to.
    Unfiltered all(positionStaff);
    QHash<qint64, qint64> positions;
    for (const QVariantList &row : valuesOf(positionStaff, {"Code", "PositionCode"}))
        positions.insert(row.at(0).toLongLong(), row.at(1).toLongLong());
    return positions;
}

// Each pair is the field of the employment entry, then the field of the position it is copied
// from. The list of written fields and the texts follow this order, and the row-by-row loop counts
// to 3, so a further pair needs that loop changed too.
const char *const employmentTexts[][2] = {
    {"PositionDescription", "Description"}, {"PositionIdentifier", "Identifier"}, {"PositionFamily", "FamilyDescription"}};

void phaseEmployment(const Cursors &c, const Rules &rules)
{
    // Turned off while the phase writes employment entries and runs the employment rule; the
    // former value returns on every way out.
    ScopedValue<bool> noPrevious(AppState::instance().savePreviousPosition, false);
    const QHash<qint64, qint64> holdings = positionOfHolding(c.positionStaff);
    QHash<qint64, QVariantList> texts;
    {
        Unfiltered all(c.positions);
        QList<const char *> fields{"Code"};
        for (const auto &pair : employmentTexts)
            fields << pair[1];
        for (const QVariantList &row : valuesOf(c.positions, fields)) {
            QVariantList values;
            // Index 0 is the code, which becomes the key; the texts start at 1.
            for (qsizetype i = 1; i < row.size(); ++i)
                values << row.at(i).toString();
            texts.insert(row.at(0).toLongLong(), values);
        }
    }
    const QString currentFilter = QStringLiteral("((Active = True) and (PositionStaffCode > 0))");
    QStringList written;
    for (const auto &pair : employmentTexts)
        written << QLatin1String(pair[0]);
    // Made before the unit, so that the rows it writes stay locked until it is committed.
    Posting::RowSetPass pass(c.employment,
                             QStringList{QStringLiteral("Code"), QStringLiteral("Active"), QStringLiteral("PositionStaffCode")}
                                 + written,
                             written);
    // Narrows the cursor to the current entries for the gauge total and the walks. The pass does
    // not go by the cursor here, so it is given the same filter when its rows are read.
    TovrinCommon::ScopedFilter current(c.employment, currentFilter);
    const Phase phase(c, rules, 4, c.employment.recordCount());
    // Two steps lead to the texts: an entry with PositionStaffCode 12 looks up incumbency 12,
    // which may name position 5, and the texts of 5 are returned. If either step finds nothing,
    // the result is the end iterator and the entry keeps its texts.
    const auto textsOf = [&](qint64 holding) {
        const auto held = holdings.constFind(holding);
        return held == holdings.constEnd() ? texts.constEnd() : texts.constFind(*held);
    };
    // The employees are part of the unit although this body writes only employment entries,
    // because the employment rule writes to the employees' rows.
    phase.run({&c.employment, &c.staff}, [&](const Phase &p) {
        int done = 0;
        if (pass.usable()) {
            // The rule reads each entry; the texts go past the cursor, all at once.
            if (rules.employmentChange)
                for (c.employment.first(); !c.employment.eof(); c.employment.next()) {
                    p.step(++done);
                    rules.employmentChange(c.employment);
                }
            PassChanges changes(pass);
            const int holdingSlot = pass.slot(QStringLiteral("PositionStaffCode"));
            for (const Engine::RowValues &row : pass.rows(currentFilter))
                if (const auto position = textsOf(row.values.value(holdingSlot).toLongLong()); position != texts.constEnd())
                    changes.add(row, *position);
            changes.write();
            p.moveTo(c.employment.recordCount());
            return;
        }
        for (c.employment.first(); !c.employment.eof(); c.employment.next()) {
            p.step(++done);
            // The rule runs for each current entry, even when no position is found for it and the
            // texts are left alone.
            if (rules.employmentChange)
                rules.employmentChange(c.employment);
            const auto position = textsOf(integer(c.employment, "PositionStaffCode"));
            if (position == texts.constEnd())
                continue;
            c.employment.edit();
            for (int i = 0; i < 3; ++i)
                set(c.employment, QLatin1String(employmentTexts[i][0]), position->at(i));
            c.employment.post();
        }
    });
}

// One contact text on the employee's row: the field to fill, whether it comes from the addresses
// or the phones, and the Type value its source row has to carry.
struct ContactText
{
    const char *field;
    bool address;
    int type;
};

const ContactText contactTexts[] = {
    {"AddressHome", true, 101}, {"AddressBusiness", true, 100}, {"PhoneHome", false, 106},
    {"PhoneBusiness", false, 105}, {"PhoneMobile", false, 107},
};

// The order counts twice: the fields are read in it and handed in it to the function that makes
// the one-line text.
const QList<const char *> AddressParts{"Street1", "Street2", "Suburb", "State", "PostCode", "Country"};
const QList<const char *> PhoneParts{"CountryCode", "AreaCode", "Number"};

// The one-line texts of the address and phone rows of the types the employees copy, and each
// contact's sets, read once for the phase rather than looked up employee by employee.
class ContactLines
{
public:
    // The texts are kept by set and type, and the contacts only say which sets are theirs, so
    // contacts that share a set share its text.
    explicit ContactLines(const Cursors &c)
    {
        read(c.addresses, true);
        read(c.phones, false);
        Unfiltered all(c.contacts);
        for (const QVariantList &row : valuesOf(c.contacts, {"Code", "AddressCode", "PhoneCode"}))
            m_sets.insert(row.at(0).toLongLong(), {row.at(1).toLongLong(), row.at(2).toLongLong()});
    }

    // Separates two cases for the caller: without a contact row the employee's fields are left
    // alone, while a contact lacking an address or phone has the field emptied.
    bool hasContact(qint64 contact) const { return m_sets.contains(contact); }
    QString line(qint64 contact, const ContactText &wanted) const
    {
        const QPair<qint64, qint64> sets = m_sets.value(contact);
        const qint64 set = wanted.address ? sets.first : sets.second;
        // A set code of 0 or less means that the contact has no such set. An unknown contact gives
        // the pair 0 and 0, and so an empty text too.
        return set > 0 ? m_lines.value(keyOf(wanted.address, set, wanted.type)) : QString();
    }

private:
    void read(Engine::Table &rows, bool address)
    {
        Unfiltered all(rows);
        const QList<const char *> parts = address ? AddressParts : PhoneParts;
        for (const QVariantList &row : valuesOf(rows, QList<const char *>{"Code", "Type"} + parts)) {
            const int type = row.at(1).toInt();
            // Types that no employee field copies are dropped before their text is made. Addresses
            // and phones are told apart as well, since a type number counts only within its own
            // table.
            const bool wanted = std::any_of(std::begin(contactTexts), std::end(contactTexts), [&](const ContactText &text) {
                return text.address == address && text.type == type;
            });
            if (!wanted)
                continue;
            try {
                // Drops Code and Type, which leaves the parts in the order of the lists above. If
                // a set has two rows of one type, the later one read replaces the earlier.
                const QVariantList values = row.mid(2);
                m_lines.insert(keyOf(address, row.at(0).toLongLong(), type),
                               address ? TovrinCommon::AddressArrayToString(QStringLiteral("Single"), values)
                                       : TovrinCommon::PhoneArrayToString(values));
            } catch (...) {
                // One unreadable address or phone leaves only its own text empty.
            }
        }
    }

    // Types are below 1000.
    static qint64 keyOf(bool address, qint64 set, int type) { return (set * 1000 + type) * 2 + (address ? 1 : 0); }

    // Keyed by keyOf: address set 12 with type 101 gives (12 * 1000 + 101) * 2 + 1 = 24203, and
    // phone set 12 with type 106 gives 24212. The lowest bit keeps addresses and phones apart; a
    // type of 1000 or more would run into the next set.
    QHash<qint64, QString> m_lines;
    // For each contact the address set comes first and the phone set second.
    QHash<qint64, QPair<qint64, qint64>> m_sets;
};

void phaseEmployees(const Cursors &c, const Rules &rules)
{
    ScopedValue<bool> noPrevious(AppState::instance().savePreviousPosition, false);
    QStringList written;
    for (const ContactText &wanted : contactTexts)
        written << QLatin1String(wanted.field);
    // Made before the unit, so that the rows it writes stay locked until it is committed; let go
    // of before the employment rule, which writes the employees' rows itself.
    std::optional<Posting::RowSetPass> pass(std::in_place, c.staff,
                                            QStringList{QStringLiteral("Code"), QStringLiteral("ContactCode")} + written,
                                            written);
    // Noted now, because the pass may be gone by the time the walk below asks which route was
    // taken.
    const bool pastTheCursor = pass->usable();
    const Phase phase(c, rules, 5, c.staff.recordCount());
    phase.run({&c.staff, &c.employment}, [&](const Phase &p) {
        const ContactLines lines(c);
        // Gives the texts in the order of contactTexts, which is also the order of the written
        // fields.
        const auto linesOf = [&lines](qint64 contact) {
            QVariantList values;
            for (const ContactText &wanted : contactTexts)
                values << lines.line(contact, wanted);
            return values;
        };
        if (pastTheCursor) {
            PassChanges changes(*pass);
            const int contactSlot = pass->slot(QStringLiteral("ContactCode"));
            for (const Engine::RowValues &row : pass->rows())
                if (const qint64 contact = row.values.value(contactSlot).toLongLong(); lines.hasContact(contact))
                    changes.add(row, linesOf(contact));
            changes.write();
            // Without an employment rule nothing is left to do for each employee, so the walk is
            // skipped and the gauge goes straight to its end.
            if (!rules.employmentChange) {
                p.moveTo(c.staff.recordCount());
                return;
            }
            pass.reset();
        }
        int done = 0;
        for (c.staff.first(); !c.staff.eof(); c.staff.next()) {
            p.step(++done);
            const qint64 contact = integer(c.staff, "ContactCode");
            // True only on the row-by-row route; after a pass the texts are written already and
            // the walk serves the employment rule alone.
            if (!pastTheCursor && lines.hasContact(contact)) {
                c.staff.edit();
                const QVariantList values = linesOf(contact);
                for (int i = 0; i < written.size(); ++i)
                    set(c.staff, written.at(i), values.at(i));
                c.staff.post();
            }
            if (!rules.employmentChange)
                continue;
            // Limits the employment table to this employee's entries, for example (StaffCode =
            // 12). It is made anew for each employee and ends with the round, so filters do not
            // pile up.
            TovrinCommon::ScopedFilter own(c.employment, QStringLiteral("(StaffCode = %1)").arg(integer(c.staff, "Code")));
            for (c.employment.first(); !c.employment.eof(); c.employment.next())
                rules.employmentChange(c.employment);
        }
    });
}

void phaseAreas(const Cursors &c, const Rules &rules)
{
    // Set before the phase is made, so that the gauge total counts all areas and matches the walk.
    Unfiltered unfiltered(c.areas);
    const Phase phase(c, rules, 6, c.areas.recordCount());
    phase.run({&c.areas}, [&](const Phase &p) {
        int done = 0;
        for (c.areas.first(); !c.areas.eof(); c.areas.next()) {
            p.step(++done);
            // Without the location rule the walk only moves the gauge and no area is edited.
            if (!rules.setLocationDescriptions)
                continue;
            c.areas.edit();
            rules.setLocationDescriptions(c.areas, false);
            c.areas.post();
        }
    });
}

// What a terminated employee's last incumbencies leave in the Previous fields.
struct Previous
{
    // The lists run side by side: entry 0 of each belongs to the same incumbency.
    QStringList descriptions, identifiers, families, codes, locations;
    // Ten lists, one for each location level; index 0 holds level 1.
    QList<QStringList> levels = QList<QStringList>(10);
    int count = 0;
    // Holds a start date only while exactly one incumbency has been gathered.
    QVariant commenced;
    bool commencedTaken = false;
};

// One incumbency as the previous positions need it. An invalid finish means that it is still open.
struct Holding
{
    qint64 code;
    qint64 position;
    QDate start;
    QDate finish;
};

// Every incumbency by contact, latest finish first (an open one counts as the latest).
QHash<qint64, QList<Holding>> holdingsByContact(Engine::Table &positionStaff)
{
    Unfiltered all(positionStaff);
    QHash<qint64, QList<Holding>> holdings;
    for (const QVariantList &row : valuesOf(positionStaff, {"ContactCode", "Code", "PositionCode", "Start", "Finish"}))
        holdings[row.at(0).toLongLong()]
            << Holding{row.at(1).toLongLong(), row.at(2).toLongLong(), row.at(3).toDate(), row.at(4).toDate()};
    // Incumbencies finishing on days 12, none and 30 of a month end up as none, 30, 12. Those with
    // the same finish keep the order in which they were read.
    for (QList<Holding> &own : holdings)
        std::stable_sort(own.begin(), own.end(), [](const Holding &a, const Holding &b) {
            if (a.finish.isValid() != b.finish.isValid())
                return !a.finish.isValid();
            return a.finish > b.finish;
        });
    return holdings;
}

// What a previous position contributes: description, identifier, family, location name with
// parents and the ten location level names.
QHash<qint64, QStringList> previousTexts(Engine::Table &positions)
{
    Unfiltered all(positions);
    QHash<qint64, QStringList> texts;
    QList<Engine::Field *> fields;
    for (const char *name : {"Code", "Description", "Identifier", "FamilyDescription", "LocNameWithParents"})
        fields << positions.fieldByName(QLatin1String(name));
    for (int level = 1; level <= 10; ++level)
        fields << positions.fieldByName(QStringLiteral("LocLevelDescription%1").arg(level));
    // Without the code, the texts lie at fixed places that gatherPrevious relies on: 0
    // description, 1 identifier, 2 family, 3 location with parents, 4 to 13 the levels 1 to 10.
    for (const QVariantList &row : positions.columnValues(fields)) {
        QStringList values;
        for (qsizetype i = 1; i < row.size(); ++i)
            values << row.at(i).toString();
        texts.insert(row.at(0).toLongLong(), values);
    }
    return texts;
}

// Gathers the incumbencies that share the latest finish. The list has to be sorted as
// holdingsByContact leaves it, since the first entry sets the finish and the loop ends at the
// first that differs: finishes on days 30, 30 and 12 give two. An empty list gives an empty
// result.
Previous gatherPrevious(const QList<Holding> &holdings, const QHash<qint64, QStringList> &positions)
{
    Previous previous;
    for (const Holding &holding : holdings) {
        if (holding.finish != holdings.first().finish)
            break;
        const auto position = positions.constFind(holding.position);
        // An incumbency whose position no longer exists adds nothing and is not counted either.
        if (position == positions.constEnd())
            continue;
        previous.descriptions << position->at(0);
        previous.identifiers << position->at(1);
        previous.families << position->at(2);
        previous.codes << QString::number(holding.code);
        previous.locations << position->at(3);
        for (int level = 0; level < 10; ++level)
            previous.levels[level] << position->at(4 + level);
        ++previous.count;
        // The first incumbency sets its start date; a second or later one clears it again, as
        // several positions have no single commencing date.
        previous.commenced = previous.commencedTaken ? QVariant() : QVariant(holding.start);
        previous.commencedTaken = true;
    }
    return previous;
}

// The Previous fields of a terminated employee, in the order previousFields() names them.
QVariantList previousValues(const Previous &previous)
{
    // Empty texts are kept when joining, so the places still match: a family missing from the
    // second of three positions gives "A;;C". With no incumbency at all, the texts come out empty,
    // the count is 0 and the date is unset, which clears older values.
    const QString separator = QStringLiteral(";");
    QVariantList values{previous.descriptions.join(separator), previous.identifiers.join(separator),
                        previous.families.join(separator), previous.codes.join(separator),
                        previous.locations.join(separator)};
    for (int level = 0; level < 10; ++level)
        values << previous.levels.at(level).join(separator);
    values << previous.count << previous.commenced;
    return values;
}

// Seventeen names, five texts, ten levels, the count and the date, matched by index with what
// previousValues returns. A change in one needs the same change in the other.
QStringList previousFields()
{
    QStringList fields{QStringLiteral("PositionPrevious"), QStringLiteral("PositionIdentifierPrevious"),
                       QStringLiteral("PositionFamilyPrevious"), QStringLiteral("PositionCurrentCodesPrevious"),
                       QStringLiteral("LocNameWithParentsPrevious")};
    for (int level = 1; level <= 10; ++level)
        fields << QStringLiteral("LocLevelDescriptionPrevious%1").arg(level);
    fields << QStringLiteral("PositionCountPrevious") << QStringLiteral("PositionCommencedPrevious");
    return fields;
}

// Fills the Previous fields of terminated employees from their last incumbencies; employees who
// are not terminated keep theirs untouched. The incumbencies and position texts are read once,
// before the unit starts.
void phasePreviousPositions(const Cursors &c, const Rules &rules)
{
    const QHash<qint64, QList<Holding>> holdings = holdingsByContact(c.positionStaff);
    const QHash<qint64, QStringList> positions = previousTexts(c.positions);
    const QStringList written = previousFields();
    // Made before the unit, so that the rows it writes stay locked until it is committed.
    Posting::RowSetPass pass(
        c.staff, QStringList{QStringLiteral("Code"), QStringLiteral("ContactCode"), QStringLiteral("TerminateFlag")} + written,
        written);
    const Phase phase(c, rules, 7, c.staff.recordCount());
    phase.run({&c.staff}, [&](const Phase &p) {
        // Hides the function of the same name inside this body. A contact without incumbencies
        // gives an empty list, and so emptied fields.
        const auto valuesOf = [&](qint64 contact) { return previousValues(gatherPrevious(holdings.value(contact), positions)); };
        if (pass.usable()) {
            PassChanges changes(pass);
            const int contactSlot = pass.slot(QStringLiteral("ContactCode"));
            const int terminatedSlot = pass.slot(QStringLiteral("TerminateFlag"));
            for (const Engine::RowValues &row : pass.rows())
                if (row.values.value(terminatedSlot).toBool())
                    changes.add(row, valuesOf(row.values.value(contactSlot).toLongLong()));
            changes.write();
            p.moveTo(c.staff.recordCount());
            return;
        }
        int done = 0;
        for (c.staff.first(); !c.staff.eof(); c.staff.next()) {
            p.step(++done);
            if (!c.staff.fieldByName(QStringLiteral("TerminateFlag"))->value().toBool())
                continue;
            const QVariantList values = valuesOf(integer(c.staff, "ContactCode"));
            c.staff.edit();
            for (int i = 0; i < written.size(); ++i)
                set(c.staff, written.at(i), values.at(i));
            c.staff.post();
        }
    });
}

} // namespace

// Runs the seven phases one after another. Each commits by itself, so an exception in phase 5
// leaves phases 1 to 4 written and the last two not run. The result names the positions with
// broken chains, which do not stop the run.
Result SynchronizeLocationDescriptions(const Cursors &cursors, const Rules &rules)
{
    Result result;
    // Ends the gauge from a destructor, so that it also goes away when a phase throws.
    struct GaugeStop
    {
        ~GaugeStop() { ProgressBarDo(TovrinCommon::ProgressFinish, 0, 0, 0, QString(), false); }
    } gauge;
    for (Engine::Table *table : {&cursors.locations, &cursors.positions, &cursors.committees, &cursors.areas,
                                 &cursors.positionStaff, &cursors.employment, &cursors.staff, &cursors.contacts,
                                 &cursors.addresses, &cursors.phones}) {
        // Tables already open are read again, so that the phases start from current rows; the
        // others are opened and stay open afterwards.
        if (table->isActive())
            table->refresh();
        else
            table->open();
    }
    // Incumbents have to follow positions, because phase 2 empties the holder lists that phase 3
    // fills. The previous positions come last and read the location names of the positions after
    // phase 2 has run the location rule on them.
    phaseLevels(cursors, rules);
    phasePositions(cursors, rules, result);
    phaseIncumbents(cursors, rules);
    phaseEmployment(cursors, rules);
    phaseEmployees(cursors, rules);
    phaseAreas(cursors, rules);
    phasePreviousPositions(cursors, rules);
    return result;
}

QString brokenPositionsText(const QStringList &positions)
{
    // An empty text means that there is nothing to report.
    if (positions.isEmpty())
        return QString();
    return QStringLiteral("The chain of parents of these positions loops or is deeper than 10 levels; their levels "
                          "were left as they were:\r\r")
           + positions.join(QStringLiteral("\r"));
}


void runInProgram()
{
    TCustomTables *custom = TCustomTables::instance();
    if (!custom)
        throw Engine::NotFound(QStringLiteral("The custom data module is not there"));
    DataModule &work = DataModule::existing(QStringLiteral("TCustomTables1"));
    DataModule &common = DataModule::existing(QStringLiteral("TCommonTables"));
    // The values are matched to the members by position alone, so this order has to follow the
    // declaration of Cursors; two tables swapped here would still compile.
    const Cursors cursors{work.database(),
                          work.table(QStringLiteral("FLocationWork")),
                          work.table(QStringLiteral("FPositionWork")),
                          work.table(QStringLiteral("FCommitteeWork")),
                          work.table(QStringLiteral("FAreaWork")),
                          work.table(QStringLiteral("FPositionStaffWork")),
                          work.table(QStringLiteral("FStaffEmploymentWork")),
                          work.table(QStringLiteral("FStaffWork")),
                          common.table(QStringLiteral("FcomContactWork")),
                          common.table(QStringLiteral("FcomAddressWork")),
                          common.table(QStringLiteral("FcomPhoneWork"))};
    Rules rules;
    rules.setLocationDescriptions = [custom](Engine::DataSet &row, bool propagate) {
        custom->SetLocationDescriptions(*row.fieldByName(QStringLiteral("LocationCode")), propagate);
    };
    rules.employmentChange = [custom](Engine::DataSet &employment) {
        custom->EmploymentChange(employment, QStringLiteral("PreProcess"));
    };
    // Lets the gauge and the windows repaint between phases while mouse and keyboard input wait,
    // so that the user cannot start something else in the middle of the run.
    rules.repaint = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
    const Result result = SynchronizeLocationDescriptions(cursors, rules);
    // Reported only after all phases are through, so the dialog does not hold up a unit that is
    // still open.
    if (!result.brokenPositions.isEmpty()) {
        QVariant unused;
        TovrinCommon::DisplayDialog(5, QString(), brokenPositionsText(result.brokenPositions), QString(), QString(),
                                    false, unused);
    }
}

} // namespace LocationSync
