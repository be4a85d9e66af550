/*
 * Carries the descriptions and the company of a set of locations down to the positions there, to
 * those positions' employment entries and to the level summaries of their active incumbents.
 * placesOf reads what each location hands down; write compares that with the stored rows, collects
 * the differences and lets the two row passes write them at the end. The new level descriptions
 * are kept in memory by position code, so the summaries can be built before the positions are
 * written. The employment entries take another way: their positions are handed to the module's own
 * company rule before the two passes write.
 */
#include "LocationCopies.h"

#include "LinkSupport.h"
#include "RuleContext.h"

#include "data/modules/CustomTables.h"
#include "data/staffpay/Positions.h"
#include "engine/Field.h"
#include "foundation/DataSetHelpers.h"
#include "shared/custom/RuleSupport.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace Posting {

namespace {

// Field names count from 1 to 10 while the lists here count from 0, so the description of level 3
// sits at index 2.
constexpr int Levels = 10;

QString levelField(const char *stem, int level)
{
    return QLatin1String(stem) + QString::number(level);
}

QStringList summaryFields()
{
    QStringList fields;
    for (int level = 1; level <= Levels; ++level)
        fields << levelField("LocLevelDescription", level);
    return fields;
}

// A position's copies of its location: the level descriptions, then the full name.
QStringList copyFields()
{
    // The order matters to write: indexes 0 to 9 are the levels and index 10 is the full name, and
    // its test i < Levels separates the two.
    return summaryFields() << QStringLiteral("LocNameWithParents");
}

bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

struct Place
{
    QVariantList copies; // in copyFields() order
    // 0 when the location has no row; positionsWithOtherCompany then expects a null CompanyCode.
    qint64 company = 0;
};

// What the positions of each place copy, as the position rules read it.
QHash<qint64, Place> placesOf(Engine::DataSet &locations, const QList<qint64> &codes)
{
    // The full name is put first so that LevelDescription1 to LevelDescription10 land at indexes 1
    // to 10 of the result and can be read with the level number itself.
    QString fields = QStringLiteral("NameWithParents");
    for (int level = 1; level <= Levels; ++level)
        fields += u';' + levelField("LevelDescription", level);
    QHash<qint64, Place> places;
    for (const qint64 code : codes) {
        // A code without a row still gets a Place, with empty texts and company 0, so its
        // positions have their copies emptied instead of being passed over.
        const QVariantList stored = locations.lookup(QStringLiteral("Code"), {code}, fields);
        Place place;
        for (int level = 1; level <= Levels; ++level)
            place.copies << (stored.isEmpty() ? QString() : stored.at(level).toString());
        place.copies << (stored.isEmpty() ? QString() : stored.at(0).toString());
        place.company = stored.isEmpty() ? 0 : StaffPay::companyOfLocation(locations, code);
        places.insert(code, place);
    }
    return places;
}

// One row of the assignments that tie a contact to a position, reduced to what write needs.
struct Holding
{
    qint64 code = 0;
    qint64 position = 0;
    qint64 contact = 0;
    bool active = false;
};

QList<Holding> holdingsOf(Engine::DataSet &holdings, const QHash<qint64, qint64> &placeOfPosition)
{
    RuleSupport::openOrRefresh(holdings);
    TovrinCommon::ScopedFilter all(holdings, QString());
    QList<Holding> found;
    for (const QVariantList &row : RuleSupport::readRows(holdings, {QStringLiteral("Code"), QStringLiteral("PositionCode"),
                                                                    QStringLiteral("ContactCode"), QStringLiteral("Active")}))
        if (placeOfPosition.contains(row.at(1).toLongLong()))
            found.append({row.at(0).toLongLong(), row.at(1).toLongLong(), row.at(2).toLongLong(), row.at(3).toBool()});
    return found;
}

// The positions with an employment entry of a holding that names another company than the
// position's location: those whose entries the employment rule rewrites.
QSet<qint64> positionsWithOtherCompany(Engine::DataSet &employment, const QList<Holding> &holdings,
                                       const QHash<qint64, qint64> &companyOfPosition)
{
    QSet<qint64> found;
    // Without holdings minmax_element would return end iterators, and reading *low below would be
    // undefined.
    if (holdings.isEmpty())
        return found;
    QHash<qint64, qint64> positionOf;
    for (const Holding &holding : holdings)
        positionOf.insert(holding.code, holding.position);
    // The filter can express a span but not a set. For holdings 5, 9 and 40 it admits 5 to 40, and
    // the constFind in the loop discards the codes in between that are not in the map.
    const auto [low, high] = std::minmax_element(positionOf.keyBegin(), positionOf.keyEnd());
    Links::ensureOpen(employment);
    TovrinCommon::ScopedFilter span(
        employment, QStringLiteral("(PositionStaffCode >= %1) and (PositionStaffCode <= %2)").arg(*low).arg(*high));
    for (const QVariantList &row : RuleSupport::readRows(employment, {QStringLiteral("PositionStaffCode"), QStringLiteral("CompanyCode")})) {
        const auto position = positionOf.constFind(row.at(0).toLongLong());
        if (position == positionOf.constEnd())
            continue;
        // A wanted company of 0 matches a null CompanyCode. With 3 wanted, an entry holding null
        // or 4 marks its position, and an entry holding 3 does not.
        const qint64 wanted = companyOfPosition.value(*position);
        const bool same = wanted == 0 ? isNull(row.at(1)) : !isNull(row.at(1)) && row.at(1).toLongLong() == wanted;
        if (!same)
            found.insert(*position);
    }
    return found;
}

// Each level's descriptions over the positions held, distinct and ";"-joined.
QVariantList summaryOf(const QList<QStringList> &held)
{
    QVariantList summary;
    for (int level = 0; level < Levels; ++level) {
        QStringList distinct;
        // Empty descriptions are skipped and the order of first appearance is kept: "North",
        // "South", "North" gives "North;South".
        for (const QStringList &descriptions : held)
            if (!descriptions.at(level).isEmpty() && !distinct.contains(descriptions.at(level)))
                distinct << descriptions.at(level);
        summary << distinct.join(u';');
    }
    return summary;
}

} // namespace

