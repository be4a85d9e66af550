/*
 * Does the database side of the country tree, in which a row points to its parent by holding the
 * parent's Number in ParentCode. Adding a node draws a number not yet in the table and posts one
 * row. Deleting takes two calls: numbersBelow collects the descendants, and deleteSubtree removes
 * that list and the node in one transaction.
 */
#include "CountryRules.h"

#include "engine/DataSet.h"
#include "engine/Errors.h"
#include "engine/Field.h"
#include "engine/Table.h"
#include "engine/TransactionScope.h"
#include "foundation/KeyGenerator.h"
#include "shared/CommonDataShare.h"

#include <QHash>

namespace Countries {

namespace {

const QString Number = QStringLiteral("Number");

} // namespace

LowerField lowerFieldOf(const QString &type)
{
    static const struct
    {
        QChar type;
        const char *caption;
        const char *field;
    } fields[] = {{CountryType, "Phone Prefix", "PhonePrefix"},
                  {StateType, "Abbreviation", "Abbreviation"},
                  {SuburbType, "Postcode", "PostCode"}};
    // The type must be exactly one character; an empty or longer string falls through to the empty
    // result, on which the window hides the lower box.
    for (const auto &entry : fields)
        if (type.size() == 1 && type.at(0) == entry.type)
            return {QLatin1String(entry.caption), QLatin1String(entry.field)};
    return {};
}

qint64 addNode(Engine::DataSet &countries, const CommonDataShare::KeyCursors &keys, const QString &session, QChar type,
               qint64 parent)
{
    // The generator's skipping looks for a Code; country rows are numbered, so numbers another
    // program stored beside the counter are passed over here.
    qint64 number = 0;
    // If the counter gives 41 and a row 41 exists, the loop draws again. A result of 0 or less
    // leaves before anything is appended.
    do {
        number = TovrinCommon::NextKey(keys.checkKey, keys.tableCode, CountryCounter, QString(), QStringLiteral("DBCommon"),
                                       session, CommonDataShare::NextKey, 1, false);
        if (number <= 0)
            return number;
    } while (!countries.lookup(Number, {number}, Number).isEmpty());
    countries.append();
    try {
        countries.fieldByName(Number)->setValue(number);
        countries.fieldByName(QStringLiteral("ParentCode"))->setValue(parent);
        countries.fieldByName(QStringLiteral("Type"))->setAsString(QString(type));
        countries.post();
    } catch (...) {
        // A failed set or post can leave the new row in edit, so it is dropped before the error
        // goes on to the caller.
        if (countries.isEditing())
            countries.cancel();
        throw;
    }
    return number;
}

QList<qint64> numbersBelow(const Engine::DataSet &countries, qint64 node)
{
    QMultiHash<qint64, qint64> children;
    const QList<QVariantList> rows =
        countries.columnValues({countries.fieldByName(Number), countries.fieldByName(QStringLiteral("ParentCode"))});
    for (const QVariantList &row : rows)
        children.insert(row.at(1).toLongLong(), row.at(0).toLongLong());
    QList<qint64> below;
    // The queue walks the tree level by level, so a parent is listed before its children. With 2
    // and 3 under 1, and 4 under 2, node 1 gives 2, 3 and 4, with 4 last.
    QList<qint64> pending{node};
    while (!pending.isEmpty()) {
        const qint64 parent = pending.takeFirst();
        for (qint64 child : children.values(parent)) {
            if (child == node || below.contains(child)) // a damaged tree must not loop
                continue;
            below.append(child);
            pending.append(child);
        }
    }
    return below;
}

void deleteSubtree(Engine::Table &countries, qint64 node, const QList<qint64> &below)
{
    Engine::TransactionScope unit(countries.database(), {&countries});
    for (qint64 number : below + QList<qint64>{node}) {
        // The cursor moves with each deletion, so the next row is sought by its Number. A throw
        // leaves the scope before commit, and the rows already deleted come back.
        if (!countries.locate(Number, number))
            throw Engine::NotFound(QStringLiteral("Country entry %1 was deleted meanwhile").arg(number));
        countries.deleteRecord();
    }
    unit.commit();
}

} // namespace Countries
