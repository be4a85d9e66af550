/*
 * Checks that the four numbers from GetBuildInfo and the text from BuildVersionText agree with the
 * project version in PROJECT_VERSION_TEXT.
 */
#include "foundation/BuildInfo.h"

#include <QTest>

class TestBuildInfo : public QObject
{
    Q_OBJECT
private slots:
    void followsTheProjectVersion()
    {
        // Starting from 99 shows up a part that the call leaves unset.
        quint16 major = 99, minor = 99, release = 99, build = 99;
        TovrinCommon::GetBuildInfo(major, minor, release, build);
        const QString project = QStringLiteral(PROJECT_VERSION_TEXT);
        QCOMPARE(QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release), project.section('.', 0, 2));
        QCOMPARE(int(build), project.section('.', 3, 3).toInt());
        QCOMPARE(TovrinCommon::BuildVersionText(),
                 QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));
    }
};

QTEST_GUILESS_MAIN(TestBuildInfo)
#include "tst_buildinfo.moc"
