/*
 * Starts a Python mail server script as a child process on a random port and gives tests the
 * messages it stored. The constructor blocks until the script prints ready or five starts have
 * failed, so check ready() before using port(). The temporary folder passed to the script is the
 * one messages() reads, and it lives as long as the object.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

// The e-mail tests' mail server: messages land as files in a Maildir, or every message is refused.
class MailServer
{
public:
    explicit MailServer(const QString &mode)
    {
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        const QString script = QStringLiteral(QT_TESTCASE_SOURCEDIR "/../support/mail_server.py");
        // A server that could not listen lost its port to another program: start it again on another.
        for (int start = 0; start < 5 && !m_ready; ++start) {
            // bounded(30000) excludes its limit, so ports run from 20000 to 49999.
            m_port = 20000 + QRandomGenerator::global()->bounded(30000);
            m_process.start(python, {script, QString::number(m_port), m_folder.path(), mode});
            m_process.waitForStarted();
            while (!m_ready && m_process.state() != QProcess::NotRunning && m_process.waitForReadyRead(60000))
                m_ready = m_process.readAllStandardOutput().contains("ready");
            if (!m_ready) {
                m_process.kill();
                m_process.waitForFinished();
            }
        }
    }
    ~MailServer()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }
    bool ready() const { return m_ready; }
    int port() const { return m_port; }

    QList<QByteArray> messages() const
    {
        QList<QByteArray> list;
        for (const char *sub : {"new", "cur"}) {
            const QDir dir(m_folder.filePath(QLatin1String(sub)));
            // Time order puts the newest file first and Reversed turns that round, so within each
            // folder messages come oldest first.
            for (const QString &name : dir.entryList(QDir::Files, QDir::Time | QDir::Reversed)) {
                QFile file(dir.filePath(name));
                if (file.open(QIODevice::ReadOnly))
                    list << file.readAll();
            }
        }
        return list;
    }

private:
    // Declared before m_process and so destroyed after it: the process object is gone before the
    // folder is removed.
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
    bool m_ready = false;
};

