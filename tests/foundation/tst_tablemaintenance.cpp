/*
 * Checks table upgrade and repair against a test database, and picture conversion on an in-memory
 * table. The first test builds tables in an old shape, runs RepairAllTables with a different mode
 * letter each time and reads the result back through the engine. Both tests keep a
 * ScriptedUiServices alive meanwhile: it collects the dialogs raised by the called code, so an
 * empty list means nothing was reported.
 */
#include "foundation/TableMaintenance.h"

#include "ScriptedUiServices.h"
#include "TestBackend.h"
#include "TestDatabase.h"

#include "engine/Database.h"
#include "engine/Field.h"
#include "engine/MemTable.h"
#include "engine/Table.h"
#include "shared/catalogue/Catalogue.h"

#include <QBuffer>
#include <QImage>
#include <QTest>

using namespace TovrinCommon;
using Engine::FieldType;

namespace {

QByteArray png()
{
    // The uneven 4 by 3 size lets a test recognise the picture after its format has changed.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestTableMaintenance : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void upgradeBringsTablesToTheCatalogue()
    {
        TestDatabase data(QStringLiteral("sesDBCommon"));
        Engine::Database *db = data.addDatabase(QStringLiteral("DBCommon"));
        Engine::TableDef older;
        older.database = "DBCommon";
        older.name = "TableCode";
        older.columns = {Engine::columnDef("Code", FieldType::Integer), Engine::columnDef("DescriptionLong", FieldType::String, 80)};
        older.indexes = {{QString(), {"Code"}, Engine::IndexOption::Primary}};
        db->ensureTable(older);
        // WorkNotes has the same two columns under another name, to show that the upgrade leaves
        // it at two while TableCode grows to the catalogue's column count.
        Engine::TableDef own = older;
        own.name = "WorkNotes";
        db->ensureTable(own);

        ScriptedUiServices ui;
        QVERIFY(RepairAllTables(*db, "U").isEmpty());
        QVERIFY(ui.dialogs.isEmpty());
        QCOMPARE(db->storedColumns("TableCode").size(), Catalogue::findTable("TableCode")->columns.size());
        QCOMPARE(db->storedColumns("WorkNotes").size(), 2);

        Engine::Table codes;
        codes.setDatabase(db);
        codes.setTableName("TableCode");
        codes.open();
        codes.append();
        codes.fieldByName("Code")->setAsInteger(5);
        // Protected is absent from the old definition, so this write depends on the upgrade having
        // added the column.
        codes.fieldByName("Protected")->setAsString("DMN");
        codes.post();
        codes.close();

        QVERIFY(RepairAllTables(*db, "R").isEmpty());
        QVERIFY(ui.dialogs.isEmpty());
        // The old definition lacks this index too; opening through it shows that it exists and
        // still reaches the one row.
        codes.setIndexName("idxParentCode");
        codes.open();
        QCOMPARE(codes.recordCount(), 1);
        QVERIFY(RepairAllTables(*db, "X").isEmpty());
    }

    void convertBlobImages()
    {
        const QByteArray picture = png();
        // Four cases: a plain PNG, the same PNG behind eight extra bytes, bytes that are no image,
        // and an empty value.
        const QList<QByteArray> stored{picture, QByteArray(8, '\x01') + picture, "not a picture", QByteArray()};
        Engine::MemTable table;
        table.addField("Code", FieldType::Integer);
        table.addField("Photo", FieldType::Graphic);
        table.open();
        for (int i = 0; i < stored.size(); ++i) {
            table.append();
            table.fieldByName("Code")->setAsInteger(i);
            table.fieldByName("Photo")->setAsBytes(stored.at(i));
            table.post();
        }
        ScriptedUiServices ui;
        ConvertBlobImages(table, "Photo");
        QVERIFY(ui.dialogs.isEmpty());
        table.first();
        // Rows 0 and 1 must now start with the JPEG marker. The last next() leaves the cursor on
        // row 2, which the check after the loop relies on.
        for (int i = 0; i < 2; ++i, table.next()) {
            const QByteArray bytes = table.fieldByName("Photo")->asBytes();
            QVERIFY(bytes.startsWith("\xff\xd8"));
            QCOMPARE(QImage::fromData(bytes).size(), QSize(4, 3));
        }
        QCOMPARE(table.fieldByName("Photo")->asBytes(), QByteArray("not a picture"));
        table.next();
        QVERIFY(table.fieldByName("Photo")->asBytes().isEmpty());
        QCOMPARE(table.state(), Engine::DataSetState::Browse);

        // The table has no such field, so exactly one dialog naming it is expected.
        ConvertBlobImages(table, "Picture");
        QCOMPARE(ui.dialogs.size(), 1);
        QVERIFY(ui.dialogs.first().text.contains("Picture"));
    }
};

QTEST_MAIN(TestTableMaintenance)
#include "tst_tablemaintenance.moc"
