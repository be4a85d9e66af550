#pragma once

#include "Types.h"

#include <QString>
#include <QVariant>

// How field values travel to and from stored columns on each back end: dates as ISO text and
// Booleans as 0/1 on SQLite, native types on PostgreSQL, currency as its amount. Values on the
// dataset side are the fields' value forms (QString, qlonglong, double, bool, QDate, QTime,
// QDateTime, QByteArray; null an invalid QVariant).
namespace Engine::ColumnValues {

QVariant fromColumn(FieldType type, const QVariant &stored);
// The same for a value the back end holds as text (UTF-8), without making a QString first where
// the type needs none (dates and times).
QVariant fromColumnText(FieldType type, const char *utf8, int size);
QVariant toColumn(FieldType type, const QVariant &value, Backend backend);
// The value a column's stored default gives a new record; null when it has none or it is an
// expression other than the current date or time.
QVariant fromDefault(FieldType type, const QString &defaultText);

} // namespace Engine::ColumnValues