// Each pass is given the columns to read and then the columns to write. The indexes write hands to
// holds and stored count within the second list, which is why that list and the prepared values
// must stay in the same order.
LocationCopies::LocationCopies(TCustomTables &module, const RuleContext &context)
    : m_module(module)
    , m_context(context)
    , m_positions(context.dataSet(QStringLiteral("FPositionWork")),
                  QStringList{QStringLiteral("Code"), QStringLiteral("LocationCode")} + copyFields(), copyFields())
    , m_staff(context.dataSet(QStringLiteral("FStaffWork")),
              QStringList{QStringLiteral("Code"), QStringLiteral("ContactCode"), QStringLiteral("PositionCurrentCodes")}
                  + summaryFields(),
              summaryFields())
{
}

void LocationCopies::write(const QList<qint64> &places)
{
    Engine::DataSet &locations = m_context.dataSet(QStringLiteral("FLocationWork"));
    const QHash<qint64, Place> copies = placesOf(locations, places);
    // An assignment still being edited is posted before the positions, holdings and employees are
    // read.
    if (Engine::DataSet *assignments = m_module.component(QStringLiteral("TPositionStaff")))
        if (assignments->isEditing())
            assignments->post();

    // The positions: each reached one takes its place's copies; every one's level descriptions
    // as the pass leaves them, for the incumbents' summaries.
    const int codeSlot = m_positions.slot(QStringLiteral("Code"));
    const int placeSlot = m_positions.slot(QStringLiteral("LocationCode"));
    // The level columns stand one after another in the column list, so level n is read at
    // firstLevel + n.
    const int firstLevel = m_positions.slot(levelField("LocLevelDescription", 1));
    QHash<qint64, qint64> placeOfPosition;
    QHash<qint64, QStringList> levelsOf;
    QList<RowSetPass::Change> positionChanges;
    // All positions are read, not just those of the given locations, because an incumbent may also
    // hold positions elsewhere and the summary covers these too.
    for (const Engine::RowValues &row : m_positions.rowsWhere({})) {
        const qint64 code = row.values.value(codeSlot).toLongLong();
        const auto place = copies.constFind(row.values.value(placeSlot).toLongLong());
        QStringList levels;
        if (place == copies.constEnd()) {
            for (int level = 0; level < Levels; ++level)
                levels << row.values.value(firstLevel + level).toString();
            levelsOf.insert(code, levels);
            continue;
        }
        placeOfPosition.insert(code, place.key());
        bool changed = false;
        // The loop goes on after the first difference because it also collects the levels; the
        // `changed ||` merely spares further comparisons.
        for (int i = 0; i < place->copies.size(); ++i) {
            changed = changed || !m_positions.holds(row, i, place->copies.at(i));
            if (i < Levels)
                levels << m_positions.stored(i, place->copies.at(i)).toString();
        }
        // Recorded for unchanged positions as well, since the summaries need the levels of every
        // position held.
        levelsOf.insert(code, levels);
        if (changed)
            positionChanges.append({row.bookmark, code, place->copies});
    }

    // The employment entries: the positions some of whose entries name another company go
    // through the employment rule, which rewrites those.
    const QList<Holding> holdings = holdingsOf(m_context.dataSet(QStringLiteral("FPositionStaffWork")), placeOfPosition);
    QHash<qint64, qint64> companyOfPosition;
    for (auto position = placeOfPosition.cbegin(); position != placeOfPosition.cend(); ++position)
        companyOfPosition.insert(position.key(), copies.value(*position).company);
    const QSet<qint64> otherCompany =
        positionsWithOtherCompany(m_context.dataSet(QStringLiteral("FStaffEmploymentLookup")), holdings, companyOfPosition);
    // A set, so the rule runs once for a position however many of its entries name another
    // company.
    for (const qint64 position : otherCompany)
        m_module.StaffEmploymentCompanyUpdate(0, position, companyOfPosition.value(position));

    // The active incumbents: the first employee of each contact, with the summary of all the
    // positions the employee holds now.
    QSet<qint64> contacts;
    // Past assignments and those without a contact do not lead to an employee.
    for (const Holding &holding : holdings)
        if (holding.active && holding.contact > 0)
            contacts.insert(holding.contact);
    QList<RowSetPass::Change> staffChanges;
    if (!contacts.isEmpty()) {
        const auto [low, high] = std::minmax_element(contacts.cbegin(), contacts.cend());
        const int staffCodeSlot = m_staff.slot(QStringLiteral("Code"));
        const int contactSlot = m_staff.slot(QStringLiteral("ContactCode"));
        const int heldSlot = m_staff.slot(QStringLiteral("PositionCurrentCodes"));
        // Stands in for a held code that is not among the positions read: ten empty texts, which
        // summaryOf skips, and long enough for its access by level.
        const QStringList none(Levels, QString());
        QSet<qint64> reached;
        const QString contactCode = QStringLiteral("ContactCode");
        // The same span technique as for the employment entries: rows between the lowest and
        // highest contact are read, and the set decides which count.
        for (const Engine::RowValues &row : m_staff.rowsWhere(
                 {{contactCode, QStringLiteral(">="), *low}, {contactCode, QStringLiteral("<="), *high}})) {
            const qint64 contact = row.values.value(contactSlot).toLongLong();
            // A contact with several employee rows is served once, at the first row read.
            if (!contacts.contains(contact) || reached.contains(contact))
                continue;
            reached.insert(contact);
            QList<QStringList> held;
            // "12; 15;" yields 12 and 15: blanks are trimmed, and an empty or non-numeric part
            // converts to 0 and is skipped.
            for (const QString &code : row.values.value(heldSlot).toString().split(u';'))
                if (const qint64 position = code.trimmed().toLongLong(); position > 0)
                    held << levelsOf.value(position, none);
            const QVariantList summary = summaryOf(held);
            for (int level = 0; level < Levels; ++level) {
                // One differing level is enough to write the whole summary, and the break keeps
                // the row from being added again for the next level.
                if (!m_staff.holds(row, level, summary.at(level))) {
                    staffChanges.append({row.bookmark, row.values.value(staffCodeSlot).toLongLong(), summary});
                    break;
                }
            }
        }
    }
    // Writing comes after all comparisons, so no row is compared with a value that this call has
    // just written through the passes.
    m_positions.write(positionChanges);
    m_staff.write(staffChanges);
}

} // namespace Posting
