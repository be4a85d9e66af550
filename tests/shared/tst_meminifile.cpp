/*
 * Fixes the behaviour of MemIniFile, an ini store kept in memory: lookup, typed reads with
 * defaults, parsing, output order and the list of changes. Content enters as a list of lines,
 * through setText() or through single writes, and leaves through strings() or text(). Lookups
 * ignore case, while the order and spelling of what was first stored are kept. Writes and
 * deletions are also recorded, so that they can be replayed on another copy of the same data.
 */
#include "shared/MemIniFile.h"

#include <QTest>

class TestMemIniFile : public QObject
{
    Q_OBJECT
private slots:
    void sectionsAndKeysIgnoreCase()
    {
        MemIniFile ini(QStringList{"[OptionsCustom]", "EmailFlag=1", "emailMode=2"});
        QCOMPARE(ini.readString("optionscustom", "EMAILMODE"), QStringLiteral("2"));
        QVERIFY(ini.readBool("OPTIONSCUSTOM", "emailflag"));
        // Writing in another spelling updates the existing entry. The lines after this show that
        // no second section or key appears and that the first spelling stays.
        ini.writeString("OPTIONSCUSTOM", "EMAILMODE", "1");
        QCOMPARE(ini.sections(), QStringList{"OptionsCustom"});
        QCOMPARE(ini.readSection("OptionsCustom"), (QStringList{"EmailFlag", "emailMode"}));
        QCOMPARE(ini.readInteger("OptionsCustom", "emailMode"), qint64(1));
    }

