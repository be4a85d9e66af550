#pragma once

// Row steps the position and termination rules share: rows are selected and their keys taken
// before any of them changes, then each is changed by its key, whatever filter the cursor had.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

namespace Engine {
class DataSet;
class Field;
} // namespace Engine

namespace StaffPay {

// The values of the named fields of the rows a filter selects, read without moving the cursor;
// the cursor's own filter is back afterwards.
QList<QVariantList> rowsUnder(Engine::DataSet &cursor, const QString &filter, const QStringList &fields);
// Their codes.
QList<qint64> keysUnder(Engine::DataSet &cursor, const QString &filter);

// Puts the first row the filter selects into edit, lets change write it and posts it; false
// when there is none. The cursor's own filter is back afterwards.
bool changeRowWhere(Engine::DataSet &cursor, const QString &filter,
                    const std::function<void(Engine::DataSet &)> &change);
// The same for the row with the code.
bool changeRow(Engine::DataSet &cursor, qint64 code, const std::function<void(Engine::DataSet &)> &change);

// A date into a date field; an invalid date clears it.
void setDate(Engine::Field &field, const QDate &date);
// The field's date, invalid when it has none.
QDate dateOf(const Engine::Field &field);
QDate dateOf(const QVariant &value);

} // namespace StaffPay
