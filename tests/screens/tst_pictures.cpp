// The picture fields: the popup's resolution, flip, rotate and undo commands with the one undo
// step, the size line, a file that cannot be read, scanning through SANE's test device (and
// with no device), and the picture editor's resolution, size fields, information, original and
// accept.

#include "HrFixture.h"

#include "engine/Field.h"
#include "engine/MemTable.h"
#include "foundation/OptionsStore.h"
#include "screens/main/ScreenState.h"
#include "screens/main/TFMain.h"
#include "screens/utilities/TFGraphicManipulate.h"
#include "shared/MemIniFile.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A record with a picture field, shown in a picture view.
struct PictureRecord
{
    PictureRecord()
        : source(&table)
    {
        table.setName(QStringLiteral("TPictures"));
        table.addField(QStringLiteral("Code"), Engine::FieldType::Integer);
        table.addField(QStringLiteral("Photo"), Engine::FieldType::Graphic);
        table.open();
        // One posted row with an empty picture gives the view a record to edit; tests that need a
        // picture set it themselves.
        table.append();
        table.fieldByName(QStringLiteral("Code"))->setAsInteger(1);
        table.post();
        view.bind(&source, QStringLiteral("Photo"));
    }
    // The order matters: source takes the address of table and view is bound to source, so table
    // is built first and destroyed last.
    Engine::MemTable table;
    Toolkit::DataSource source;
    Toolkit::DBPictureView view;
};

