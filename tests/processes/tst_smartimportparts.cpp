// The smart import's parts that need no database: the field catalogue and its captions, the
// chosen list of a layout, the resolver of field-list names, the line parser and the value
// conversion.

#include "processes/smartimport/FieldResolver.h"
#include "processes/smartimport/FieldValues.h"
#include "processes/smartimport/ImportLayout.h"
#include "processes/smartimport/ImportReader.h"
#include "processes/smartimport/LineParser.h"
#include "shared/catalogue/ImportFields.h"

#include <QDir>
#include <QSet>
#include <QTest>

using Engine::FieldType;

// Each part is called directly with values made up here, and most checks are tables of cases: a
// slot ending in _data fills the rows and the slot of the same name runs once for each. The parts
// build on one another, from the catalogue of names through the layout and the resolver to the
// reading plan, the line parser and the conversion of single values, so a failure in an early one
// can explain later ones.
class TestSmartImportParts : public QObject
{
    Q_OBJECT

    static QList<int> orders(const ImportLayout &layout)
    {
        // Collects the order numbers as stored in the fields, not their places in the list, so
        // that a gap or a repeat left by a move or a removal shows up.
        QList<int> result;
        for (const auto &field : layout.chosen())
            result.append(field.order);
        return result;
    }
    static QStringList names(const ImportLayout &layout)
    {
        QStringList result;
        for (const auto &field : layout.chosen())
            result.append(field.fld);
        return result;
    }

private slots:
    void catalogue()
    {
        const QStringList &fields = Catalogue::importFieldNames();
        QCOMPARE(fields.size(), 99);
        QCOMPARE(fields.first(), QStringLiteral("PayrollKey"));
        // The first, last and two middle positions pin the order of the list, and the set below
        // proves that no name occurs twice, as a set drops repeats.
        QCOMPARE(fields.at(80), QStringLiteral("payYTDSuper"));
        QCOMPARE(fields.at(81), QStringLiteral("payBankActive1"));
        QCOMPARE(fields.last(), QStringLiteral("payBankAccountName3"));
        QCOMPARE(QSet<QString>(fields.cbegin(), fields.cend()).size(), 99);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        const std::pair<const char *, const char *> cases[] = {
            {"@PhoneHomeAreaCode", "Phone-Home STD"},
            {"@PhoneHomeCountryCode", "Phone-Home CountryCode"},
            {"@PhoneMobileNumber", "Phone-Mobile Number"},
            {"@AddressHomeSuburb", "Address-Home Suburb"},
            {"@AddressHomeStreet2", "Address-Home Street"},
            {"payBankAccountNbr1", "Payroll-Bank Account Nbr 1"},
            {"payBankBSB1", "Payroll-Bank BSB 1"},
            {"payYTDNonTax", "Payroll-YTD Non Tax"},
            {"payTFN", "Payroll-TFN"},
            {"sprTFNSupplied", "Payroll-Super TFN Supplied"},
            {"EmailAddress2", "Email Address 2"},
            {"RemHourlyRate", "Hourly Rate"},
            {"RemAward", "Award"},
            {"RemAvgEarn", "Avg Earnings"},
            {"@ConsiderationType1", "Consideration Type 1"},
            {"PreferredName", "Preferred Name"},
            {"Sex", "Gender"},
            {"@CombinedNames", "Surname,First,Other"},
        };
        // The name serves as the row's tag too, so a failing caption is reported with its field.
        for (const auto &[name, caption] : cases)
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption);
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(Catalogue::importFieldCaption(name), caption);
    }

    void layoutOrders()
    {
        ImportLayout layout;
        QVERIFY(layout.add(QStringLiteral("PayrollKey")));
        QVERIFY(layout.add(QStringLiteral("Surname")));
        QVERIFY(layout.add(QStringLiteral("FirstName")));
        QVERIFY(!layout.add(QStringLiteral("Surname")));  // chosen already
        QVERIFY(!layout.add(QStringLiteral("ContactCode"))); // not a catalogue field
        QCOMPARE(orders(layout), QList<int>({1, 2, 3}));
        // Each move returns the new place of the field, which lets the calls be chained: from 2 to
        // 1, then from 1 to 0. At either end of the list a move changes nothing and returns the
        // place it was given.
        QCOMPARE(layout.moveUp(layout.moveUp(2)), 0);
        QCOMPARE(names(layout), QStringList({"FirstName", "PayrollKey", "Surname"}));
        QCOMPARE(layout.moveUp(0), 0);
        QCOMPARE(layout.moveDown(2), 2);
        // Orders are numbered anew by place after the moves, so they read 1, 2, 3 although the
        // names have changed places.
        QCOMPARE(orders(layout), QList<int>({1, 2, 3}));
        // Removing the middle one closes the gap.
        QVERIFY(layout.remove(1));
        QCOMPARE(names(layout), QStringList({"FirstName", "Surname"}));
        QCOMPARE(orders(layout), QList<int>({1, 2}));
        // A removed field can be chosen again, and a chosen one is no longer offered.
        QVERIFY(layout.available().contains(QStringLiteral("PayrollKey")));
        QVERIFY(!layout.available().contains(QStringLiteral("Surname")));
        QVERIFY(layout.add(QStringLiteral("Title")));
        QCOMPARE(orders(layout), QList<int>({1, 2, 3}));
    }

    void layoutFieldList()
    {
        ImportLayout layout;
        // One entry is unknown and one has the letter x for a width. The first is left out on
        // loading, the second is kept and counts as having no width.
        layout.load(QStringLiteral("PayrollKey|7,NoSuchField|3,Surname|x,@AddressHomeSuburb|18"));
        QCOMPARE(names(layout), QStringList({"PayrollKey", "Surname", "@AddressHomeSuburb"}));
        QCOMPARE(layout.chosen().at(2).fldDesc, QStringLiteral("Address-Home Suburb"));
        // The unknown name goes on save; a width not given saves 0.
        QCOMPARE(layout.fieldList(), QStringLiteral("PayrollKey|7,Surname|0,@AddressHomeSuburb|18"));
        layout.setLength(0, 9);
        QCOMPARE(layout.fieldList().section(QLatin1Char(','), 0, 0), QStringLiteral("PayrollKey|9"));
        // Loading replaces the list and does not add to it, so an empty text leaves nothing chosen
        // and all 99 fields on offer.
        layout.load(QString());
        QCOMPARE(layout.count(), 0);
        QCOMPARE(layout.available().size(), 99);
    }

    void resolver_data()
    {
        QTest::addColumn<QString>("name");
        // The outcome travels as an int, which spares the enum a registration with Qt's type
        // system.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("caption");
        using FieldResolver::Outcome;
        QTest::newRow("staff") << "Surname" << int(Outcome::Column) << "Staff" << "Surname";
        // A plain name that is not offered gives None, and one with an @ gives Unknown.
        // planRefusals() depends on the difference, since only the second is reported by name.
        QTest::newRow("not offered") << "ContactCode" << int(Outcome::None) << "" << "";
        QTest::newRow("not offered, @") << "@Whatever" << int(Outcome::Unknown) << "" << "";
        QTest::newRow("address") << "@AddressHomeStreet2" << int(Outcome::Column) << "Address" << "Street2";
        QTest::newRow("phone") << "@PhoneHomeAreaCode" << int(Outcome::Column) << "Phone" << "AreaCode";
        QTest::newRow("mobile") << "@PhoneMobileNumber" << int(Outcome::Column) << "Phone" << "Number";
        QTest::newRow("emergency phone") << "@EmergencyPhoneHomeNumber" << int(Outcome::Column) << "Phone"
                                         << "Emerg Number";
        QTest::newRow("combined") << "@CombinedNames" << int(Outcome::Column) << "Staff" << "FullName";
        QTest::newRow("partner") << "@PartnerSurname" << int(Outcome::Column) << "Contact" << "Surname";
        // A resolution without a table still has a column in the work table; the value is not a
        // plain field of one table and is looked up or linked when the employee is written.
        QTest::newRow("partner key") << "@PartnerLinkingKey" << int(Outcome::Column) << "" << "Partner Key";
        QTest::newRow("emergency") << "@EmergencyFirstname" << int(Outcome::Column) << "Contact"
                                   << "Emerg FirstName";
        QTest::newRow("consideration") << "@ConsiderationType2" << int(Outcome::Column) << ""
                                       << "Consideration Type2";
        QTest::newRow("consideration text") << "@ConsiderationDesc3" << int(Outcome::Column) << ""
                                            << "Consideration Desc3";
        QTest::newRow("hours unit") << "@RemHrsWorkedTypeDesc" << int(Outcome::Column) << ""
                                    << "Hours Worked Type Desc";
        QTest::newRow("super provider") << "@sprProviderName" << int(Outcome::Column) << ""
                                        << "Payroll-Super Provider";
    }
    void resolver()
    {
        QFETCH(QString, name);
        QFETCH(int, outcome);
        QFETCH(QString, table);
        QFETCH(QString, caption);
        const FieldResolver::Resolution resolution = FieldResolver::resolve(name);
        QCOMPARE(int(resolution.outcome), outcome);
        QCOMPARE(resolution.table, table);
        QCOMPARE(resolution.caption, caption);
    }

    void columnSizes()
    {
        const FieldResolver::Resolution surname = FieldResolver::resolve(QStringLiteral("Surname"));
        QVERIFY(surname.size > 10);
        // A fixed width can only narrow a column. A width of 10 is below the field's own size and
        // is used, 0 counts as not given, and 999 is cut back to the field's size. A separated
        // layout ignores the width altogether.
        QCOMPARE(FieldResolver::columnSize(surname, true, 10), 10);
        QCOMPARE(FieldResolver::columnSize(surname, true, 0), surname.size);
        QCOMPARE(FieldResolver::columnSize(surname, true, 999), surname.size);
        QCOMPARE(FieldResolver::columnSize(surname, false, 10), surname.size);
        // The linking key is not narrowed either: it keeps its 10 characters although the layout
        // says 3.
        QCOMPARE(FieldResolver::columnSize(FieldResolver::resolve(QStringLiteral("@PartnerLinkingKey")), true, 3), 10);
    }

    void planRefusals()
    {
        ImportDefinitions::Definition definition;
        definition.description = QStringLiteral("Broken");
        definition.fixed = false;
        // Two blanks are not accepted as a separator, while the single semicolon below is. The
        // refusal names the layout.
        definition.separator = QStringLiteral("  ");
        definition.fieldList = QStringLiteral("Surname|0");
        QVERIFY(ImportReader::plan(definition).error.contains(QLatin1String("Broken")));
        definition.separator = QStringLiteral(";");
        QVERIFY(ImportReader::plan(definition).error.isEmpty());
        QStringList many;
        // The loop includes MaxFields itself and so makes one entry too many, which the message
        // gives as 501. Repeats of a name count as well.
        for (int i = 0; i <= ImportReader::MaxFields; ++i)
            many.append(QStringLiteral("Surname|0"));
        definition.fieldList = many.join(QLatin1Char(','));
        QVERIFY(ImportReader::plan(definition).error.contains(QLatin1String("501")));
        definition.fieldList = QStringLiteral("PayrollKey|0,ContactCode|0,@Nonsense|0,Surname|0");
        const ImportReader::Plan plan = ImportReader::plan(definition);
        QVERIFY(plan.keyed);
        // All four entries stay in the plan, also the two that cannot be imported. An entry stands
        // for a place in the line, and dropping one would shift every value after it to the wrong
        // column.
        QCOMPARE(plan.items.size(), 4);
        QVERIFY(!plan.items.at(1).hasColumn());
        QCOMPARE(plan.unknownNames, QStringList({"@Nonsense"}));
    }

    void parser_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("values");
        const QList<int> widths{6, 30};
        // In every case the result has exactly as many values as the layout has fields: a short
        // line is filled up with empty values, and whatever a line has beyond the last field is
        // dropped.
        QTest::newRow("fixed") << "000123Smith" << true << "" << 2 << QStringList{"000123", "Smith"};
        QTest::newRow("fixed, longer line") << QString(QStringLiteral("000123") + QString(30, 'x') + "rest") << true
                                            << "" << 2 << QStringList{"000123", QString(30, 'x')};
        QTest::newRow("fixed, short line") << "0001" << true << "" << 2 << QStringList{"0001", ""};
        QTest::newRow("separated") << "a,,c" << false << "" << 3 << QStringList{"a", "", "c"};
        QTest::newRow("separated, fewer") << "a" << false << "" << 3 << QStringList{"a", "", ""};
        QTest::newRow("separated, more") << "a,b,c,d" << false << "" << 2 << QStringList{"a", "b"};
        QTest::newRow("quoted") << R"(1,"Smith, John",x)" << false << "\"" << 3 << QStringList{"1", "Smith, John", "x"};
        QTest::newRow("quoted, empty fields") << "a,,c" << false << "\"" << 3 << QStringList{"a", "", "c"};
        // A quote that follows a closing quote opens the next field even without a separator
        // between them. A doubled quote is therefore no way to write a quote inside a value:
        // "a""b" gives a and b.
        QTest::newRow("quoted, back to back") << R"("a""b",c)" << false << "\"" << 3 << QStringList{"a", "b", "c"};
        QTest::newRow("quoted, last empty") << R"("a",)" << false << "\"" << 2 << QStringList{"a", ""};
        QTest::newRow("empty line") << "" << false << "\"" << 2 << QStringList{"", ""};
    }
    void parser()
    {
        QFETCH(QString, line);
        QFETCH(bool, fixed);
        QFETCH(QString, quote);
        QFETCH(int, count);
        QFETCH(QStringList, values);
        LineParser::Format format;
        format.fixed = fixed;
        // These widths belong to the fixed cases, with a count of 2 to match: characters 1 to 6,
        // then the next 30.
        format.widths = {6, 30};
        format.separator = QLatin1Char(',');
        // A null character stands for a layout without quotes.
        format.quote = quote.isEmpty() ? QChar() : quote.at(0);
        format.fieldCount = count;
        QCOMPARE(LineParser::split(line, format), values);
    }

    void values_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("failed");
        QTest::newRow("text") << "  Smith " << int(FieldType::String) << QVariant("Smith") << false;
        QTest::newRow("No") << "No" << int(FieldType::Boolean) << QVariant(false) << false;
        QTest::newRow("Yes") << "Yes" << int(FieldType::Boolean) << QVariant(true) << false;
        QTest::newRow("True") << "true" << int(FieldType::Boolean) << QVariant(true) << false;
        QTest::newRow("whole") << "42" << int(FieldType::Integer) << QVariant(qint64(42)) << false;
        QTest::newRow("not whole") << "4x" << int(FieldType::Integer) << QVariant() << true;
        // An empty text is no failure: it gives no value, but the flag stays false. A text that
        // cannot be read gives no value either and sets the flag, so the flag alone tells the two
        // apart.
        QTest::newRow("empty number") << "" << int(FieldType::Integer) << QVariant() << false;
        QTest::newRow("decimal") << "12.5" << int(FieldType::Float) << QVariant(12.5) << false;
        QTest::newRow("heading as number") << "Rate" << int(FieldType::Currency) << QVariant() << true;
        // The day comes first and a two-digit year is placed in a century: 05 becomes 2005 and 75
        // becomes 1975. Years of two or four digits are read, three digits are refused.
        QTest::newRow("two-digit year") << "3/7/05" << int(FieldType::Date) << QVariant(QDate(2005, 7, 3)) << false;
        QTest::newRow("last century") << "3/7/75" << int(FieldType::Date) << QVariant(QDate(1975, 7, 3)) << false;
        QTest::newRow("four-digit year") << "03/07/2005" << int(FieldType::Date) << QVariant(QDate(2005, 7, 3))
                                         << false;
        QTest::newRow("impossible date") << "31/2/99" << int(FieldType::Date) << QVariant() << true;
        QTest::newRow("three-digit year") << "3/7/005" << int(FieldType::Date) << QVariant() << true;
        QTest::newRow("spaced parts") << " 3 / 7 / 05 " << int(FieldType::Date) << QVariant(QDate(2005, 7, 3))
                                      << false;
        QTest::newRow("signed day") << "+3/7/05" << int(FieldType::Date) << QVariant(QDate(2005, 7, 3)) << false;
        // A trailing slash makes a fourth, empty part, and a date must have exactly three.
        QTest::newRow("fourth part") << "3/7/05/" << int(FieldType::Date) << QVariant() << true;
        QTest::newRow("empty day") << "/7/05" << int(FieldType::Date) << QVariant() << true;
        QTest::newRow("heading as date") << "BirthDate" << int(FieldType::Date) << QVariant() << true;
        QTest::newRow("date and time") << "3/7/05 14:30" << int(FieldType::DateTime)
                                       << QVariant(QDateTime(QDate(2005, 7, 3), QTime(14, 30))) << false;
        // A time of day is read only as part of a date and time; on its own it counts as unread.
        QTest::newRow("time") << "14:30" << int(FieldType::Time) << QVariant() << true;
    }
    void values()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(QVariant, value);
        QFETCH(bool, failed);
        // A value that failed or was empty is expected as an invalid QVariant, so the flag is
        // compared first and names the more telling difference.
        const FieldValues::Converted converted = FieldValues::AssignField(text, FieldType(type));
        QCOMPARE(converted.failed, failed);
        QCOMPARE(converted.value, value);
    }

    // The date does not depend on the locale's order.
    void dateUnderMonthFirstLocale()
    {
        // A default-constructed QLocale holds the current default, which applies to the whole
        // process and is put back for the tests that follow. Read month first, 3/7/05 would be 7
        // March and not 3 July.
        const QLocale kept;
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(FieldValues::dayMonthYear(QStringLiteral("3/7/05")), QDate(2005, 7, 3));
        QLocale::setDefault(kept);
    }

    void translations()
    {
        // A code is trimmed and compared without regard to case, so " m " becomes Male. Codes
        // belong to a field: F means Female for Sex, but stays F for Title. A code the field does
        // not know is kept as it is.
        QCOMPARE(FieldValues::translated(QStringLiteral("Sex"), QStringLiteral(" m ")), QVariant("Male"));
        QCOMPARE(FieldValues::translated(QStringLiteral("Sex"), QStringLiteral("F")), QVariant("Female"));
        QCOMPARE(FieldValues::translated(QStringLiteral("Sex"), QStringLiteral("X")), QVariant("X"));
        QCOMPARE(FieldValues::translated(QStringLiteral("EmploymentType"), QStringLiteral("P")), QVariant("Part-time"));
        QCOMPARE(FieldValues::translated(QStringLiteral("Title"), QStringLiteral("F")), QVariant("F"));
        QCOMPARE(FieldValues::translated(QStringLiteral("PayrollKey"), QStringLiteral(" 0012 ")), QVariant("0012"));
        // The column must hold the translated word and not just the one-letter code; Part-time has
        // 9 characters.
        QCOMPARE(FieldValues::translationWidth(QStringLiteral("EmploymentType")), 9);
    }

    void paths()
    {
        // The temporary folder is sure to exist, so the first path is kept and loses only its
        // quotes.
        const QString folder = QDir::tempPath();
        QCOMPARE(ImportReader::normalisedPath(QStringLiteral("\"") + folder + QStringLiteral("/a.txt\""), QString()),
                 folder + QStringLiteral("/a.txt"));
        // The folders of this path do not exist here, so only the file name is kept and looked for
        // in the given folder. The literal stands for doubled backslashes, which are accepted as
        // separators.
        QCOMPARE(ImportReader::normalisedPath(QStringLiteral("C:\\\\Program Files\\\\HR\\\\Import\\\\CHRIS.txt"), folder),
                 folder + QStringLiteral("/CHRIS.txt"));
        // An empty path stays empty and does not turn into the folder itself.
        QCOMPARE(ImportReader::normalisedPath(QString(), folder), QString());
    }
};

// No widget is used here, so a core application is enough and the tests run without a display.
QTEST_GUILESS_MAIN(TestSmartImportParts)
#include "tst_smartimportparts.moc"
