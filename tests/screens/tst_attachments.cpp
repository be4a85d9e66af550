// The attachments window over the common data module: files linked by path (the 250-character
// limit), dropped, scanned through SANE's test backend and saved as a picture, opened through the
// desktop (a stub xdg-open on PATH records what it was given) and unlinked with the file kept.
// With PS_SCREENSHOT_DIR set, the window is written there as attachments.png.

#include "RecordWindowFixture.h"
#include "TestBackend.h"

#include "data/modules/CommonTables.h"
#include "engine/DataSet.h"
#include "engine/Field.h"
#include "platform/AppState.h"
#include "screens/record/attachments/TFAttachment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The owner key that link rows carry in AttachCode; prepare() chooses which key's rows the window
// shows.
const QString Owner = QStringLiteral("HRStaffBiog1001");

// A failed open marks the test as failed but returns only from this helper, so the caller runs on.
// The file is closed when the QFile goes out of scope, so its content is on disk on return.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

} // namespace

class TestAttachments : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { qputenv("PATH", m_path); }
    void init();
    void cleanup();

    void pathsUpTo250CharactersAreLinked();
    void droppedFilesAreLinkedDatedToday();
    void selectedFilesAreLinkedInListOrder();
    void openingStampsTheDateAndAsksTheDesktop();
    void aMissingFileIsReportedAndStillStamped();
    void programsAreOpenedOnlyWhenTheUserAgrees();
    void deleteAsksAndKeepsTheFile();
    void scanSavedAsPngIsLinked();
    void cancelledScanOrSaveAddsNothing();
    void ownersSeeOnlyTheirOwnFiles();
    void screenshot();

private:
    // Counts only the links of the owner last given to prepare(), not the whole table.
    int rows() { return window->attachments().recordCount(); }

    // Declared before the window so that it is destroyed after it, as the window is built on the
    // fixture's common module.
    std::unique_ptr<RecordWindowFixture> m_fixture;
    std::unique_ptr<TFAttachment> window;
    // Shared by all tests and kept until the test object goes, so each test uses its own file
    // names.
    QTemporaryDir m_files;
    QTemporaryDir m_bin;
    QByteArray m_path;
};

void TestAttachments::initTestCase()
{
    PS_REQUIRE_BACKEND();
    // The desktop's opener, standing in for xdg-open: it writes down its arguments.
    const QString stub = m_bin.filePath(QStringLiteral("xdg-open"));
    // Appends, so several openings would leave several lines; init() removes the file to keep
    // tests apart.
    writeFile(stub, "#!/bin/sh\necho \"$@\" >> \"" + m_bin.filePath(QStringLiteral("opened.txt")).toUtf8() + "\"\n");
    // Without the execute bit the search along PATH would pass over the stub.
    QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_path = qgetenv("PATH");
    // Put in front so that the stub is found before a real xdg-open, with the old entries kept for
    // other programs. cleanupTestCase() puts the saved value back.
    qputenv("PATH", m_bin.path().toUtf8() + ":" + m_path);
}

void TestAttachments::init()
{
    m_fixture = std::make_unique<RecordWindowFixture>();
    m_fixture->addRow(QStringLiteral("TableCode"), {{"Code", 17}, {"ParameterNumber1", 500}});
    QVERIFY(m_fixture->createModules());
    window = std::make_unique<TFAttachment>(m_fixture->common());
    window->prepare(Owner, QStringLiteral("Attachments for Staff - Smith, John"));
    window->show();
    // With the record removed, its presence later in a test proves that this test opened
    // something.
    QFile::remove(m_bin.filePath(QStringLiteral("opened.txt")));
}

void TestAttachments::cleanup()
{
    // The window may be null when init() stopped at createModules(). Closing comes before
    // destroying because close() also resets the attachmentWindowOpen state.
    if (window)
        window->close();
    window.reset();
    m_fixture.reset();
}

