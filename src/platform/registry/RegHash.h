#pragma once

#include <QString>

#include <vector>

// A small name table: a fixed number of buckets, each a chain of (name, value) entries. Names
// compare without regard to case; a null name equals an empty one.
class TRegHash
{
public:
    explicit TRegHash(int bucketCount);
    ~TRegHash();
    TRegHash(const TRegHash &) = delete;
    TRegHash &operator=(const TRegHash &) = delete;

    // Replaces the value of an existing name, else puts a new entry at the head of its chain.
    void Add(const QString &name, quint32 value);
    // The value of the name; found says whether it is there.
    quint32 Find(const QString &name, bool *found = nullptr) const;
    void Clear();

    int BucketOf(const QString &name) const;

private:
    struct Entry
    {
        QString name;
        quint32 value;
        Entry *next;
    };
    Entry *entryOf(const QString &name) const;

    std::vector<Entry *> m_buckets;
};
