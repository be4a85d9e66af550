/*
 * Tests the table that keeps its rows in memory: its fields, numbering, orders, unique keys, row
 * copies, bulk updates and column reads. Many tests take the five staff rows of the shared
 * fixture, change them by append, edit and post or in bulk, and compare the codes, read in the
 * table's order, with an expected list. The others declare fields of their own, which has to come
 * before open. Each test builds its tables anew, so none depends on what another left behind or on
 * the order in which they run.
 */
#include "tst_dataset_fixture.h"

#include "engine/Errors.h"

#include <QTest>

using namespace Engine;

namespace {

// Gives an open, empty table whose Key numbers itself. The fields are added first, since open
// makes the rows from the fields there are at that moment.
std::unique_ptr<MemTable> counted()
{
    auto table = std::make_unique<MemTable>();
    table->addField(QStringLiteral("Key"), FieldType::AutoInc);
    table->addField(QStringLiteral("Name"), FieldType::String, 10);
    table->open();
    return table;
}

// Posts one row and leaves the cursor on it, so a caller can read the Key it got straight away. If
// post throws, the row stays pending and the caller has to cancel it.
void appendName(DataSet &table, const QString &name, const QVariant &key = {})
{
    table.append();
    // An invalid variant means no key was given: the field is left untouched, so that an AutoInc
    // field can number the row itself.
    if (key.isValid())
        table.fieldByName(QStringLiteral("Key"))->setValue(key);
    table.fieldByName(QStringLiteral("Name"))->setAsString(name);
    table.post();
}

} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT
private slots:
    void removingAFieldRenumbersTheOnesAfterIt()
    {
        MemTable table;
        table.addField(QStringLiteral("Key"), FieldType::Integer);
        table.addField(QStringLiteral("Pay"), FieldType::Currency);
        table.addField(QStringLiteral("Name"), FieldType::String, 10);
        // The name is found in any case. Name moves from index 2 to 1, and both the field's own
        // index and the lookup by position have to agree on that.
        table.removeField(QStringLiteral("pay"));
        QVERIFY(!table.findField(QStringLiteral("Pay")));
        QCOMPARE(table.fieldByName(QStringLiteral("Name"))->index(), 1);
        QCOMPARE(table.field(1)->fieldName(), QStringLiteral("Name"));
        table.open(); // the rows are made of the fields that are left
        table.append();
        table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("a"));
        table.post();
        QCOMPARE(table.fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("a"));
    }

    void autoIncrementNumbersNewRows()
    {
        auto table = counted();
        appendName(*table, QStringLiteral("a"));
        QCOMPARE(table->fieldByName(QStringLiteral("Key"))->asInteger(), 1);
        appendName(*table, QStringLiteral("b"));
        QCOMPARE(table->fieldByName(QStringLiteral("Key"))->asInteger(), 2);
        // The keys so far are 1 and 2. The given 10 becomes the highest, so the next row gets 11
        // and not 3.
        appendName(*table, QStringLiteral("c"), 10); // a given value is kept, and counting goes on past it
        appendName(*table, QStringLiteral("d"));
        QCOMPARE(table->fieldByName(QStringLiteral("Key"))->asInteger(), 11);
        table->emptyTable();
        QVERIFY(table->isEmpty());
        QVERIFY(table->eof());
        appendName(*table, QStringLiteral("e"));
        QCOMPARE(table->fieldByName(QStringLiteral("Key"))->asInteger(), 12); // numbers are not reused
        QCOMPARE(table->recordCount(), 1);
    }

    // Each data row pairs an index text with the codes expected in that order. Semicolons separate
    // the fields of an index, and a later field only decides between rows that are equal in the
    // earlier ones.
    void sortedOrders_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QList<int>>("codes");
        QTest::newRow("insertion order") << "" << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("text in any case, ties in insertion order") << "Name" << QList<int>{3, 2, 5, 1, 4};
        QTest::newRow("nulls first") << "Amount" << QList<int>{4, 1, 2, 3, 5};
        QTest::newRow("two fields") << "Dept;Name" << QList<int>{3, 5, 1, 2, 4};
        QTest::newRow("dates") << "Start" << QList<int>{4, 1, 2, 3, 5};
        // False sorts before true: the inactive codes 2 and 5 come first, then 1, 3 and 4, with
        // Code ordering each group.
        QTest::newRow("Booleans") << "Active;Code" << QList<int>{2, 5, 1, 3, 4};
    }
    // Checks each order in two ways: set on a table that already holds rows, then set while the
    // table is closed, with the rows posted into it one by one.
    void sortedOrders()
    {
        QFETCH(QString, index);
        QFETCH(QList<int>, codes);
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setIndexFieldNames(index);
        QCOMPARE(Fixture::codes(*table), codes);
        // Set before opening, the order holds from the start.
        table->close();
        table->setIndexFieldNames(index);
        table->open();
        // Closing dropped the rows, so they are entered again. The values go in by position, which
        // relies on the fixture's rows following the order of the fields.
        for (const QVariantList &row : Fixture::fiveStaff()) {
            table->append();
            for (int i = 0; i < row.size(); ++i)
                table->field(i)->setValue(row[i]);
            table->post();
        }
        QCOMPARE(Fixture::codes(*table), codes);
    }

    // A posted row moves to where its key belongs, and the cursor goes with it.
    void postedRowsTakeTheirPlaceInTheOrder()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setIndexFieldNames(QStringLiteral("Code"));
        table->append();
        table->fieldByName(QStringLiteral("Code"))->setAsInteger(0);
        table->post();
        QCOMPARE(table->recNo(), 1);
        // The last row is code 5. Given the key -1 it goes before the new 0, so the codes end as
        // -1, 0, 1, 2, 3, 4.
        table->last();
        table->edit();
        table->fieldByName(QStringLiteral("Code"))->setAsInteger(-1);
        table->post();
        QCOMPARE(table->recNo(), 1);
        QCOMPARE(Fixture::codes(*table), (QList<int>{-1, 0, 1, 2, 3, 4}));
        // A refused index must leave the former one in force, hence the check of the name after
        // the exception.
        QVERIFY_THROWS_EXCEPTION(NotFound, table->setIndexFieldNames(QStringLiteral("Nothing")));
        QCOMPARE(table->indexFieldNames(), QStringLiteral("Code"));
    }

    // Fields are matched by position and not by name: Code lands in Number as text, and the staff
    // name lands in Short, cut to its four characters. The source's further fields have no partner
    // and are left out.
    void copyRowsByPosition()
    {
        auto source = Fixture::staff(Fixture::fiveStaff());
        source->setRecNo(3);
        int scrolls = 0;
        // Set after the move to record 3, so it counts only the scrolls the copy itself would
        // cause. There must be none, or controls and handlers tied to the source would react to
        // the copy.
        source->afterScroll = [&scrolls](DataSet &) { ++scrolls; };
        MemTable copy;
        copy.addField(QStringLiteral("Number"), FieldType::String, 3);
        copy.addField(QStringLiteral("Short"), FieldType::String, 4);
        copy.copyRowsFrom(*source);
        QCOMPARE(copy.recordCount(), 5);
        QCOMPARE(copy.recNo(), 1);
        QCOMPARE(copy.field(0)->asString(), QStringLiteral("1"));
        QCOMPARE(copy.field(1)->asString(), QStringLiteral("Smit"));
        QCOMPARE(Fixture::code(*source), 3); // the source kept its place
        QCOMPARE(scrolls, 0);
        // A table cannot be its own source; the call is refused with an exception.
        QVERIFY_THROWS_EXCEPTION(EngineError, copy.copyRowsFrom(copy));
    }

    // Code would convert, but a staff name is no integer. The copy throws, and no part of a row
    // may stay behind.
    void copyStopsAtAValueThatDoesNotConvert()
    {
        auto source = Fixture::staff(Fixture::fiveStaff());
        MemTable copy;
        copy.addField(QStringLiteral("Code"), FieldType::Integer);
        copy.addField(QStringLiteral("Name"), FieldType::Integer);
        QVERIFY_THROWS_EXCEPTION(ConversionError, copy.copyRowsFrom(*source));
        QCOMPARE(copy.recordCount(), 0);
    }

    void copyManyRowsInPages()
    {
        MemTable source;
        source.addField(QStringLiteral("Code"), FieldType::Integer);
        source.open();
        for (int i = 1; i <= 600; ++i) {
            source.append();
            source.field(0)->setAsInteger(i);
            source.post();
        }
        // The copy takes the rows the filter lets through: 101 to 600, which makes 500. The count
        // would show a lost or doubled row, and the last value shows that the copy reached the
        // end.
        source.setFilter(QStringLiteral("Code > 100"));
        source.setFiltered(true);
        MemTable copy;
        copy.addField(QStringLiteral("Code"), FieldType::Integer);
        copy.copyRowsFrom(source);
        QCOMPARE(copy.recordCount(), 500);
        copy.last();
        QCOMPARE(copy.field(0)->asInteger(), 600);
    }

    // A bulk update of the active rows (codes 1, 3, 4) with the cursor on code 3: the rows are
    // placed in the order once, as posting them one by one would; a refused update changes nothing.
    void updatingRowsInBulk_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QList<int>>("codes"); // empty: refused
        // Codes 1, 3 and 4 all become Aaron, sort before the others and tie, so they keep their
        // insertion order.
        QTest::newRow("a key, equal ones by their row") << "Name" << false << "Name" << QVariant(QStringLiteral("Aaron"))
                                                        << QVariant(QStringLiteral("Aaron")) << QList<int>{1, 3, 4, 2, 5};
        QTest::newRow("a descending key") << "Dept DESC;Code" << false << "Dept" << QVariant(QStringLiteral("Z"))
                                          << QVariant(QStringLiteral("Z")) << QList<int>{1, 3, 4, 2, 5};
        // Amount is not part of the order, so the codes stay as they were. The text is converted
        // to the field's type before it is stored, so 7.5 comes back as a number.
        QTest::newRow("another column, converted") << "Name" << false << "Amount" << QVariant(QStringLiteral("7.5"))
                                                   << QVariant(7.5) << QList<int>{3, 2, 5, 1, 4};
        // Code 2 belongs to an inactive row that the update does not touch, so the new key
        // collides with it.
        QTest::newRow("a unique key taken") << "Code" << true << "Code" << QVariant(2) << QVariant() << QList<int>{};
        QTest::newRow("a value that does not convert")
            << "Name" << false << "Start" << QVariant(QStringLiteral("soon")) << QVariant() << QList<int>{};
    }

    void updatingRowsInBulk()
    {
        QFETCH(QString, order);
        QFETCH(bool, unique);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QFETCH(QVariant, stored);
        QFETCH(QList<int>, codes);
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->setIndexFieldNames(order);
        table->setUniqueIndex(unique);
        const QList<int> before = Fixture::codes(*table);
        QVERIFY(table->locate(QStringLiteral("Code"), 3));
        // The update function sees a bare list of values in field order, so the positions are
        // looked up beforehand.
        const int active = table->fieldByName(QStringLiteral("Active"))->index();
        const int at = table->fieldByName(field)->index();
        const auto update = [&] {
            return table->updateRows([&](QList<QVariant> &values) {
                // False leaves the row as it is and out of the count. True has the changed values
                // stored.
                if (!values.at(active).toBool())
                    return false;
                values[at] = value;
                return true;
            });
        };
        if (codes.isEmpty()) {
            try {
                update();
                QFAIL("The update went through");
            } catch (const EngineError &error) {
                // The refused cases differ in their cause: with the unique index it is the taken
                // key, without it the text that is no date. The cast gives null for the other
                // type, so each check also rules out the wrong error.
                QCOMPARE(dynamic_cast<const DuplicateKey *>(&error) != nullptr, unique);
                QCOMPARE(dynamic_cast<const ConversionError *>(&error) != nullptr, !unique);
            }
            QCOMPARE(Fixture::code(*table), 3);
            QCOMPARE(Fixture::codes(*table), before);
            return;
        }
        QCOMPARE(update(), 3);
        QCOMPARE(Fixture::code(*table), 3); // the cursor kept its row, which shows the new value
        QCOMPARE(table->fieldByName(field)->value(), stored);
        // Record numbers count from 1 and indexOf from 0. In the order 1, 3, 4, 2, 5 code 3 has
        // index 1 and is record 2.
        QCOMPARE(table->recNo(), codes.indexOf(3) + 1);
        QCOMPARE(Fixture::codes(*table), codes);
        table->last();
        // The last row is the inactive code 5 in the first two cases and the active code 4 in the
        // third, so the new value must be there exactly when the row is active.
        QCOMPARE(table->fieldByName(field)->value() == stored, table->fieldByName(QStringLiteral("Active"))->asBoolean());
        QCOMPARE(table->updateRows([](QList<QVariant> &) { return false; }), 0);
    }

    // The columns read straight from the stored rows are what reading whole rows gives,
    // currency precision and bookmarks included, in the order and before an edit is posted.
    void columnValuesAreTheRowsValues()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        // The six decimals give the two ways of reading a chance to differ in how they treat a
        // currency value.
        table->appendRows({{6, QStringLiteral("Adams"), QStringLiteral("B"), 1.234567, QDate(2025, 1, 2), true}});
        table->setIndexFieldNames(QStringLiteral("Dept DESC;Name"));
        table->edit();
        table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Unposted"));
        const QList<Field *> fields{table->fieldByName(QStringLiteral("Amount")), table->fieldByName(QStringLiteral("Code")),
                                    table->fieldByName(QStringLiteral("Name"))};
        QList<RowValues> expected;
        // Picks Amount, Code and Name by their positions 3, 0 and 1, in the order of the field
        // list above. That order is not the table's, so columns returned in table order would fail
        // the comparison.
        for (const RowValues &row : table->rowsAt(1, table->recordCount()))
            expected << RowValues{row.bookmark, {row.values.at(3), row.values.at(0), row.values.at(1)}};
        const QList<RowValues> read = table->columnValuesWithBookmarks(fields);
        QCOMPARE(read.size(), 6);
        for (qsizetype i = 0; i < read.size(); ++i) {
            QCOMPARE(read.at(i).bookmark.rowId, expected.at(i).bookmark.rowId);
            QCOMPARE(read.at(i).values, expected.at(i).values);
        }
        QCOMPARE(table->columnValues({fields.at(1)}).first(), QVariantList{4}); // Smithers of C first
    }

    // A pending edit is posted before the rows are put in a new order, and emptying leaves no
    // half-entered row behind. Both end in the Browse state.
    void changingOrderOrEmptyingEndsAPendingEdit()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->edit();
        table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Zed"));
        table->setIndexFieldNames(QStringLiteral("Name"));
        QCOMPARE(table->state(), DataSetState::Browse);
        QCOMPARE(table->recNo(), 5); // posted, and in its place
        table->append();
        table->fieldByName(QStringLiteral("Code"))->setAsInteger(9);
        table->emptyTable();
        QCOMPARE(table->state(), DataSetState::Browse);
        QVERIFY(table->isEmpty());
    }

    // The key is the pair of Name and Key, so one of the two may repeat. Text compares without
    // regard to case, which makes A with 1 the same key as a with 1.
    void uniqueIndexRefusesASecondRowOfAKey()
    {
        MemTable table;
        table.addField(QStringLiteral("Key"), FieldType::Integer);
        table.addField(QStringLiteral("Name"), FieldType::String, 10);
        table.setIndexFieldNames(QStringLiteral("Name;Key DESC"));
        table.setUniqueIndex(true);
        table.open();
        appendName(table, QStringLiteral("a"), 1);
        appendName(table, QStringLiteral("b"), 2);
        appendName(table, QStringLiteral("a"), 2); // another key in the pair
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, appendName(table, QStringLiteral("A"), 1));
        // The refused row is still pending. Cancelling drops it, and the three posted rows remain.
        table.cancel();
        QCOMPARE(table.recordCount(), 3);
        // A row may keep its own key; taking another's is refused and stores nothing.
        QVERIFY(table.locate(QStringLiteral("Name;Key"), QVariantList{QStringLiteral("b"), 2}));
        // B with 2 equals the row's own old key, b with 2. The check for duplicates must leave out
        // the row being posted, or such an edit could not be saved.
        table.edit();
        table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("B"));
        table.post();
        table.edit();
        table.fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("a"));
        QVERIFY_THROWS_EXCEPTION(DuplicateKey, table.post());
        table.cancel();
        // Finding B with 2 again shows that the refused change to a did not reach the stored row.
        QVERIFY(table.locate(QStringLiteral("Name;Key"), QVariantList{QStringLiteral("B"), 2}));
    }

    // Closing drops the rows but keeps the six field definitions, so the table can be opened again
    // without declaring them.
    void closingEmptiesTheTable()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        table->close();
        QCOMPARE(table->fieldCount(), 6);
        table->open();
        QVERIFY(table->isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
