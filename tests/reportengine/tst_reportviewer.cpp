/*
 * Drives the preview widgets and dialogs directly, without a user, and checks what they show. The
 * small reports come from pages(), so no template or database is involved. Most tests call a
 * widget or click one of its controls, then read the state back from the other side: a button
 * changes the page edit, a slider changes the viewer's zoom. The last two check a dialog that
 * refuses incomplete input and one that lives only as long as its print job. Object lifetime
 * matters throughout, because some windows delete themselves when closed.
 */
#include "reportengine/AutoSearchDialog.h"
#include "reportengine/PrintJob.h"
#include "reportengine/PrintProgressDialog.h"
#include "reportengine/Report.h"
#include "reportengine/ReportPreviewer.h"
#include "reportengine/ReportViewer.h"
#include "reportengine/ScreenDevice.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace ReportEngine;

namespace {

// Builds a report of A4 pages, sized in millimetres and numbered from 1, each holding a single
// text. pages(3) gives "Page 1" to "Page 3", and a count of 0 gives no pages. The document name
// set here is the caption that previewerControls() expects later.
RenderedReport pages(int count)
{
    RenderedReport report;
    report.documentName = QStringLiteral("Staff listing");
    report.pageSize = QSizeF(210, 297);
    for (int i = 1; i <= count; ++i) {
        DrawCommand text;
        text.rect = QRectF(10, 10, 80, 6);
        text.text = QStringLiteral("Page %1").arg(i);
        report.pages.append(RenderedPage{i, {text}});
    }
    return report;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data fills a
// table first, and the slot of the same name then runs once per row.
class ReportViewerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void navigation();
    void zoom_data();
    void zoom();
    void fitModes();
    void previewerControls();
    void previewerKeys_data();
    void previewerKeys();
    void screenDeviceOpensThePreviewer();
    void autoSearchDialog();
    void progressFollowsThePrintJob();
};

void ReportViewerTest::navigation()
{
    // Page numbers start at 1 and are clamped to the report, so a caller may pass any number. The
    // spy is attached before setReport() because loading a report also counts as a page change.
    ReportViewer viewer;
    QSignalSpy changed(&viewer, &ReportViewer::pageChanged);
    viewer.setReport(pages(5));
    QCOMPARE(viewer.currentPage(), 1);
    viewer.nextPage();
    viewer.nextPage();
    QCOMPARE(viewer.currentPage(), 3);
    viewer.priorPage();
    QCOMPARE(viewer.currentPage(), 2);
    viewer.lastPage();
    QCOMPARE(viewer.currentPage(), 5);
    viewer.nextPage(); // stays on the last page
    QCOMPARE(viewer.currentPage(), 5);
    // 99 is clamped to 5, where the viewer already stands, so no signal is sent. The 0 below is
    // clamped to 1, which is a real move and the fifth one counted.
    viewer.gotoPage(99);
    QCOMPARE(viewer.currentPage(), 5);
    viewer.gotoPage(0);
    QCOMPARE(viewer.currentPage(), 1);
    viewer.firstPage();
    QCOMPARE(viewer.statusText(), QStringLiteral("Page 1 of 5"));
    QCOMPARE(changed.count(), 6); // the report, then the five moves that changed the page

    // With no pages the current page is 0 and not 1, and moving forward leaves it there.
    ReportViewer empty;
    empty.setReport(RenderedReport{});
    empty.nextPage();
    QCOMPARE(empty.currentPage(), 0);
}

// The viewer keeps its zoom between 10 and 240 percent. The rows take each limit itself and a
// value beyond it: 5 becomes 10 and 400 becomes 240.
void ReportViewerTest::zoom_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("shown");
    QTest::newRow("inside") << 150 << 150;
    QTest::newRow("lowest") << 10 << 10;
    QTest::newRow("below") << 5 << 10;
    QTest::newRow("highest") << 240 << 240;
    QTest::newRow("above") << 400 << 240;
}

// For the 150 percent row, 210 mm is 793.7 pixels at 96 dpi, times 1.5 is 1190.55, rounded to
// 1191, and the 20 pixels of frame make 1211. Changing the frame or the rounding in the viewer
// breaks this sum.
void ReportViewerTest::zoom()
{
    QFETCH(int, asked);
    QFETCH(int, shown);
    ReportViewer viewer;
    viewer.setReport(pages(1));
    viewer.setZoomPercent(asked);
    QCOMPARE(viewer.zoomPercent(), shown);
    QCOMPARE(viewer.zoomMode(), ReportViewer::ZoomMode::Percentage);
    // The page is drawn at that zoom: 210 mm at 96 dpi times the zoom, plus the frame.
    QCOMPARE(viewer.widget()->width(), int(std::lround(210 / 25.4 * 96 * shown / 100.0)) + 20);
}

