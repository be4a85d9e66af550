#include "LibraryThread.h"

#include "TDMDLL.h"
#include "shared/ShareState.h"

#include <QDir>
#include <QFileInfo>
#include <cstdlib>
#include <dlfcn.h>

namespace {

// The folder of the library file itself, where "HR_Loc.ini" lies.
QString libraryDir()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&libraryDir), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

} // namespace

LibraryThread &LibraryThread::instance()
{
    // Never destroyed by the statics' teardown: shutdown() runs from an exit handler instead.
    static LibraryThread *thread = new LibraryThread;
    return *thread;
}

void LibraryThread::shutdown(bool closeModule)
{
    if (!m_thread.joinable())
        return;
    if (closeModule)
        run(nullptr);
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

QString LibraryThread::run(const std::function<QString(TDMDLL &)> &work)
{
    std::lock_guard call(m_callMutex);
    const bool first = !m_thread.joinable();
    if (first)
        m_thread = std::thread([this] { loop(); });
    QString result;
    std::unique_lock lock(m_mutex);
    m_done = false;
    m_job = [&] {
        if (!work) { // the unload: the module and its connection go on this thread
            m_module.reset();
            return;
        }
        if (!m_module) {
            ShareState::instance().WebLibrary = true;
            ShareState::instance().ProductCode = QStringLiteral("HR");
            m_module = std::make_unique<TDMDLL>();
            m_module->ConnectFromIni(libraryDir());
        }
        try {
            result = work(*m_module);
        } catch (const std::exception &error) {
            result = QString::fromUtf8(error.what());
        } catch (...) {
            result.clear();
        }
    };
    m_wake.notify_all();
    m_wake.wait(lock, [this] { return m_done; });
    if (first) {
        // At the process's exit the library's statics may already be gone when this runs, so
        // the module is left to the end of the process (which drops its connection) and only
        // the thread is stopped.
        std::atexit([] { instance().shutdown(false); });
    }
    return result;
}

void LibraryThread::loop()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        m_wake.wait(lock, [this] { return m_stop || bool(m_job); });
        if (m_job) {
            auto job = std::move(m_job);
            m_job = nullptr;
            job();
            m_done = true;
            m_wake.notify_all();
        }
        if (m_stop)
            return;
    }
}

// A real unload (dlclose) runs this before the library's statics go: the module and its
// connection are closed on their thread.
__attribute__((destructor)) static void unloadLibrary()
{
    LibraryThread::instance().shutdown(true);
}
