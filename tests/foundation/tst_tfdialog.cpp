/*
 * Drives real modal message boxes through QtUiServices and checks their buttons, captions, result
 * codes, entry field and size, then the status bar and the lookup of controls by name. A modal
 * call blocks, so a dialog test first queues a callback with whenShown, then opens the box; the
 * callback inspects and closes it from inside the box's own event loop. Findings travel back
 * through locals captured by reference and are compared once the call has returned. DisplayDialog
 * is not handed the QtUiServices object, so each test constructs one beforehand.
 */
#include "foundation/MessageDialog.h"
#include "foundation/QtUiServices.h"
#include "foundation/TFDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QMainWindow>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs check on the box once it is shown, then lets act close it.
void whenShown(const std::function<void(QDialog *)> &act)
{
    // The zero timer fires only when an event loop runs, which here is the loop of the box opened
    // next, so whenShown has to come before the blocking call. The function is captured by copy
    // because the parameter may be gone by the time the timer fires.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(dialog);
    });
}

// Hidden buttons are listed too, in child order, so a comparison with the expected list also fails
// on a button that was created but not shown.
QStringList buttonCaptions(QDialog *dialog)
{
    QStringList captions;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        captions << button->text();
    return captions;
}

// The match is exact, including leading spaces and the ampersand of the shortcut key; the result
// is null when no caption fits.
QPushButton *button(QDialog *dialog, const QString &caption)
{
    for (QPushButton *candidate : dialog->findChildren<QPushButton *>())
        if (candidate->text() == caption)
            return candidate;
    return nullptr;
}

} // namespace

