/*
 * Feeds registry-editor text to RegTransfer::ImportRegText and compares both the returned code and
 * what the store holds afterwards. The rows of import_data go through import(), which starts each
 * one on an empty store and reads a single value back with valueOf. The remaining tests take
 * several steps on one store: deleting keys and values, refusing a write, looking up root names by
 * hash, and reopening a store kept on disk. valueOf looks only under Software\Test of the current
 * user, so "absent" covers a missing key as well as a missing value.
 */
#include "platform/registry/FileRegistryStore.h"
#include "platform/registry/RegHash.h"
#include "platform/registry/RegTransfer.h"
#include "platform/registry/RegistryStore.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString user = QStringLiteral("HKEY_CURRENT_USER");
const QString testKey = QStringLiteral("Software\\Test");

int import(RegistryStore &store, const QByteArray &bytes)
{
    QBuffer buffer;
    // The data has to be set before the buffer is opened, because an open QBuffer ignores setData.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return RegTransfer::ImportRegText(&buffer, store);
}

QByteArray utf16WithMark(const QString &text)
{
    // size() counts 16-bit units, so it is doubled to get bytes; the mark ff fe in front announces
    // the low byte first.
    return QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// A value of Software\Test as "type:data" (strings as their text, the rest in hex); "absent" when missing.
QString valueOf(const RegistryStore &store, const QString &name)
{
    const RegistryStore::Key *key = store.FindKey(user, testKey);
    // A missing key ends in the same null as a missing value, so rows whose text never opens the
    // key can be checked too.
    const RegistryStore::Value *value = key ? key->value(name) : nullptr;
    if (!value)
        return QStringLiteral("absent");
    // Only types 1 and 2 are decoded to text. A multi-string (7) stays in hex, so its terminating
    // zeros remain visible to the comparison.
    const bool text = value->type == RegistryStore::String || value->type == RegistryStore::ExpandString;
    return QString::number(value->type) + QLatin1Char(':')
           + (text ? value->text() : QString::fromLatin1(value->data.toHex(' ')));
}

} // namespace

