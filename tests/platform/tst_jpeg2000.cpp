// The JPEG 2000 codec: grey, colour and colour with alpha, of sizes no resolution level divides
// evenly, come back sample for sample from both the file format and the bare codestream; data
// that is no JPEG 2000, or a truncated picture, reads as nothing with a reason.

#include "platform/Jpeg2000.h"

#include <QTest>

// Lets the enum travel in a QVariant, as addColumn and QFETCH need.
Q_DECLARE_METATYPE(Jpeg2000::Codec)

namespace {

// Builds the samples row by row, with those of one pixel side by side. The different factors make
// a mix-up of columns, rows or samples visible: x 1, y 1, s 2 gives 7 + 13 + 122 = 142, and x 36,
// y 9, s 0 gives 369, which wraps to 113.
RawPicture pattern(int width, int height, int samples)
{
    RawPicture picture;
    picture.width = width;
    picture.height = height;
    picture.samplesPerPixel = samples;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int s = 0; s < samples; ++s)
                picture.pixels.append(char((x * 7 + y * 13 + s * 61) % 256));
    return picture;
}

} // namespace

class TestJpeg2000 : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<Jpeg2000::Codec>("codec");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("samples");
        QTest::newRow("JP2 grey") << Jpeg2000::Codec::Jp2 << 37 << 10 << 1;
        QTest::newRow("JP2 colour") << Jpeg2000::Codec::Jp2 << 64 << 48 << 3;
        QTest::newRow("JP2 colour and alpha") << Jpeg2000::Codec::Jp2 << 17 << 33 << 4;
        QTest::newRow("J2K colour") << Jpeg2000::Codec::J2k << 101 << 3 << 3;
        QTest::newRow("J2K one pixel") << Jpeg2000::Codec::J2k << 1 << 1 << 1;
    }

    void roundTrip()
    {
        QFETCH(Jpeg2000::Codec, codec);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, samples);
        const RawPicture original = pattern(width, height, samples);
        QString error;
        const QByteArray coded = Jpeg2000::write(original, codec, &error);
        // An empty result is how write reports failure, with the reason in error.
        QVERIFY2(!coded.isEmpty(), qPrintable(error));
        QCOMPARE(Jpeg2000::codecOf(coded), codec);
        const RawPicture back = Jpeg2000::read(coded, &error);
        QVERIFY2(!back.isNull(), qPrintable(error));
        QCOMPARE(back.width, width);
        QCOMPARE(back.height, height);
        QCOMPARE(back.samplesPerPixel, samples);
        // Equality of every byte holds only if the coding is lossless.
        QCOMPARE(back.pixels, original.pixels);
    }

    void unreadable()
    {
        QString error;
        QVERIFY(Jpeg2000::read("not a picture", &error).isNull());
        QVERIFY(!error.isEmpty());
        const QByteArray coded = Jpeg2000::write(pattern(40, 40, 3), Jpeg2000::Codec::Jp2);
        // Cleared so that the reason from the first failure cannot satisfy the check after the
        // second.
        error.clear();
        // The first third still begins like a proper file, so this reaches a later failure than
        // the plain text above.
        QVERIFY(Jpeg2000::read(coded.left(coded.size() / 3), &error).isNull());
        QVERIFY(!error.isEmpty());
        QVERIFY(Jpeg2000::write(RawPicture(), Jpeg2000::Codec::J2k, &error).isEmpty());
        // Suffixes are given without a dot; one is in capitals and one in small letters, and an
        // unknown one gives None.
        QCOMPARE(Jpeg2000::codecOfSuffix(QStringLiteral("JP2")), Jpeg2000::Codec::Jp2);
        QCOMPARE(Jpeg2000::codecOfSuffix(QStringLiteral("j2k")), Jpeg2000::Codec::J2k);
        QCOMPARE(Jpeg2000::codecOfSuffix(QStringLiteral("png")), Jpeg2000::Codec::None);
    }
};

QTEST_GUILESS_MAIN(TestJpeg2000)
#include "tst_jpeg2000.moc"
