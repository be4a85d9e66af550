// A second program for the lock tests: takes one record lock on the test's data and holds it
// until told on standard input ("release", "release after <ms>", then "quit"), or until it is
// killed.
//   lockholder <folder or server database> <table> <row key>

#include "TestBackend.h"

#include "engine/Database.h"
#include "engine/Errors.h"
#include "engine/Session.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QThread>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: lockholder <folder or database> <table> <row key>\n");
        return 2;
    }
    QTextStream out(stdout);
    QTextStream in(stdin);
    try {
        Engine::Session session(QStringLiteral("sesHolder"));
        Engine::Database *db = nullptr;
        if (TestBackend::isPostgres()) {
            Engine::ServerSettings server = TestBackend::serverSettings();
            server.database = args.at(1);
            session.setMode(Engine::Session::Mode::Remote);
            session.setServerSettings(server);
            db = session.addDatabase(QStringLiteral("DBCommon"));
        } else {
            db = session.addDatabase(QStringLiteral("DBCommon"), args.at(1));
        }
        int holder = 0;
        const bool locked = db->tryLockRecord(args.at(2), args.at(3), &holder);
        out << (locked ? "locked" : "busy") << Qt::endl;
        QString line;
        while (in.readLineInto(&line)) {
            if (line.startsWith(QLatin1String("release after "))) {
                QThread::msleep(line.mid(14).toULong());
                line = QStringLiteral("release");
            }
            if (line == QLatin1String("release")) {
                db->unlockRecord(args.at(2), args.at(3), &holder);
                out << "released" << Qt::endl;
            } else if (line == QLatin1String("quit")) {
                break;
            }
        }
    } catch (const Engine::EngineError &error) {
        out << "error " << error.message() << Qt::endl;
        return 1;
    }
    return 0;
}
