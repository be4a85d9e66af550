/*
 * Builds small in-memory datasets with predictable rows. Each builder defines the fields, opens
 * the table, appends and posts the rows and then goes back to the first one, so a test starts from
 * a known position. The caller owns the returned table. The Title values of the staff rows match
 * the codes of the titles table, which lets the two be used together in lookups.
 */
#include "Fixtures.h"

#include <QDate>

namespace Fixtures {

using Engine::FieldType;

std::unique_ptr<CountingTable> staff(int count)
{
    auto table = std::make_unique<CountingTable>();
    table->setName(QStringLiteral("TStaff"));
    table->addField(QStringLiteral("Code"), FieldType::Integer);
    table->addField(QStringLiteral("Name"), FieldType::String, 30);
    table->addField(QStringLiteral("Active"), FieldType::Boolean);
    table->addField(QStringLiteral("Start"), FieldType::Date);
    table->addField(QStringLiteral("Amount"), FieldType::Currency);
    // No row below sets Notes, so tests start with a memo that holds nothing.
    table->addField(QStringLiteral("Notes"), FieldType::Memo);
    table->addField(QStringLiteral("Title"), FieldType::Integer);
    table->open();
    for (int i = 1; i <= count; ++i) {
        table->append();
        table->fieldByName(QStringLiteral("Code"))->setValue(i);
        table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Name %1").arg(i));
        // Rows 3, 6, 9 and so on are inactive, as 3 % 3 is 0; row 1 is active.
        table->fieldByName(QStringLiteral("Active"))->setValue(i % 3 != 0);
        // Row 1 starts on 2 January 2020, because its one day is added to 1 January.
        table->fieldByName(QStringLiteral("Start"))->setValue(QDate(2020, 1, 1).addDays(i));
        table->fieldByName(QStringLiteral("Amount"))->setValue(i * 1.5);
        // Row 1 gives 1 + 2 % 2 = 1 and row 2 gives 1 + 3 % 2 = 2, so each title is a code that
        // titles() has.
        table->fieldByName(QStringLiteral("Title"))->setValue(1 + (i + 1) % 2);
        table->post();
    }
    table->first();
    // Filling and positioning may already have read rows. Resetting after first() leaves a test
    // with only the reads it causes itself.
    table->resetCounts();
    return table;
}

std::unique_ptr<Engine::MemTable> titles()
{
    auto table = std::make_unique<Engine::MemTable>();
    table->setName(QStringLiteral("QTitle"));
    table->addField(QStringLiteral("Code"), FieldType::Integer);
    table->addField(QStringLiteral("DescriptionLong"), FieldType::String, 50);
    table->addField(QStringLiteral("DescriptionShort"), FieldType::String, 10);
    table->open();
    const QList<QPair<QString, QString>> rows{{QStringLiteral("Mister"), QStringLiteral("Mr")},
                                              {QStringLiteral("Doctor"), QStringLiteral("Dr")}};
    for (int i = 0; i < rows.size(); ++i) {
        table->append();
        // Codes start at 1, while the list index starts at 0.
        table->fieldByName(QStringLiteral("Code"))->setValue(i + 1);
        table->fieldByName(QStringLiteral("DescriptionLong"))->setValue(rows.at(i).first);
        table->fieldByName(QStringLiteral("DescriptionShort"))->setValue(rows.at(i).second);
        table->post();
    }
    table->first();
    return table;
}

std::unique_ptr<Engine::MemTable> fieldDictionary(const QList<QStringList> &rows)
{
    auto table = std::make_unique<Engine::MemTable>();
    table->setName(QStringLiteral("TcomFieldDef"));
    const QStringList names{QStringLiteral("TableName"), QStringLiteral("FieldName"), QStringLiteral("UserAlias"),
                            QStringLiteral("FieldAlias"), QStringLiteral("MappedField")};
    for (const QString &name : names)
        table->addField(name, FieldType::String, 50);
    table->open();
    for (const QStringList &row : rows) {
        table->append();
        // Cells follow the order of names. A row with fewer cells is allowed, as value(i) gives an
        // empty string past its end.
        for (int i = 0; i < names.size(); ++i)
            table->fieldByName(names.at(i))->setValue(row.value(i));
        table->post();
    }
    table->first();
    return table;
}

std::unique_ptr<Engine::MemTable> tree(const QList<QPair<int, int>> &nodes)
{
    auto table = std::make_unique<Engine::MemTable>();
    table->setName(QStringLiteral("TLocation"));
    table->addField(QStringLiteral("Code"), FieldType::Integer);
    table->addField(QStringLiteral("ParentCode"), FieldType::Integer);
    table->addField(QStringLiteral("Name"), FieldType::String, 50);
    table->open();
    // Rows keep the given order and parents are not checked. The pair (2, 1) becomes Code 2,
    // ParentCode 1, "Node 2".
    for (const auto &node : nodes) {
        table->append();
        table->fieldByName(QStringLiteral("Code"))->setValue(node.first);
        table->fieldByName(QStringLiteral("ParentCode"))->setValue(node.second);
        table->fieldByName(QStringLiteral("Name"))->setValue(QStringLiteral("Node %1").arg(node.first));
        table->post();
    }
    table->first();
    return table;
}

} // namespace Fixtures
