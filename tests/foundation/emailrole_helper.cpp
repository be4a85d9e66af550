// Another program that wants the e-mail sending role of the test database it is given.
//
//     emailrole_helper race <rounds> <barrier folder> <data folder> <user>
//         each round: writes ready_<round>_<user>, waits for go_<round>, tries to take the role
//         and writes res_<round>_<user> holding 1 (taken) or 0
//     emailrole_helper hold <data folder> <user>
//         takes the role, prints "held", then refreshes it every 200 ms until it is killed
//
// PS_TEST_BACKEND and PS_TEST_PG say the back end.

#include "TestBackend.h"

#include "engine/Database.h"
#include "engine/Session.h"
#include "foundation/EmailRole.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>
#include <QThread>

namespace {

constexpr qint64 staleSeconds = 180;

void touch(const QString &path, const QByteArray &content = QByteArray())
{
    QFile file(path + QStringLiteral(".tmp"));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    file.close();
    QFile::rename(path + QStringLiteral(".tmp"), path);
}

bool waitFor(const QString &path)
{
    for (int i = 0; i < 30000; ++i) {
        if (QFile::exists(path))
            return true;
        QThread::msleep(1);
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const bool race = args.at(1) == QLatin1String("race");
    const QString folder = race ? args.value(4) : args.at(2);
    const QString user = race ? args.value(5) : args.at(3);
    try {
        Engine::Session session(QStringLiteral("sesRole"));
        Engine::Database *db = TestBackend::openDatabase(session, QStringLiteral("DBSecurity"), folder);
        if (race) {
            const int rounds = args.at(2).toInt();
            const QDir barrier(args.at(3));
            for (int round = 1; round <= rounds; ++round) {
                const QString suffix = QStringLiteral("%1_%2").arg(round).arg(user);
                touch(barrier.filePath(QStringLiteral("ready_") + suffix));
                if (!waitFor(barrier.filePath(QStringLiteral("go_%1").arg(round))))
                    return 3;
                const bool taken = EmailRole::take(*db, user, QDateTime::currentDateTime(), staleSeconds, false);
                touch(barrier.filePath(QStringLiteral("res_") + suffix), taken ? "1" : "0");
            }
            return 0;
        }
        if (!EmailRole::take(*db, user, QDateTime::currentDateTime(), staleSeconds, false))
            return 4;
        QTextStream(stdout) << "held\n" << Qt::flush;
        for (;;) {
            QThread::msleep(200);
            EmailRole::refresh(*db, user, QDateTime::currentDateTime());
        }
    } catch (const std::exception &error) {
        QTextStream(stderr) << error.what() << '\n';
        return 1;
    }
}
