/*
 * Exercises the data-aware controls over in-memory datasets. A typical test binds a control to a
 * field through a DataSource, acts as a user would with keys, clicks and focus moves, and then
 * compares what the control shows with what the field holds. The staff table is made anew for each
 * test and stands on row 1, so expected values follow from Fixtures::staff. Tests that change the
 * clock, the table name resolver or the alias switch set them back at their end, because these
 * outlive the test.
 */
#include "Fixtures.h"
#include "ScriptedUiServices.h"

#include "toolkit/DBCheckBox.h"
#include "toolkit/DBComboBox.h"
#include "toolkit/DBDateEdit.h"
#include "toolkit/DBLabel.h"
#include "toolkit/DBLineEdit.h"
#include "toolkit/DBLookupCombo.h"
#include "toolkit/DBMemo.h"
#include "toolkit/DBNumberEdit.h"
#include "toolkit/DBPictureView.h"
#include "toolkit/DBSpinEdit.h"
#include "toolkit/DBTimeEdit.h"
#include "toolkit/DBRichEdit.h"
#include "shared/RtfReader.h"
#include "shared/RtfWriter.h"
#include "toolkit/DataSource.h"
#include "toolkit/FormHelpers.h"
#include "toolkit/GridSettings.h"
#include "toolkit/RecordNavigator.h"
#include "toolkit/RefreshBatch.h"
#include "toolkit/TypedDate.h"

#include "engine/MemTable.h"
#include "platform/Clock.h"

#include <QCalendarWidget>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTextCursor>
#include <QTest>
#include <QToolButton>

using namespace Toolkit;

class TestDataControls : public QObject
{
    Q_OBJECT

    std::unique_ptr<Fixtures::CountingTable> m_staff;
    // Holds a plain pointer to the staff table. Being declared after m_staff, it is also destroyed
    // before it.
    std::unique_ptr<DataSource> m_source;

    // Replaces the whole text as a user would: Ctrl+A selects it and the first key overwrites the
    // selection. An empty text sends no further key, so the old text then stays, merely selected.
    static void typeInto(QWidget *widget, const QString &text)
    {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, text);
    }

