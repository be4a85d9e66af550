#pragma once

#include <QList>
#include <QString>

namespace Engine {

// One field of an order given as text.
struct SortField
{
    QString name;
    bool descending = false;
};

// An order as the datasets take it: a ';' list of field names, each optionally followed by
// DESC (or ASC), in any case: "Surname DESC;Code".
QList<SortField> parseSortFields(const QString &text);
QString sortFieldsText(const QList<SortField> &fields);

} // namespace Engine
