/*
 * Checks how fields convert, validate, compute and look up their values, through real MemTable
 * rows. The table-driven tests put one value into a probe table already in insert state and
 * compare what comes back, or the error raised. The others mostly take the shared staff table and
 * go through edit, post and cancel, since whether a field may be written depends on the state of
 * its table. Calculated and lookup fields get tables of their own, built with the handlers or key
 * settings they need.
 */
#include "tst_dataset_fixture.h"

#include "engine/Errors.h"

#include <QTest>

using namespace Engine;

namespace {

// A one-field table in insert state, for trying values on a field of one type.
struct OneField
{
    // Owns the row that field writes into, so the pointer is good only as long as this struct
    // lives.
    MemTable table;
    Field *field;
    OneField(FieldType type, int size)
    {
        table.setName(QStringLiteral("TProbe"));
        field = table.addField(QStringLiteral("Probe"), type, size);
        table.open();
        // A field refuses writes outside an editing state, so the row is started here and never
        // posted. It also begins empty, which lets a test see that a refused value left the field
        // null.
        table.append();
    }
};

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name without that ending.
class TestField : public QObject
{
    Q_OBJECT
private slots:
    void setValueConverts_data()
    {
        // The enum travels as int, so FieldType needs no metatype registration to pass through the
        // data table.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<QString>("error"); // part of the message, empty when none

        const auto t = [](FieldType type) { return int(type); };
        // An invalid QVariant stands for null; setValueConverts derives the expected isNull() from
        // it.
        const QVariant null;
        QTest::newRow("text cut to size") << t(FieldType::String) << 5 << QVariant("abcdefgh") << QVariant("abcde") << "";
        QTest::newRow("empty text is null") << t(FieldType::String) << 5 << QVariant("") << null << "";
        QTest::newRow("number to text") << t(FieldType::String) << 10 << QVariant(12) << QVariant("12") << "";
        QTest::newRow("float to text") << t(FieldType::String) << 10 << QVariant(2.5) << QVariant("2.5") << "";
        QTest::newRow("boolean to text") << t(FieldType::String) << 10 << QVariant(true) << QVariant("True") << "";
        QTest::newRow("date to text") << t(FieldType::String) << 10 << QVariant(QDate(2024, 3, 5)) << QVariant("05/03/2024") << "";
        // Size 5 would cut a String to abcde, but a Memo keeps all eight characters.
        QTest::newRow("memo not cut") << t(FieldType::Memo) << 5 << QVariant("abcdefgh") << QVariant("abcdefgh") << "";
        // Blanks around a number are ignored, while any other leftover character, as in 4x below,
        // makes the text invalid.
        QTest::newRow("integer text") << t(FieldType::Integer) << 0 << QVariant(" 42 ") << QVariant(qlonglong(42)) << "";
        QTest::newRow("integer empty text") << t(FieldType::Integer) << 0 << QVariant("") << null << "";
        QTest::newRow("integer bad text") << t(FieldType::Integer) << 0 << QVariant("4x") << null
                                          << "'4x' is not a valid integer value for field 'Probe'";
        // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, where rounding half up
        // would give 3 and 4. The pair is needed to tell the two rules apart.
        QTest::newRow("integer from 2.5 rounds to even") << t(FieldType::Integer) << 0 << QVariant(2.5) << QVariant(qlonglong(2)) << "";
        QTest::newRow("integer from 3.5 rounds to even") << t(FieldType::Integer) << 0 << QVariant(3.5) << QVariant(qlonglong(4)) << "";
        // 9000000000 is above the 32-bit limit of 4294967295, so a 32-bit step anywhere in the
        // conversion would show here.
        QTest::newRow("64-bit key") << t(FieldType::Integer) << 0 << QVariant("9000000000") << QVariant(qlonglong(9000000000LL)) << "";
        // A signed 16-bit value ends at 32767; 40000 must raise an error rather than wrap round to
        // a negative number.
        QTest::newRow("small integer range") << t(FieldType::SmallInt) << 0 << QVariant(40000) << null
                                             << "Value 40000 is out of range for field 'Probe'";
        QTest::newRow("word below zero") << t(FieldType::Word) << 0 << QVariant(-1) << null << "out of range";
        QTest::newRow("auto-increment text") << t(FieldType::AutoInc) << 0 << QVariant("7") << QVariant(qlonglong(7)) << "";
        QTest::newRow("float text") << t(FieldType::Float) << 0 << QVariant("2.75") << QVariant(2.75) << "";
        // Text of blanks alone counts as empty and gives null, not zero or an error.
        QTest::newRow("float empty text") << t(FieldType::Float) << 0 << QVariant("  ") << null << "";
        QTest::newRow("float bad text") << t(FieldType::Float) << 0 << QVariant("abc") << null
                                        << "'abc' is not a valid floating point value for field 'Probe'";
        // The fifth decimal is rounded, not cut: 1.23456 becomes 1.2346, where cutting would give
        // 1.2345.
        QTest::newRow("currency rounds to 4 places") << t(FieldType::Currency) << 0 << QVariant(1.23456) << QVariant(1.2346) << "";
        QTest::newRow("currency text") << t(FieldType::Currency) << 0 << QVariant("12.5") << QVariant(12.5) << "";
        QTest::newRow("boolean T") << t(FieldType::Boolean) << 0 << QVariant("T") << QVariant(true) << "";
        // A Boolean accepts a shortened word, here fal for false, but not yes, which is refused
        // below.
        QTest::newRow("boolean fal") << t(FieldType::Boolean) << 0 << QVariant("fal") << QVariant(false) << "";
        QTest::newRow("boolean empty") << t(FieldType::Boolean) << 0 << QVariant("") << null << "";
        QTest::newRow("boolean zero") << t(FieldType::Boolean) << 0 << QVariant(0) << QVariant(false) << "";
        QTest::newRow("boolean yes refused") << t(FieldType::Boolean) << 0 << QVariant("yes") << null
                                             << "'yes' is not a valid boolean value for field 'Probe'";
        QTest::newRow("date ISO") << t(FieldType::Date) << 0 << QVariant("2024-03-05") << QVariant(QDate(2024, 3, 5)) << "";
        // Day comes before month, so 05/03/2024 is 5 March, the same date as the ISO row above.
        QTest::newRow("date short format") << t(FieldType::Date) << 0 << QVariant("05/03/2024") << QVariant(QDate(2024, 3, 5)) << "";
        QTest::newRow("date empty") << t(FieldType::Date) << 0 << QVariant("") << null << "";
        QTest::newRow("date from timestamp") << t(FieldType::Date) << 0 << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 0)))
                                             << QVariant(QDate(2024, 3, 5)) << "";
        QTest::newRow("date impossible") << t(FieldType::Date) << 0 << QVariant("31/02/2024") << null
                                         << "'31/02/2024' is not a valid date for field 'Probe'";
        // Two-digit years are spread over two centuries: 24 becomes 2024 here and 75 becomes 1975
        // in the next row.
        QTest::newRow("date with two-digit year") << t(FieldType::Date) << 0 << QVariant("5/3/24") << QVariant(QDate(2024, 3, 5)) << "";
        QTest::newRow("date last century") << t(FieldType::Date) << 0 << QVariant("05/03/75") << QVariant(QDate(1975, 3, 5)) << "";
        // A number is taken as a count of days. 45356 falling on 5 March 2024 puts day 0 at 30
        // December 1899.
        QTest::newRow("date from day number") << t(FieldType::Date) << 0 << QVariant(45356.0) << QVariant(QDate(2024, 3, 5)) << "";
        QTest::newRow("date-time text") << t(FieldType::DateTime) << 0 << QVariant("2024-03-05 10:30:00")
                                        << QVariant(QDateTime(QDate(2024, 3, 5), QTime(10, 30))) << "";
        QTest::newRow("time text") << t(FieldType::Time) << 0 << QVariant("10:30") << QVariant(QTime(10, 30)) << "";
        QTest::newRow("bytes from text") << t(FieldType::Blob) << 0 << QVariant("ab") << QVariant(QByteArray("ab")) << "";
    }
    void setValueConverts()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, input);
        QFETCH(QVariant, expected);
        QFETCH(QString, error);
        OneField probe(FieldType(type), size);
        if (!error.isEmpty()) {
            try {
                probe.field->setValue(input);
                // Reached only when setValue accepted the bad input; QFAIL then ends the test as
                // failed.
                QFAIL("no conversion error");
            } catch (const ConversionError &e) {
                // Matching a part is enough, so a row may give the whole message or just a
                // fragment such as "out of range".
                QVERIFY2(e.message().contains(error), qPrintable(e.message()));
            }
            // A failed conversion must not leave a partial value behind.
            QVERIFY(probe.field->isNull());
            return;
        }
        probe.field->setValue(input);
        QCOMPARE(probe.field->value(), expected);
        QCOMPARE(probe.field->isNull(), !expected.isValid());
    }

    void readsAs_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("asString");
        // A negative entry is a marker, not a value: readsAs then expects asInteger() to throw,
        // and for the float and currency columns skips the comparison. A row for a real negative
        // number would therefore need another marker.
        QTest::addColumn<qlonglong>("asInteger");
        QTest::addColumn<double>("asFloat");
        QTest::addColumn<int>("asBoolean"); // 1, 0, or -1: not a Boolean
        // Currency in units of one ten-thousandth: 42 is 420000 and 12.3456 is 123456.
        QTest::addColumn<qlonglong>("currencyScaled");

        QTest::newRow("integer") << int(FieldType::Integer) << QVariant(42) << "42" << 42LL << 42.0 << 1 << 420000LL;
        // The integer reading rounds 2.5 to the even 2, but the scaled reading keeps the fraction
        // as 25000.
        QTest::newRow("float rounds half to even") << int(FieldType::Float) << QVariant(2.5) << "2.5" << 2LL << 2.5 << 1 << 25000LL;
        QTest::newRow("currency") << int(FieldType::Currency) << QVariant(12.3456) << "12.3456" << 12LL << 12.3456 << 1 << 123456LL;
        QTest::newRow("boolean") << int(FieldType::Boolean) << QVariant(true) << "True" << 1LL << 1.0 << 1 << 10000LL;
        // The last 0 is only a filler, because readsAs does not compare the currency column for
        // Date and DateTime.
        QTest::newRow("date") << int(FieldType::Date) << QVariant(QDate(2024, 3, 5)) << "05/03/2024" << 45356LL << 45356.0 << -1 << 0LL;
        QTest::newRow("midnight shows no time") << int(FieldType::DateTime) << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 0)))
                                                << "05/03/2024" << 45356LL << 45356.0 << -1 << 0LL;
        // Reading text as Boolean is more lenient than writing it: Yes in a String field reads as
        // true, although a Boolean field refuses yes.
        QTest::newRow("text Y is true") << int(FieldType::String) << QVariant("Yes") << "Yes" << -1LL << -1.0 << 1 << -1LL;
        // A null never throws when read; it gives empty text, zero or false according to the type
        // asked for.
        QTest::newRow("null integer") << int(FieldType::Integer) << QVariant() << "" << 0LL << 0.0 << 0 << 0LL;
        QTest::newRow("null text") << int(FieldType::String) << QVariant() << "" << 0LL << 0.0 << 0 << 0LL;
    }
    void readsAs()
    {
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(QString, asString);
        QFETCH(qlonglong, asInteger);
        QFETCH(double, asFloat);
        QFETCH(int, asBoolean);
        QFETCH(qlonglong, currencyScaled);
        OneField probe(FieldType(type), 10);
        // The value goes through the same conversion as in setValueConverts, so each reading
        // starts from the stored form, not from the raw input.
        probe.field->setValue(value);
        QCOMPARE(probe.field->asString(), asString);
        if (asBoolean < 0)
            QVERIFY_THROWS_EXCEPTION(ConversionError, probe.field->asBoolean());
        else
            QCOMPARE(probe.field->asBoolean(), asBoolean == 1);
        if (asInteger < 0) // not a number: reading one is an error that names the field
            QVERIFY_THROWS_EXCEPTION(ConversionError, probe.field->asInteger());
        else
            QCOMPARE(probe.field->asInteger(), asInteger);
        if (asFloat >= 0)
            QCOMPARE(probe.field->asFloat(), asFloat);
        if (currencyScaled >= 0 && FieldType(type) != FieldType::Date && FieldType(type) != FieldType::DateTime)
            QCOMPARE(probe.field->asCurrencyScaled(), currencyScaled);
    }

    void readingBadTextNamesFieldAndValue()
    {
        OneField probe(FieldType::String, 10);
        // Storing abc is fine in a text field; the error comes only when it is read as a number.
        probe.field->setAsString(QStringLiteral("abc"));
        try {
            probe.field->asInteger();
            QFAIL("no error");
        } catch (const ConversionError &e) {
            QCOMPARE(e.message(), QStringLiteral("'abc' is not a valid integer value for field 'Probe'"));
        }
    }

    void currencyIsExactInScaledUnits()
    {
        OneField probe(FieldType::Currency, 0);
        probe.field->setAsCurrency(0.1);
        const qint64 tenth = probe.field->asCurrencyScaled();
        probe.field->setAsCurrency(0.2);
        // The sum is taken on integers, 1000 + 2000 = 3000. Added as doubles, 0.1 + 0.2 is not
        // exactly 0.3.
        QCOMPARE(tenth + probe.field->asCurrencyScaled(), 3000);
        // Fourteen digits in scaled form, far beyond 32 bits, and the last decimal must survive
        // the way from text.
        probe.field->setAsString(QStringLiteral("1234567890.1234"));
        QCOMPARE(probe.field->asCurrencyScaled(), 12345678901234LL);
    }

    void dateTimeReadsFromTextAndDates()
    {
        OneField probe(FieldType::Date, 0);
        // A Date field keeps no time: 23:00 is dropped rather than rounded up to the next day, and
        // the value reads back as midnight.
        probe.field->setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(23, 0)));
        QCOMPARE(probe.field->asDate(), QDate(2024, 3, 5));
        QCOMPARE(probe.field->asDateTime(), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
        // An invalid QDate clears the field, and the date-time read from it is then invalid too.
        probe.field->setAsDate(QDate());
        QVERIFY(probe.field->isNull());
        QVERIFY(!probe.field->asDateTime().isValid());
    }

    void oldValueIsTheStoredOne()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        Field *name = table->fieldByName(QStringLiteral("Name"));
        // staff() leaves the cursor on the first row, which is Smith. With no edit under way, the
        // old value equals the current one.
        QCOMPARE(name->oldValue(), QVariant("Smith"));
        table->edit();
        name->setAsString(QStringLiteral("Smyth"));
        QCOMPARE(name->value(), QVariant("Smyth"));
        QCOMPARE(name->oldValue(), QVariant("Smith"));
        table->post();
        // The post makes Smyth the stored value, so the old value moves on with it.
        QCOMPARE(name->oldValue(), QVariant("Smyth"));
        table->append();
        // A row being inserted has nothing stored yet, so its old value is invalid rather than
        // that of the row left behind.
        QVERIFY(!name->oldValue().isValid());
        table->cancel();
    }

    void writingNeedsEditMode()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        // There is no edit() before this write, so it must fail with StateError and leave Smith in
        // place.
        QVERIFY_THROWS_EXCEPTION(StateError, table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("X")));
        QCOMPARE(table->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Smith"));
    }

    void readOnlyFieldRefusesEdits()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        Field *code = table->fieldByName(QStringLiteral("Code"));
        // Set after staff() has filled the rows, because loading them writes to Code as well.
        code->setReadOnly(true);
        // Edit mode is entered first so that the refusal comes from the read-only flag, a
        // ValidationError, and not from the table state.
        table->edit();
        try {
            code->setAsInteger(9);
            QFAIL("no error");
        } catch (const ValidationError &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Code' cannot be modified"));
        }
        QCOMPARE(code->asInteger(), 1);
    }

    void requiredFieldCheckedOnPost()
    {
        auto table = Fixture::staff();
        // Set on the still empty table, so the row appended next is the first one checked.
        table->fieldByName(QStringLiteral("Name"))->setRequired(true);
        table->append();
        table->fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        try {
            table->post();
            QFAIL("posted without a name");
        } catch (const ValidationError &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Name' must have a value"));
        }
        // A refused post keeps the row open for insert and adds nothing to the count, so the user
        // can fill in the missing name and post the same row again, as the lines below do.
        QCOMPARE(table->state(), DataSetState::Insert);
        QCOMPARE(table->recordCount(), 0);
        table->fieldByName(QStringLiteral("Name"))->setAsString(QStringLiteral("Smith"));
        table->post();
        QCOMPARE(table->recordCount(), 1);
    }

    void validateMayRefuseAndChangeFollows()
    {
        auto table = Fixture::staff(Fixture::fiveStaff());
        Field *name = table->fieldByName(QStringLiteral("Name"));
        QStringList seen;
        // The handler sees the new value through the field itself, before it is final. Throwing
        // rejects it, and the field goes back to what it held.
        name->onValidate = [&seen](Field &f) {
            seen << QStringLiteral("validate ") + f.asString();
            if (f.asString() == QStringLiteral("Bad"))
                throw ValidationError(QStringLiteral("(12) Bad name"));
        };
        name->onChange = [&seen](Field &f) { seen << QStringLiteral("change ") + f.asString(); };
        table->edit();
        QVERIFY_THROWS_EXCEPTION(ValidationError, name->setAsString(QStringLiteral("Bad")));
        // Bad was visible inside onValidate but must not remain afterwards.
        QCOMPARE(name->asString(), QStringLiteral("Smith"));
        name->setAsString(QStringLiteral("Good"));
        // No "change Bad" entry: onChange runs only after onValidate has let the value pass.
        QCOMPARE(seen, (QStringList{QStringLiteral("validate Bad"), QStringLiteral("validate Good"),
                                    QStringLiteral("change Good")}));
    }

    void calculatedFieldsRunAfterEachFetch()
    {
        MemTable table;
        table.addField(QStringLiteral("Code"), FieldType::Integer);
        table.addField(QStringLiteral("Amount"), FieldType::Float);
        Field *twice = table.addField(QStringLiteral("@Twice"), FieldType::Float, 0, FieldKind::Calculated);
        int calls = 0;
        // Set before open() so that every row is calculated from the start. The lambda captures
        // the field pointer by value and calls by reference, since the test reads the count later.
        table.onCalcFields = [&calls, twice](DataSet &ds) {
            ++calls;
            // CalcFields is the state in which a calculated field may be written. The macro
            // returns from the lambda only, but the failure is still recorded.
            QCOMPARE(ds.state(), DataSetState::CalcFields);
            twice->setAsFloat(ds.fieldByName(QStringLiteral("Amount"))->asFloat() * 2);
        };
        table.open();
        // Amounts are 1.5, 3.0 and 4.5, so the doubled values are 3, 6 and 9.
        for (int i = 1; i <= 3; ++i) {
            table.append();
            table.fieldByName(QStringLiteral("Code"))->setAsInteger(i);
            table.fieldByName(QStringLiteral("Amount"))->setAsFloat(i * 1.5);
            table.post();
        }
        table.first();
        QCOMPARE(twice->asFloat(), 3.0);
        table.next();
        QCOMPARE(twice->asFloat(), 6.0);
        // Only that the handler ran is checked; how often it runs per row is left open.
        QVERIFY(calls > 0);
        QCOMPARE(table.state(), DataSetState::Browse);
        // Back in Browse, a calculated field refuses a write from outside the handler.
        QVERIFY_THROWS_EXCEPTION(StateError, twice->setAsFloat(1));
        // A change of a data field while editing recalculates.
        table.edit();
        table.fieldByName(QStringLiteral("Amount"))->setAsFloat(10);
        QCOMPARE(twice->asFloat(), 20.0);
        table.cancel();
        // Cancelling restores Amount to 3.0, and the calculated value must follow it back to 6
        // instead of staying at 20.
        QCOMPARE(twice->asFloat(), 6.0);
        // A filter can use the calculated value.
        table.onFilterRecord = [twice](DataSet &, bool &accept) { accept = twice->asFloat() > 5; };
        table.setFiltered(true);
        // Of 3, 6 and 9 two are above 5. The count covers only rows that pass, and the filter must
        // see each row's own calculated value.
        QCOMPARE(table.recordCount(), 2);
    }

    void lookupFieldsReadWithoutMovingTheSource()
    {
        // Declared before the staff table, and so destroyed after it, because the lookup field
        // there keeps a pointer to this one.
        MemTable depts;
        depts.setName(QStringLiteral("TDept"));
        depts.addField(QStringLiteral("Dept"), FieldType::String, 5);
        depts.addField(QStringLiteral("Title"), FieldType::String, 20);
        depts.open();
        for (const auto &[dept, title] : {std::pair{"A", "Admin"}, {"B", "Building"}, {"C", "Catering"}}) {
            depts.append();
            depts.field(0)->setAsString(QLatin1String(dept));
            depts.field(1)->setAsString(QLatin1String(title));
            depts.post();
        }
        // Parks the cursor on the third row, away from where a search from the top would leave it,
        // so that any movement shows in recNo().
        depts.last();
        int scrolls = 0;
        // Attached after the loading and the last() call, so that only scrolls caused by lookups
        // are counted.
        depts.afterScroll = [&scrolls](DataSet &) { ++scrolls; };

        MemTable staff;
        staff.addField(QStringLiteral("Code"), FieldType::Integer);
        staff.addField(QStringLiteral("Dept"), FieldType::String, 5);
        Field *title = staff.addField(QStringLiteral("DeptTitle"), FieldType::String, 20, FieldKind::Lookup);
        title->lookupDataSet = &depts;
        // The value of keyFields in the staff row is searched for in lookupKeyFields of the
        // source, and lookupResultField of the row found becomes the value. For staff row 1, B
        // leads to Building.
        title->keyFields = QStringLiteral("Dept");
        title->lookupKeyFields = QStringLiteral("Dept");
        title->lookupResultField = QStringLiteral("Title");
        staff.open();
        // Z has no department, which covers a key without a match; B before A makes the lookups go
        // backwards through the source.
        for (const auto &[code, dept] : {std::pair{1, "B"}, {2, "Z"}, {3, "A"}}) {
            staff.append();
            staff.field(0)->setAsInteger(code);
            staff.field(1)->setAsString(QLatin1String(dept));
            staff.post();
        }
        QStringList titles;
        for (staff.first(); !staff.eof(); staff.next())
            titles << title->asString();
        // The unmatched Z reads as empty text, neither an error nor the title of the row before.
        QCOMPARE(titles, (QStringList{QStringLiteral("Building"), QString(), QStringLiteral("Admin")}));
        QCOMPARE(depts.recNo(), 3);
        QCOMPARE(scrolls, 0);
        // A lookup field takes its value from the source, so writing to it is refused.
        QVERIFY_THROWS_EXCEPTION(StateError, title->setAsString(QStringLiteral("X")));
    }

    void lookupIntoItselfDoesNotLoop()
    {
        MemTable tree;
        tree.addField(QStringLiteral("Code"), FieldType::Integer);
        tree.addField(QStringLiteral("Parent"), FieldType::Integer);
        Field *parentCode = tree.addField(QStringLiteral("ParentOfParent"), FieldType::Integer, 0, FieldKind::Lookup);
        // Source and owner are the same table. If fetching the matched row worked out its lookup
        // field in turn, the search could feed itself.
        parentCode->lookupDataSet = &tree;
        parentCode->keyFields = QStringLiteral("Parent");
        parentCode->lookupKeyFields = QStringLiteral("Code");
        parentCode->lookupResultField = QStringLiteral("Parent");
        tree.open();
        for (const auto &[code, parent] : {std::pair{1, 0}, {2, 1}, {3, 2}}) {
            tree.append();
            tree.field(0)->setAsInteger(code);
            tree.field(1)->setAsInteger(parent);
            tree.post();
        }
        tree.last();
        // Row 3 has parent 2, and row 2 has parent 1, so the result is 1. Reading it must also
        // leave the search tied to row 3, the current one.
        QCOMPARE(parentCode->asInteger(), 1);
    }

    void renamingKeepsNamesUnique()
    {
        auto table = Fixture::staff();
        Field *dept = table->fieldByName(QStringLiteral("Dept"));
        // Names are compared without regard to case, so name clashes with the existing Name.
        QVERIFY_THROWS_EXCEPTION(EngineError, dept->setFieldName(QStringLiteral("name")));
        dept->setFieldName(QStringLiteral("Department"));
        // The rename keeps the same Field object, so pointers held elsewhere stay usable; only the
        // old name stops resolving.
        QCOMPARE(table->fieldByName(QStringLiteral("DEPARTMENT")), dept);
        QVERIFY(!table->hasField(QStringLiteral("Dept")));
        // Names the table as its data set but was never added through addField, so it has no place
        // in the row. Being declared after the table, it is destroyed first.
        Field stray(table.get(), QStringLiteral("Stray"), FieldType::Integer);
        // With the table in insert state, the StateError below can only come from the field not
        // belonging to it.
        table->append();
        QVERIFY_THROWS_EXCEPTION(StateError, stray.setAsInteger(1));
        QVERIFY(stray.isNull());
    }

    void fieldsByNameInAnyCase()
    {
        auto table = Fixture::staff();
        QCOMPARE(table->fieldByName(QStringLiteral("nAmE"))->fieldName(), QStringLiteral("Name"));
        QVERIFY(table->hasField(QStringLiteral("START")));
        QVERIFY(!table->hasField(QStringLiteral("Missing")));
        // findField answers a missing name with a null pointer, while fieldByName throws, so its
        // result can be used without a check.
        QCOMPARE(table->findField(QStringLiteral("Missing")), nullptr);
        try {
            table->fieldByName(QStringLiteral("Missing"));
            QFAIL("found a missing field");
        } catch (const NotFound &e) {
            QCOMPARE(e.message(), QStringLiteral("Field 'Missing' not found in TStaff"));
        }
        Field *name = table->fieldByName(QStringLiteral("Name"));
        // Until a label is set, the field name serves as the label.
        QCOMPARE(name->displayLabel(), QStringLiteral("Name"));
        name->setDisplayLabel(QStringLiteral("Surname"));
        QCOMPARE(name->displayLabel(), QStringLiteral("Surname"));
        // Positions count from 0 in the order the fields were added, so 1 is Name, after Code.
        QCOMPARE(table->field(1), name);
        QVERIFY_THROWS_EXCEPTION(NotFound, table->field(99));
    }
};

// Runs under QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestField)
#include "tst_field.moc"
