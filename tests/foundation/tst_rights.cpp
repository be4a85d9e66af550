/*
 * Checks how a user's rights, held as one text with a character per position, are read, written
 * and mapped to screens, tabs and captions. rightsWith() builds a text in which just the named
 * positions are granted. Tests put such a text into the shared UserRights value, which
 * Custom::HasRight and the two user accessors read, and cleanup() empties it so that no test
 * inherits rights from another. The page tests pin positions and captions, because a stored text
 * has meaning only through its positions: a shifted number would turn one right into another.
 */
#include "foundation/Rights.h"
#include "foundation/neighbours/AdministrationServices.h"

#include <QSet>
#include <QTest>

namespace {

// Starts with every right refused, so a test fails if the code looks at a position other than
// those listed. Positions count from 0.
QString rightsWith(std::initializer_list<int> granted)
{
    QString rights = Rights::all(false);
    for (int position : granted)
        Rights::set(rights, position, true);
    return rights;
}

} // namespace

class TestRights : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { AdministrationServices::values().UserRights.clear(); }

    void hasRight_data()
    {
        QTest::addColumn<QString>("rights");
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("expected");

        // The granted positions follow from screen and tab. Viewing screen s is s - 1 (7 gives 6)
        // and changing it is 14 + s (2 gives 16). Viewing tab t is 19 + 10s + t, and changing it
        // is 169 + 10s + t: screen 2, tab 8 gives 197. A tab needs its screen's right as well.
        QTest::newRow("change tab needs screen and tab") << rightsWith({16, 197}) << 2 << 8 << 1 << true;
        QTest::newRow("change tab without tab right") << rightsWith({16}) << 2 << 8 << 1 << false;
        QTest::newRow("change tab without screen right") << rightsWith({197}) << 2 << 8 << 1 << false;
        QTest::newRow("view screen alone") << rightsWith({6}) << 7 << 0 << 0 << true;
        QTest::newRow("view is not change") << rightsWith({6}) << 7 << 0 << 1 << false;
        QTest::newRow("view tab") << rightsWith({6, 19 + 70 + 3}) << 7 << 3 << 0 << true;
        QTest::newRow("negative tab tests the screen") << rightsWith({6}) << 7 << -1 << 0 << true;
        QTest::newRow("screen 15 change tab 10") << rightsWith({29, 329}) << 15 << 10 << 1 << true;
        // In this and the next three rows everything is granted, so only the range checks on
        // screen, tab and mode can refuse.
        QTest::newRow("screen 16 is no screen") << Rights::all(true) << 16 << 0 << 0 << false;
        QTest::newRow("screen 0 is no screen") << Rights::all(true) << 0 << 0 << 0 << false;
        QTest::newRow("tab 11 is no tab") << Rights::all(true) << 2 << 11 << 0 << false;
        QTest::newRow("unknown mode") << Rights::all(true) << 2 << 0 << 2 << false;
        // Viewing screen 2 is position 1, just past the end of this one-character text.
        QTest::newRow("short text reads N") << QStringLiteral("Y") << 2 << 0 << 0 << false;
        QTest::newRow("lower-case y refuses") << QString(Rights::Length, QLatin1Char('y')) << 1 << 0 << 0 << false;
        QTest::newRow("empty store") << QString() << 1 << 0 << 0 << false;
    }

    void hasRight()
    {
        QFETCH(QString, rights);
        QFETCH(int, screen);
        QFETCH(int, tab);
        QFETCH(int, mode);
        QFETCH(bool, expected);
        AdministrationServices::values().UserRights = rights;
        QCOMPARE(Custom::HasRight(screen, tab, mode), expected);
    }

    void storeAndAccessor()
    {
        QCOMPARE(Rights::padded(QStringLiteral("YY")),
                 QStringLiteral("YY") + QString(Rights::Length - 2, QLatin1Char('N')));
        // Padding also cuts: 600 characters come back as Length.
        QCOMPARE(Rights::padded(QString(600, QLatin1Char('Y'))).size(), Rights::Length);

        QString rights;
        // Setting a right in an empty text first fills it to full length. WebPassword is 570, the
        // last position, so its neighbour 569 must stay refused.
        Rights::set(rights, Rights::WebPassword, true);
        QCOMPARE(rights.size(), Rights::Length);
        QVERIFY(Rights::granted(rights, 570));
        QVERIFY(!Rights::granted(rights, 569));
        Rights::set(rights, Rights::Length, true); // past the end: ignored, nothing grows
        QCOMPARE(rights.size(), Rights::Length);
        // Reading outside the text, or finding a character other than Y, means refused.
        QVERIFY(!Rights::granted(rights, -1));
        QVERIFY(!Rights::granted(QStringLiteral("?"), 0));

        // The 1-based reader of the older numbering reads the same characters.
        AdministrationServices::values().UserRights = rightsWith({Rights::AddToDropdownLists});
        // Position 558 is item 559 for this reader, whereas Rights::user() counts from 0.
        QVERIFY(AdministrationServices::UserRight(559));
        QVERIFY(!AdministrationServices::UserRight(558));
        QVERIFY(Rights::user(558));
    }

    void pages_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("firstCaption");
        QTest::addColumn<QString>("lastCaption");
        // The range runs from first to first + count - 1, here 330 to 343.
        QTest::newRow("reports") << int(Rights::Page::Reports) << 330 << 14 << "General" << "Position";
        QTest::newRow("processes") << int(Rights::Page::Processes) << 350 << 6
                                   << "Add Unlinked Payroll Employees" << "Smart Import Facility";
        QTest::newRow("option groups") << int(Rights::Page::OptionGroups) << 380 << 4 << "Application" << "Processes";
        QTest::newRow("tools") << int(Rights::Page::Tools) << 559 << 10 << "General Codes" << "Email Defaults";
    }

    // The listed pages map their n-th item to the n-th position of their range.
    void pages()
    {
        QFETCH(int, page);
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(QString, firstCaption);
        QFETCH(QString, lastCaption);
        const QList<Rights::Right> rights = Rights::onPage(Rights::Page(page));
        QCOMPARE(rights.size(), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(rights.at(i).position, first + i);
        QCOMPARE(Rights::caption(first), firstCaption);
        QCOMPARE(Rights::caption(first + count - 1), lastCaption);
    }

    // Unlike the other pages this one has gaps, so its positions are listed one by one: 548 is
    // left out and has no caption, and 559 to 568 belong to the tools page, after which 570
    // follows.
    void generalPage()
    {
        const QList<Rights::Right> rights = Rights::onPage(Rights::Page::General);
        QList<int> positions;
        for (const Rights::Right &right : rights)
            positions.append(right.position);
        QCOMPARE(positions, (QList<int>{545, 546, 547, 549, 550, 551, 552, 553, 554, 555, 556, 557, 558, 570}));
        QCOMPARE(Rights::caption(Rights::AccessToProduct), QStringLiteral("Access To Product Allowed?"));
        QCOMPARE(Rights::caption(Rights::AddToDropdownLists), QStringLiteral("Add item to dropdown lists?"));
        QVERIFY(Rights::caption(548).isEmpty());
        QCOMPARE(Rights::optionPageOfScreen(2), 412);
        QCOMPARE(Rights::optionPage(2, 0), Rights::OptionPageFormatting);
    }
};

// Only texts and numbers are tested, so no GUI application is needed.
QTEST_GUILESS_MAIN(TestRights)
#include "tst_rights.moc"
