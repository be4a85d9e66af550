/*
 * Runs the data-set helpers against live tables: opening and searching, saving and restoring
 * filters, counting and deleting linked rows, copying records and table layouts, and creating
 * fields and code entries. init gives each test a new database with the same six Leave rows, so a
 * test may change or delete them freely. Cursors are locals of the test and are gone before
 * cleanup drops the database. Messages and questions are caught by a ScriptedUiServices object,
 * which must exist before the helper is called and which supplies the queued answers.
 */
#include "foundation/CodeEntries.h"
#include "foundation/DataSetHelpers.h"
#include "foundation/FieldDefinitions.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Query.h"
#include "engine/Schema.h"
#include "shared/TtvnDBISAMTable.h"
#include "shared/catalogue/Catalogue.h"

#include <QTest>

using namespace TovrinCommon;
using Engine::FieldType;

namespace {

// Describes a DBCommon table whose primary index has an empty name and uses the columns in key, in
// the order given.
Engine::TableDef tableDef(const QString &name, const QList<Engine::ColumnDef> &columns, const QStringList &key)
{
    Engine::TableDef def;
    def.database = QStringLiteral("DBCommon");
    def.name = name;
    def.columns = columns;
    def.indexes = {{QString(), key, Engine::IndexOption::Primary}};
    return def;
}

using Engine::columnDef;

} // namespace

