/*
 * Keeps an ordered list of chosen fields and converts it from and to the stored field-list text. A
 * field can be chosen once: load() and add() both check the catalogue and isChosen() first.
 * Methods that change the list's members or their places finish with renumber(), which keeps the
 * orders in step with the positions.
 */
#include "ImportLayout.h"

#include "shared/catalogue/ImportFields.h"

#include <QCollator>
#include <algorithm>

void ImportLayout::load(const QString &fieldList)
{
    m_chosen.clear();
    for (const QString &item : fieldList.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = item.section(QLatin1Char('|'), 0, 0);
        // Of a name listed twice the first entry wins, with its width.
        if (!Catalogue::isImportField(name) || isChosen(name))
            continue;
        bool whole = false;
        // A missing width, "abc" or "10|x" is not a whole number and gives 0; "-4" is one, and is
        // raised to 0.
        const int width = item.section(QLatin1Char('|'), 1).trimmed().toInt(&whole);
        m_chosen.append({name, Catalogue::importFieldCaption(name), whole ? std::max(width, 0) : 0, 0});
    }
    renumber();
}

QString ImportLayout::fieldList() const
{
    QStringList items;
    for (const ChosenField &field : m_chosen)
        items.append(field.fld + QLatin1Char('|') + QString::number(field.length));
    return items.join(QLatin1Char(','));
}

bool ImportLayout::isChosen(const QString &fld) const
{
    return std::any_of(m_chosen.cbegin(), m_chosen.cend(), [&](const ChosenField &field) { return field.fld == fld; });
}

QStringList ImportLayout::available() const
{
    QStringList names;
    for (const QString &name : Catalogue::importFieldNames())
        if (!isChosen(name))
            names.append(name);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Stable, so that names with equal captions keep the catalogue's order.
    std::stable_sort(names.begin(), names.end(), [&](const QString &a, const QString &b) {
        return collator.compare(Catalogue::importFieldCaption(a), Catalogue::importFieldCaption(b)) < 0;
    });
    return names;
}

bool ImportLayout::add(const QString &fld)
{
    if (!Catalogue::isImportField(fld) || isChosen(fld))
        return false;
    m_chosen.append({fld, Catalogue::importFieldCaption(fld), 0, 0});
    renumber();
    return true;
}

bool ImportLayout::remove(int index)
{
    if (index < 0 || index >= m_chosen.size())
        return false;
    m_chosen.removeAt(index);
    renumber();
    return true;
}

int ImportLayout::moveUp(int index)
{
    // Below 1 covers both the top field, which has no neighbour above, and a negative index.
    if (index < 1 || index >= m_chosen.size())
        return index;
    m_chosen.swapItemsAt(index, index - 1);
    renumber();
    return index - 1;
}

int ImportLayout::moveDown(int index)
{
    // Compares index + 1 because the last field has no neighbour below.
    if (index < 0 || index + 1 >= m_chosen.size())
        return index;
    m_chosen.swapItemsAt(index, index + 1);
    renumber();
    return index + 1;
}

void ImportLayout::setLength(int index, int length)
{
    if (index >= 0 && index < m_chosen.size())
        m_chosen[index].length = std::max(length, 0);
}

void ImportLayout::renumber()
{
    for (int i = 0; i < m_chosen.size(); ++i)
        m_chosen[i].order = i + 1;
}
