// The small screen tools: the quick login of a new employee (its refusals, the template group,
// the random password stored as its hash), the quick position choice, the calendar and the
// picture combo box.

#include "HrFixture.h"
#include "TestBackend.h"

#include "engine/Field.h"
#include "platform/Clock.h"
#include "screens/utilities/TFCalendar.h"
#include "screens/utilities/TFQuickDialogs.h"
#include "screens/utilities/TPictureComboBox.h"
#include "shared/PasswordHash.h"
#include "shared/ShareState.h"
#include "shared/TtvnDBISAMTable.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QTest>

// Exercises four small dialogs and controls through their own accessors and handlers, without a
// modal loop. A fixture built before each test and dropped after it supplies the stored rows, so
// that a login created by one test is not met by the next. The login tests hand the dialog two
// cursors on the User table, one for users and one for groups, and then check what was stored. The
// combo box is tested by painting an item into an image and sampling its pixels.
class TestScreenTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { PS_REQUIRE_BACKEND(); }

    void init()
    {
        m_fixture = std::make_unique<HrFixture>();
        ShareState::instance().ProductCode = QStringLiteral("HR");
        // Groups are rows of the same User table, marked by type G, so a new user's code can
        // collide with a group's as well as with a user's.
        m_fixture->addRow("User", {{"Code", "SAFETY"}, {"Type", "G"}, {"HRSecurity", "NNN"}});
    }

    void cleanup() { m_fixture.reset(); }

    void quickLoginRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "  " << "User Id is blank.  Please choose a unique User Id";
        QTest::newRow("a user in other case") << "jsmith" << "There is already a user by that name.  Please choose another";
        QTest::newRow("a group's code") << "Safety" << "There is already a user by that name.  Please choose another";
        // This code is free, so the checks get as far as the template group, which this test has
        // not stored.
        QTest::newRow("no template group") << "NEWBIE" << "The login template group \" none\" is missing, so no login can be created";
    }

    void quickLoginRefusals()
    {
        QFETCH(QString, code);
        QFETCH(QString, message);
        auto users = m_fixture->newCursor(QStringLiteral("User"));
        auto groups = m_fixture->newCursor(QStringLiteral("User"));
        const int before = users->recordCount();
        TFQuickLoginSetup dialog(*users, *groups);
        dialog.loginId()->setText(code);
        // A password is given, so that a refusal can be due to the code or the template group
        // alone.
        dialog.password()->setText(QStringLiteral("SECRET"));
        QVERIFY(!dialog.btnOKClick());
        QCOMPARE(dialog.note()->text(), message);
        QCOMPARE(users->recordCount(), before);
    }

    void quickLoginWithARandomPassword()
    {
        // The group the new login is made from: its HRSecurity, ViewWhich and LinkedFlag have to
        // turn up in the user's row below.
        m_fixture->addRow("User", {{"Code", TFQuickLoginSetup::TemplateGroup}, {"Type", "G"}, {"HRSecurity", "YNY"},
                                   {"ViewWhich", 4}, {"LinkedFlag", true}});
        auto users = m_fixture->newCursor(QStringLiteral("User"));
        auto groups = m_fixture->newCursor(QStringLiteral("User"));
        TFQuickLoginSetup dialog(*users, *groups);
        dialog.SetContactCode(HrFixture::ContactNguyen);
        // Blanks and case are put right on saving: this is stored as TNGUYEN.
        dialog.loginId()->setText(QStringLiteral(" tnguyen "));
        dialog.randomPassword()->setChecked(true);
        // The clear password is taken from the box now, since the table keeps its hash and the
        // check below needs both.
        const QString password = dialog.password()->text();
        QVERIFY(!dialog.password()->isEnabled());
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Z]{6}$")).match(password).hasMatch());
        QVERIFY(dialog.btnOKClick());

        auto stored = m_fixture->newCursor(QStringLiteral("User"));
        QVERIFY(stored->locate(QStringLiteral("Code"), QStringLiteral("TNGUYEN")));
        const QString hash = stored->fieldByName(QStringLiteral("Password"))->asString();
        QVERIFY(PasswordHash::isHash(hash));
        QVERIFY(PasswordHash::verify(hash, password));
        QCOMPARE(stored->fieldByName(QStringLiteral("ParentCode"))->asString(), TFQuickLoginSetup::TemplateGroup);
        QCOMPARE(stored->fieldByName(QStringLiteral("Type"))->asString(), QStringLiteral("U"));
        QCOMPARE(stored->fieldByName(QStringLiteral("ContactCode"))->asInteger(), HrFixture::ContactNguyen);
        QCOMPARE(stored->fieldByName(QStringLiteral("ViewWhich"))->asInteger(), 4);
        QVERIFY(stored->fieldByName(QStringLiteral("HRSecurity"))->asString().startsWith(QStringLiteral("YNY")));
        QVERIFY(!stored->fieldByName(QStringLiteral("GroupFlag"))->asBoolean());
        QVERIFY(stored->fieldByName(QStringLiteral("LinkedFlag"))->asBoolean());
        dialog.randomPassword()->setChecked(false);
        QVERIFY(dialog.password()->isEnabled());
    }

    void quickPositionChoice()
    {
        auto positions = m_fixture->newCursor(QStringLiteral("Position"));
        TFQuickPos dialog(*positions);
        // The list has one entry more than the table has positions, and before a choice the chosen
        // code is 0.
        QCOMPARE(dialog.positionLookup()->count(), positions->recordCount() + 1);
        QCOMPARE(dialog.chosenPosition(), 0);
        // findData gives -1 for an unknown code and 0 is the first entry, so a real position is
        // expected above 0.
        const int line = dialog.positionLookup()->findData(HrFixture::LineSupervisor);
        QVERIFY(line > 0);
        dialog.positionLookup()->setCurrentIndex(line);
        QCOMPARE(dialog.chosenPosition(), HrFixture::LineSupervisor);
    }

    void calendarOnToday()
    {
        TFCalendar calendar;
        QCOMPARE(calendar.windowTitle(), QStringLiteral("Calendar"));
        QCOMPARE(calendar.size(), QSize(727, 439));
        QCOMPARE(calendar.calendar()->selectedDate(), Clock::today());
        QCOMPARE(calendar.calendar()->selectionMode(), QCalendarWidget::NoSelection);
    }

    void pictureComboBoxItems()
    {
        TPictureComboBox box;
        QPixmap red(32, 32), blue(32, 32);
        red.fill(Qt::red);
        blue.fill(Qt::blue);
        box.setImageList({red, blue});
        // The 32 pixel pictures get 2 pixels above and 2 below: 32 + 4 = 36.
        QCOMPARE(box.itemHeight(), 36);
        // The number behind the bar is the image index, counted from 0, so 1 is the blue picture;
        // an item without a bar takes 0.
        box.addPictureItem(QStringLiteral("Hazards|1"));
        box.addPictureItem(QStringLiteral("Plain"));
        QCOMPARE(box.itemText(0), QStringLiteral("Hazards"));
        QCOMPARE(box.imageIndex(0), 1);
        QCOMPARE(box.itemText(1), QStringLiteral("Plain"));
        QCOMPARE(box.imageIndex(1), 0);
        QCOMPARE(box.backgroundColour(), QColor(Qt::green));
        QImage canvas(200, 36, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            // The painter has to end before the pixels are read, hence its own block.
            QPainter painter(&canvas);
            box.drawItem(painter, canvas.rect(), 0, false);
        }
        QCOMPARE(canvas.pixelColor(10, 10), QColor(Qt::blue)); // the picture, 2 below the top
        QCOMPARE(canvas.pixelColor(10, 1), QColor(Qt::green)); // the background above it
        // The canvas started white, so green this far right shows that the background reaches well
        // beyond the picture.
        QCOMPARE(canvas.pixelColor(190, 30), QColor(Qt::green));
    }

private:
    std::unique_ptr<HrFixture> m_fixture;
};

QTEST_MAIN(TestScreenTools)
#include "tst_screentools.moc"