void TestAttachments::pathsUpTo250CharactersAreLinked()
{
    const QString folder = QStringLiteral("/data/");
    // The folder has 6 characters and the extension 4, so 240 letters make exactly 250; the other
    // path gets 241 letters and is one too long.
    const QString exact = folder + QString(250 - folder.size() - 4, QLatin1Char('a')) + QStringLiteral(".pdf");
    const QString over = folder + QString(251 - folder.size() - 4, QLatin1Char('b')) + QStringLiteral(".pdf");
    QCOMPARE(exact.size(), 250);
    // The path that is too long comes first, to show that refusing it doesn't stop the rest of the
    // list.
    window->linkFiles({over, exact});
    QCOMPARE(rows(), 1);
    QCOMPARE(window->attachments().fieldByName("FileName")->asString(), exact);
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(
        "Sorry, this directory and file location is greater than 250 characters.  It cannot be linked"));
    QCOMPARE(window->counterText(), QStringLiteral("1 entries"));
}

void TestAttachments::droppedFilesAreLinkedDatedToday()
{
    QList<QUrl> dropped;
    for (const char *name : {"a.txt", "b.txt", "c.txt"}) {
        writeFile(m_files.filePath(QLatin1String(name)));
        dropped << QUrl::fromLocalFile(m_files.filePath(QLatin1String(name)));
    }
    // A folder and a web address are no files of this machine.
    dropped << QUrl::fromLocalFile(m_files.path()) << QUrl(QStringLiteral("https://example.com/d.txt"));
    window->DragDrop1FileDrop(dropped);
    // Five addresses were dropped and three rows result: the folder and the web address are passed
    // over without a message.
    QCOMPARE(rows(), 3);
    Engine::DataSet &links = window->attachments();
    QStringList names;
    for (links.first(); !links.eof(); links.next()) {
        QCOMPARE(links.fieldByName("Created")->asDate(), HrFixture::now().date());
        QCOMPARE(links.fieldByName("LastAccessed")->asDate(), HrFixture::now().date());
        QCOMPARE(links.fieldByName("AttachCode")->asString(), Owner);
        names << QFileInfo(links.fieldByName("FileName")->asString()).fileName();
    }
    // The grid shows the newest names first.
    QCOMPARE(names, QStringList({"c.txt", "b.txt", "a.txt"}));
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestAttachments::selectedFilesAreLinkedInListOrder()
{
    // A folder of its own, because the shared one may hold files of other tests and exactly three
    // rows are expected.
    QTemporaryDir folder;
    for (const char *name : {"alpha.txt", "beta.txt", "gamma.txt"})
        writeFile(folder.filePath(QLatin1String(name)));
    window->showFolder(folder.path());
    QListView *list = window->fileList();
    // Keeps handling events until the list is filled, since the rows may arrive after showFolder()
    // has returned.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 3);
    // Finds a row by its shown name, so the test doesn't assume a sort order. An unknown name
    // gives an invalid index, which would select nothing.
    const auto indexOf = [list](const char *name) {
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
            const QModelIndex index = list->model()->index(row, 0, list->rootIndex());
            if (index.data().toString() == QLatin1String(name))
                return index;
        }
        return QModelIndex();
    };
    // Picked with gamma before alpha, so that linking in the order of selection would differ from
    // an ascending list.
    list->selectionModel()->select(indexOf("gamma.txt"), QItemSelectionModel::Select);
    list->selectionModel()->select(indexOf("alpha.txt"), QItemSelectionModel::Select);
    window->btnAcceptClick();
    QCOMPARE(rows(), 2);
    Engine::DataSet &links = window->attachments();
    // QMap keeps its keys sorted, so values() returns the names by rising Code, which stands for
    // the order of linking and not for the grid's order.
    QMap<qint64, QString> byCode;
    for (links.first(); !links.eof(); links.next())
        byCode.insert(links.fieldByName("Code")->asInteger(), QFileInfo(links.fieldByName("FileName")->asString()).fileName());
    // Linked in the list's order, whatever order they were picked in.
    QStringList shown;
    // The expected order is read from the list itself, leaving out the unselected beta.txt.
    for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row) {
        const QString name = list->model()->index(row, 0, list->rootIndex()).data().toString();
        if (name != QLatin1String("beta.txt"))
            shown << name;
    }
    QCOMPARE(byCode.values(), shown);
}

