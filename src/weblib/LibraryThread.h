#pragma once

#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class TDMDLL;

// The one thread that owns the library's data module: a Qt SQL connection answers only on the
// thread that made it, and hosts call from whatever thread they like. Each export hands its work
// here and waits; one call runs at a time. The module is made by the first call and goes, with
// its connection, when the library is unloaded, or with the process.
class LibraryThread
{
public:
    static LibraryThread &instance();
    // Stops the thread; with closeModule the module (and its connection) is destroyed on it first.
    void shutdown(bool closeModule);

    // Runs the work on the library thread with the module and returns its text.
    QString run(const std::function<QString(TDMDLL &)> &work);

private:
    LibraryThread() = default;
    void loop();

    std::mutex m_callMutex; // one call at a time
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_done = false;
    bool m_stop = false;
    std::unique_ptr<TDMDLL> m_module; // made and destroyed on m_thread
    std::thread m_thread;
};
