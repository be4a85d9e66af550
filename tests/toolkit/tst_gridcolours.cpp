/*
 * Checks how GridColours turns a comma-separated text of eight colours into its fields and back,
 * and which colour a row gets. Each case builds its own object, loads a text and compares the
 * accessors with literal colours. The highlight comes first in the text, then row 1 and row 2, and
 * the report row comes eighth.
 */
#include "toolkit/GridColours.h"

#include "engine/Errors.h"

#include <QTest>

using Toolkit::GridColours;

class TestGridColours : public QObject
{
    Q_OBJECT
private slots:
    void emptyTextGivesDefaults()
    {
        GridColours colours;
        // Black in every slot first, so the comparisons pass only if the empty text really writes
        // the defaults over it.
        colours.colours.fill(Qt::black);
        colours.load(QString());
        QCOMPARE(colours.gridHighlight(), QColor(193, 163, 163));
        QCOMPARE(colours.gridRow1(), QColor(230, 230, 230));
        QCOMPARE(colours.gridRow2(), QColor(255, 255, 255));
        QCOMPARE(colours.gridRowSelected(), QColor(237, 211, 211));
        QCOMPARE(colours.error(), QColor(239, 147, 147));
        QCOMPARE(colours.disabled(), QColor(255, 244, 244));
        QCOMPARE(colours.shared(), QColor(255, 255, 228));
        QCOMPARE(colours.reportRow(), QColor(187, 187, 187));
        QCOMPARE(colours.fixedGrey, QColor(187, 187, 187));
    }

    void resetIgnoresTheText()
    {
        GridColours colours;
        // Eight readable reds are given, yet the true argument makes row 1 come out as its
        // default.
        colours.load("clRed,clRed,clRed,clRed,clRed,clRed,clRed,clRed", true);
        QCOMPARE(colours.gridRow1(), QColor(230, 230, 230));
    }

    void namesAndNumbers()
    {
        GridColours colours;
        // $00BBGGRR: blue in the high byte.
        colours.load("clRed,$00FF0000,255,clWhite,clBlack,clYellow,clAqua,clGray");
        QCOMPARE(colours.gridHighlight(), QColor(255, 0, 0));
        QCOMPARE(colours.gridRow1(), QColor(0, 0, 255));
        // A plain 255 is $000000FF, so only the low byte is set, and that byte is red.
        QCOMPARE(colours.gridRow2(), QColor(255, 0, 0));
        QCOMPARE(colours.reportRow(), QColor(128, 128, 128));
        GridColours again;
        again.load(colours.toText());
        QCOMPARE(again.colours, colours.colours);
    }

    void missingOrBadEighthTakesItsDefault_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("missing") << "clRed,clRed,clRed,clRed,clRed,clRed,clRed";
        // An unreadable eighth colour is no error, unlike one among the first seven.
        QTest::newRow("unreadable") << "clRed,clRed,clRed,clRed,clRed,clRed,clRed,notacolour";
    }
    void missingOrBadEighthTakesItsDefault()
    {
        QFETCH(QString, text);
        GridColours colours;
        colours.load(text);
        QCOMPARE(colours.shared(), QColor(255, 0, 0));
        QCOMPARE(colours.reportRow(), QColor(187, 187, 187));
    }

    void badColourInTheFirstSevenThrowsWithEarlierOnesSet()
    {
        GridColours colours;
        // Colours are stored one by one from the left: red and blue are already in place when
        // "bogus" throws, so whoever catches this holds a partly loaded object.
        QVERIFY_THROWS_EXCEPTION(Engine::ConversionError, colours.load("clRed,clBlue,bogus,clRed"));
        QCOMPARE(colours.gridHighlight(), QColor(255, 0, 0));
        QCOMPARE(colours.gridRow1(), QColor(0, 0, 255));
        QCOMPARE(colours.gridRow2(), QColor(255, 255, 255)); // untouched default
    }

    void alternateRows()
    {
        const GridColours colours;
        // All records loaded: by index. Not loaded: by record number, record 1 in row-2 colour.
        QCOMPARE(colours.alternateRow(0, true), colours.gridRow1());
        QCOMPARE(colours.alternateRow(1, true), colours.gridRow2());
        QCOMPARE(colours.alternateRow(0, false), colours.gridRow2());
        QCOMPARE(colours.alternateRow(1, false), colours.gridRow1());
    }
};

QTEST_MAIN(TestGridColours)
#include "tst_gridcolours.moc"
