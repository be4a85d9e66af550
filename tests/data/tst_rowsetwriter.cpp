// The set-wise writer on the contacts' business phones: which rows its narrow read gives, which of
// them it locks (the same locks a cursor's edit meets), and what its writes store.

#include "HrFixture.h"
#include "TestBackend.h"

#include "data/associations/RowSetWriter.h"
#include "engine/Errors.h"

#include <QTest>

namespace {

using Associations::RowSetWriter;

const QString Code = QStringLiteral("Code");
const QString Type = QStringLiteral("Type");
const QString Number = QStringLiteral("Number");
const QString ParentFlag = QStringLiteral("ParentFlag");

// Smith's, Wilson's and Patel's business phones (type 105), among the other sets of 8001..8006.
constexpr qint64 SmithPhones = 8001, WilsonPhones = 8005, PatelPhones = 8006;

const QList<RowSetWriter::Match> BusinessPhones{{Type, QStringLiteral("="), 105},
                                               {Code, QStringLiteral(">="), SmithPhones},
                                               {Code, QStringLiteral("<="), PatelPhones}};

// Whether another cursor's edit of the business row gets its lock, as another user's would.
bool editable(HrFixture &fixture, qint64 set)
{
    auto other = fixture.newCursor(QStringLiteral("Phone"));
    if (!other->locate(QStringLiteral("Code;Type"), {set, 105}))
        return false;
    try {
        other->edit();
    } catch (const Engine::LockConflict &) {
        return false;
    }
    other->cancel();
    return true;
}

} // namespace

class TestRowSetWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void lockRowsWhere();
    void writesStoreWhatAPostStores();
};

// A row another cursor holds comes back unlocked, the others locked; a row the filter drops is
// neither read nor locked; the locks go with the writer.
void TestRowSetWriter::lockRowsWhere()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    fixture.session().setLockRetryCount(0);
    auto holder = fixture.newCursor(QStringLiteral("Phone"));
    QVERIFY(holder->locate(QStringLiteral("Code;Type"), {PatelPhones, 105}));
    holder->edit();
    auto phones = fixture.newCursor(QStringLiteral("Phone"));
    {
        RowSetWriter writer(*phones, {Code, Type}, {Number});
        QVERIFY(writer.usable());
        QHash<qint64, bool> locked;
        for (const RowSetWriter::StoredRow &row : writer.lockRowsWhere(
                 {Code, Type}, BusinessPhones,
                 [](const QVariantList &values) { return values.at(0).toLongLong() != WilsonPhones; })) {
            QCOMPARE(row.values.at(1).toInt(), 105);
            locked.insert(row.values.at(0).toLongLong(), row.locked);
        }
        QVERIFY(!locked.contains(WilsonPhones));
        QCOMPARE(locked.value(SmithPhones, false), true);
        QCOMPARE(locked.value(PatelPhones, true), false);
        QVERIFY(!editable(fixture, SmithPhones));
        QVERIFY(editable(fixture, WilsonPhones));
    }
    holder->cancel();
    QVERIFY(editable(fixture, SmithPhones));
}

// A flag and a text written past the cursor read back as a post through it would have stored them;
// a key no row has writes nothing.
void TestRowSetWriter::writesStoreWhatAPostStores()
{
    HrFixture fixture(QStringLiteral("sesDBCustom"));
    fixture.addLocationSets();
    auto phones = fixture.newCursor(QStringLiteral("Phone"));
    {
        RowSetWriter writer(*phones, {Code, Type}, {Number, ParentFlag});
        QSet<qint64> locked;
        for (const RowSetWriter::StoredRow &row : writer.lockRowsWhere({Code}, BusinessPhones))
            if (row.locked)
                locked.insert(row.values.at(0).toLongLong());
        QVERIFY(locked.contains(WilsonPhones) && locked.contains(PatelPhones));
        QVERIFY(writer.write({WilsonPhones, 105}, {QStringLiteral("9555 0777"), true}));
        QVERIFY(writer.write({PatelPhones, 105}, {QStringLiteral("ignored"), false}, {false, true}));
        QVERIFY(!writer.write({9999, 105}, {QStringLiteral("9555 0777"), true}));
        writer.finish();
    }
    QVERIFY(phones->locate(QStringLiteral("Code;Type"), {WilsonPhones, 105}));
    QCOMPARE(phones->fieldByName(Number)->asString(), QStringLiteral("9555 0777"));
    QCOMPARE(phones->fieldByName(ParentFlag)->asBoolean(), true);
    QVERIFY(phones->locate(QStringLiteral("Code;Type"), {PatelPhones, 105}));
    QCOMPARE(phones->fieldByName(Number)->asString(), QStringLiteral("9555 0000"));
    QCOMPARE(phones->fieldByName(ParentFlag)->asBoolean(), false);
}

QTEST_GUILESS_MAIN(TestRowSetWriter)
#include "tst_rowsetwriter.moc"
