#pragma once

#include <QLockFile>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;

// Lets one copy of the program run per user and display. The first copy holds a lock file and
// listens on a local socket beside it; a later start hands its command line to that copy and ends.
// A lock left by a copy that died is taken over (QLockFile checks that its process still runs).
class InstanceManager : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        First,      // this copy runs and now answers later starts
        HandedOver, // the running copy received the command line: end this start silently
        Unanswered, // another copy holds the lock but did not answer in time
    };
    using Callback = std::function<void(const QStringList &commandLine)>;

    // The key tells programs (and test runs) apart; the user and display are added to it.
    explicit InstanceManager(const QString &key = defaultKey(), QObject *parent = nullptr);
    ~InstanceManager() override;

    // Called once, before anything is shown.
    Outcome claim(const QStringList &commandLine, int waitMs = 5000);

    // Called with each handed-over command line; the main window sets it to come to the front.
    // Hand-overs before it is set are answered and dropped.
    void setCallback(Callback callback) { m_callback = std::move(callback); }

    // The guard of this copy once it claimed the first place; null otherwise.
    static InstanceManager *current();
    static QString defaultKey();

    QString serverName() const { return m_serverName; }

private:
    bool listen();
    bool handOver(const QStringList &commandLine, int waitMs) const;
    void acceptConnections();
    void readCommandLine(QLocalSocket *socket);

    QString m_serverName;
    QLockFile m_lock;
    std::unique_ptr<QLocalServer> m_server; // Qt Network stays private to this file
    Callback m_callback;
};