// Three bytes per pixel, which the expected sizes in Kb rely on, and a stated resolution, from
// which the tests derive centimetres and rescaled pixel counts.
QImage picture(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(200, 80, 40));
    Toolkit::setPictureDpi(image, dpi, dpi);
    return image;
}

} // namespace

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function and every data row, so no picture, undo step or
    // dialog carries over. ScreenState is a shared instance that outlives the forms, hence the
    // reset by assignment before TFMain is built.
    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        ScreenState::instance() = ScreenState();
        m_main = std::make_unique<TFMain>();
        m_record = std::make_unique<PictureRecord>();
        m_main->SetImageDefaults(m_record->view);
        m_main->setPictureComponent(&m_record->view);
    }

    void cleanup()
    {
        // Torn down in the reverse of the order in init. Left to the next init, the assignment
        // would build a new fixture while the old one was still alive.
        m_record.reset();
        m_main.reset();
        m_fixture.reset();
    }

    void resolutionCommandsKeepWholeResolutions()
    {
        QVERIFY(m_record->view.setImage(picture(960, 480, 96)));
        m_record->table.post();
        // At 96 DPI the picture measures 10 x 5 inches, and 600 DPI over the same inches gives
        // 6000 x 3000. Because the record was posted just before, the editing state checked next
        // comes from the command.
        m_main->ActivateChoice(3213); // High
        QVERIFY(m_record->table.isEditing());
        QImage high = m_record->view.image();
        QCOMPARE(high.size(), QSize(6000, 3000));
        QCOMPARE(Toolkit::pictureParameters(high).dpiX, 600);
        QCOMPARE(Toolkit::pictureParameters(high).samplesPerPixel, 3);
        m_main->ActivateChoice(3211); // Screen: 96, one sample
        QCOMPARE(m_record->view.image().size(), QSize(960, 480));
        QCOMPARE(Toolkit::pictureParameters(m_record->view.image()).samplesPerPixel, 1);
        // One undo step back to the high picture, and no further.
        m_main->ActivateChoice(3205);
        QCOMPARE(m_record->view.image().size(), QSize(6000, 3000));
        // The opening picture and the screen version are both 960 x 480, so an unchanged 6000 x
        // 3000 shows that a second undo neither goes further back nor redoes the last command.
        m_main->ActivateChoice(3205);
        QCOMPARE(m_record->view.image().size(), QSize(6000, 3000));
    }

    void flipsRotationsAndTheSizeLine()
    {
        m_main->popGraphicsPopup(m_record->view);
        QCOMPARE(m_main->item(QStringLiteral("mnuFileSize"))->text(), QStringLiteral("0Kb"));
        QImage marked = picture(640, 480, 96);
        // A white corner on the plain fill, because sizes alone cannot show a flip.
        marked.setPixelColor(0, 0, Qt::white);
        QVERIFY(m_record->view.setImage(marked));
        m_main->popGraphicsPopup(m_record->view);
        // 640 x 480 pixels at 3 bytes are 921600 bytes, and a Kb here is 1000 bytes. The line
        // gives the unpacked size, not that of the stored JPEG.
        QCOMPARE(m_main->item(QStringLiteral("mnuFileSize"))->text(), QStringLiteral("921.6Kb"));
        m_main->ActivateChoice(3230);
        QCOMPARE(m_record->view.image().size(), QSize(480, 640));
        m_main->ActivateChoice(3232);
        QCOMPARE(m_record->view.image().size(), QSize(640, 480));
        m_main->ActivateChoice(3220);
        // After both quarter turns and the flip the mark must be at the top right. The fill has a
        // lightness of 120 and white 255, so 200 tells them apart with room for JPEG loss.
        QVERIFY(m_record->view.image().pixelColor(639, 0).lightness() > 200);
        // Clearing has to empty the field as well as the view, so both are checked.
        m_main->ActivateChoice(3203);
        QVERIFY(m_record->view.image().isNull());
        QVERIFY(m_record->table.fieldByName(QStringLiteral("Photo"))->isNull());
    }

    // By file type, also JPEG 2000 through its own codec: a file that cannot be read names the
    // file and leaves the field; a picture written out comes back the same.
    void pictureFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("PNG") << QStringLiteral("png");
        QTest::newRow("JPEG 2000") << QStringLiteral("jp2");
        QTest::newRow("JPEG 2000 codestream") << QStringLiteral("j2k");
        QTest::newRow("TIFF") << QStringLiteral("tif");
    }

    void pictureFiles()
    {
        QFETCH(QString, suffix);
        QImage marked = picture(37, 10, 96);
        marked.fill(QColor(10, 240, 90)); // the field keeps pictures as JPEG: a plain colour survives it
        QVERIFY(m_record->view.setImage(marked));
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("broken.") + suffix);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
        file.close();
        // Emptied so that the single dialog counted below belongs to this load.
        m_fixture->ui.dialogs.clear();
        QVERIFY(!m_main->loadPictureFile(path));
        QCOMPARE(m_record->view.image().size(), QSize(37, 10));
        QCOMPARE(m_fixture->ui.dialogs.size(), 1);
        QVERIFY(m_fixture->ui.dialogs.first().text.contains(QStringLiteral("broken.") + suffix));

        const QString saved = folder.filePath(QStringLiteral("saved.") + suffix);
        QVERIFY(m_main->savePictureFile(saved));
        // Without this the checks below could pass on the picture still in the view.
        m_record->view.clearPicture();
        QVERIFY(m_main->loadPictureFile(saved));
        const QImage after = m_record->view.image();
        QCOMPARE(after.size(), QSize(37, 10));
        // Taken from the middle, with a tolerance of 16 for the JPEG loss. Swapped red and blue
        // samples would also fail, since red would then read about 90 instead of 10.
        const QColor middle = after.pixelColor(18, 5);
        QVERIFY2(qAbs(middle.green() - 240) < 16 && qAbs(middle.red() - 10) < 16, qPrintable(middle.name()));
        QVERIFY(TFMain::pictureReadFilter().contains(QStringLiteral("*.") + suffix));
        QVERIFY(TFMain::pictureWriteFilter().contains(QStringLiteral("*.") + suffix));
    }

    void scanThroughSane_data()
    {
        QTest::addColumn<QString>("backends");
        QTest::addColumn<bool>("filled");
        QTest::newRow("test device") << "test" << true;
        QTest::newRow("no device") << "" << false;
    }

    void scanThroughSane()
    {
        QFETCH(QString, backends);
        QFETCH(bool, filled);
        QTemporaryDir config;
        // SANE's dll backend loads the backends named in dll.conf, so this file alone decides
        // whether a device is found; the row with an empty name leaves none.
        QFile list(config.filePath(QStringLiteral("dll.conf")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        list.write(backends.toUtf8() + "\n");
        list.close();
        // One test device, so no source is asked for.
        QFile test(config.filePath(QStringLiteral("test.conf")));
        QVERIFY(test.open(QIODevice::WriteOnly));
        test.write("number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n");
        test.close();
        const QByteArray before = qgetenv("SANE_CONFIG_DIR");
        // Must be set before the scan, so that SANE reads the temporary folder and not the
        // scanners configured on the machine.
        qputenv("SANE_CONFIG_DIR", config.path().toUtf8());
        m_fixture->ui.dialogs.clear();
        const bool scanned = m_main->scanPicture();
        // Done ahead of the checks, because a failing QCOMPARE returns at once and would leave the
        // variable pointing at the temporary folder.
        qputenv("SANE_CONFIG_DIR", before);
        QCOMPARE(scanned, filled);
        QCOMPARE(m_record->view.image().isNull(), !filled);
        // Holds for both rows: finding no device makes the scan return false without a message.
        QVERIFY(m_fixture->ui.dialogs.isEmpty());
    }

    void editorResolutionAndInformation()
    {
        QVERIFY(m_record->view.setImage(picture(960, 480, 96)));
        m_record->table.post();
        TFGraphicManipulate editor;
        editor.Execute(m_record->view);
        QCOMPARE(editor.information().at(1), QStringLiteral("96X,96Y DPI"));
        QVERIFY(editor.runCommand(QStringLiteral("btnPrintHigh")));
        QCOMPARE(editor.workingPicture().size(), QSize(6000, 3000));
        // 6000 pixels at 600 DPI are 10 inches, or 25.40 cm; three 8-bit samples allow 16777216
        // colours, and 6000 x 3000 x 3 bytes make 54000.0Kb.
        QCOMPARE(editor.information(),
                 QStringList({"16777216 Colours", "600X,600Y DPI", "6000 x 3000 pixels", "25.40X,12.70Y cm", "54000.0Kb"}));
        QVERIFY(editor.runCommand(QStringLiteral("btnGrey256")));
        QCOMPARE(editor.information().at(0), QStringLiteral("256 Colours"));
        // Original brings the opening picture back; Cancel leaves the record.
        editor.original();
        QCOMPARE(editor.workingPicture().size(), QSize(960, 480));
        // Gives Cancel a change to discard: an accepted rotation would leave the record at 480 x
        // 960.
        QVERIFY(editor.runCommand(QStringLiteral("btnRotateRight")));
        editor.reject();
        QCOMPARE(m_record->view.image().size(), QSize(960, 480));
        QVERIFY(!m_record->table.isEditing());
    }

    void editorSizeFields()
    {
        // 10 x 5 cm: 1000 x 500 pixels at 254 DPI.
        QVERIFY(m_record->view.setImage(picture(1000, 500, 254)));
        m_record->table.post();
        TFGraphicManipulate editor;
        editor.Execute(m_record->view);
        QCOMPARE(editor.widthField(), 10.0);
        QCOMPARE(editor.heightField(), 5.0);
        // The height follows the width at the picture's 2:1 ratio, so 20 cm gives 10 and then 30
        // cm gives 15.
        editor.widthLeft(20);
        QCOMPARE(editor.heightField(), 10.0);
        editor.widthLeft(30);
        QCOMPARE(editor.heightField(), 15.0);
        // 254 DPI is 100 pixels per centimetre, so 30 x 15 cm becomes 3000 x 1500 pixels. The
        // record receives them with btnOKClick, which also posts it.
        editor.changeSizeNow();
        QCOMPARE(editor.workingPicture().size(), QSize(3000, 1500));
        editor.btnOKClick();
        QCOMPARE(m_record->view.image().size(), QSize(3000, 1500));
        QVERIFY(!m_record->table.isEditing()); // posted

        // A picture stating no resolution shows no size in centimetres.
        QImage bare = picture(50, 40, 96);
        Toolkit::setPictureDpi(bare, 0, 0);
        TFGraphicManipulate other;
        other.Execute(m_record->view);
        // Replaces the picture taken from the record, so the information lines must follow the
        // working picture. With a resolution of 0 there is nothing to divide by, and the size
        // reads 0.00.
        other.setWorkingPicture(bare);
        QCOMPARE(other.information().at(3), QStringLiteral("0.00X,0.00Y cm"));
    }

private:
    // Rebuilt by init for each test and declared in the order of creation, so that plain
    // destruction would also run from record to fixture.
    std::unique_ptr<HrFixture> m_fixture;
    std::unique_ptr<TFMain> m_main;
    std::unique_ptr<PictureRecord> m_record;
};

// The forms and views need a GUI application object, which the guiless variant would not create.
QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
