#pragma once

#include <QString>

#include <functional>

namespace Engine {

// What the programs on one data folder share in memory: a small file ("tables.shared" beside the
// data file) that each maps. Nothing in it needs to survive a crash or a reboot; without it (the
// file cannot be made or mapped) each program syncs and waits on its own, as if alone.
//
// Syncs of the log: a program whose commit must reach the disk takes a turn number once the
// commit is written; whichever program syncs the log next (one at a time, under the file's lock)
// covers every turn handed out before its sync began, so a program that finds its turn covered
// returns without a sync of its own. Programs committing at once share one disk flush instead
// of queueing one each.
//
// Record lock releases: each lock key falls on one of a few counters, which a program bumps when
// it lets go of a lock; a program waiting for a lock sleeps on its counter (a futex) and wakes the
// moment it changes instead of at the end of a fixed pause.
class ConnectionShared
{
public:
    explicit ConnectionShared(const QString &folder);
    ~ConnectionShared();
    ConnectionShared(const ConnectionShared &) = delete;
    ConnectionShared &operator=(const ConnectionShared &) = delete;

    // Returns once a sync of the log that began after this call has ended: syncLog here, or
    // another program's. False when syncLog failed.
    bool syncCommitted(const std::function<bool()> &syncLog);

    // The release count of the key's counter, read before trying the lock; waitForRelease then
    // returns at once when a release came in between.
    quint32 releaseMark(quint32 keyHash) const;
    // Sleeps until the key's counter moves past mark or the time is up.
    void waitForRelease(quint32 keyHash, quint32 mark, int milliseconds) const;
    void signalRelease(quint32 keyHash);

    static QString fileName();

private:
    struct Shared;
    bool lockTurn(bool take) const;

    int m_fd = -1;
    Shared *m_shared = nullptr;
};

} // namespace Engine
