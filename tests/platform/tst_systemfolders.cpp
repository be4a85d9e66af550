/*
 * Compares the StrUtils folder helpers with Qt's own paths plus a closing slash, and expects an
 * empty Windows folder and a computer name of 1 to 260 characters.
 */
#include "platform/SystemFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>

class TestSystemFolders : public QObject
{
    Q_OBJECT
private slots:
    void folders()
    {
        QCOMPARE(StrUtils::GetTempDir(), QDir::tempPath() + '/');
        QCOMPARE(StrUtils::GetModulePath(), QCoreApplication::applicationDirPath() + '/');
        QVERIFY(StrUtils::GetWindowsDir().isEmpty());
        const QString name = StrUtils::GetComputerNameStr();
        QVERIFY(!name.isEmpty());
        QVERIFY(name.size() <= 260);
    }
};

QTEST_GUILESS_MAIN(TestSystemFolders)
#include "tst_systemfolders.moc"