class TestRegTransfer : public QObject
{
    Q_OBJECT

private slots:
    void import_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        // Opens the key that valueOf reads; a row appends its value lines. Some rows leave out the
        // last line break, so the end of the input must finish a line as well.
        const QByteArray head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n";
        QTest::newRow("default value") << head + "@=\"x\"\r\n" << 0 << "" << "1:x";
        // C++ halves the backslashes first: the imported text holds C:\\Data, and the import turns
        // that pair into one.
        QTest::newRow("escaped backslash") << head + "\"Name\"=\"C:\\\\Data\"\r\n" << 0 << "Name" << "1:C:\\Data";
        // Here the text holds one backslash before the D. It is taken as an escape, so it
        // disappears and the D stays: C:Data.
        QTest::newRow("single backslash") << head + "\"Name\"=\"C:\\Data\"\r\n" << 0 << "Name" << "1:C:Data";
        QTest::newRow("escaped quote in name") << head + "\"A\\\"B\"=\"v\"" << 0 << "A\"B" << "1:v";
        // The number is written high digit first but stored low byte first: 0000000a becomes 0a 00
        // 00 00.
        QTest::newRow("dword") << head + "\"N\"=dword:0000000a\r\n" << 0 << "N" << "4:0a 00 00 00";
        // Nine digits, 1000000ff: the leading 1 lies above bit 31 and drops out, leaving 000000ff.
        // The type word in capitals is accepted too.
        QTest::newRow("dword keeps the low 32 bits") << head + "\"N\"=DWORD:1000000ff" << 0 << "N" << "4:ff 00 00 00";
        QTest::newRow("dword without digits") << head + "\"N\"=dword:\r\n" << 11 << "N" << "absent";
        // The backslash at the line's end joins the next line, whose leading spaces do not count.
        QTest::newRow("hex continued") << head + "\"B\"=hex:01,02,\\\r\n  03\r\n" << 0 << "B" << "3:01 02 03";
        // An empty list still creates the value, with no bytes: "3:" and not "absent".
        QTest::newRow("hex empty") << head + "\"B\"=hex:\r\n" << 0 << "B" << "3:";
        // The lone digit 2 fails the whole value; the valid byte 01 before it is not stored by
        // itself.
        QTest::newRow("hex one digit") << head + "\"B\"=hex:01,2\r\n" << 11 << "B" << "absent";
        // The bytes are the 16-bit units 0025, 0041 and 0000, that is "%A" and its terminator,
        // which text() leaves out.
        QTest::newRow("hex(2)") << head + "\"E\"=hex(2):25,00,41,00,00,00\r\n" << 0 << "E" << "2:%A";
        QTest::newRow("hex(7) unchanged") << head + "\"M\"=hex(7):61,00,00\r\n" << 0 << "M" << "7:61 00 00";
        // The type number in brackets is hexadecimal, so b is type 11.
        QTest::newRow("hex(b)") << head + "\"Q\"=hex(b):01,00,00,00,00,00,00,00" << 0 << "Q" << "11:01 00 00 00 00 00 00 00";
        QTest::newRow("unknown type word") << head + "\"N\"=long:1\r\n" << 11 << "N" << "absent";
        QTest::newRow("no colon") << head + "\"N\"=12\r\n" << 11 << "N" << "absent";
        QTest::newRow("no equals") << head + "\"N\" \"x\"\r\n" << 11 << "N" << "absent";
        QTest::newRow("unterminated name") << head + "\"N=\"x" << 11 << "N" << "absent";
        QTest::newRow("lines after a bad one stay unapplied")
            << head + "\"A\"=\"1\"\r\n\"N\"=bad\r\n\"C\"=\"3\"\r\n" << 11 << "C" << "absent";
        // The minus right after the equals sign decides; the string behind it is neither stored
        // nor reported as an error.
        QTest::newRow("minus string deletes") << head + "\"Kept\"=\"1\"\r\n\"Kept\"=-\"x\"\r\n" << 0 << "Kept" << "absent";
        QTest::newRow("root without path is refused for deletion") << QByteArray("[-HKEY_CURRENT_USER]\r\n") << 11 << "N" << "absent";
        QTest::newRow("short root name") << QByteArray("[HKLM\\Software\\Test]\r\n") << 11 << "N" << "absent";
        QTest::newRow("no closing bracket") << QByteArray("[HKEY_CURRENT_USER\\Software\\Test\r\n") << 11 << "N" << "absent";
        // Also covers plain \n line ends, the older header, a comment and a blank line. The key is
        // found under its upper-case root, and the last N line gives the value.
        QTest::newRow("root case ignored, lines before a key ignored")
            << QByteArray("REGEDIT4\n\"Z\"=\"no\"\n[hkey_current_user\\Software\\Test]\n; comment\n\n  \"N\"=\"no\"\n\"N\"=\"1\"\n")
            << 0 << "N" << "1:1";
        // The import receives bytes and no word of their encoding, so the mark alone has to tell
        // it.
        QTest::newRow("UTF-16 with byte-order mark")
            << utf16WithMark(QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n"
                                            "\"Name\"=\"C:\\\\Data\"\r\n"))
            << 0 << "Name" << "1:C:\\Data";
    }

    void import()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        RegistryStore store;
        // The :: is needed: inside the class, plain import means this slot and hides the helper.
        QCOMPARE(::import(store, text), result);
        QCOMPARE(valueOf(store, name), expected);
    }

    void deletions()
    {
        RegistryStore store;
        QCOMPARE(::import(store, "[HKEY_CURRENT_USER\\Software\\Test\\Sub]\r\n\"A\"=\"1\"\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Gone\"=\"1\"\r\n"),
                 0);
        // Proves that the subkey existed, so that its absence further down is the work of the
        // deletion.
        QVERIFY(store.FindKey(user, QStringLiteral("Software\\Test\\Sub")));
        // The tree goes, its values are ignored; a missing key or value is deleted already.
        QCOMPARE(::import(store, "[-HKEY_CURRENT_USER\\Software\\Test]\r\n\"A\"=\"1\"\r\n"
                                 "[-HKEY_CURRENT_USER\\Software\\Missing]\r\n"
                                 "[HKEY_CURRENT_USER\\Software\\Other]\r\n\"Gone\"=-\r\n\"Never\"=-\r\n"),
                 0);
        QVERIFY(!store.FindKey(user, testKey));
        QVERIFY(!store.FindKey(user, QStringLiteral("Software\\Test\\Sub")));
        // Deleting its value leaves the key in place. The check also guards the next line, which
        // follows the pointer: a failed QVERIFY leaves the test.
        QVERIFY(store.FindKey(user, QStringLiteral("Software\\Other")));
        QVERIFY(!store.FindKey(user, QStringLiteral("Software\\Other"))->value(QStringLiteral("Gone")));
    }

    void refusals()
    {
        RegistryStore store;
        store.SetReadOnly(QStringLiteral("HKEY_LOCAL_MACHINE"));
        // The section holds no values, so opening the key under a read-only root is enough to be
        // refused.
        QCOMPARE(::import(store, "[HKEY_LOCAL_MACHINE\\Software\\Test]\r\n"), int(RegistryStore::AccessDenied));
        QCOMPARE(RegTransfer::ImportRegText(nullptr, store), int(RegistryStore::InvalidParameter));
    }

    void rootBuckets()
    {
        // Pins the bucket of each root name, so a change to the hash function shows up here even
        // if lookups still work.
        const struct
        {
            const char *name;
            int bucket;
        } roots[] = {{"HKEY_CLASSES_ROOT", 8},     {"HKEY_CURRENT_USER", 14},    {"HKEY_LOCAL_MACHINE", 0},
                     {"HKEY_USERS", 3},            {"HKEY_PERFORMANCE_DATA", 5}, {"HKEY_CURRENT_CONFIG", 21},
                     {"HKEY_DYN_DATA", 6}};
        const TRegHash &table = RegTransfer::RootKeys();
        for (const auto &root : roots) {
            QCOMPARE(table.BucketOf(QLatin1String(root.name)), root.bucket);
            // Both spellings must land in one bucket, or a lookup that ignores case would search
            // the wrong one.
            QCOMPARE(table.BucketOf(QString::fromLatin1(root.name).toLower()), root.bucket);
            bool found = false;
            QCOMPARE(RegTransfer::RootNameOf(table.Find(QString::fromLatin1(root.name).toLower(), &found)),
                     QLatin1String(root.name));
            QVERIFY(found);
        }
        TRegHash hash(23);
        hash.Add(QStringLiteral("Name"), 1);
        // Differs from the first name only in case; the lookup below must return the number added
        // last, 2.
        hash.Add(QStringLiteral("NAME"), 2);
        hash.Add(QString(), 3);
        bool found = false;
        QCOMPARE(hash.Find(QStringLiteral("name"), &found), 2u);
        // Added under a null QString and found under an empty one: the two count as the same key.
        QCOMPARE(hash.Find(QStringLiteral(""), &found), 3u);
        hash.Clear();
        QCOMPARE(hash.Find(QStringLiteral("name"), &found), 0u);
        // The 0 returned for a missing name could also be a stored number; the flag tells the two
        // apart.
        QVERIFY(!found);
    }

    void fileStoreKeepsItsValues()
    {
        QTemporaryDir folder;
        {
            // The inner scope destroys this store before the file is examined, so the reopened one
            // can get the values only from the folder.
            FileRegistryStore store(folder.path());
            QCOMPARE(::import(store, "[HKEY_CURRENT_USER\\Software\\Test]\r\n\"Name\"=\"C:\\\\Data\"\r\n\"N\"=dword:0000000a\r\n"), 0);
        }
        const QFileInfo file(folder.filePath(QStringLiteral("HKEY_CURRENT_USER.json")));
        // Masks out the owner's bits; nothing may remain, so neither the group nor others can read
        // or write the file.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        FileRegistryStore reopened(folder.path());
        QCOMPARE(valueOf(reopened, QStringLiteral("Name")), QStringLiteral("1:C:\\Data"));
        // Its registry-editor text reads back the same.
        RegistryStore copy;
        QCOMPARE(::import(copy, reopened.ExportText().toUtf8()), 0);
        QCOMPARE(valueOf(copy, QStringLiteral("Name")), QStringLiteral("1:C:\\Data"));
        QCOMPARE(valueOf(copy, QStringLiteral("N")), QStringLiteral("4:0a 00 00 00"));
    }
};

QTEST_GUILESS_MAIN(TestRegTransfer)
#include "tst_regtransfer.moc"
