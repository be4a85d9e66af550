/*
 * Checks the helpers that forms share: enabling and colouring controls, check boxes acting as one
 * choice, picture sizes and scaling, guarded calls, the busy cursor and the status bar. Nearly all
 * the tests build their own widgets or images and look at the result directly. The exceptions are
 * the error handler, which is set for the whole program and must be cleared again, and the busy
 * cursor, whose state is asked of the class and lasts as long as its objects.
 */
#include "engine/Errors.h"
#include "toolkit/BusyCursor.h"
#include "toolkit/ErrorReport.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridColours.h"
#include "toolkit/StatusBar.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Toolkit;

class TestFormHelpers : public QObject
{
    Q_OBJECT
private slots:
    void childrenOnlyWhenTheContainerIsExcluded()
    {
        QWidget container;
        auto *edit = new QLineEdit(&container);
        auto *label = new QLabel("Surname", &container);
        auto *inner = new QWidget(&container);
        auto *grandchild = new QLineEdit(inner);
        // Read before the call, so that the label can be compared with its own earlier colour.
        const QColor labelColour = controlColour(label);
        // The last argument leaves the container itself out. It stays enabled, so the edit's
        // disabled state is its own and not inherited.
        setChildrenEnabled(&container, false, false);
        QVERIFY(container.isEnabled());
        QVERIFY(!edit->isEnabled());
        QCOMPARE(controlColour(edit), GridColours::instance().disabled());
        QCOMPARE(controlColour(label), labelColour); // a label keeps its colour
        // The colour is compared because isEnabled() would not tell: Qt disables a widget along
        // with its parent, even when the helper never reaches it.
        QCOMPARE(controlColour(grandchild), QApplication::palette().color(QPalette::Base)); // untouched
        setChildrenEnabled(&container, true, false);
        QVERIFY(edit->isEnabled());
        QCOMPARE(controlColour(edit), QApplication::palette().color(QPalette::Base));
    }

    void checkBoxEnabledKeepsItsColourWithoutTheFlag()
    {
        QLineEdit edit;
        setControlColour(&edit, Qt::yellow);
        setCheckBoxEnabled(&edit, false);
        QCOMPARE(controlColour(&edit), QColor(Qt::yellow));
        setCheckBoxEnabled(&edit, true);
        QCOMPARE(controlColour(&edit), QApplication::palette().color(QPalette::Base));
        // The same call with false that left the yellow alone above gives the disabled colour
        // here, once the control itself has been disabled.
        edit.setEnabled(false);
        setCheckBoxEnabled(&edit, false);
        QCOMPARE(controlColour(&edit), GridColours::instance().disabled());
    }

    void checkBoxGroupActsAsOneChoice()
    {
        QWidget parent;
        auto *a = new QCheckBox("A", &parent);
        auto *b = new QCheckBox("B", &parent);
        auto *other = new QCheckBox("Other group", &parent);
        a->setObjectName("a");
        b->setObjectName("b");
        other->setObjectName("other");
        // The tag property forms the groups. The other two boxes have none, so this one is not
        // part of their choice.
        other->setProperty("tag", 5);
        other->setChecked(true);
        auto *layout = new QVBoxLayout(&parent);
        for (QCheckBox *box : {a, b, other})
            layout->addWidget(box);
        // clicked is used because setChecked() does not emit it, so boxes changed by the helper do
        // not call it again. Qt has already toggled the box when the signal arrives, so a click on
        // the ticked box has to be ticked again by the helper.
        for (QCheckBox *box : {a, b})
            connect(box, &QCheckBox::clicked, box, [box] { checkBoxGroupClick(box); });
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        a->click();
        QVERIFY(a->isChecked());
        b->click();
        QVERIFY(b->isChecked());
        QVERIFY(!a->isChecked());
        QVERIFY(other->isChecked()); // another Tag
        b->click(); // clicking the checked one keeps it checked
        QVERIFY(b->isChecked());
    }

    void tabIndexOfKeyTakesTheLaterEntry()
    {
        // Key 7 stands second and fourth. The answer 4 is the last match, counted from one; a
        // missing key gives -1.
        QCOMPARE(tabIndexOfKey({4, 7, 9, 7}, 7), 4);
        QCOMPARE(tabIndexOfKey({4, 7}, 8), -1);
        QCOMPARE(tabIndexOfKey({}, 1), -1);
    }