private slots:
    void init()
    {
        // Qt Test runs this before each test function and each data row. The three rows are "Name
        // 1" to "Name 3", with titles 1, 2, 1 and only the third inactive.
        m_staff = Fixtures::staff(3);
        m_source = std::make_unique<DataSource>(m_staff.get());
    }
    void cleanup()
    {
        // The source goes first, since it points at the table.
        m_source.reset();
        m_staff.reset();
    }

    // Inside a batch of cursor changes the controls show nothing new; at its end each shows the
    // cursor's last record once, its read-only state with it; a control freed meanwhile is passed by.
    void aBatchShowsTheLastRecordOnceAtItsEnd()
    {
        QWidget window;
        auto *edit = new DBLineEdit(&window);
        auto *gone = new DBLineEdit(&window);
        auto *label = new DBLabel(&window);
        for (auto *control : std::initializer_list<DataAware *>{edit, gone, label})
            control->bind(m_source.get(), "Name");
        // The spy is made after bind, so a refresh caused by the binding itself is not counted.
        QSignalSpy shown(edit->dataLink(), &FieldDataLink::refresh);
        {
            RefreshBatch outer;
            // Changed inside the batch, so the edit may take on the read-only state only when the
            // outer batch ends.
            m_staff->fieldByName("Name")->setReadOnly(true);
            {
                // The end of a nested batch must show nothing, because the outer one is still
                // open. The checks below would find "Name 2" if it did.
                RefreshBatch inner;
                m_staff->next();
            }
            m_staff->next();
            QCOMPARE(edit->text(), QString("Name 1"));
            QVERIFY(!edit->isReadOnly());
            QCOMPARE(shown.count(), 0);
            // This control was bound and has missed two cursor moves when it is deleted. The end
            // of the batch must not touch it.
            delete gone;
        }
        // The two moves, from row 1 to 2 and from 2 to 3, come out as a single refresh.
        QCOMPARE(shown.count(), 1);
        QCOMPARE(edit->text(), QString("Name 3"));
        QCOMPARE(label->text(), QString("Name 3"));
        QVERIFY(edit->isReadOnly());
        m_staff->first(); // outside a batch at once again
        QCOMPARE(edit->text(), QString("Name 1"));
    }

    void lineEditShowsTheRowAndWritesTheEditBack()
    {
        QWidget window;
        auto *edit = new DBLineEdit(&window);
        edit->bind(m_source.get(), "Name");
        // A second focusable widget, so that the test can leave the edit.
        auto *other = new QLineEdit(&window);
        window.show();
        // Focus only moves reliably in an active window, and handing the text over depends on the
        // focus leaving.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(edit->text(), QString("Name 1"));
        // The limit comes from the field: staff() defines Name with size 30.
        QCOMPARE(edit->maxLength(), 30);
        m_staff->next();
        QCOMPARE(edit->text(), QString("Name 2"));

        typeInto(edit, "Smith");
        QCOMPARE(m_staff->state(), Engine::DataSetState::Edit); // the first key starts the edit
        QCOMPARE(m_staff->fieldValue("Name").toString(), QString("Name 2")); // not yet handed over
        other->setFocus(); // leaving the edit hands the text to the field
        QCOMPARE(m_staff->fieldValue("Name").toString(), QString("Smith"));
        m_staff->post();
        // Moving away and back makes the edit show the row again from the table instead of keeping
        // its typed text.
        m_staff->first();
        m_staff->next();
        QCOMPARE(edit->text(), QString("Smith"));
    }

    // Typed text normally reaches the field when the focus leaves. Here the focus stays, so the
    // post has to go through the DataSource, which collects the pending text before the record is
    // posted.
    void pendingTypingGoesInWhenTheSourcePosts()
    {
        QWidget window;
        auto *edit = new DBLineEdit(&window);
        edit->bind(m_source.get(), "Name");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeInto(edit, "Jones");
        m_source->post(); // the navigator's post: edit keeps the focus
        // Browse shows that the record was really posted, not just that the field was filled.
        QCOMPARE(m_staff->state(), Engine::DataSetState::Browse);
        QCOMPARE(m_staff->fieldValue("Name").toString(), QString("Jones"));
    }

    // The focus has not left the edit, so "Oops" was never handed to the field and Escape can fall
    // back on the field's "Name 1".
    void escapeShowsTheStoredValue()
    {
        QWidget window;
        auto *edit = new DBLineEdit(&window);
        edit->bind(m_source.get(), "Name");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        typeInto(edit, "Oops");
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(edit->text(), QString("Name 1"));
    }

    // Either flag alone is enough to make the control read-only; only with both off can it be
    // edited.
    void readOnlyWhenTheFieldOrDataSetIs_data()
    {
        QTest::addColumn<bool>("dataSetReadOnly");
        QTest::addColumn<bool>("fieldReadOnly");
        QTest::addColumn<bool>("controlReadOnly");
        QTest::newRow("editable") << false << false << false;
        QTest::newRow("dataset read-only") << true << false << true;
        QTest::newRow("field read-only") << false << true << true;
    }
    void readOnlyWhenTheFieldOrDataSetIs()
    {
        QFETCH(bool, dataSetReadOnly);
        QFETCH(bool, fieldReadOnly);
        QFETCH(bool, controlReadOnly);
        // Both flags are set before bind, so this checks the state a control takes on when it is
        // bound, without a later change to tell it.
        m_staff->setReadOnly(dataSetReadOnly);
        m_staff->fieldByName("Name")->setReadOnly(fieldReadOnly);
        DBLineEdit edit;
        edit.bind(m_source.get(), "Name");
        edit.show();
        QCOMPARE(edit.isReadOnly(), controlReadOnly);
        typeInto(&edit, "x");
        // The first key starts an edit on the dataset exactly when the control is editable. A
        // read-only control must leave the dataset browsing.
        QCOMPARE(m_staff->isEditing(), !controlReadOnly);
        if (controlReadOnly)
            QCOMPARE(edit.text(), QString("Name 1"));
    }

    // A check box has no half-typed state to hold back, so a click changes the field with no focus
    // move. Row 1 starts out active, as 1 % 3 is not 0.
    void checkBoxWritesAtOnce()
    {
        DBCheckBox box("Active");
        box.bind(m_source.get(), "Active");
        box.show();
        QVERIFY(box.isChecked());
        QTest::mouseClick(&box, Qt::LeftButton);
        QCOMPARE(m_staff->fieldValue("Active").toBool(), false);
        QVERIFY(!box.isChecked());
        m_staff->post();
        m_staff->last(); // row 3 is inactive
        QVERIFY(!box.isChecked());
    }

    void checkBoxReadOnlyDoesNotToggle()
    {
        // The refusal has to come before the toggle: the box stays checked and no edit begins on
        // the dataset.
        m_staff->setReadOnly(true);
        DBCheckBox box;
        box.bind(m_source.get(), "Active");
        box.show();
        QTest::mouseClick(&box, Qt::LeftButton);
        QVERIFY(box.isChecked());
        QVERIFY(!m_staff->isEditing());
        // Without a binding the control behaves as an ordinary check box, so the read-only rule
        // must not apply to it.
        DBCheckBox unbound("Plain");
        unbound.click();
        QVERIFY(unbound.isChecked());
    }

    // Every way a person writes a date, read in the short-date format's order.
    void typedDatesReadEveryWay_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("refused");
        const QDate march(2024, 3, 1);
        QTest::newRow("slashes") << "dd/MM/yyyy" << "01/03/2024" << march << false;
        QTest::newRow("single digits") << "dd/MM/yyyy" << "1/3/2024" << march << false;
        // The short years in these rows show both centuries: 24 is read as 2024, while 85 further
        // down is read as 1985.
        QTest::newRow("dashes, short year") << "dd/MM/yyyy" << "1-3-24" << march << false;
        QTest::newRow("dots, blanks around") << "dd/MM/yyyy" << " 1.3.2024 " << march << false;
        QTest::newRow("blanks between") << "dd/MM/yyyy" << "1 3 2024" << march << false;
        QTest::newRow("eight digits") << "dd/MM/yyyy" << "01032024" << march << false;
        // Digits without separators are cut up in the format's order: 010324 is day 01, month 03,
        // year 24.
        QTest::newRow("six digits") << "dd/MM/yyyy" << "010324" << march << false;
        // The year comes from the reference date that the test passes in, which lies in 2026.
        QTest::newRow("no year: this year") << "dd/MM/yyyy" << "1/3" << QDate(2026, 3, 1) << false;
        QTest::newRow("last century") << "dd/MM/yyyy" << "01/03/85" << QDate(1985, 3, 1) << false;
        QTest::newRow("month first") << "MM/dd/yyyy" << "3/1/2024" << march << false;
        // The same eight-digit form follows a year-first format: 2024, 03, 01.
        QTest::newRow("year first, digits") << "yyyy-MM-dd" << "20240301" << march << false;
        // Blank input is not refused. It gives an optional that holds an invalid QDate, meaning no
        // date.
        QTest::newRow("empty: no date") << "dd/MM/yyyy" << "  " << QDate() << false;
        QTest::newRow("31 February") << "dd/MM/yyyy" << "31/02/2024" << QDate() << true;
        // The format's order is binding: 01/13 is day 1 of month 13 and is not read again as 13
        // January.
        QTest::newRow("month 13") << "dd/MM/yyyy" << "01/13/2024" << QDate() << true;
        QTest::newRow("three-digit year") << "dd/MM/yyyy" << "01/03/202" << QDate() << true;
        QTest::newRow("five digits") << "dd/MM/yyyy" << "01032" << QDate() << true;
        QTest::newRow("letters") << "dd/MM/yyyy" << "1 March" << QDate() << true;
        QTest::newRow("four parts") << "dd/MM/yyyy" << "1/3/20/24" << QDate() << true;
    }

    void typedDatesReadEveryWay()
    {
        QFETCH(QString, format);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        QFETCH(bool, refused);
        // The reference date is an argument, so the results do not depend on the day the test
        // runs. There are three outcomes: no value for refused text, an invalid date for blank
        // text and a valid date otherwise.
        const std::optional<QDate> read = typedDate(typed, format, QDate(2026, 12, 17));
        QCOMPARE(!read.has_value(), refused);
        if (read)
            QCOMPARE(*read, date);
    }

    // An emptied date box has to store null and show it again later. The plain line edit is there
    // to take the focus, which is what hands the empty date to the field.
    void dateEditHoldsNoDate()
    {
        QWidget window;
        auto *date = new DBDateEdit(&window);
        date->bind(m_source.get(), "Start");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Row 1 starts one day after 1 January 2020.
        QCOMPARE(date->selectedDate(), QDate(2020, 1, 2));
        QCOMPARE(date->text(), QString("02/01/2020"));
        date->setFocus();
        date->selectAll();
        QTest::keyClick(date, Qt::Key_Delete);
        QVERIFY(date->isEmptyDate());
        other->setFocus();
        QVERIFY(m_staff->fieldByName("Start")->isNull());
        m_staff->post();
        // Leaving the row and coming back shows that emptiness belongs to the record: row 2 shows
        // its own 3 January, and row 1 is empty again.
        m_staff->next();
        QCOMPARE(date->selectedDate(), QDate(2020, 1, 3));
        m_staff->prior();
        QVERIFY(date->isEmptyDate());
    }

    // What is typed is stored when the box is left; a date that cannot be is refused with the
    // field named, and the stored one shows again.
    void dateEditStoresTheTypedDate()
    {
        // Takes the dialogs raised during the test and keeps them in ui.dialogs, where the checks
        // below read them.
        ScriptedUiServices ui;
        QWidget window;
        auto *date = new DBDateEdit(&window);
        date->bind(m_source.get(), "Start");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The click lands near the left edge at half height, inside the text part of the box. Home
        // then puts the cursor before the first digit.
        QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(4, date->height() / 2));
        QTest::keyClick(date, Qt::Key_Home);
        QTest::keyClicks(date, "15062021"); // over the shown date, as a date mask takes it
        QCOMPARE(date->text(), QString("15/06/2021"));
        // Tab leaves the box, which is the moment the typed date is stored.
        QTest::keyClick(date, Qt::Key_Tab);
        QCOMPARE(m_staff->fieldByName("Start")->asDate(), QDate(2021, 6, 15));

        date->setFocus();
        // This time the whole text is replaced, separators included, which is a different way in
        // than typing digits over the shown date.
        date->selectAll();
        QTest::keyClicks(date, "31/02/2024");
        other->setFocus();
        // The refused date must change neither the field nor, once the focus has left, the text in
        // the box.
        QCOMPARE(m_staff->fieldByName("Start")->asDate(), QDate(2021, 6, 15));
        QCOMPARE(date->text(), QString("15/06/2021"));
        // Exactly one dialog means that the valid date before raised none and that the refusal was
        // reported once.
        QCOMPARE(ui.dialogs.size(), 1);
        QCOMPARE(ui.dialogs.first().kind, DialogKind::Error);
        QVERIFY2(ui.dialogs.first().text.contains("'31/02/2024' is not a valid date for Start"),
                 qPrintable(ui.dialogs.first().text));
    }

    // The calendar starts from the shown day (today on an empty box); Enter or a click stores
    // its day, Escape leaves the box as it was.
    void calendarChangesNothingUntilADateIsPicked()
    {
        // With today fixed at 6 May 2024, the day the calendar opens on for an empty box can be
        // compared exactly.
        Clock::setFixed(QDateTime(QDate(2024, 5, 6), QTime(9, 0)));
        // The staff row has a start date, so it is cleared and posted first to get an empty box.
        m_staff->edit();
        m_staff->fieldByName("Start")->clear();
        m_staff->post();
        QWidget window;
        auto *date = new DBDateEdit(&window);
        date->bind(m_source.get(), "Start");
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(date->isEmptyDate());
        // The calendar sits in a window of its own, and that window's visibility tells whether it
        // is dropped down.
        QWidget *calendar = date->calendarWidget()->window();
        // F4 goes to the date box, so the box gets the focus back before each opening. The call
        // returns only once the calendar is visible.
        const auto openCalendar = [&] {
            date->setFocus();
            QTest::keyClick(date, Qt::Key_F4);
            QTRY_VERIFY(calendar->isVisible());
        };

        openCalendar();
        QCOMPARE(date->calendarWidget()->selectedDate(), Clock::today());
        QVERIFY(date->isEmptyDate()); // the box shows nothing while nothing is stored
        QTest::keyClick(date->calendarWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
        QVERIFY(date->isEmptyDate());
        // Opening and escaping must not even start an edit, or the record would count as changed.
        QVERIFY(!m_staff->isEditing());

        openCalendar();
        // The key goes to whichever child of the calendar holds the focus, as a real key press
        // would.
        QTest::keyClick(date->calendarWidget()->focusWidget(), Qt::Key_Return); // the shown day, today
        QTRY_VERIFY(!calendar->isVisible());
        QCOMPARE(date->selectedDate(), QDate(2024, 5, 6));
        // Posting through the source hands over whatever the box still holds, so the field can be
        // compared without moving the focus.
        m_source->post();
        QCOMPARE(m_staff->fieldByName("Start")->asDate(), QDate(2024, 5, 6));

        openCalendar();
        QCOMPARE(date->calendarWidget()->selectedDate(), QDate(2024, 5, 6));
        // The signal is emitted directly, because the position of a day's cell depends on the
        // calendar's layout.
        emit date->calendarWidget()->clicked(QDate(2024, 5, 20)); // the user picks a day
        QTRY_VERIFY(!calendar->isVisible());
        m_source->post();
        QCOMPARE(m_staff->fieldByName("Start")->asDate(), QDate(2024, 5, 20));
        // An invalid date and time takes the fixed day away again, so it does not carry over into
        // later tests.
        Clock::setFixed(QDateTime());
    }

    void typedTimesReadEveryWay_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("time"); // invalid: empty; "refused" rows have refused set
        QTest::addColumn<bool>("refused");
        QTest::newRow("empty") << "  " << QTime() << false;
        QTest::newRow("shown form") << "9:30 AM" << QTime(9, 30) << false;
        QTest::newRow("afternoon") << "9:30 pm" << QTime(21, 30) << false;
        // Twelve is the special hour: 12 AM is hour 0, while 12 PM, in the next row, stays 12.
        QTest::newRow("midnight") << "12:00 AM" << QTime(0, 0) << false;
        QTest::newRow("noon") << "12 p" << QTime(12, 0) << false;
        QTest::newRow("24 hour") << "21:30" << QTime(21, 30) << false;
        // Four digits without a separator are two for the hour and two for the minutes, so 2130 is
        // 21:30.
        QTest::newRow("digits") << "2130" << QTime(21, 30) << false;
        QTest::newRow("seconds") << "07:05:09" << QTime(7, 5, 9) << false;
        QTest::newRow("no hour 25") << "25:00" << QTime() << true;
        // A 24-hour value with an AM or PM mark contradicts itself and is refused, although 21:30
        // without a mark is accepted.
        QTest::newRow("no 13 pm") << "13:00 pm" << QTime() << true;
        QTest::newRow("words") << "soon" << QTime() << true;
    }

    void typedTimesReadEveryWay()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, time);
        QFETCH(bool, refused);
        // typedTime can be called without a control. As with dates, no value means refused, and an
        // invalid time inside the optional means an empty box.
        const std::optional<QTime> read = DBTimeEdit::typedTime(typed);
        QCOMPARE(!read.has_value(), refused);
        if (read)
            QCOMPARE(*read, time);
    }

    // Up and Down step the shown time; leaving stores it, an emptied box stores no time and a
    // time that cannot be is refused with the stored one shown again.
    void timeEditStepsAndStores()
    {
        ScriptedUiServices ui;
        // The staff table has no time field, so the test makes its own. Table, source and window
        // are declared in this order so that they are destroyed in reverse, the controls first.
        Engine::MemTable table;
        table.addField(QStringLiteral("At"), Engine::FieldType::Time);
        table.open();
        table.append();
        table.fieldByName(QStringLiteral("At"))->setValue(QTime(9, 30));
        table.post();
        DataSource source(&table);
        QWidget window;
        auto *edit = new DBTimeEdit(&window);
        edit->bind(&source, QStringLiteral("At"));
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(edit->text(), QStringLiteral("9:30 AM"));
        edit->setFocus();
        // Two steps up and one down leave one step of five minutes: 9:30 becomes 9:35.
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Up);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(edit->text(), QStringLiteral("9:35 AM"));
        other->setFocus();
        QCOMPARE(table.fieldByName(QStringLiteral("At"))->value().toTime(), QTime(9, 35));
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("25:00"));
        other->setFocus();
        QCOMPARE(edit->text(), QStringLiteral("9:35 AM"));
        // The last dialog is looked at, so this check does not depend on how many were raised
        // before it.
        QCOMPARE(ui.dialogs.last().caption, QStringLiteral("Invalid Time"));
        edit->setFocus();
        edit->selectAll();
        // Deleting all the text differs from typing a wrong time: it is accepted and stores null.
        QTest::keyClick(edit, Qt::Key_Delete);
        other->setFocus();
        QVERIFY(table.fieldByName(QStringLiteral("At"))->isNull());
        table.post();
    }

    void numberEditStoresNullForEmptyText()
    {
        QWidget window;
        auto *number = new DBNumberEdit(&window);
        number->bind(m_source.get(), "Amount");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The stored 1.5 is shown with two decimals.
        QCOMPARE(number->text(), QString("1.50"));
        typeInto(number, "12.25");
        other->setFocus();
        // The scaled currency value counts ten-thousandths: 12.25 x 10000 = 122500. Comparing
        // integers avoids rounding.
        QCOMPARE(m_staff->fieldByName("Amount")->asCurrencyScaled(), qint64(122500));
        typeInto(number, "");
        // The call above typed nothing and only selected the text, so Backspace is what empties
        // the box.
        QTest::keyClick(number, Qt::Key_Backspace);
        other->setFocus();
        QVERIFY(m_staff->fieldByName("Amount")->isNull());
    }

    // The spin box works in two stages: a step puts the dataset into edit at once, but the new
    // value is compared in the field only after the focus has left.
    void spinEditWritesWhenLeft()
    {
        QWidget window;
        auto *spin = new DBSpinEdit(&window);
        spin->bind(m_source.get(), "Title");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Row 1 has title 1, so one step up gives the 2 expected below.
        QCOMPARE(spin->value(), 1);
        spin->setFocus();
        QTest::keyClick(spin, Qt::Key_Up);
        QVERIFY(m_staff->isEditing());
        other->setFocus();
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 2);
    }

    void pictureViewStoresJpeg()
    {
        Engine::MemTable pictures;
        pictures.addField("Photo", Engine::FieldType::Graphic);
        // Opened without any rows, which is the case in which setting a picture has to start a
        // record.
        pictures.open();
        DataSource source(&pictures);
        DBPictureView view;
        view.bind(&source, "Photo");
        // With nothing stored, the size text reads as zero instead of being empty.
        QCOMPARE(imageInfoText(view), QString("0Kb"));
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(Qt::red);
        QVERIFY(view.setImage(image)); // an empty table: the first record is started
        QCOMPARE(pictures.state(), Engine::DataSetState::Insert);
        QVERIFY(pictures.fieldByName("Photo")->asBytes().startsWith("\xFF\xD8")); // JPEG
        pictures.post();
        // The picture is still there after the post, with its full 40 by 30 pixels. Only the size
        // is compared, since JPEG does not keep pixel values exactly.
        QCOMPARE(view.image().size(), QSize(40, 30));
        // The record was posted above, so clearing has to start a new edit by itself before the
        // field can become null.
        QVERIFY(view.clearPicture());
        QVERIFY(pictures.fieldByName("Photo")->isNull());
    }

    void comboStoresTheItemValue()
    {
        DBComboBox combo;
        // Each item is the shown text and the stored value, parted by a tab: "Doctor" is shown and
        // 2 goes into the field.
        combo.setItemList({"Mister\t1", "Doctor\t2"});
        combo.bind(m_source.get(), "Title");
        combo.show();
        QCOMPARE(combo.currentText(), QString("Mister")); // row 1 has title 1
        // QComboBox sends activated for a user's choice, not for a change made by code, so the
        // test emits it to act as the user. Index 1 is "Doctor".
        emit combo.activated(1);
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 2);
        m_staff->post();
        m_staff->next(); // row 2 has title 2 too
        QCOMPARE(combo.currentText(), QString("Doctor"));
    }

    // The memo and the label share one field. The label must follow as soon as the memo hands its
    // text over, without waiting for a post.
    void memoAndLabel()
    {
        QWidget window;
        auto *memo = new DBMemo(&window);
        memo->bind(m_source.get(), "Notes");
        auto *label = new DBLabel(&window);
        label->bind(m_source.get(), "Notes");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        memo->setFocus();
        QTest::keyClicks(memo, "first line");
        other->setFocus();
        QCOMPARE(m_staff->fieldValue("Notes").toString(), QString("first line"));
        QCOMPARE(label->text(), QString("first line"));
    }

    // Braces mark groups in RTF, so typed ones must be escaped when stored and come back as plain
    // characters when shown.
    void richEditStoresRtfAndShowsItsText()
    {
        QWidget window;
        auto *rich = new DBRichEdit(&window);
        rich->bind(m_source.get(), "Notes");
        auto *other = new QLineEdit(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        rich->setFocus();
        QTest::keyClicks(rich, "Risk {high}");
        other->setFocus();
        const QString stored = m_staff->fieldValue("Notes").toString();
        QVERIFY(stored.startsWith("{\\rtf1"));
        QVERIFY(stored.contains("Risk \\{high\\}"));
        m_staff->post();
        // Going to row 2 and back makes the control load the stored RTF again, so the text
        // compared below has been through both writing and reading.
        m_staff->next();
        m_staff->prior();
        QCOMPARE(rich->toPlainText(), QString("Risk {high}"));
    }

    // A formatted document shown and stored again keeps its fonts, sizes, colours, styles,
    // indents, alignment and bullets; the writer's output reads back as the same model.
    void richEditKeepsTheFormatting()
    {
        // Three paragraphs cover the formats: a centred bold heading, an indented bullet with a
        // red italic word, and a justified line with underlined and struck-out text. RTF counts
        // font sizes in half points, so fs28 is 14 points.
        const QString original = QStringLiteral(
            "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}}"
            "{\\colortbl ;\\red255\\green0\\blue0;}"
            "\\pard\\qc\\f0\\fs28\\b Heading\\b0\\par"
            "\\pard\\li720\\fi-360{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}\\f1\\fs20 First \\cf1\\i red\\i0\\cf0  point\\par"
            "\\pard\\qj\\f0\\fs20\\ul under\\ulnone  and \\strike gone\\strike0\\par}");
        const QList<RtfReader::Paragraph> model = RtfReader::document(original);
        // The parsed models are compared, not the texts, because different RTF can describe the
        // same document.
        QCOMPARE(RtfReader::document(RtfWriter::fromDocument(model)), model);

        QWidget window;
        auto *rich = new DBRichEdit(&window);
        rich->bind(m_source.get(), "Notes");
        auto *other = new QLineEdit(&window);
        m_staff->edit();
        m_staff->fieldByName("Notes")->setAsString(original);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        rich->setFocus();
        // The cursor is moved to the end so that the typed character is appended. Typing also
        // makes the control write its whole document back when it is left, and that puts all the
        // formatting to the test.
        QTextCursor end(rich->document());
        end.movePosition(QTextCursor::End);
        rich->setTextCursor(end);
        QTest::keyClicks(rich, "!");
        other->setFocus();
        QList<RtfReader::Paragraph> expected = model;
        // Typed at the end, the character takes the format of the one before it.
        QList<RtfReader::Run> &lastRuns = expected.last().runs;
        // The character is expected in the next-to-last run, so the last paragraph has to parse
        // into at least two runs.
        lastRuns[lastRuns.size() - 2].text += QLatin1Char('!');
        QCOMPARE(RtfReader::document(m_staff->fieldValue("Notes").toString()), expected);
        // The edit begun in this test is dropped instead of posted.
        m_staff->cancel();
    }

    void lookupShowsTheDescriptionAndStoresTheKey()
    {
        auto titles = Fixtures::titles();
        DBLookupCombo lookup;
        lookup.setLookupDataSet(titles.get());
        // Code is the key matched with the staff row's Title. The display fields give the columns
        // of the list, the first of them also the text in the box.
        lookup.setLookupField("Code");
        lookup.setDisplayFields({"DescriptionLong", "DescriptionShort"});
        lookup.bind(m_source.get(), "Title");
        lookup.show();
        QCOMPARE(lookup.currentText(), QString("Mister"));
        QCOMPARE(lookup.model()->columnCount(), 2);
        // The text is matched without regard to case, and the box then shows the entry as the list
        // spells it.
        lookup.commitText("doctor"); // any case
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 2);
        QCOMPARE(lookup.currentText(), QString("Doctor"));
        QCOMPARE(titles->recNo(), 1); // reading the list did not move the lookup table
    }

    // A combo that reads its list on demand has nothing to complete or drop down before the
    // first read; after it, typing completes inline and the list shows the titles asked for.
    void lookupOnDemandCompletesOnceTheListIsRead()
    {
        auto titles = Fixtures::titles();
        DBLookupCombo lookup;
        lookup.setReadOnDemand(true);
        lookup.setShowTitles(true);
        lookup.setLookupDataSet(titles.get());
        // Each entry holds a field name, a number and a heading, parted by tabs. The headings
        // replace the field names in the list, as the check for "Short" shows.
        lookup.setSelectedColumns({"DescriptionLong\t20\tTitle", "DescriptionShort\t5\tShort"});
        lookup.bind(m_source.get(), "Title");
        lookup.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lookup));
        QCOMPARE(lookup.currentText(), QString("Mister"));
        // The box already shows "Mister" while the list is still empty, so the current description
        // must not depend on the list having been read.
        QCOMPARE(lookup.count(), 0);
        QVERIFY(!lookup.view()->horizontalHeader()->isHidden()); // asked for before the list exists
        lookup.showPopup();
        QCOMPARE(lookup.count(), 2);
        QTableView *list = lookup.view();
        // QComboBox::view is not virtual, so a call through the base class could return a
        // different view. Both have to give the same one.
        QCOMPARE(static_cast<QComboBox &>(lookup).view(), list);
        QCOMPARE(list->model()->headerData(1, Qt::Horizontal).toString(), QString("Short"));
        lookup.hidePopup();
        // "Doc" fits only one entry, so it is completed to "Doctor" in the box. Return then
        // accepts it and stores key 2.
        typeInto(lookup.lineEdit(), "Doc");
        QCOMPARE(lookup.lineEdit()->text(), QString("Doctor"));
        QTest::keyClick(lookup.lineEdit(), Qt::Key_Return);
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 2);
    }

    // The drop-down's titles are the fields' captions as they are when it drops down: a label
    // given after the combo was set up shows, and a field without one reads as words.
    void lookupTitlesFollowTheLabels()
    {
        auto titles = Fixtures::titles();
        DBLookupCombo lookup;
        lookup.setShowTitles(true);
        lookup.setLookupDataSet(titles.get());
        lookup.setDisplayFields({"DescriptionLong", "DescriptionShort"});
        lookup.bind(m_source.get(), "Title");
        lookup.show();
        // The list is dropped down once before the label changes, so that the second time has
        // headings from before to replace.
        lookup.showPopup();
        lookup.hidePopup();
        // Without a label the field name is split at its capitals: "DescriptionLong" reads
        // "Description Long".
        QCOMPARE(lookup.view()->model()->headerData(0, Qt::Horizontal).toString(), QString("Description Long"));
        titles->fieldByName("DescriptionLong")->setDisplayLabel("Title");
        lookup.showPopup();
        QCOMPARE(lookup.view()->model()->headerData(0, Qt::Horizontal).toString(), QString("Title"));
        // The second field got no label, so its heading still comes from its name.
        QCOMPARE(lookup.view()->model()->headerData(1, Qt::Horizontal).toString(), QString("Description Short"));
        lookup.hidePopup();
    }

    // A text that is not in the list raises notInList, and the receiver decides through the accept
    // pointer. On a refusal both the box and the field go back to what they held.
    void lookupNotInListRefused()
    {
        auto titles = Fixtures::titles();
        DBLookupCombo lookup;
        lookup.setLookupDataSet(titles.get());
        lookup.setDisplayFields({"DescriptionLong"});
        lookup.bind(m_source.get(), "Title");
        lookup.show();
        QStringList asked;
        connect(&lookup, &DBLookupCombo::notInList, this, [&](const QString &text, bool *accept) {
            asked << text;
            *accept = false;
        });
        lookup.commitText("Professor");
        // One entry means that the question was put once for the one commit.
        QCOMPARE(asked, QStringList{"Professor"});
        QCOMPARE(lookup.currentText(), QString("Mister"));
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 1);
    }

    void lookupNotInListAcceptedPicksTheNewEntry()
    {
        auto titles = Fixtures::titles();
        DBLookupCombo lookup;
        lookup.setLookupDataSet(titles.get());
        lookup.setDisplayFields({"DescriptionLong"});
        lookup.bind(m_source.get(), "Title");
        lookup.show();
        // The receiver adds the missing record itself before it accepts. The combo then has to
        // find the entry in the changed table and store its key.
        connect(&lookup, &DBLookupCombo::notInList, this, [&](const QString &text, bool *accept) {
            titles->append();
            // Codes 1 and 2 are taken by the fixture's rows, so 3 marks the new entry clearly.
            titles->fieldByName("Code")->setValue(3);
            titles->fieldByName("DescriptionLong")->setValue(text);
            titles->post();
            *accept = true;
        });
        // The text is typed and accepted with Return here, so the path from the keyboard to
        // notInList is covered as well, not just commitText.
        QWidget *edit = lookup.lineEdit();
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, "Professor");
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(m_staff->fieldValue("Title").toInt(), 3);
        QCOMPARE(lookup.currentText(), QString("Professor"));
    }

    void labelsTakeTheUserAliases()
    {
        // The cells are table, field, user alias, field alias and mapped field. Code has no alias
        // of its own but maps to Name, so it should take that row's "Full name".
        auto dictionary = Fixtures::fieldDictionary({{"Staff", "Name", "Full name", "Name", ""},
                                                     {"Staff", "Code", "", "", "Name"}});
        // The dictionary knows the table as "Staff", while the dataset is named "TStaff". The
        // resolver gives the name that the dictionary rows use.
        setTableNameResolver([](const Engine::DataSet &) { return QStringLiteral("Staff"); });
        QWidget form;
        auto *name = new DBLineEdit(&form);
        name->bind(m_source.get(), "Name");
        auto *code = new DBLineEdit(&form);
        code->bind(m_source.get(), "Code");
        auto *nameLabel = new QLabel("Name", &form);
        // The buddy ties a label to its control, and the control's binding leads on to the field.
        nameLabel->setBuddy(name);
        auto *codeLabel = new QLabel("Code", &form);
        codeLabel->setBuddy(code);
        assignFieldAliases(&form, dictionary.get()); // aliases off: nothing changes
        QCOMPARE(nameLabel->text(), QString("Name"));
        setFieldAliasesEnabled(true);
        assignFieldAliases(&form, dictionary.get());
        QCOMPARE(nameLabel->text(), QString("Full name"));
        QCOMPARE(codeLabel->text(), QString("Full name")); // through its mapped field
        // The alias switch and the resolver are shared by the whole process, so both are set back
        // for the tests that follow.
        setFieldAliasesEnabled(false);
        setTableNameResolver({});
    }

    // The buttons follow the cursor: on row 1 there is nothing before it, on row 3 nothing after
    // it, and the enabled state has to change with each move.
    void navigatorMovesAndEnablesItsButtons()
    {
        RecordNavigator navigator;
        navigator.setDataSource(m_source.get());
        QVERIFY(!navigator.button(RecordNavigator::First)->isEnabled());
        QVERIFY(navigator.button(RecordNavigator::Next)->isEnabled());
        navigator.press(RecordNavigator::Last);
        QCOMPARE(m_staff->recNo(), 3);
        QVERIFY(!navigator.button(RecordNavigator::Next)->isEnabled());
        QVERIFY(navigator.button(RecordNavigator::Prior)->isEnabled());
        QSignalSpy clicks(&navigator, &RecordNavigator::clicked);
        // While actions are suppressed, a press still sends clicked but leaves the dataset alone,
        // so a screen can do the move its own way.
        navigator.setSuppressAction(true);
        navigator.press(RecordNavigator::First);
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(m_staff->recNo(), 3); // the screen does the work
        navigator.setSuppressAction(false);
        navigator.press(RecordNavigator::Delete);
        // The cursor was on row 3, so the delete takes that row and leaves two.
        QCOMPARE(m_staff->recordCount(), 2);
        navigator.press(RecordNavigator::Insert);
        QCOMPARE(m_staff->state(), Engine::DataSetState::Insert);
        // A record still being inserted is not stored yet, so there is nothing to delete.
        QVERIFY(!navigator.button(RecordNavigator::Delete)->isEnabled());
    }
};

// Supplies main with an application object and runs the private slots as tests. The class is
// declared in a source file, so its moc output has to be included below it.
QTEST_MAIN(TestDataControls)
#include "tst_datacontrols.moc"
