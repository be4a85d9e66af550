/*
 * Converts order text to a list of fields and back; ascending is the default and is written
 * without a word, so "Code asc; Surname desc" returns as "Code;Surname DESC".
 */
#include "SortFields.h"

#include <QStringList>

namespace Engine {

QList<SortField> parseSortFields(const QString &text)
{
    QList<SortField> fields;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '));
        if (words.first().isEmpty())
            continue;
        SortField field;
        const QString &last = words.last();
        // A direction needs a name before it: "Desc" alone is a field name, while "Order Date
        // desc" gives "Order Date", descending.
        if (words.size() > 1 && (last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0
                                 || last.compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)) {
            // last refers into words, so it is read before removeLast.
            field.descending = last.compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            words.removeLast();
        }
        field.name = words.join(QLatin1Char(' '));
        fields.append(field);
    }
    return fields;
}

QString sortFieldsText(const QList<SortField> &fields)
{
    QStringList parts;
    for (const SortField &field : fields)
        parts.append(field.descending ? field.name + QStringLiteral(" DESC") : field.name);
    return parts.join(QLatin1Char(';'));
}

} // namespace Engine