void ReportViewerTest::fitModes()
{
    ReportViewer viewer;
    // The window is wider than it is high and the page is the reverse, so the two modes must
    // differ. Before frame and scroll bars are taken off, 600 pixels over a page width of 794
    // allow about 75 percent, while 500 over a height of 1123 allow about 44.
    viewer.resize(600, 500);
    viewer.show();
    viewer.setReport(pages(1));
    viewer.setZoomMode(ReportViewer::ZoomMode::PageWidth);
    const int width = viewer.zoomPercent();
    viewer.setZoomMode(ReportViewer::ZoomMode::WholePage);
    const int whole = viewer.zoomPercent();
    QVERIFY(whole < width); // a portrait page fits the height first
    QVERIFY(viewer.widget()->height() <= viewer.viewport()->height());
}

void ReportViewerTest::previewerControls()
{
    // Allocated with new and without a parent because the window deletes itself on close; the
    // close() at the end is what frees it. The controls are found by object name, so renaming one
    // in the previewer makes findChild() return null here.
    auto *previewer = new ReportPreviewer;
    previewer->setReport(pages(4));
    previewer->show();
    QCOMPARE(previewer->windowTitle(), QStringLiteral("Report Builder Print Preview"));
    auto *count = previewer->findChild<QLabel *>(QStringLiteral("ReportPages"));
    auto *edit = previewer->findChild<QLineEdit *>(QStringLiteral("mskPreviewPage"));
    auto *slider = previewer->findChild<QSlider *>(QStringLiteral("ZoomSpin"));
    QVERIFY(count && edit && slider);
    QCOMPARE(count->text(), QStringLiteral("of 4"));
    QCOMPARE(edit->text(), QStringLiteral("1"));
    // The slider has its own range, 10 to 190, which is narrower than the 10 to 240 the viewer
    // accepts.
    QCOMPARE(slider->minimum(), 10);
    QCOMPARE(slider->maximum(), 190);
    QCOMPARE(previewer->findChild<QToolButton *>(QStringLiteral("btnNext"))->toolTip(), QStringLiteral("Forward one page"));

    previewer->findChild<QToolButton *>(QStringLiteral("btnLast"))->click();
    QCOMPARE(edit->text(), QStringLiteral("4"));
    // setText() does not count as the user finishing an edit, so the Return key is sent to commit
    // the number.
    edit->setText(QStringLiteral("2"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(previewer->viewer()->currentPage(), 2);

    // Slider, viewer and buttons must stay in step both ways: moving the slider sets the viewer's
    // zoom, and the 100 button moves the slider back. That button is checked only while its own
    // setting applies, so choosing page width releases it.
    slider->setValue(50);
    QCOMPARE(previewer->viewer()->zoomPercent(), 50);
    auto *zoom100 = previewer->findChild<QToolButton *>(QStringLiteral("btn100"));
    QVERIFY(!zoom100->isChecked());
    zoom100->click();
    QCOMPARE(slider->value(), 100);
    QVERIFY(zoom100->isChecked());
    previewer->findChild<QToolButton *>(QStringLiteral("btnWidth"))->click();
    QCOMPARE(previewer->viewer()->zoomMode(), ReportViewer::ZoomMode::PageWidth);
    QVERIFY(!zoom100->isChecked());

    previewer->useDocumentNameAsCaption();
    QCOMPARE(previewer->windowTitle(), QStringLiteral("Staff listing"));
    QVERIFY(previewer->testAttribute(Qt::WA_DeleteOnClose));
    previewer->close();
}

void ReportViewerTest::previewerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("control");
    QTest::addColumn<int>("page");
    QTest::newRow("ctrl page down") << int(Qt::Key_PageDown) << true << 3;
    QTest::newRow("ctrl page up") << int(Qt::Key_PageUp) << true << 1;
    QTest::newRow("ctrl end") << int(Qt::Key_End) << true << 4;
    QTest::newRow("ctrl home") << int(Qt::Key_Home) << true << 1;
    QTest::newRow("page down scrolls") << int(Qt::Key_PageDown) << false << 2;
}

// Starts on page 2 of 4, so there is room to move both ways. The keys go to the previewer window
// itself, and Page Down without Control must leave the page number at 2.
void ReportViewerTest::previewerKeys()
{
    QFETCH(int, key);
    QFETCH(bool, control);
    QFETCH(int, page);
    ReportPreviewer previewer;
    // This previewer is on the stack, so it must not delete itself when closed.
    previewer.setAttribute(Qt::WA_DeleteOnClose, false);
    previewer.setReport(pages(4));
    previewer.viewer()->gotoPage(2);
    QTest::keyClick(&previewer, Qt::Key(key), control ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(previewer.viewer()->currentPage(), page);
    QCOMPARE(previewer.findChild<QLineEdit *>(QStringLiteral("mskPreviewPage"))->text(), QString::number(page));
}

void ReportViewerTest::screenDeviceOpensThePreviewer()
{
    int created = 0;
    // The hook is static and runs during print(), once for the new previewer, so a caller can
    // adjust the window from there.
    ScreenDevice::setPreviewCreated([&](ReportPreviewer &previewer) {
        ++created;
        previewer.viewer()->setZoomMode(ReportViewer::ZoomMode::PageWidth);
    });
    ScreenDevice device;
    QVERIFY(device.print(pages(3), DeviceTarget{}));
    QCOMPARE(created, 1);
    ReportPreviewer *previewer = device.previewer();
    QVERIFY(previewer && previewer->isVisible());
    QCOMPARE(previewer->viewer()->pageCount(), 3);
    QCOMPARE(previewer->viewer()->zoomMode(), ReportViewer::ZoomMode::PageWidth);
    // The hook holds a reference to the local counter, so it has to be cleared before this
    // function returns; a later preview would otherwise write to a dead variable.
    ScreenDevice::setPreviewCreated({});
    QPointer<ReportPreviewer> guard(previewer);
    previewer->close();
    QTRY_VERIFY(guard.isNull()); // freed when closed
}

void ReportViewerTest::autoSearchDialog()
{
    SearchCriterion process;
    process.field = QStringLiteral("ProcessNumber");
    process.mandatory = true;
    SearchCriterion branch;
    branch.field = QStringLiteral("Branch");
    branch.value = QStringLiteral("North");
    // The widgets are named after the position of their criterion: value0 and showAll0 belong to
    // ProcessNumber, value1 and showAll1 to Branch.
    AutoSearchDialog dialog({process, branch});
    dialog.show();
    auto *showAllProcess = dialog.findChild<QCheckBox *>(QStringLiteral("showAll0"));
    QVERIFY(!showAllProcess->isEnabled()); // a mandatory value cannot be left open

    dialog.accept(); // refused: no process number
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("message"))->text(), QStringLiteral("A value is required for \"ProcessNumber\"."));

    // Blanks around a value are trimmed, so " 12 " is returned as "12". Ticking showAll1 makes the
    // Branch criterion inactive even though it came in with the value "North".
    dialog.findChild<QLineEdit *>(QStringLiteral("value0"))->setText(QStringLiteral(" 12 "));
    dialog.findChild<QCheckBox *>(QStringLiteral("showAll1"))->setChecked(true);
    QVERIFY(!dialog.findChild<QLineEdit *>(QStringLiteral("value1"))->isEnabled());
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const QList<SearchCriterion> answered = dialog.criteria();
    QCOMPARE(answered.at(0).value, QStringLiteral("12"));
    QVERIFY(answered.at(1).showAllValues);
    QVERIFY(!answered.at(1).isActive());
}

void ReportViewerTest::progressFollowsThePrintJob()
{
    // A report without a pipeline prints its detail band once: one page.
    Report report;
    report.detail.add(ComponentKind::Label, QStringLiteral("Hello"))->text = QStringLiteral("Hello");
    QTemporaryDir dir;
    auto *job = new PrintJob(report, QStringLiteral("PDFFile"), DeviceTarget{dir.filePath(QStringLiteral("hello.pdf")), nullptr, false, {}});
    QPointer<PrintProgressDialog> dialog = new PrintProgressDialog(job);
    dialog->show();
    // wait() only notices a signal sent after it begins, so the job has to finish from the event
    // loop and not inside start(). The first argument of the signal says whether printing
    // succeeded.
    QSignalSpy finished(job, &PrintJob::finished);
    job->start();
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());
    QTRY_VERIFY(dialog.isNull()); // closed and freed with the job
}

// Supplies a main() with the application object that widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(ReportViewerTest)
#include "tst_reportviewer.moc"