class TestDataSetHelpers : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_data;
    // Obtained from m_data, so it is usable only between init and cleanup; init sets it again for
    // each test.
    Engine::Database *m_db = nullptr;

    // Gives the caller an open cursor on the named table. A null db means m_db; the lock test
    // passes another session's database to get a competing cursor on the same table.
    std::unique_ptr<Engine::Table> table(const QString &name, Engine::Database *db = nullptr)
    {
        auto cursor = std::make_unique<Engine::Table>();
        cursor->setDatabase(db ? db : m_db);
        cursor->setTableName(name);
        cursor->open();
        return cursor;
    }

    // Leaves the cursor in browse state after the post, so calls can follow one another on the
    // same cursor.
    void addLeave(Engine::Table &leave, int code, int staff, const QString &kind)
    {
        leave.append();
        leave.fieldByName("Code")->setAsInteger(code);
        leave.fieldByName("StaffCode")->setAsInteger(staff);
        leave.fieldByName("Kind")->setAsString(kind);
        leave.post();
    }

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_data = std::make_unique<TestDatabase>(QStringLiteral("sesDBCommon"));
        m_db = m_data->addDatabase(QStringLiteral("DBCommon"));
        m_db->ensureTable(tableDef("Leave",
                                   {columnDef("Code", FieldType::Integer), columnDef("StaffCode", FieldType::Integer),
                                    columnDef("Kind", FieldType::String, 20)},
                                   {"Code"}));
        auto leave = table("Leave");
        // Codes run from 1 to 6 in this order. The expected counts below rest on it: staff 1 has
        // codes 1 and 2, staff 3 has codes 4 and 5, and Sick is on codes 3 and 6. Changing a row
        // means working those counts out again.
        const QList<QPair<int, QString>> rows{{1, "Annual"}, {1, "O'Brien"}, {2, "Sick"}, {3, "Annual"}, {3, "Long"}, {4, "Sick"}};
        int code = 0;
        for (const auto &row : rows)
            addLeave(*leave, ++code, row.first, row.second);
    }
    void cleanup() { m_data.reset(); }

    void checkTableOpen()
    {
        ScriptedUiServices ui;
        // CheckTableOpen is given no UI object, yet its report for a null data set arrives in
        // ui.statusTexts, so ui has to be constructed first.
        CheckTableOpen(nullptr);
        QCOMPARE(ui.statusTexts.value(0), QStringLiteral("(PRG) TovrinCommon.CheckTableOpen\r\rDataset is nil"));
        Engine::Table missing;
        missing.setName("TMissing");
        missing.setDatabase(m_db);
        missing.setTableName("NoSuchTable");
        CheckTableOpen(&missing);
        // Just the heading and the component name at the end are compared, which leaves the text
        // between them free to differ from one back end to another.
        QVERIFY(ui.statusTexts.value(1).startsWith("(PRG) TovrinCommon.CheckTableOpen\r\r"));
        QVERIFY(ui.statusTexts.value(1).endsWith("\rTMissing"));
    }

    void dbEntryFoundKeepsThePlace()
    {
        auto leave = table("Leave");
        // The row searched for is code 6, the last one added, so a search that moved the cursor
        // and did not put it back would be noticed.
        leave->setRecNo(3);
        const qint64 here = leave->fieldByName("Code")->asInteger();
        QVERIFY(DBEntryFound(*leave, "StaffCode;Kind", {4, "Sick"}));
        QCOMPARE(leave->fieldByName("Code")->asInteger(), here);
        QVERIFY(!DBEntryFound(*leave, "StaffCode;Kind", {4, "sick"})); // exact case
        QCOMPARE(leave->fieldByName("Code")->asInteger(), here);

        Engine::Table closed;
        closed.setDatabase(m_db);
        closed.setTableName("Leave");
        QVERIFY(DBEntryFound(closed, "Kind", {"Long"}));
        QCOMPARE(closed.fieldByName("Code")->asInteger(), 5); // a closed table stays on the row found
    }

    void filterTableSavesAndLoads()
    {
        auto leave = table("Leave");
        leave->setFilter("Kind = 'Sick'");
        leave->setFiltered(true);
        // Save overwrites both arguments with the table's own filter and switch, so this text is
        // gone after the call and Load then receives Kind = 'Sick'. StaffCode = 3 and Kind =
        // 'Sick' match two rows each, codes 4 and 5 against 3 and 6, so the count is 2 under
        // either; the text comparisons tell them apart.
        QString text = "StaffCode = 3";
        bool filtered = false;
        QVERIFY(FilterTable(text, filtered, *leave, "Save"));
        QCOMPARE(leave->recordCount(), 2);
        QCOMPARE(text, QStringLiteral("Kind = 'Sick'"));
        QVERIFY(filtered);
        QVERIFY(FilterTable(text, filtered, *leave, "Load"));
        QCOMPARE(leave->filter(), QStringLiteral("Kind = 'Sick'"));
        QCOMPARE(leave->recordCount(), 2);

        ScriptedUiServices ui;
        // A filter that cannot be parsed must give false and leave the table as it was, with the
        // earlier filter still in place and switched on.
        QString bad = "Kind = = 'x'";
        QVERIFY(!FilterTable(bad, filtered, *leave, "Save"));
        QCOMPARE(leave->filter(), QStringLiteral("Kind = 'Sick'"));
        QVERIFY(leave->isFiltered());
    }

    void scopedFilterRestoresOnEveryPath()
    {
        auto leave = table("Leave");
        // The text is set but not switched on. Restoring must bring back both halves of that
        // state: the old text and the off switch.
        leave->setFilter("StaffCode > 1");
        try {
            ScopedFilter scoped(*leave, "StaffCode = 3");
            QCOMPARE(leave->recordCount(), 2);
            leave->edit();
            leave->fieldByName("Kind")->setAsString("Changed");
            // Unwinding destroys scoped before the handler runs, while the row is still in edit
            // state. The checks after the catch therefore see what its destructor left behind.
            throw std::runtime_error("rule failed");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(leave->filter(), QStringLiteral("StaffCode > 1"));
        QVERIFY(!leave->isFiltered());
        QCOMPARE(leave->state(), Engine::DataSetState::Browse);
        // Six rows prove that the restored filter is off; with StaffCode > 1 switched on there
        // would be four, codes 3 to 6.
        QCOMPARE(leave->recordCount(), 6);
        QVERIFY(!DBEntryFound(*leave, "Kind", {"Changed"})); // the half-made change was dropped
    }

    void associatedRecordCount_data()
    {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("count");
        // Values are separated by semicolons and their matches added up: staff 1 and staff 3 have
        // two rows each, which makes 4.
        QTest::newRow("numbers") << "1;3" << "StaffCode" << 4;
        QTest::newRow("none") << "9" << "StaffCode" << 0;
        QTest::newRow("empty list") << "" << "StaffCode" << 0;
        // One O'Brien row and two Sick rows make 3. The quote inside the name has to survive being
        // put into a text comparison.
        QTest::newRow("text with a quote") << "O'Brien;Sick" << "Kind" << 3;
        // Taken as one literal, this matches no Kind. If its quotes ended the literal early, the
        // condition would be true for all six rows, so 0 shows that the quotes are escaped.
        QTest::newRow("no injection") << "x') or (Kind <> 'y" << "Kind" << 0;
    }
    void associatedRecordCount()
    {
        QFETCH(QString, values);
        QFETCH(QString, field);
        QFETCH(int, count);
        ScriptedUiServices ui;
        auto leave = table("Leave");
        // A place in the middle of the table shows that counting puts the cursor back, as well as
        // leaving the filter off.
        leave->setRecNo(4);
        QCOMPARE(AssociatedRecordCount(values, field, *leave, "Count"), count);
        QCOMPARE(leave->recNo(), 4);
        QVERIFY(!leave->isFiltered());
        QVERIFY(ui.dialogs.isEmpty());
    }

    void associatedRecordCountRefusesBadValues()
    {
        ScriptedUiServices ui;
        auto leave = table("Leave");
        // The field is an integer, so abc is refused, and the whole list with it: the valid 1
        // matches two rows, yet the result is 0 and nothing is deleted. Each refused call shows
        // one dialog naming what was wrong.
        QCOMPARE(AssociatedRecordCount("1;abc", "StaffCode", *leave, "Delete"), 0);
        QCOMPARE(AssociatedRecordCount("1", "NoSuchField", *leave, "Delete"), 0);
        QCOMPARE(ui.dialogs.size(), 2);
        QVERIFY(ui.dialogs.at(0).text.contains("abc") && ui.dialogs.at(0).text.contains("StaffCode"));
        QVERIFY(ui.dialogs.at(1).text.contains("NoSuchField"));
        QCOMPARE(leave->recordCount(), 6);
    }

    void associatedRecordCountDeletes()
    {
        auto leave = table("Leave");
        // The caller's filter must come back after a delete. Staff 3 and 4 own codes 4, 5 and 6,
        // so 3 rows go; codes 1 to 3 remain, and Code > 1 shows two of them.
        leave->setFilter("Code > 1");
        leave->setFiltered(true);
        QCOMPARE(AssociatedRecordCount("3;4", "StaffCode", *leave, "Delete"), 3);
        QCOMPARE(leave->filter(), QStringLiteral("Code > 1"));
        QVERIFY(leave->isFiltered());
        QCOMPARE(leave->recordCount(), 2);
        QCOMPARE(AssociatedRecordCount("3;4", "StaffCode", *leave, "Count"), 0);
    }

    void associatedRecordCountDeleteMeetsALock()
    {
        // A lock conflict needs a second session on the same folder. It is declared before theirs,
        // so the cursor is destroyed before the session it depends on.
        std::unique_ptr<Engine::Session> other = m_data->newSession(QStringLiteral("sesOther"));
        m_data->configure(*other);
        Engine::Database *otherDb = other->addDatabase(QStringLiteral("DBCommon"), m_data->folder());
        auto theirs = table("Leave", otherDb);
        QVERIFY(theirs->locate("Code", 5));
        theirs->edit(); // holds the lock on one of the rows to delete

        ScriptedUiServices ui;
        auto leave = table("Leave");
        leave->setFilter("Code > 0");
        leave->setFiltered(true);
        // Staff 3 has codes 4 and 5, and just 5 is locked. The result must be 0 with both rows
        // kept, so a delete that fails on one row must not leave the other one removed.
        QCOMPARE(AssociatedRecordCount("3", "StaffCode", *leave, "Delete"), 0);
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("AssociatedRecordCount"));
        QCOMPARE(leave->filter(), QStringLiteral("Code > 0"));
        QVERIFY(leave->isFiltered());
        // Cancelling gives up the other session's lock, and the refresh reads the rows again so
        // that the count reflects the table and not what the cursor held before.
        theirs->cancel();
        leave->refresh();
        QCOMPARE(leave->recordCount(), 6); // nothing deleted
    }

    void copyRecordByName()
    {
        // Code and Seq together are the key by which CopyRecord finds the row in the target. The
        // three tables share that key and differ in their other columns or their order.
        m_db->ensureTable(tableDef("Pay",
                                   {columnDef("Code", FieldType::Integer), columnDef("Seq", FieldType::Integer),
                                    columnDef("Name", FieldType::String, 20), columnDef("Amount", FieldType::Float),
                                    columnDef("Note", FieldType::String, 20)},
                                   {"Code", "Seq"}));
        // The copy's columns drifted into another order.
        m_db->ensureTable(tableDef("PayCopy",
                                   {columnDef("Seq", FieldType::Integer), columnDef("Code", FieldType::Integer),
                                    columnDef("Note", FieldType::String, 20), columnDef("Amount", FieldType::Float),
                                    columnDef("Name", FieldType::String, 20)},
                                   {"Code", "Seq"}));
        // Has no Note column, so a Pay record cannot be copied into it whole.
        m_db->ensureTable(tableDef("PayShort",
                                   {columnDef("Code", FieldType::Integer), columnDef("Seq", FieldType::Integer),
                                    columnDef("Name", FieldType::String, 20), columnDef("Amount", FieldType::Float)},
                                   {"Code", "Seq"}));
        auto pay = table("Pay");
        pay->append();
        pay->fieldByName("Code")->setAsInteger(7);
        pay->fieldByName("Seq")->setAsInteger(2);
        pay->fieldByName("Name")->setAsString("Base");
        pay->fieldByName("Amount")->setAsFloat(12.5);
        pay->fieldByName("Note")->setAsString("weekly");
        pay->post();

        auto copy = table("PayCopy");
        // The target is empty, so a row is added although the third argument is false; that
        // argument matters only when the key is already there. A copy by position would have put 7
        // into Seq and Base into Note.
        QVERIFY(CopyRecord(*pay, *copy, false, false));
        QCOMPARE(copy->recordCount(), 1);
        QCOMPARE(copy->fieldByName("Code")->asInteger(), 7);
        QCOMPARE(copy->fieldByName("Seq")->asInteger(), 2);
        QCOMPARE(copy->fieldByName("Name")->asString(), QStringLiteral("Base"));
        QCOMPARE(copy->fieldByName("Note")->asString(), QStringLiteral("weekly"));
        QCOMPARE(copy->fieldByName("Amount")->asFloat(), 12.5);

        // Changes a column outside the key, so the next calls find the existing row 7/2 and the
        // new Note shows whether it was overwritten.
        pay->edit();
        pay->fieldByName("Note")->setAsString("monthly");
        pay->post();
        QVERIFY(!CopyRecord(*pay, *copy, false, false)); // found, not to be edited
        QCOMPARE(copy->fieldByName("Note")->asString(), QStringLiteral("weekly"));
        QVERIFY(CopyRecord(*pay, *copy, true, false));
        QCOMPARE(copy->recordCount(), 1);
        QCOMPARE(copy->fieldByName("Note")->asString(), QStringLiteral("monthly"));

        auto narrow = table("PayShort");
        // Editing is allowed here, so the refusal comes from the missing column. It must happen
        // before anything is posted: the target stays empty rather than gaining a row without its
        // Note.
        QVERIFY(!CopyRecord(*pay, *narrow, true, false)); // Note has nowhere to go
        QCOMPARE(narrow->recordCount(), 0);
    }

    void duplicateTableDef()
    {
        m_db->ensureTable(*Catalogue::findTable(QStringLiteral("Staff")));
        TtvnDBISAMTable staff;
        staff.setName("TStaff");
        staff.setDatabase(m_db);
        staff.setTableName("Staff");
        staff.addFieldsForStoredColumns();
        // The component names start with the table's own name, which lets the test see that
        // DuplicateTableDef shortens TStaffSurname to Surname in the work table.
        for (int i = 0; i < staff.fieldCount(); ++i)
            staff.field(i)->setComponentName("TStaff" + staff.field(i)->fieldName());
        // Added by hand because a calculated field has no stored column; the copy has to keep it
        // as calculated and not turn it into data.
        Engine::Field *calculated = staff.addField("@FullName", FieldType::String, 60, Engine::FieldKind::Calculated);
        calculated->setComponentName("TStaff@FullName");

        Engine::MemTable work;
        // The component name steers the copy: with this one, memo, blob and graphic fields are
        // left out, while TStaffCopy further down receives every field of the same source.
        work.setName("TDXStaff");
        DuplicateTableDef(staff, work);
        int largeObjects = 0;
        for (int i = 0; i < staff.fieldCount(); ++i) {
            const Engine::Field *field = staff.field(i);
            const bool large = field->dataType() == FieldType::Memo || field->dataType() == FieldType::Blob
                               || field->dataType() == FieldType::Graphic;
            largeObjects += large ? 1 : 0;
            QCOMPARE(work.hasField(field->fieldName()), !large);
        }
        // Guards the loop above: if the catalogue's Staff table lost its large-object columns, the
        // test would otherwise pass without trying the rule.
        QVERIFY(largeObjects > 0);
        QCOMPARE(work.fieldCount(), staff.fieldCount() - largeObjects);
        QCOMPARE(work.fieldByName("Surname")->componentName(), QStringLiteral("Surname"));
        QCOMPARE(work.fieldByName("Surname")->size(), staff.fieldByName("Surname")->size());
        QVERIFY(work.fieldByName("@FullName")->isCalculated());

        Engine::MemTable copy;
        copy.setName("TStaffCopy");
        DuplicateTableDef(staff, copy);
        QCOMPARE(copy.fieldCount(), staff.fieldCount());
    }

    void createField()
    {
        ScriptedUiServices ui;
        Engine::MemTable report;
        Engine::Field *cost = CreateField(Engine::FieldKind::Data, int(FieldType::Currency), "Staff.DAT", false, report,
                                          false, true, 1, 2, 0, 12, "Cost", "@Cost$");
        QVERIFY(cost);
        // The component name is built from the table without its extension, two underscores and
        // the field name, with a leading @ dropped and $ spelt out: Staff.DAT and @Cost$ give
        // Staff__CostDollar. The field name itself keeps its signs.
        QCOMPARE(cost->componentName(), QStringLiteral("Staff__CostDollar"));
        QCOMPARE(cost->fieldName(), QStringLiteral("@Cost$"));
        QVERIFY(cost->isReadOnly());
        QCOMPARE(cost->tag(), 2);
        QCOMPARE(RunTimeFieldComponentName("Staff", "@RPO_FTE"), QStringLiteral("Staff__RPO_FTE"));
        QCOMPARE(RunTimeFieldComponentName("Leave", "Rate%"), QStringLiteral("Leave__RatePercent"));

        // A name already taken falls back to the component name.
        Engine::Field *again = CreateField(Engine::FieldKind::Data, int(FieldType::Float), "Pay", false, report, false,
                                           false, 0, 0, 0, 10, "Cost", "@Cost$");
        QCOMPARE(again->fieldName(), QStringLiteral("Pay__CostDollar"));

        // Type 14 is refused with a null result in both calls. The fourth argument decides whether
        // the user hears of it: true stays silent, false shows one dialog.
        QVERIFY(!CreateField(Engine::FieldKind::Data, 14, "Staff", true, report, false, false, 0, 0, 0, 0, "", "Key"));
        QVERIFY(ui.dialogs.isEmpty());
        QVERIFY(!CreateField(Engine::FieldKind::Data, 14, "Staff", false, report, false, false, 0, 0, 0, 0, "", "Key"));
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("Key is unrecognised fieldtype"));

        Engine::Query query;
        Engine::Field *surname = CreateField(Engine::FieldKind::Data, int(FieldType::String), "Staff.DAT", false, query,
                                             false, false, 0, 0, 30, 30, "Surname", "Surname");
        // On a query, the field also records the table and column it comes from, again without the
        // file extension.
        QCOMPARE(surname->origin(), QStringLiteral("Staff.Surname"));
    }

    void addTableCodeEntry()
    {
        m_db->ensureTable(*Catalogue::findTable(QStringLiteral("TableCode")));
        TtvnDBISAMTable codes;
        codes.setDatabase(m_db);
        codes.setTableName("TableCode");
        codes.open();
        // Works through codes by reference, so the cursor stays on the row just posted; the edit
        // of the counter row below depends on that.
        const auto addCode = [&codes](int code, int parent, const QString &text) {
            codes.append();
            codes.fieldByName("Code")->setAsInteger(code);
            codes.fieldByName("ParentCode")->setAsInteger(parent);
            codes.fieldByName("DescriptionLong")->setAsString(text);
            codes.post();
        };
        addCode(12, 0, "TableCode counter"); // the key counter, last key in ParameterNumber1
        codes.edit();
        codes.fieldByName("ParameterNumber1")->setAsInteger(5000);
        codes.post();
        // List 351 is the source and list 365 the target. Long Service is in both, differing in
        // case, while Parental Leave is missing from the target.
        addCode(101, 351, "Long Service");
        addCode(102, 351, "Parental Leave");
        addCode(201, 365, "LONG SERVICE");

        // The list number goes into both the tag and the filter, and the two must agree: the
        // filter limits the cursor to that list's rows, and the tag carries the number along with
        // the cursor.
        const auto listCursor = [this](int list) {
            auto cursor = std::make_unique<Engine::Table>();
            cursor->setDatabase(m_db);
            cursor->setTableName("TableCode");
            cursor->setTag(list);
            cursor->setFilter(QStringLiteral("ParentCode = %1").arg(list));
            cursor->setFiltered(true);
            cursor->open();
            return cursor;
        };
        auto source = listCursor(351);
        auto target = listCursor(365);

        ScriptedUiServices ui;
        // Code 0 and a code that is in no list come back unchanged and without a question.
        QCOMPARE(AddTableCodeEntry(*source, *target, codes, 0, codes), qint64(0));
        QCOMPARE(AddTableCodeEntry(*source, *target, codes, 999, codes), qint64(999));
        QCOMPARE(AddTableCodeEntry(*source, *target, codes, 101, codes), qint64(201)); // other case, no question
        QVERIFY(ui.dialogs.isEmpty());

        // The answer must be queued before the call that asks. After No, the caller keeps the
        // source code 102 instead of getting a new one.
        ui.answers << DialogAnswer{DialogResult::No, {}};
        QCOMPARE(AddTableCodeEntry(*source, *target, codes, 102, codes), qint64(102));
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().caption, QStringLiteral("Parental Leave is not in table"));
        QVERIFY(ui.dialogs.first().text.contains("Do you wish to add it to table?"));

        ui.answers << DialogAnswer{DialogResult::Yes, {}};
        const qint64 added = AddTableCodeEntry(*source, *target, codes, 102, codes);
        // The new key is the counter's last key plus one: 5000 gives 5001.
        QCOMPARE(added, qint64(5001));
        QVERIFY(codes.locate("Code", added));
        QCOMPARE(codes.fieldByName("ParentCode")->asInteger(), 365);
        QCOMPARE(codes.fieldByName("Protected")->asString(), QStringLiteral("DMN"));
        // The short description is the first ten characters of the long one, counting the space.
        QCOMPARE(codes.fieldByName("DescriptionShort")->asString(), QStringLiteral("Parental L"));
        QCOMPARE(codes.fieldByName("DescriptionLong")->asString(), QStringLiteral("Parental Leave"));
        QVERIFY(target->locate("Code", added)); // the target cursor was reopened and shows it
    }
};

QTEST_MAIN(TestDataSetHelpers)
#include "tst_datasethelpers.moc"
