/*
 * Maps names to numbers through chained buckets. Add() and Find() both rely on entryOf(), which
 * picks a chain with BucketOf() and walks it. The table owns its entries and frees them in
 * Clear(), which the destructor calls.
 */
#include "RegHash.h"

TRegHash::TRegHash(int bucketCount)
    : m_buckets(size_t(qMax(1, bucketCount)), nullptr)
{
}

TRegHash::~TRegHash()
{
    Clear();
}

// Each character adds 32 * (offset + character), the offset starting at the bucket count. With 23
// buckets "A" folds to 97 and gives 32 * 120 = 3840, so bucket 22; an empty name goes to bucket 0.
int TRegHash::BucketOf(const QString &name) const
{
    const int count = int(m_buckets.size());
    quint32 offset = quint32(count);
    quint32 sum = 0;
    for (QChar c : name) {
        const char16_t unit = c.unicode();
        const char16_t folded = unit >= u'A' && unit <= u'Z' ? char16_t(unit + 32) : unit;
        sum += 32 * (offset + folded);
        ++offset;
    }
    return int(sum % quint32(count));
}

TRegHash::Entry *TRegHash::entryOf(const QString &name) const
{
    for (Entry *entry = m_buckets[size_t(BucketOf(name))]; entry; entry = entry->next) {
        if (entry->name.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return nullptr;
}

void TRegHash::Add(const QString &name, quint32 value)
{
    if (Entry *existing = entryOf(name)) {
        existing->value = value;
        return;
    }
    Entry *&head = m_buckets[size_t(BucketOf(name))];
    head = new Entry{name, value, head};
}

quint32 TRegHash::Find(const QString &name, bool *found) const
{
    const Entry *entry = entryOf(name);
    if (found)
        *found = entry != nullptr;
    return entry ? entry->value : 0;
}

void TRegHash::Clear()
{
    // Taking the head by reference leaves each bucket null, so the table can be filled again.
    for (Entry *&head : m_buckets) {
        while (head) {
            Entry *next = head->next;
            delete head;
            head = next;
        }
    }
}
