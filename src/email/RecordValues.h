#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace Engine {
class DataSet;
}

// The values of the record an alert fired for, taken when it fired: the e-mail is written once
// the post commits, when the table may stand on another row or the row may be gone.
class RecordValues
{
public:
    RecordValues() = default;
    static RecordValues of(const Engine::DataSet &record, const QString &tableName);

    // The column's value; a column the record lacks throws NotFound naming the table and column.
    QVariant value(const QString &column) const;
    // The column as an integer key: 0 when empty; a value that is no integer throws.
    qint64 integer(const QString &column) const;
    const QString &tableName() const { return m_tableName; }

    void set(const QString &column, const QVariant &value) { m_values.insert(column.toUpper(), value); }

private:
    QString m_tableName;
    QHash<QString, QVariant> m_values; // by upper-case column name
};
