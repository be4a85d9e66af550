// The smart import on a database: import layouts kept in their table through the layout dialog,
// a file read into the work table with its actions and unread values, and the employees created
// or updated from it with their contacts, the reruns creating no duplicates.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CustomTables.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "processes/smartimport/ImportDefinitions.h"
#include "processes/smartimport/ImportReader.h"
#include "processes/smartimport/LiveImport.h"
#include "processes/smartimport/SmartImportRead.h"
#include "processes/smartimport/TFImport.h"

#include <QFile>
#include <functional>
#include <QTemporaryDir>
#include <QTest>

using ImportDefinitions::Definition;

namespace {

// The key init() gives the Asthma row of TableCode. considerationsAndLinks() imports the word
// Asthma and expects this number stored on the employee, so the row and the check must share one
// constant.
constexpr qint64 ConsiderAsthma = 10201;

// Builds a comma-separated layout in memory only; no row of ImportDefinition is needed to read
// with it. Each entry of the field list is a name, a bar and a width, and the width stays 0
// because a separator ends the field. With an empty quote a comma inside a value would split it.
Definition separated(const QString &fieldList, const QString &quote = QString())
{
    Definition definition;
    definition.description = QStringLiteral("Test");
    definition.fixed = false;
    definition.separator = QStringLiteral(",");
    definition.quoteLetter = quote;
    definition.fieldList = fieldList;
    return definition;
}

} // namespace

// Drives the import the way the program does, but without its panel. init() builds a new database
// fixture with two keyed employees for each test; read() writes the sample to disk and loads it
// into the shared work table, and run() goes on from there to write its rows to the database. The
// checks then look at the work table through cell(), or at stored rows through cursors of their
// own, so they see what was posted and not what an open record still holds.
class TestSmartImport : public QObject
{
    Q_OBJECT

    std::unique_ptr<RecordWindowFixture> fixture;
    // One folder serves the whole run, unlike the fixture. Each sample goes into the same file in
    // it, and the folder is removed with its contents when the test object is destroyed.
    QTemporaryDir folder;
    // The one work table all reads share. A second read() replaces the rows of the first, so a
    // test must check the cells of one sample before it reads the next.
    Engine::MemTable work;