void TestAttachments::openingStampsTheDateAndAsksTheDesktop()
{
    const QString path = m_files.filePath(QStringLiteral("report.txt"));
    writeFile(path);
    // Stored with dates from 2020, so that today's date can only come from the opening. The row
    // bypasses the window, hence the refresh() before it is used.
    m_fixture->addRow(QStringLiteral("Attachment"), {{"Code", 90}, {"AttachCode", Owner}, {"FileName", path},
                                                     {"Created", QDate(2020, 1, 1)}, {"LastAccessed", QDate(2020, 1, 1)}});
    window->attachments().refresh();
    window->attachments().first();
    window->FileImageClick();
    // Read from the table and not from the window's data set, so the new date must have been
    // posted.
    QCOMPARE(m_fixture->stored(QStringLiteral("Attachment"), 90, QStringLiteral("LastAccessed")).toDate(),
             HrFixture::now().date());
    QFile opened(m_bin.filePath(QStringLiteral("opened.txt")));
    // The opener runs as a process of its own, so its record may appear some time after the click
    // returns.
    QTRY_VERIFY(opened.exists());
    QVERIFY(opened.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(opened.readAll()).contains(QStringLiteral("report.txt")));
}

void TestAttachments::aMissingFileIsReportedAndStillStamped()
{
    const QString path = m_files.filePath(QStringLiteral("gone.txt"));
    // The file is never created: linking takes the path without requiring the file, and only
    // opening reports it missing.
    window->linkFiles({path});
    window->attachments().edit();
    // Linking has just stamped today's date, so it is set back to 2020; otherwise the check after
    // the click would pass without a new stamp.
    window->attachments().fieldByName("LastAccessed")->setAsDate(QDate(2020, 1, 1));
    window->attachments().post();
    window->FileImageClick();
    QCOMPARE(window->attachments().fieldByName("LastAccessed")->asDate(), HrFixture::now().date());
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains("(C9) Cannot automatically start file with the name of"));
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(path));
}

void TestAttachments::programsAreOpenedOnlyWhenTheUserAgrees()
{
    const QString path = m_files.filePath(QStringLiteral("run.sh"));
    writeFile(path, "#!/bin/sh\n");
    // The execute permission makes this file a program, which is what brings up the question.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    window->linkFiles({path});
    m_fixture->ui.answers << DialogAnswer{DialogResult::No, {}};
    window->FileImageClick();
    QCOMPARE(m_fixture->ui.dialogs.size(), 1);
    QVERIFY(m_fixture->ui.dialogs.first().text.contains(path));
    // Gives an opener started against the user's answer time to write its record; without the wait
    // the check could pass too early.
    QTest::qWait(100);
    QVERIFY(!QFile::exists(m_bin.filePath(QStringLiteral("opened.txt"))));
}

void TestAttachments::deleteAsksAndKeepsTheFile()
{
    const QString path = m_files.filePath(QStringLiteral("keep.txt"));
    writeFile(path);
    window->linkFiles({path});
    QCOMPARE(rows(), 1);
    // Only the first delete gets a queued answer. The second runs without one and still removes
    // the row, so the scripted default agrees to a delete.
    m_fixture->ui.answers << DialogAnswer{DialogResult::Cancel, {}};
    window->fxDBNav1NavClick(Toolkit::RecordNavigator::Delete);
    QCOMPARE(rows(), 1);
    window->fxDBNav1NavClick(Toolkit::RecordNavigator::Delete);
    QCOMPARE(m_fixture->ui.dialogs.size(), 2);
    QCOMPARE(m_fixture->ui.dialogs.last().kind, DialogKind::DeleteConfirm);
    QCOMPARE(rows(), 0);
    QVERIFY(QFile::exists(path));
    QCOMPARE(window->counterText(), QStringLiteral("0 entries"));
}

