#include "ConnectionShared.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Engine {

namespace {
constexpr off_t MappedSize = 4096;
constexpr quint32 ReleaseSlots = 64;
} // namespace

// Counts are only ever compared with each other, so whatever the file held before is as good as
// zero.
struct ConnectionShared::Shared
{
    std::atomic<quint64> taken;  // the last sync turn handed out
    std::atomic<quint64> synced; // every turn up to this one is on the disk
    std::atomic<quint32> releases[ReleaseSlots];
    std::atomic<quint32> waiters[ReleaseSlots];
};

static_assert(std::atomic<quint64>::is_always_lock_free && std::atomic<quint32>::is_always_lock_free,
              "the counts are shared between processes");
static_assert(sizeof(std::atomic<quint32>) == sizeof(quint32), "a futex is a plain 32-bit word");

namespace {

long futex(const std::atomic<quint32> &word, int operation, quint32 value, const timespec *timeout)
{
    // Not the private variants: the word lives in a mapping other processes share.
    return ::syscall(SYS_futex, reinterpret_cast<const quint32 *>(&word), operation, value, timeout, nullptr, 0);
}

} // namespace

QString ConnectionShared::fileName()
{
    return QStringLiteral("tables.shared");
}

ConnectionShared::ConnectionShared(const QString &folder)
{
    static_assert(sizeof(Shared) <= MappedSize);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(fileName()));
    m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return;
    struct stat info = {};
    // Growing the file is safe while others map it; it never shrinks.
    void *mapped = MAP_FAILED;
    if (::fstat(m_fd, &info) == 0 && (info.st_size >= MappedSize || ::ftruncate(m_fd, MappedSize) == 0))
        mapped = ::mmap(nullptr, MappedSize, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, 0);
    if (mapped == MAP_FAILED) {
        ::close(m_fd);
        m_fd = -1;
        return;
    }
    m_shared = static_cast<Shared *>(mapped);
}

ConnectionShared::~ConnectionShared()
{
    if (m_shared)
        ::munmap(m_shared, MappedSize);
    if (m_fd >= 0)
        ::close(m_fd);
}

// An open-file-description lock on the file's first byte: the kernel drops it with its holder.
bool ConnectionShared::lockTurn(bool take) const
{
    struct flock lock = {};
    lock.l_type = take ? F_WRLCK : F_UNLCK;
    lock.l_whence = SEEK_SET;
    lock.l_len = 1;
    int result;
    do
        result = ::fcntl(m_fd, take ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool ConnectionShared::syncCommitted(const std::function<bool()> &syncLog)
{
    if (!m_shared)
        return syncLog();
    // Taken after the commit was written: a sync that starts once the turn is out covers it.
    const quint64 turn = m_shared->taken.fetch_add(1) + 1;
    if (!lockTurn(true))
        return syncLog();
    const quint64 upTo = m_shared->taken.load();
    const quint64 synced = m_shared->synced.load();
    // Only a sync sets "synced", to a turn handed out before it, so it never passes "taken"
    // unless the file was damaged; then this program syncs and starts the count again.
    if (synced >= turn && synced <= upTo) {
        lockTurn(false);
        return true;
    }
    const bool done = syncLog();
    if (done)
        m_shared->synced.store(upTo);
    lockTurn(false);
    return done;
}

quint32 ConnectionShared::releaseMark(quint32 keyHash) const
{
    return m_shared ? m_shared->releases[keyHash % ReleaseSlots].load() : 0;
}

void ConnectionShared::waitForRelease(quint32 keyHash, quint32 mark, int milliseconds) const
{
    if (milliseconds <= 0)
        return;
    if (!m_shared) {
        QThread::msleep(ulong(milliseconds));
        return;
    }
    const quint32 slot = keyHash % ReleaseSlots;
    const timespec timeout = {milliseconds / 1000, long(milliseconds % 1000) * 1000000L};
    m_shared->waiters[slot].fetch_add(1);
    // Returns at once when the count is no longer mark; an interruption or a stray wake-up only
    // ends the wait early, and the caller tries the lock again.
    futex(m_shared->releases[slot], FUTEX_WAIT, mark, &timeout);
    m_shared->waiters[slot].fetch_sub(1);
}

void ConnectionShared::signalRelease(quint32 keyHash)
{
    if (!m_shared)
        return;
    const quint32 slot = keyHash % ReleaseSlots;
    m_shared->releases[slot].fetch_add(1);
    if (m_shared->waiters[slot].load() > 0)
        futex(m_shared->releases[slot], FUTEX_WAKE, INT_MAX, nullptr);
}

} // namespace Engine