    void imageInfoText_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("text");
        // Eight pixels share a byte: 800 * 600 / 8 = 60000 bytes, and a Kb here is 1000 bytes, not
        // 1024.
        QTest::newRow("1-bit") << int(QImage::Format_Mono) << QSize(800, 600) << "60.0Kb";
        // Three bytes a pixel: 640 * 480 * 3 = 921600.
        QTest::newRow("three samples") << int(QImage::Format_RGB888) << QSize(640, 480) << "921.6Kb";
        QTest::newRow("grey") << int(QImage::Format_Grayscale8) << QSize(100, 10) << "1.0Kb";
    }
    void imageInfoText()
    {
        QFETCH(int, format);
        QFETCH(QSize, size);
        QFETCH(QString, text);
        // The pixels are never filled, as the text depends on size and format alone.
        QImage image(size, QImage::Format(format));
        // Qualified because the test function has the same name and would hide the helper.
        QCOMPARE(Toolkit::imageInfoText(image), text);
    }

    void resizedImageScalesByResolution()
    {
        QImage image(300, 150, QImage::Format_RGB32);
        // Images store dots per metre, and an inch is 0.0254 m, so 300 dpi is stored as 11811.
        image.setDotsPerMeterX(qRound(300 / 0.0254));
        image.setDotsPerMeterY(qRound(300 / 0.0254));
        const QImage screen = resizedImage(image, 96);
        // 300 pixels at 300 dpi are one inch, hence 96 pixels at 96 dpi; the height halves with
        // it.
        QCOMPARE(screen.size(), QSize(96, 48));
        QCOMPARE(qRound(screen.dotsPerMeterY() * 0.0254), 96);

        // Whole resolutions: 96 is 96, not the 96.012 its dots per metre read as.
        QImage wide(960, 480, QImage::Format_RGB32);
        wide.setDotsPerMeterX(qRound(96 / 0.0254));
        wide.setDotsPerMeterY(qRound(96 / 0.0254));
        const QImage high = resizedImage(wide, 600, 3);
        // 960 * 600 / 96 = 6000. Reckoned with 96.012 the width would come to about 5999.
        QCOMPARE(high.size(), QSize(6000, 3000));
        QCOMPARE(pictureParameters(high).dpiX, 600);
        QCOMPARE(pictureParameters(high).samplesPerPixel, 3);
        // Half the resolution halves both sides, and one sample per pixel makes the picture grey.
        const QImage grey = resizedImage(high, 300, 1);
        QCOMPARE(grey.size(), QSize(3000, 1500));
        QCOMPARE(pictureParameters(grey).samplesPerPixel, 1);
        // Stored as JPEG and read again, the picture keeps its whole resolution.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        grey.save(&buffer, "JPEG", 100);
        QImage read;
        read.loadFromData(bytes);
        QCOMPARE(pictureParameters(read).dpiX, 300);
        // A picture stating no resolution, or 0, resizes as a screen picture.
        QImage bare(96, 96, QImage::Format_RGB32);
        // Set explicitly, since a new QImage starts with a resolution of its own.
        setPictureDpi(bare, 0, 0);
        QCOMPARE(pictureParameters(bare).dpiX, 0);
        // A resolution of 0 cannot be divided by, so 96 stands in for it: 96 * 192 / 96 = 192.
        QCOMPARE(resizedImage(bare, 192).size(), QSize(192, 192));
    }

    void safeCallReportsAndPassesTheSilentAbort()
    {
        QStringList reported;
        setErrorHandler([&](const QString &tag, const QString &message) { reported << tag + "|" + message; });
        // safeCall() reports the error and returns normally, or the calls after it would not run.
        safeCall("SubForm.AttachClick", [] { throw Engine::NotFound("TStaff: no row 7"); });
        safeCall("SubForm.AttachClick", [] { throw Engine::Abort(); });
        safeCall("SubForm.AttachClick", [] {});
        // The handler holds a reference to a local list, so it is removed before the function can
        // return, also through a failing comparison.
        setErrorHandler({});
        // Of three calls one is reported: Abort ends its call without a message. The tag reaches
        // the handler with a prefix.
        QCOMPARE(reported, QStringList{"(PRG) SubForm.AttachClick|TStaff: no row 7"});
    }

    void formIsOpenByName()
    {
        QWidget window;
        window.setObjectName("FContact");
        // The window has not been shown, yet it counts as open. The name is compared with case.
        QVERIFY(formIsOpen("FContact"));
        QVERIFY(!formIsOpen("fcontact"));
    }

    void busyCursorSwallowsClicks()
    {
        QPushButton button("Go");
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        QSignalSpy clicked(&button, &QPushButton::clicked);
        {
            // Two cursors overlap, and both end at the closing brace; only then may the shown
            // state go.
            BusyCursor busy;
            BusyCursor nested;
            QVERIFY(BusyCursor::isShown());
            QTest::mouseClick(&button, Qt::LeftButton);
            QCOMPARE(clicked.count(), 0);
        }
        QVERIFY(!BusyCursor::isShown());
        QTest::mouseClick(&button, Qt::LeftButton);
        // The count goes from 0 to 1, so the earlier click was dropped, not kept for later.
        QCOMPARE(clicked.count(), 1);
    }

    void statusBarPanels()
    {
        StatusBar bar;
        QSignalSpy lastError(&bar, &StatusBar::lastErrorRequested);
        bar.setMessage("Saving\rdone");
        // The carriage return becomes a space, keeping the message on one line.
        QCOMPARE(bar.message(), QString("Saving done"));
        // The UI services take the first label as the message panel.
        QCOMPARE(bar.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly), bar.messagePanel());
        // The gauge is found by its object name, so renaming it breaks whoever looks it up that
        // way.
        QCOMPARE(bar.findChild<QProgressBar *>("statusGauge"), bar.gauge());
        bar.setProgress(3, 10);
        QVERIFY(!bar.gauge()->isHidden());
        QCOMPARE(bar.gauge()->value(), 3);
        // A total of 0 ends the progress and hides the gauge.
        bar.setProgress(0, 0);
        QVERIFY(bar.gauge()->isHidden());
        bar.lastErrorButton()->click();
        QCOMPARE(lastError.count(), 1);
        bar.setEmailAllowed(true);
        QVERIFY(bar.emailPanel()->isEnabled());
    }
};

QTEST_MAIN(TestFormHelpers)
#include "tst_formhelpers.moc"