    void readsWithDefaults_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("asText");
        QTest::addColumn<qint64>("asInteger");
        QTest::addColumn<bool>("asBool");
        QTest::addColumn<double>("asFloat");
        // The defaults passed are "dflt", 42, true and 1.5, so a row holding one of these shows a
        // fallback. As the Boolean default is true, only the "Off" row proves that a stored value
        // is used there.
        QTest::newRow("missing") << "Missing" << "dflt" << qint64(42) << true << 1.5;
        QTest::newRow("integer") << "Count" << "7" << qint64(7) << true << 7.0;
        QTest::newRow("zero is false") << "Off" << "0" << qint64(0) << false << 0.0;
        QTest::newRow("not a number") << "Name" << "abc" << qint64(42) << true << 1.5;
        // An integer read does not round: 7.6 is no integer, so the result is the default 42 and
        // not 7 or 8.
        QTest::newRow("float") << "Hours" << "7.6" << qint64(42) << true << 7.6;
        // The key exists, so reading it as text gives the empty string and not "dflt"; the numeric
        // reads find no number and use their defaults.
        QTest::newRow("empty value") << "Empty" << "" << qint64(42) << true << 1.5;
    }
    void readsWithDefaults()
    {
        QFETCH(QString, key);
        QFETCH(QString, asText);
        QFETCH(qint64, asInteger);
        QFETCH(bool, asBool);
        QFETCH(double, asFloat);
        const MemIniFile ini(QStringList{"[S]", "Count=7", "Off=0", "Name=abc", "Hours=7.6", "Empty="});
        QCOMPARE(ini.readString("S", key, "dflt"), asText);
        QCOMPARE(ini.readInteger("S", key, 42), asInteger);
        QCOMPARE(ini.readBool("S", key, true), asBool);
        QCOMPARE(ini.readFloat("S", key, 1.5), asFloat);
    }

    void storeWithoutSectionGivesDefaults()
    {
        const MemIniFile ini;
        QCOMPARE(ini.readString("Options", "Version", "none"), QStringLiteral("none"));
        QVERIFY(!ini.sectionExists("Options"));
        QVERIFY(ini.readSection("Forms").isEmpty());
    }

    void parsingSkipsCommentsAndStrayLines()
    {
        MemIniFile ini;
        // One text with several edge cases: a key ahead of any section is dropped, blanks around
        // key and value are trimmed, CRLF and plain LF may be mixed, and "flag" without an equals
        // sign still counts as an existing key.
        ini.setText(QStringLiteral("stray=1\r\n; comment\r\n[A]\r\n  key = spaced value  \r\n\r\n[B]\nflag\n"));
        QCOMPARE(ini.sections(), (QStringList{"A", "B"}));
        QCOMPARE(ini.readString("A", "key"), QStringLiteral("spaced value"));
        QVERIFY(ini.valueExists("B", "flag"));
        QVERIFY(!ini.valueExists("A", "stray"));
    }

    void wholeSections()
    {
        const MemIniFile ini(QStringList{"[Forms]", "2=Employees", "6=Hazards", "[Tabs]", "21=General"});
        QCOMPARE(ini.readSection("forms"), (QStringList{"2", "6"}));
        QCOMPARE(ini.readSectionValues("FORMS"), (QStringList{"2=Employees", "6=Hazards"}));
    }

    void keyOrderIsKept()
    {
        MemIniFile ini;
        ini.writeString("S", "zeta", "1");
        ini.writeString("S", "alpha", "2");
        ini.writeString("T", "b", "3");
        ini.writeString("S", "ZETA", "4");
        // Sections and keys come out in the order of their first write, so rewriting "ZETA"
        // changes the value in place. Each section is closed by an empty line, which the expected
        // lists must contain.
        QCOMPARE(ini.strings(), (QStringList{"[S]", "zeta=4", "alpha=2", "", "[T]", "b=3", ""}));
    }

    void textRoundTrip()
    {
        MemIniFile ini;
        ini.writeString("Options", "Version", "5.6.0.1 beta");
        ini.writeBool("OptionsCustom", "EmailFlag", true);
        ini.writeFloat("OptionsCustom", "Hours Per Day", 7.6);
        MemIniFile copy;
        copy.setText(ini.text());
        QCOMPARE(copy.strings(), ini.strings());
        // The number must survive being written as text and parsed again; the mixed spelling shows
        // that lookup still ignores case after a reload.
        QCOMPARE(copy.readFloat("optionscustom", "hours per day"), 7.6);
    }

    void duplicateKeysReadTheFirst()
    {
        MemIniFile ini(QStringList{"[A]", "x=1", "X=2", "y=3"});
        QCOMPARE(ini.readString("A", "x"), QStringLiteral("1"));
        // A write changes only the first of the duplicates, the one that reads return; "X=2" stays
        // behind it.
        ini.writeString("A", "x", "changed");
        QCOMPARE(ini.strings(), (QStringList{"[A]", "x=changed", "X=2", "y=3", ""}));
        // Deleting removes every duplicate. If only the first went, the hidden "X=2" would come to
        // light as the new value.
        ini.deleteKey("A", "x");
        QCOMPARE(ini.readSection("A"), QStringList{"y"});
        QCOMPARE(ini.readString("A", "y"), QStringLiteral("3"));
    }

    void deleteAndErase()
    {
        MemIniFile ini(QStringList{"[A]", "x=1", "y=2", "[B]", "z=3"});
        ini.deleteKey("a", "X");
        ini.eraseSection("b");
        QCOMPARE(ini.strings(), (QStringList{"[A]", "y=2", ""}));
    }

    void changesReplayOnAnotherText()
    {
        MemIniFile mine(QStringList{"[A]", "x=1", "y=2"});
        QVERIFY(!mine.isModified());
        mine.writeString("A", "x", "mine");
        mine.deleteKey("A", "y");
        QCOMPARE(mine.changes().size(), 2);

        // Stands for the stored copy that someone else has extended in the meantime. Replaying the
        // two changes, instead of writing back the whole text, keeps "other=theirs".
        MemIniFile stored(QStringList{"[A]", "x=1", "y=2", "other=theirs"});
        stored.apply(mine.changes());
        QCOMPARE(stored.strings(), (QStringList{"[A]", "x=mine", "other=theirs", ""}));

        mine.setText(stored.text()); // a load starts a fresh change list
        QVERIFY(!mine.isModified());
    }
};

QTEST_GUILESS_MAIN(TestMemIniFile)
#include "tst_meminifile.moc"