    QString writeFile(const QByteArray &bytes)
    {
        const QString path = folder.filePath(QStringLiteral("import.txt"));
        QFile file(path);
        // Truncating drops the sample of an earlier call, whose tail would otherwise follow a
        // shorter one. A failure ends the process with qFatal, because QVERIFY returns without a
        // value and so cannot stand in a function that returns a path.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the sample file");
        file.write(bytes);
        return path;
    }
    // The company decides which employees a payroll key is looked up among, so the same lines can
    // give other actions for another company. The caller must look at the error itself; nothing is
    // checked here.
    SmartImportRead::Result read(const Definition &definition, const QByteArray &lines,
                                 qint64 company = HrFixture::Acme)
    {
        return SmartImportRead::read(definition, writeFile(lines), company, fixture->table(QStringLiteral("Staff")),
                                     work);
    }
    // Rows count from 1. The call leaves the work table standing on that row, which matters to
    // code that works on the current record, such as the failed-column checks in
    // readingFixedWidths().
    QVariant cell(int row, const char *column)
    {
        work.setRecNo(row);
        return work.fieldByName(QLatin1String(column))->value();
    }
    // Reads the sample and updates from every row of it, as if the user had left all rows
    // selected. The optional change gets the live services just before the run, so that a test can
    // replace one of them and force a failure that a healthy database would not give.
    SmartImportRun::Report run(const Definition &definition, const QByteArray &lines,
                               const std::function<void(SmartImportRun::Services &)> &change = {})
    {
        const SmartImportRead::Result result = read(definition, lines);
        // A read error is only printed here. The run still takes place, so the caller notices the
        // trouble from the counts in its report.
        if (!result.error.isEmpty())
            qWarning("read: %s", qPrintable(result.error));
        QList<int> rows;
        for (int row = 1; row <= work.recordCount(); ++row)
            rows.append(row);
        SmartImportRun::Services services = LiveImport::services(fixture->custom(), fixture->common());
        // An empty std::function tests as false, and calling it would throw, so the default
        // argument has to be tested first.
        if (change)
            change(services);
        return SmartImportRun::UpdateHREmps(work, rows, HrFixture::Acme, services);
    }
    // The filter is set on a new cursor, which keeps the fixture's own tables unfiltered for the
    // code under test.
    int count(const QString &table, const QString &filter = QString())
    {
        auto cursor = fixture->newCursor(table);
        if (!filter.isEmpty()) {
            cursor->setFilter(filter);
            cursor->setFiltered(true);
        }
        return cursor->recordCount();
    }
    // A stored value of the employee that holds the payroll key.
    QVariant byKey(const QString &key, const char *field)
    {
        auto staff = fixture->newCursor(QStringLiteral("Staff"));
        const QVariantList found = staff->lookup(QStringLiteral("PayrollKey"), {key}, QLatin1String(field));
        // A missing employee gives an invalid QVariant, which toLongLong() turns into 0. A check
        // for a code above 0 therefore fails for a missing row as well as for an empty field.
        return found.isEmpty() ? QVariant() : found.first();
    }
    // The same lookup as byKey(), for any table and for keys of several columns. The column names
    // are joined by semicolons and the values follow in the same order: "Code;Type" with
    // {addressSet, 101} finds the row of type 101 in that address set.
    QVariant setValue(const QString &table, const QString &keys, const QVariantList &values, const char *field)
    {
        auto cursor = fixture->newCursor(table);
        const QVariantList found = cursor->lookup(keys, values, QLatin1String(field));
        return found.isEmpty() ? QVariant() : found.first();
    }
    void setStored(const QString &table, const QString &keys, const QVariantList &values, const char *field,
                   const QVariant &value)
    {
        auto cursor = fixture->newCursor(table);
        // edit() works on the row the cursor stands on, so the row must be found first. On a
        // failure QVERIFY leaves only this helper, before anything is changed, and the running
        // test is marked as failed.
        QVERIFY(cursor->locate(keys, values));
        cursor->edit();
        cursor->fieldByName(QLatin1String(field))->setValue(value);
        cursor->post();
    }

private slots:
    void initTestCase()
    {
        PS_REQUIRE_BACKEND();
        // Checked once for all tests, since each sample file is written there. When this function
        // fails, QTest runs none of the tests.
        QVERIFY(folder.isValid());
    }
    void init()
    {
        // Every test starts from a new fixture, so employees, contacts and companies created by
        // one test do not disturb the counts in the next.
        fixture = std::make_unique<RecordWindowFixture>();
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", ConsiderAsthma},
                                                      {"ParentCode", 342},
                                                      {"DescriptionLong", "Asthma"},
                                                      {"DescriptionShort", "Asthma"}});
        // The leave accrual rows of new employees draw their keys here.
        fixture->addRow(QStringLiteral("TableCode"), {{"Code", 317}, {"ParameterNumber1", 700}});
        // run() takes its services from the fixture's custom() and common() modules, so these are
        // made here, after the TableCode rows are in place.
        TCommonTables::Security security;
        security.registration = &fixture->table(QStringLiteral("Registration"));
        QVERIFY(fixture->createModules(security));
        // These two keys decide what the samples do: lines with 000123 or 000456 update Smith or
        // Brown in Acme, while a line with another key, such as 000777, creates an employee. They
        // are text, so the leading zeros count.
        setStored(QStringLiteral("Staff"), QStringLiteral("Code"), {HrFixture::StaffSmith}, "PayrollKey",
                  QStringLiteral("000123"));
        setStored(QStringLiteral("Staff"), QStringLiteral("Code"), {HrFixture::StaffBrown}, "PayrollKey",
                  QStringLiteral("000456"));
    }
    void cleanup()
    {
        // QTest calls this after a failed test too, so rows left in the work table never reach the
        // next test.
        work.close();
        fixture.reset();
    }

    // --- layouts ---------------------------------------------------------------------------

    void layoutDialogKeepsItsDefinitions()
    {
        TtvnDBISAMTable &definitions = fixture->table(QStringLiteral("ImportDefinition"));
        // The stored list has three entries, but only two can be chosen: Bogus is no import field,
        // and Surname is kept although its width is missing. Hence the count of 2 when the dialog
        // opens on it.
        fixture->addRow(QStringLiteral("ImportDefinition"),
                        {{"Description", "Legacy"}, {"FixedFlag", true}, {"FieldList", "PayrollKey|7,Bogus|3,Surname|"}});
        {
            TFImport dialog(definitions);
            QCOMPARE(dialog.layout().count(), 2);
            // A typed name makes a new fixed-width definition with an empty list.
            dialog.chooseDefinition(QStringLiteral("Payroll Export"));
            QCOMPARE(dialog.layout().count(), 0);
            dialog.addField(QStringLiteral("PayrollKey"));
            dialog.addField(QStringLiteral("Surname"));
            dialog.addField(QStringLiteral("FirstName"));
            // The field added last is the current one and stays current while it moves. FirstName
            // goes from third to second to first place, which gives the order FirstName,
            // PayrollKey, Surname expected below.
            dialog.moveCurrentField(-1);
            dialog.moveCurrentField(-1);
            dialog.setFixed(false);
            dialog.chooseDefinition(QStringLiteral("Legacy"));
            QCOMPARE(dialog.layout().count(), 2);
            // Closing with result 0 keeps the edits all the same: the checks after this block find
            // both layouts in the table, each with its own list.
            dialog.done(0);
        }
        QVERIFY(ImportDefinitions::find(definitions, QStringLiteral("Payroll Export")));
        // current() reads the row on which find() left the table, so each find() has to come right
        // before the current() that belongs to it.
        const Definition made = ImportDefinitions::current(definitions);
        QVERIFY(made.code > 0);
        QVERIFY(!made.fixed);
        QCOMPARE(made.fieldList, QStringLiteral("FirstName|0,PayrollKey|0,Surname|0"));
        QVERIFY(ImportDefinitions::find(definitions, QStringLiteral("Legacy")));
        // The unknown name is dropped and the empty width saved as 0.
        QCOMPARE(ImportDefinitions::current(definitions).fieldList, QStringLiteral("PayrollKey|7,Surname|0"));
    }

    // Only one answer is queued, and the first question uses it up. The row must survive that No,
    // and the text of the question must name the layout about to go; the second call gets the
    // default answer and deletes the row.
    void deletingAsksFirst()
    {
        TtvnDBISAMTable &definitions = fixture->table(QStringLiteral("ImportDefinition"));
        fixture->addRow(QStringLiteral("ImportDefinition"), {{"Description", "Only"}, {"FixedFlag", true}});
        TFImport dialog(definitions);
        fixture->ui.answers.append({DialogResult::No, {}});
        dialog.deleteDefinition();
        QCOMPARE(count(QStringLiteral("ImportDefinition")), 1);
        QVERIFY(fixture->ui.dialogs.constLast().text.contains(QLatin1String("Only")));
        dialog.deleteDefinition(); // the default answer is Yes
        QCOMPARE(count(QStringLiteral("ImportDefinition")), 0);
    }

    // --- reading ---------------------------------------------------------------------------

    void readingFixedWidths()
    {
        // A fixed layout cuts each line by position: 6 characters of key, 30 of surname, 4 of
        // ContactCode, 8 of date and 1 of sex. In the first line the date part is " 3/7/05 " with
        // a blank on either side, in the second " 31/2/99", so the samples must keep their padding
        // exactly.
        Definition definition = separated(QStringLiteral("PayrollKey|6,Surname|30,ContactCode|4,BirthDate|8,Sex|1"));
        definition.fixed = true;
        QCOMPARE(read(definition, "000123Smith                         0099 3/7/05 M\n"
                                  "000999Jones                         0099 31/2/99F\n").rows, 2);
        // ContactCode cannot be imported and gets no column, yet its 4 characters are still
        // stepped over. Were they not, the date would start at 0099.
        QVERIFY(!work.hasField(QStringLiteral("ContactCode")));
        QCOMPARE(cell(1, "PayrollKey"), QVariant("000123"));
        QCOMPARE(cell(1, "Surname"), QVariant("Smith"));
        QCOMPARE(cell(1, "BirthDate").toDate(), QDate(2005, 7, 3));
        QCOMPARE(cell(1, "Sex"), QVariant("Male"));
        // The first key belongs to Smith in Acme, so the row is an update; nobody holds 000999, so
        // the second one is new.
        QCOMPARE(cell(1, "Action"), QVariant("Update"));
        QCOMPARE(cell(2, "Action"), QVariant("New"));
        QCOMPARE(cell(2, "Sex"), QVariant("Female"));
        // The impossible date is marked, not stored.
        QVERIFY(cell(2, "BirthDate").isNull());
        // failedColumns() takes no row number and looks at the current record, which the cell()
        // calls above have left on row 2.
        QCOMPARE(ImportReader::failedColumns(work), QSet<QString>({QStringLiteral("BirthDate")}));
        QCOMPARE(cell(2, ImportReader::LineColumn).toInt(), 2);
        // A value the user then types is written like the others.
        ImportReader::clearFailed(work, QStringLiteral("BirthDate"));
        QVERIFY(ImportReader::failedColumns(work).isEmpty());
    }

    // The action depends on the key and the company together. Key 000123 is Smith's in Acme and
    // gives Update there, but New when the same lines are read for Bolt. An empty key, as in the
    // second line, matches nobody and gives New. The quotes keep "Smith, John" one value despite
    // its comma.
    void readingActionsByCompany()
    {
        const Definition definition = separated(QStringLiteral("PayrollKey|0,Surname|0"), QStringLiteral("\""));
        const QByteArray lines = "000123,\"Smith, John\"\n,Blank\n";
        QCOMPARE(read(definition, lines).rows, 2);
        QCOMPARE(cell(1, "Action"), QVariant("Update"));
        QCOMPARE(cell(1, "Surname"), QVariant("Smith, John"));
        QCOMPARE(cell(2, "Action"), QVariant("New"));
        QCOMPARE(read(definition, lines, HrFixture::Bolt).rows, 2);
        QCOMPARE(cell(1, "Action"), QVariant("New"));
        // A definition without the key marks every row new.
        QCOMPARE(read(separated(QStringLiteral("Surname|0")), "Smith\n").rows, 1);
        QCOMPARE(cell(1, "Action"), QVariant("New"));
    }

    void readingRefusals()
    {
        TtvnDBISAMTable &registrations = fixture->table(QStringLiteral("Registration"));
        QCOMPARE(SmartImportRead::registeredCompany(registrations, QStringLiteral("Acme Manufacturing")), HrFixture::Acme);
        // The company is found by its whole registered name; the beginning of one is not enough
        // and gives -1.
        QCOMPARE(SmartImportRead::registeredCompany(registrations, QStringLiteral("Acme")), -1);
        const Definition definition = separated(QStringLiteral("Surname|0"));
        QCOMPARE(read(definition, "").error, QStringLiteral("No entries found in file"));
        const QString missing = folder.filePath(QStringLiteral("none.txt"));
        QCOMPARE(SmartImportRead::read(definition, missing, HrFixture::Acme, fixture->table(QStringLiteral("Staff")), work)
                     .error,
                 QStringLiteral("File ") + missing + QStringLiteral(" could not be opened"));
        // A separated layout without a separator cannot be split, so it is refused with a message
        // that names the layout, here Test.
        Definition noSeparator = definition;
        noSeparator.separator.clear();
        QVERIFY(read(noSeparator, "Smith\n").error.contains(QLatin1String("Test")));
    }

    void readingEncodings()
    {
        const Definition definition = separated(QStringLiteral("Surname|0,FirstName|0"));
        // The byte fc can never occur in UTF-8, so this sample can only be read as Windows-1252. A
        // C++ hex escape swallows all hex digits after it, so the letter following one in these
        // samples must not be 0 to 9 or a to f; the l in this name is not.
        QCOMPARE(read(definition, "M\xfcller,Jos\xe9\r\n").rows, 1); // Windows-1252
        QCOMPARE(cell(1, "Surname"), QVariant(QStringLiteral("M\u00fcller")));
        QCOMPARE(read(definition, "M\xc3\xbcller,Zo\xc3\xab\n").rows, 1); // UTF-8
        QCOMPARE(cell(1, "FirstName"), QVariant(QStringLiteral("Zo\u00eb")));
    }

    // --- updates ---------------------------------------------------------------------------

    void withoutKeyEveryRowIsNew()
    {
        // The sample names match people who are already stored, but without a payroll key no row
        // is matched by name. Two employees are added, and the new Smith gets a contact of its
        // own, which makes two contacts with that surname.
        const int staffBefore = count(QStringLiteral("Staff"));
        const SmartImportRun::Report report =
            run(separated(QStringLiteral("Surname|0,FirstName|0,Title|0")), "Smith,John,Mr\nBrown,Ann,Ms\n");
        QCOMPARE(report.summary(), QStringLiteral("2 created, 0 updated, 0 failed"));
        QCOMPARE(count(QStringLiteral("Staff")), staffBefore + 2);
        QCOMPARE(count(QStringLiteral("Contact"), QStringLiteral("Surname = 'Smith'")), 2);
    }

    void rerunUpdatesTheSameEmployees()
    {
        const Definition definition =
            separated(QStringLiteral("PayrollKey|0,Surname|0,FirstName|0,@PartnerSurname|0,@PartnerFirstname|0"));
        const QByteArray lines = "000123,Smith,John,Smith,Jane\n000777,Green,Tom,,\n";
        QCOMPARE(run(definition, lines).summary(), QStringLiteral("1 created, 1 updated, 0 failed"));
        // The counts are taken after the first run, which has already created Green and the
        // partner's contact. The second run has to leave both counts as they are.
        const int staff = count(QStringLiteral("Staff"));
        const int contacts = count(QStringLiteral("Contact"));
        const qint64 spouse = byKey(QStringLiteral("000123"), "SpouseCode").toLongLong();
        QVERIFY(spouse > 0);
        // Only the partner's surname differs this time. The change must go into the contact
        // SpouseCode already names, so the code stays the same while the surname in it becomes
        // Smith-Jones. Green's empty partner fields add no contact in either run.
        QCOMPARE(run(definition, "000123,Smith,John,Smith-Jones,Jane\n000777,Green,Tom,,\n").summary(),
                 QStringLiteral("0 created, 2 updated, 0 failed"));
        QCOMPARE(count(QStringLiteral("Staff")), staff);
        QCOMPARE(count(QStringLiteral("Contact")), contacts);
        QCOMPARE(byKey(QStringLiteral("000123"), "SpouseCode").toLongLong(), spouse);
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), spouse, QStringLiteral("Surname")), QVariant("Smith-Jones"));
        QCOMPARE(byKey(QStringLiteral("000777"), "CompanyCode").toLongLong(), HrFixture::Acme);
    }

    // The combined name is split at its commas into surname, first name and other names, of which
    // the first two are checked on the contact and the third on the employee. A home number with
    // area code 3 is stored on the employee as "(3) 9555 1234"; the mobile has no area code and
    // stays as it came.
    void combinedNamesAndPhones()
    {
        const Definition definition = separated(
            QStringLiteral("PayrollKey|0,@CombinedNames|0,@PhoneMobileNumber|0,@PhoneHomeAreaCode|0,@PhoneHomeNumber|0"),
            QStringLiteral("\""));
        QCOMPARE(run(definition, "000888,\"Smith, John, Paul\",0411 222 333,3,9555 1234\n").created, 1);
        const qint64 contact = byKey(QStringLiteral("000888"), "ContactCode").toLongLong();
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), contact, QStringLiteral("Surname")), QVariant("Smith"));
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), contact, QStringLiteral("FirstName")), QVariant("John"));
        QCOMPARE(byKey(QStringLiteral("000888"), "OtherNames"), QVariant("Paul"));
        QCOMPARE(byKey(QStringLiteral("000888"), "PhoneMobile"), QVariant("0411 222 333"));
        QCOMPARE(byKey(QStringLiteral("000888"), "PhoneHome"), QVariant("(3) 9555 1234"));
    }

    void emergencyContactAndPartner()
    {
        const Definition definition = separated(QStringLiteral(
            "PayrollKey|0,@PartnerSurname|0,@EmergencySurname|0,@EmergencyFirstname|0,@EmergencyPhoneMobileNumber|0"));
        // Taken before the run, to show that the emergency mobile goes to the emergency contact's
        // own phone set and does not replace the employee's number.
        const QVariant mobile = byKey(QStringLiteral("000456"), "PhoneMobile");
        // Brown's line leaves the partner empty, so its emergency names make an emergency contact.
        // Smith's line has both, and then the partner wins and no Emergency row is written.
        QCOMPARE(run(definition, "000456,,Brown,Max,0499 000 111\n000123,Smith,Other,Person,0400\n").updated, 2);
        QCOMPARE(byKey(QStringLiteral("000456"), "PhoneMobile"), mobile);
        QCOMPARE(byKey(QStringLiteral("000456"), "SetEmergencyType1").toLongLong(), 1054);
        const qint64 emergencyContact = setValue(QStringLiteral("Emergency"), QStringLiteral("Code;Type"),
                                                 {HrFixture::StaffBrown, 1054}, "ContactCode")
                                            .toLongLong();
        QVERIFY(emergencyContact > 0);
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), emergencyContact, QStringLiteral("Type")), QVariant("HROther"));
        // The number is reached in two steps: the contact's PhoneCode names its phone set, and the
        // row of type 107 in that set holds the mobile number.
        const qint64 phoneSet = fixture->stored(QStringLiteral("Contact"), emergencyContact, QStringLiteral("PhoneCode")).toLongLong();
        QCOMPARE(setValue(QStringLiteral("Phone"), QStringLiteral("Code;Type"), {phoneSet, 107}, "Number"),
                 QVariant("0499 000 111"));
        // Partner and emergency: the partner only.
        QVERIFY(byKey(QStringLiteral("000123"), "SpouseCode").toLongLong() > 0);
        QCOMPARE(count(QStringLiteral("Emergency"), QStringLiteral("Code = %1").arg(HrFixture::StaffSmith)), 0);
        // A rerun reuses the emergency contact.
        const int contacts = count(QStringLiteral("Contact"));
        QCOMPARE(run(definition, "000456,,Brown,Maxine,0499 000 222\n").updated, 1);
        QCOMPARE(count(QStringLiteral("Contact")), contacts);
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), emergencyContact, QStringLiteral("FirstName")),
                 QVariant("Maxine"));
    }

    void considerationsAndLinks()
    {
        const Definition definition = separated(QStringLiteral(
            "PayrollKey|0,@ConsiderationType1|0,@ConsiderationDesc1|0,@ConsiderationType2|0,@PartnerLinkingKey|0"));
        // Smith's line has one consideration known to TableCode and one that is not; the unknown
        // one is dropped without failing the row, so a single EmergencyConsideration row results.
        // The last field links each employee to a partner by payroll key: 000456 is Brown, 000999
        // is nobody.
        QCOMPARE(run(definition, "000123,Asthma,Carries an inhaler,Unheard of,000456\n000456,,,,000999\n").updated, 2);
        QCOMPARE(byKey(QStringLiteral("000123"), "SetConsiderType1").toLongLong(), ConsiderAsthma);
        QVERIFY(byKey(QStringLiteral("000123"), "SetConsiderType2").isNull()
                || byKey(QStringLiteral("000123"), "SetConsiderType2").toLongLong() == 0);
        QCOMPARE(setValue(QStringLiteral("EmergencyConsideration"), QStringLiteral("Code;Type"),
                          {HrFixture::StaffSmith, ConsiderAsthma}, "NotesPlain"),
                 QVariant("Carries an inhaler"));
        QCOMPARE(count(QStringLiteral("EmergencyConsideration"), QStringLiteral("Code = %1").arg(HrFixture::StaffSmith)), 1);
        // The linking key names Brown's contact; a key of nobody empties it.
        QCOMPARE(byKey(QStringLiteral("000123"), "SpouseCode").toLongLong(), HrFixture::ContactBrown);
        QVERIFY(byKey(QStringLiteral("000456"), "SpouseCode").toLongLong() <= 0);
        // A partner named later gets a contact of its own; Brown's is never renamed.
        QCOMPARE(run(separated(QStringLiteral("PayrollKey|0,@PartnerSurname|0")), "000123,Walker\n").updated, 1);
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), HrFixture::ContactBrown, QStringLiteral("Surname")),
                 QVariant("Brown"));
        const qint64 partner = byKey(QStringLiteral("000123"), "SpouseCode").toLongLong();
        QCOMPARE(fixture->stored(QStringLiteral("Contact"), partner, QStringLiteral("Surname")), QVariant("Walker"));
    }

    void codedFields()
    {
        const Definition definition = separated(QStringLiteral("PayrollKey|0,@RemHrsWorkedTypeDesc|0,@sprProviderName|0"));
        const int companies = count(QStringLiteral("Company"));
        // Descriptions are turned into codes, and the two fields treat an unknown one differently.
        // Fortnights is no known unit and leaves the field without a code, while Sunsuper is added
        // as a new company. The second run finds it by name, so the count of companies grows by 1
        // and not by 2.
        const QByteArray lines = "000123,Days,Acme Manufacturing\n000456,Fortnights,Sunsuper\n";
        QCOMPARE(run(definition, lines).updated, 2);
        QCOMPARE(byKey(QStringLiteral("000123"), "RemHrsWorkedType").toLongLong(), HrFixture::UnitDays);
        QCOMPARE(byKey(QStringLiteral("000123"), "sprProvider").toLongLong(), HrFixture::Acme);
        QVERIFY(byKey(QStringLiteral("000456"), "RemHrsWorkedType").toLongLong() <= 0);
        const qint64 provider = byKey(QStringLiteral("000456"), "sprProvider").toLongLong();
        QCOMPARE(fixture->stored(QStringLiteral("Company"), provider, QStringLiteral("Name")), QVariant("Sunsuper"));
        QCOMPARE(run(definition, lines).updated, 2);
        QCOMPARE(count(QStringLiteral("Company")), companies + 1);
    }

    void partialAddressKeepsTheRest()
    {
        const qint64 addressSet = fixture->stored(QStringLiteral("Contact"), HrFixture::ContactSmith,
                                                  QStringLiteral("AddressCode")).toLongLong();
        // Street2 is filled in beforehand, so that an import which wrote the whole address instead
        // of just the suburb would be seen to empty it.
        setStored(QStringLiteral("Address"), QStringLiteral("Code;Type"), {addressSet, 101}, "Street2",
                  QStringLiteral("Unit 4"));
        QCOMPARE(run(separated(QStringLiteral("PayrollKey|0,@AddressHomeSuburb|0")), "000123,Seaford\n").updated, 1);
        const auto stored = [&](const char *field) {
            return setValue(QStringLiteral("Address"), QStringLiteral("Code;Type"), {addressSet, 101}, field);
        };
        QCOMPARE(stored("Suburb"), QVariant("Seaford"));
        QCOMPARE(stored("Street2"), QVariant("Unit 4"));
        QCOMPARE(stored("Street1"), QVariant("4 Elm Street"));
        QCOMPARE(stored("PostCode"), QVariant("3199"));
        // The memo is made again from the merged address: each street line, then suburb, state and
        // postcode together, each part ended by a carriage return. It has to follow the suburb, or
        // it would still show the old one.
        QCOMPARE(stored("AddressMemo").toString(), QStringLiteral("4 Elm Street\rUnit 4\rSeaford VIC 3199\r"));
    }

    // A row that fails half-way leaves nothing of it behind: the address written before the
    // failure is put back, and the next row is written.
    void failingRowLeavesNothing()
    {
        const qint64 addressSet = fixture->stored(QStringLiteral("Contact"), HrFixture::ContactSmith,
                                                  QStringLiteral("AddressCode")).toLongLong();
        // Adding a company is made to fail by returning 0 for its code. Only the first line needs
        // a new company; the second leaves the provider empty, so it goes through with the same
        // services.
        const SmartImportRun::Report report =
            run(separated(QStringLiteral("PayrollKey|0,Surname|0,@AddressHomeSuburb|0,@sprProviderName|0")),
                "000123,Smithers,Seaford,Nowhere Super\n000456,Browne,Mornington,\n",
                [](SmartImportRun::Services &services) { services.newCompany = [](const QString &) { return 0; }; });
        // The first line of the summary holds the counts and the failures follow on lines of their
        // own, so only the first is compared as a whole.
        QCOMPARE(report.summary().section(QLatin1Char('\n'), 0, 0), QStringLiteral("0 created, 1 updated, 1 failed"));
        QVERIFY(report.summary().contains(QLatin1String("Line 1: the super provider Nowhere Super could not be added")));
        QCOMPARE(setValue(QStringLiteral("Address"), QStringLiteral("Code;Type"), {addressSet, 101}, "Suburb"),
                 QVariant("Frankston"));
        QCOMPARE(byKey(QStringLiteral("000123"), "Surname"), QVariant("Smith"));
        QCOMPARE(byKey(QStringLiteral("000456"), "Surname"), QVariant("Browne"));
    }

    void failingRowIsListedAndTheRunGoesOn()
    {
        const QVariant birth = byKey(QStringLiteral("000123"), "BirthDate");
        const SmartImportRun::Report report =
            run(separated(QStringLiteral("PayrollKey|0,Surname|0,BirthDate|0")),
                "000123,Smith,31/2/99\nA1,Able,1/1/80\nA1,Twice,1/1/80\nB1,Baker,1/1/81\nC1,Cole,1/1/82\n");
        QCOMPARE(report.created + report.updated, 4);
        QCOMPARE(report.failed, 1);
        QVERIFY(report.summary().startsWith(QLatin1String("3 created, 1 updated, 1 failed")));
        QVERIFY(report.summary().contains(QLatin1String("Line 3:")));
        QVERIFY(report.summary().contains(QLatin1String("1 values could not be read")));
        QCOMPARE(byKey(QStringLiteral("A1"), "Surname"), QVariant("Able"));
        // The unread date is not written over the stored one.
        QCOMPARE(byKey(QStringLiteral("000123"), "BirthDate"), birth);
    }
};

// The class is declared in a source file, so the moc output has to be included after it for the
// signals and slots code to be built.
QTEST_MAIN(TestSmartImport)
#include "tst_smartimport.moc"