class TestTFDialog : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("caption");
        // The result follows the button and not its position: OK gives 1, Cancel and Back give 2,
        // Yes and Continue give 6, No gives 7. The last column is the window title expected when
        // the caller passes none, which is filled in only for kinds 6, 7 and 8.
        QTest::newRow("0") << 0 << QStringList{"  &Yes", "  &No"} << "  &No" << 7 << "";
        QTest::newRow("1") << 1 << QStringList{"  &OK", "  &Cancel"} << "  &OK" << 1 << "";
        QTest::newRow("2") << 2 << QStringList{"  &Yes", "  &No", "  &Cancel"} << "  &Yes" << 6 << "";
        QTest::newRow("3") << 3 << QStringList{"  &Yes", "  &No", "&Back"} << "&Back" << 2 << "";
        QTest::newRow("5") << 5 << QStringList{"  &OK"} << "  &OK" << 1 << "";
        QTest::newRow("6") << 6 << QStringList{"  &Cancel"} << "  &Cancel" << 2 << "Error!";
        QTest::newRow("7") << 7 << QStringList{"  &OK", "  &Cancel"} << "  &OK" << 1 << "Delete?";
        QTest::newRow("8") << 8 << QStringList{"  &OK", "  &Cancel"} << "  &Cancel" << 2 << "Delete?";
        QTest::newRow("10") << 10 << QStringList{"  &OK"} << "  &OK" << 1 << "";
        QTest::newRow("11") << 11 << QStringList{"Con&tinue", "  &Cancel"} << "Con&tinue" << 6 << "";
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(int, result);
        QFETCH(QString, caption);
        QtUiServices ui;
        QStringList shownButtons;
        QString shownCaption;
        // Captions and title are read before the click, because the click ends the box.
        whenShown([&](QDialog *dialog) {
            shownButtons = buttonCaptions(dialog);
            shownCaption = dialog->windowTitle();
            QPushButton *target = button(dialog, press);
            QVERIFY(target);
            target->click();
        });
        QVariant value;
        QCOMPARE(TovrinCommon::DisplayDialog(kind, QString(), "Entry", "Table", "More", false, value), result);
        QCOMPARE(shownButtons, buttons);
        QCOMPARE(shownCaption, caption);
    }

    void closeBoxCountsAsCancel()
    {
        QtUiServices ui;
        // Kind 0 offers just Yes and No, yet dismissing it must return 2, the cancel code, and not
        // the 7 that No gives.
        whenShown([](QDialog *dialog) { dialog->reject(); });
        QVariant value;
        QCOMPARE(TovrinCommon::DisplayDialog(0, QStringLiteral("Question"), "Sure?", "", "", false, value), 2);
    }

    void entryFieldReturnsTheText()
    {
        QtUiServices ui;
        whenShown([](QDialog *dialog) {
            auto *entry = dialog->findChild<QLineEdit *>();
            QVERIFY(entry && entry->isVisible());
            QCOMPARE(entry->text(), QStringLiteral("old"));
            entry->setText(QStringLiteral("new"));
            button(dialog, "  &OK")->click();
        });
        // The variant works in both directions: its text fills the entry field when the box opens,
        // and the edited text is in it after OK.
        QVariant value(QStringLiteral("old"));
        QCOMPARE(TovrinCommon::DisplayDialog(1, QString(), "Name?", "", "", true, value), 1);
        QCOMPARE(value.toString(), QStringLiteral("new"));
    }

    // A password entry shows stars; the next entry of the same box shows its text again.
    void maskedEntryHidesTheText()
    {
        QtUiServices ui;
        DialogRequest request;
        request.kind = DialogKind::OkCancel;
        request.text = QStringLiteral("Choose password");
        request.withEntry = true;
        request.maskedEntry = true;
        // Starts at the opposite of the expected mode, so the first comparison fails if the
        // callback never ran. The second box starts from the Password value left by the first, so
        // Normal must really have been read from it.
        QLineEdit::EchoMode shown = QLineEdit::Normal;
        whenShown([&shown](QDialog *dialog) {
            auto *entry = dialog->findChild<QLineEdit *>();
            shown = entry->echoMode();
            entry->setText(QStringLiteral("s3cret!"));
            button(dialog, "  &OK")->click();
        });
        const DialogAnswer answer = ui.showDialog(request);
        QCOMPARE(shown, QLineEdit::Password);
        QCOMPARE(answer.entryText, QStringLiteral("s3cret!"));

        request.maskedEntry = false;
        whenShown([&shown](QDialog *dialog) {
            shown = dialog->findChild<QLineEdit *>()->echoMode();
            button(dialog, "  &OK")->click();
        });
        ui.showDialog(request);
        QCOMPARE(shown, QLineEdit::Normal);
    }

    void emptyLinesAreHidden()
    {
        QtUiServices ui;
        // Minus one means the callback did not run, which keeps that case apart from a box with no
        // visible text. Of the three lines passed, "one" and "three" count and the empty middle
        // one does not, giving 2.
        int visibleTexts = -1;
        whenShown([&](QDialog *dialog) {
            visibleTexts = 0;
            for (QLabel *label : dialog->findChildren<QLabel *>())
                if (label->isVisible() && !label->text().isEmpty())
                    ++visibleTexts;
            dialog->reject();
        });
        QVariant value;
        TovrinCommon::DisplayDialog(5, QString(), "one", "", "three", false, value);
        QCOMPARE(visibleTexts, 2);
    }

    void pictureAndTallBox_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("height");
        // A height of 0 means the row does not check the height; only the delete box with detail
        // text has a fixed expectation.
        QTest::newRow("alert picture") << 10 << true << 0;
        QTest::newRow("delete with detail is 400 high") << 8 << false << 400;
        QTest::newRow("plain") << 5 << false << 0;
    }
    void pictureAndTallBox()
    {
        QFETCH(int, kind);
        QFETCH(bool, picture);
        QFETCH(int, height);
        QtUiServices ui;
        bool pictureShown = false;
        int shownHeight = 0;
        whenShown([&](QDialog *dialog) {
            for (QLabel *label : dialog->findChildren<QLabel *>())
                pictureShown |= label->isVisible() && !label->pixmap().isNull();
            shownHeight = dialog->height();
            dialog->reject();
        });
        QVariant value;
        TovrinCommon::DisplayDialog(kind, QString(), "Entry", "Table", "Detail", false, value);
        QCOMPARE(pictureShown, picture);
        if (height > 0)
            QCOMPARE(shownHeight, height);
    }

    void estimatedHeight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("height");
        QTest::newRow("short") << "a few words" << 16;
        // The step lies between 14 and 15 repeats: 14 still fit one line of 16, the fifteenth adds
        // a second and gives 32. In the next row, two carriage returns make three lines, so 3 * 16
        // = 48.
        QTest::newRow("fourteen words") << QString("w ").repeated(14) << 16;
        QTest::newRow("fifteen words") << QString("w ").repeated(15) << 32;
        QTest::newRow("carriage returns") << "one\rtwo\rthree" << 48;
    }
    void estimatedHeight()
    {
        QFETCH(QString, text);
        QFETCH(int, height);
        QCOMPARE(TFDialog::estimatedHeight(text), height);
    }

    void statusBarPanels()
    {
        QtUiServices ui;
        QMainWindow window;
        // The window's own label is added before the bar is handed over, and the status text is
        // expected to appear in that label.
        window.statusBar()->addWidget(new QLabel(QStringLiteral("message")), 1);
        ui.setCurrentStatusBar(window.statusBar());
        ui.setStatusText(QStringLiteral("(C1) Problem"));
        auto *panel = window.statusBar()->findChild<QLabel *>();
        QCOMPARE(panel->text(), QStringLiteral("(C1) Problem"));
        ui.setProgressPanel(QStringLiteral("Loading"), true);
        ui.setProgress(40, 100);
        // The gauge is not created by the test; it is found by its object name in the bar after
        // progress has been set.
        auto *gauge = window.statusBar()->findChild<QProgressBar *>(QStringLiteral("statusGauge"));
        QVERIFY(gauge);
        QCOMPARE(gauge->value(), 40);
        ui.setCurrentStatusBar(window.statusBar()); // a second time adds no second gauge
        QCOMPARE(window.statusBar()->findChildren<QProgressBar *>().size(), 1);
        // Null detaches the bar while the window still exists, so later status calls have no
        // target.
        ui.setCurrentStatusBar(nullptr);
        ui.setStatusText(QStringLiteral("nowhere")); // no status bar yet: nothing happens
    }

    void controlsByName()
    {
        QtUiServices ui;
        QWidget window;
        auto *edit = new QLineEdit(&window);
        edit->setObjectName(QStringLiteral("edtSurname"));
        auto *disabled = new QLineEdit(&window);
        disabled->setObjectName(QStringLiteral("edtLocked"));
        disabled->setEnabled(false);
        // Child widgets become visible only together with their window, so it is shown before
        // asking whether they can take focus.
        window.show();
        QVERIFY(ui.controlCanFocus(QStringLiteral("edtSurname")));
        QVERIFY(!ui.controlCanFocus(QStringLiteral("edtLocked")));
        QVERIFY(!ui.controlCanFocus(QStringLiteral("missing")));
        // The error colour goes into the Base role of the palette, the background of the edit
        // field, and switching it off must remove it again.
        ui.setControlErrorColour(QStringLiteral("edtSurname"), true);
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(239, 147, 147));
        ui.setControlErrorColour(QStringLiteral("edtSurname"), false);
        QVERIFY(edit->palette().color(QPalette::Base) != QColor(239, 147, 147));
    }
};

QTEST_MAIN(TestTFDialog)
#include "tst_tfdialog.moc"
