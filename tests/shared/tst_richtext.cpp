/*
 * Checks two separate ways of treating rich text. RTFToPlainText() is a filter that works with the
 * keyword list behind IsRTFKeyword(), and its result still contains control words and braces.
 * RtfReader::plainText() interprets the markup and returns the text a reader would see. The rows
 * also fix what comes out of damaged input, where the reader keeps what it can and raises no
 * error.
 */
#include "shared/RtfKeywords.h"
#include "shared/RtfReader.h"

#include <QTest>

using namespace TovrinCommonShare;

class TestRichText : public QObject
{
    Q_OBJECT
private slots:
    void keywords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("known");
        QTest::newRow("first list") << "ansi" << true;
        QTest::newRow("last list") << "zwnj" << true;
        QTest::newRow("upper case word is lowered") << "PAR" << true;
        QTest::newRow("unknown") << "highlight" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("lower-case i is not listed") << "i" << false;
        QTest::newRow("part of a keyword") << "colort" << false;
    }
    void keywords()
    {
        QFETCH(QString, word);
        QFETCH(bool, known);
        QCOMPARE(IsRTFKeyword(word), known);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filtered");
        QTest::newRow("document") << "{\\rtf1\\ansi\\deff0 Hello\\par World}" << "{\\rtf1\\deff0 Hello\\par World}";
        // "i" is not in the keyword list, so the switch goes together with the word after it; the
        // blank between them and the listed \par remain.
        QTest::newRow("italic switch is dropped with its text") << "{\\i Word\\par}" << "{ \\par}";
        // Only letters are dropped with an unknown word: the digit 1, the line break and the
        // braces all stay in the result.
        QTest::newRow("unknown word keeps braces and line breaks")
            << "{\\highlight1 a\r\nb}\\par x" << "{1\r\n}\\par x";
        QTest::newRow("leading letters before the first backslash count as a word")
            << "ab{c\\par d" << "{\\par d";
        QTest::newRow("bare control word at the end adds nothing") << "{x\\pard" << "{";
        QTest::newRow("no backslash") << "{plain}" << "{}";
        QTest::newRow("a group of keywords") << "{\\rtf1\\par x}" << "{\\rtf1\\par x}";
        QTest::newRow("text starting with a control word") << "\\rtf1\\par x}" << "\\rtf1\\par x}";
    }
    void filter()
    {
        QFETCH(QString, text);
        QFETCH(QString, filtered);
        QCOMPARE(RTFToPlainText(text), filtered);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("rtf");
        QTest::addColumn<QString>("plain");
        // The font and colour tables add nothing to the text. A \par between paragraphs becomes a
        // line feed, but the one at the very end leaves none behind.
        QTest::newRow("paragraphs")
            << "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
               "\\pard\\f0\\fs20 Hello \\b bold\\b0\\par World\\par}"
            << "Hello bold\nWorld";
        // A hex escape is a byte in the Western Windows code page: E9 is é, and 80 is the euro
        // sign, which plain Latin-1 would not give.
        QTest::newRow("escapes and code page") << "{\\rtf1\\ansi Caf\\'e9 \\{x\\} \\\\ \\'80}" << "Café {x} \\ €";
        QTest::newRow("unicode with stand-in") << "{\\rtf1\\uc1 \\u8212?x\\u-4064?}" << QString::fromUtf8("\u2014x\uf020");
        QTest::newRow("tab and line") << "{\\rtf1 a\\tab b\\line c}" << "a\tb\nc";
        QTest::newRow("optional destination skipped") << "{\\rtf1 a{\\*\\generator Writer;}b}" << "ab";
        // The instruction part is an optional destination and is left out; only the text of the
        // result group is shown.
        QTest::newRow("field shows its result")
            << "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}" << "link";
        QTest::newRow("picture skipped") << "{\\rtf1 a{\\pict\\pngblip 89504e47}b}" << "ab";
        // \bin3 announces three raw characters after the blank, "xyz". They must be stepped over
        // by count, since binary data may contain braces or backslashes.
        QTest::newRow("binary skipped") << "{\\rtf1 a{\\*\\blob\\bin3 xyz}b}" << "ab";
        QTest::newRow("not rich text") << "just text\nlines" << "just text\nlines";
        // Damaged memos give the text that can be read.
        QTest::newRow("binary count beyond the text") << "{\\rtf1 abc\\bin2147483647 x}" << "abc";
        // The count does not fit an int. It must still act as "more than there is" and swallow the
        // rest, not wrap round to a small or negative number.
        QTest::newRow("binary count beyond an int") << "{\\rtf1 abc\\bin99999999999999999999 x}" << "abc";
        // 66 is "B". The skip count then runs past the end of the text, so "xyz" and the closing
        // brace go and the reader stops there.
        QTest::newRow("unicode skip beyond the text") << "{\\rtf1 a\\uc2147483647\\u66 xyz}" << "aB";
        QTest::newRow("unicode beyond 16 bits") << "{\\rtf1 a\\u99999999999?b}" << QString::fromUtf8("a\uFFFDb");
        QTest::newRow("cut hex escape") << "{\\rtf1 a\\'e" << "a";
        // "-1" is not two hex digits, though a lenient number parser would accept it. The escape
        // itself is dropped and its characters stay as text.
        QTest::newRow("hex escape with a sign") << "{\\rtf1 a\\'-1b}" << "a-1b";
    }
    void plainText()
    {
        QFETCH(QString, rtf);
        QFETCH(QString, plain);
        QCOMPARE(RtfReader::plainText(rtf), plain);
    }
};

QTEST_GUILESS_MAIN(TestRichText)
#include "tst_richtext.moc"