void TestAttachments::scanSavedAsPngIsLinked()
{
    // SANE reads its setup from this folder: dll.conf names the test backend alone and test.conf
    // gives it one grey device at a low resolution, so no real scanner is involved. The folder
    // must exist until the scan is done.
    QTemporaryDir config;
    writeFile(config.filePath(QStringLiteral("dll.conf")), "test\n");
    writeFile(config.filePath(QStringLiteral("test.conf")), "number_of_devices 1\nmode Gray\ndepth 8\nresolution 50.0\n");
    const QByteArray before = qgetenv("SANE_CONFIG_DIR");
    qputenv("SANE_CONFIG_DIR", config.path().toUtf8());
    const QString target = m_files.filePath(QStringLiteral("scan.png"));
    // Replaces the file dialog, which would otherwise wait for a user.
    window->chooseSavePath = [&](QWidget *) { return target; };
    window->btnScannerClick();
    // Restored before the checks, because a failing check leaves the function at once.
    qputenv("SANE_CONFIG_DIR", before);
    QCOMPARE(rows(), 1);
    QCOMPARE(window->attachments().fieldByName("FileName")->asString(), target);
    // Loading the file again proves that a readable picture was written, and not just a row added.
    QImage saved(target);
    QVERIFY(!saved.isNull());
    QCOMPARE(QFileInfo(target).suffix(), QStringLiteral("png"));
}

void TestAttachments::cancelledScanOrSaveAddsNothing()
{
    // A null image stands for a cancelled scan; the save path must then not be asked for at all,
    // which the counter shows.
    window->acquirePicture = [] { return QImage(); };
    int asked = 0;
    window->chooseSavePath = [&](QWidget *) {
        ++asked;
        return QString();
    };
    window->btnScannerClick();
    QCOMPARE(asked, 0);
    // Now the scan succeeds and the empty path stands for a cancelled save: one question, no row
    // and no message.
    window->acquirePicture = [] {
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(Qt::white);
        return picture;
    };
    window->btnScannerClick();
    QCOMPARE(asked, 1);
    QCOMPARE(rows(), 0);
    QVERIFY(m_fixture->ui.dialogs.isEmpty());
}

void TestAttachments::ownersSeeOnlyTheirOwnFiles()
{
    window->linkFiles({QStringLiteral("/data/one.pdf")});
    // The same window is pointed at another owner, whose list starts empty although the first
    // owner has a link.
    window->prepare(QStringLiteral("HRCompStruc77_2"), QStringLiteral("Attachments for Structure"));
    QCOMPARE(rows(), 0);
    window->linkFiles({QStringLiteral("/data/two.pdf"), QStringLiteral("/data/three.pdf")});
    QCOMPARE(window->attachments().fieldByName("AttachCode")->asString(), QStringLiteral("HRCompStruc77_2"));
    // The navigator moves through the grid's order, newest names first.
    window->fxDBNav1NavClick(Toolkit::RecordNavigator::First);
    // The names sort in descending order, and "two" comes after "three" in the alphabet, so it is
    // the first row.
    QCOMPARE(window->attachments().fieldByName("FileName")->asString(), QStringLiteral("/data/two.pdf"));
    window->fxDBNav1NavClick(Toolkit::RecordNavigator::Last);
    QCOMPARE(window->attachments().fieldByName("FileName")->asString(), QStringLiteral("/data/three.pdf"));
    QCOMPARE(window->counterText(), QStringLiteral("2 entries"));
    // Going back to the first owner finds its single link untouched by the two added in between.
    window->prepare(Owner, QString());
    QCOMPARE(rows(), 1);
    QCOMPARE(TFAttachment::countText(rows()), QStringLiteral("(1)"));
    window->close();
    QVERIFY(!AppState::instance().attachmentWindowOpen);
}

void TestAttachments::screenshot()
{
    const QString folder = qEnvironmentVariable("PS_SCREENSHOT_DIR");
    // Skipped unless a target folder is given, so ordinary runs write no picture.
    if (folder.isEmpty())
        QSKIP("PS_SCREENSHOT_DIR is not set");
    for (const char *name : {"contract.pdf", "photo.png"})
        writeFile(m_files.filePath(QLatin1String(name)));
    window->showFolder(m_files.path());
    window->linkFiles({m_files.filePath(QStringLiteral("contract.pdf")), m_files.filePath(QStringLiteral("photo.png"))});
    // Lets the event loop fill the file list and paint the window before it is captured.
    QTest::qWait(300);
    QVERIFY(window->grab().save(folder + QStringLiteral("/attachments.png")));
}

QTEST_MAIN(TestAttachments)
#include "tst_attachments.moc"
