/*
 * Checks typed access to the known options and the guard that restores a variable. OptionValues
 * looks up an option by key, which settles its section and default, and then reads from or writes
 * to the MemIniFile passed in. ScopedValue sets a variable for the length of a block and puts the
 * old value back on leaving it.
 */
#include "platform/ScopedValue.h"
#include "shared/MemIniFile.h"
#include "shared/OptionValues.h"

#include <QTest>
#include <stdexcept>

class TestOptionValues : public QObject
{
    Q_OBJECT

private slots:
    void missingKeysReadTheirDefaults();
    void storedValuesWinInAnyCase();
    void unknownKeyIsRefused();
    void scopedValueRestoresOnEveryPath();
};

void TestOptionValues::missingKeysReadTheirDefaults()
{
    const MemIniFile empty;
    QCOMPARE(OptionValues::boolean(empty, "posDeleteEmployment"), true);
    QCOMPARE(OptionValues::boolean(empty, "genNewContact"), false);
    // The reader takes no default argument: 2 belongs to the option itself, so callers cannot
    // disagree about it.
    QCOMPARE(OptionValues::integer(empty, "emailMode"), 2);
    QCOMPARE(OptionValues::integer(empty, "webLoginEmergencyContact"), 1054);
    QCOMPARE(OptionValues::text(empty, "lveFileType"), QStringLiteral("Text file"));
    QCOMPARE(OptionValues::text(empty, "webDefaultSecAnswer"), QString());
    QCOMPARE(OptionValues::real(empty, "Hours Per Day"), 0.0);
}

void TestOptionValues::storedValuesWinInAnyCase()
{
    // DateText lies under [Report] and the others under [OptionsCustom]. The caller never names a
    // section, so the lookup has to find the right one by the key.
    MemIniFile ini(QStringList{"[optionscustom]", "GENNEWCONTACT=1", "bioLeavePrefUnit=3", "[Report]",
                               "DateText=On:"});
    QCOMPARE(OptionValues::boolean(ini, "genNewContact"), true);
    QCOMPARE(OptionValues::integer(ini, "BIOLEAVEPREFUNIT"), 3);
    QCOMPARE(OptionValues::text(ini, "DateText"), QStringLiteral("On:"));

    OptionValues::setBoolean(ini, "posDeleteEmployment", false);
    // False is stored as "0" and not removed. As this option defaults to true, a missing key would
    // read as true again.
    QCOMPARE(ini.readString("OptionsCustom", "posDeleteEmployment"), QStringLiteral("0"));
}

void TestOptionValues::unknownKeyIsRefused()
{
    // The typed reader throws on a key that is not listed, even with an empty store, so a misspelt
    // key cannot pass as a default. find() is the way to ask without an exception.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, OptionValues::boolean(MemIniFile(), "noSuchOption"));
    QVERIFY(OptionValues::find("nosuchoption") == nullptr);
}

void TestOptionValues::scopedValueRestoresOnEveryPath()
{
    bool running = false;
    try {
        // The exception leaves the block before any normal end, so only the guard's destructor can
        // set running back to false.
        ScopedValue guard(running, true);
        QVERIFY(running);
        throw std::runtime_error("rule failed");
    } catch (const std::runtime_error &) {
    }
    QVERIFY(!running);

    int kind = 4;
    {
        ScopedValue outer(kind, 7);
        {
            // Guards on one variable nest: kind goes 4, 7, 2 and back through 7 to 4. Each
            // remembers the value it found, not the very first one.
            ScopedValue inner(kind, 2);
            QCOMPARE(inner.previous(), 7);
        }
        QCOMPARE(kind, 7);
    }
    QCOMPARE(kind, 4);
}

QTEST_GUILESS_MAIN(TestOptionValues)
#include "tst_optionvalues.moc"
