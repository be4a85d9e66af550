/*
 * Builds an in-memory staff table through the same append, set and post calls that the suites
 * test, and reads back the code column. A table comes back open with its cursor on the first row,
 * so tests can edit at once.
 */
#pragma once

// Small datasets the dataset, field and memory-table suites share.

#include "engine/MemTable.h"

#include <QStringList>
#include <QVariantList>
#include <memory>

namespace Fixture {

// Staff-like rows: Code, Name (size 10), Dept, Amount (currency), Start (date), Active.
inline std::unique_ptr<Engine::MemTable> staff(const QList<QVariantList> &rows = {})
{
    using Engine::FieldType;
    auto table = std::make_unique<Engine::MemTable>();
    table->setName(QStringLiteral("TStaff"));
    table->addField(QStringLiteral("Code"), FieldType::Integer);
    table->addField(QStringLiteral("Name"), FieldType::String, 10);
    table->addField(QStringLiteral("Dept"), FieldType::String, 5);
    table->addField(QStringLiteral("Amount"), FieldType::Currency);
    table->addField(QStringLiteral("Start"), FieldType::Date);
    table->addField(QStringLiteral("Active"), FieldType::Boolean);
    table->open();
    for (const QVariantList &row : rows) {
        table->append();
        // Values go in by position, so a row must follow the order of the addField calls; a
        // shorter row leaves its last fields unset.
        for (int i = 0; i < row.size(); ++i)
            table->field(i)->setValue(row[i]);
        table->post();
    }
    if (!rows.isEmpty())
        table->first();
    return table;
}

// Row 4 has no Amount or Start, Smith is a prefix of Smithers, and jones and JONES differ only in
// case.
inline QList<QVariantList> fiveStaff()
{
    return {
        {1, QStringLiteral("Smith"), QStringLiteral("A"), 10.5, QDate(2020, 1, 6), true},
        {2, QStringLiteral("jones"), QStringLiteral("B"), 20.0, QDate(2021, 2, 7), false},
        {3, QStringLiteral("Brown"), QStringLiteral("A"), 30.25, QDate(2022, 3, 8), true},
        {4, QStringLiteral("Smithers"), QStringLiteral("C"), QVariant(), QVariant(), true},
        {5, QStringLiteral("JONES"), QStringLiteral("A"), 50.0, QDate(2024, 5, 9), false},
    };
}

// The codes of every row in the current order (moves the cursor).
inline QList<int> codes(Engine::DataSet &dataSet)
{
    QList<int> result;
    // Ends at eof, so a caller that needs a current row must reposition first.
    for (dataSet.first(); !dataSet.eof(); dataSet.next())
        result << int(dataSet.fieldByName(QStringLiteral("Code"))->asInteger());
    return result;
}

inline int code(const Engine::DataSet &dataSet)
{
    return int(dataSet.fieldByName(QStringLiteral("Code"))->asInteger());
}

} // namespace Fixture
