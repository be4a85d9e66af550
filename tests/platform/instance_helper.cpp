// A start of the program as far as the single-instance guard goes. The first copy prints "first"
// and then each command line handed to it, one per line with "|" between the arguments, until it is
// killed; a later start hands its command line over and ends with code 0, printing nothing.
//
//     instance_helper <key> [arguments...]

#include "platform/InstanceManager.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() < 2)
        return 2;
    InstanceManager guard(app.arguments().at(1));
    switch (guard.claim(app.arguments())) {
    case InstanceManager::Outcome::HandedOver:
        return 0;
    case InstanceManager::Outcome::Unanswered:
        return 3;
    case InstanceManager::Outcome::First:
        break;
    }
    QTextStream out(stdout);
    guard.setCallback([&out](const QStringList &commandLine) {
        out << commandLine.join(QLatin1Char('|')) << Qt::endl;
    });
    out << "first" << Qt::endl;
    return app.exec();
}
