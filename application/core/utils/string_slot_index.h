#pragma once

#include <QHashFunctions>
#include <QString>

#include <cstddef>
#include <vector>

namespace brakenvale {

// Slots by text, for an owner that keeps each slot's text itself (a store of quotes, a list of
// rows): the index holds only each text's hash and its slot, eight bytes an entry, and reads a
// slot's text through the owner only when the hashes agree. A look-up so touches one or two
// entries packed together and, when found, the owner's record it is about to read anyway; a
// hash of texts (QHash) compares the text of every entry it passes, each elsewhere in memory,
// which at 100,000 keys is a wait on memory per entry. Slots are never removed one by one.
//
// `keyOf(slot)` gives the text of a slot held; it is called only for slots in the index.
class StringSlotIndex {
public:
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear() {
        m_entries.clear();
        m_mask = 0;
        m_count = 0;
    }
    // Room for `count` texts without growing.
    void reserve(qsizetype count) {
        std::size_t want = 16;
        while (want < std::size_t(count) * 2)
            want *= 2;
        if (want > m_entries.size())
            rehash(want);
    }

    // The hash the index files `key` under: a reader going through many keys works it out once
    // per key for its look-up and the prefetches before it.
    static quint32 hashOf(const QString& key) {
        const quint64 h = qHash(key, 0);
        return quint32(h ^ (h >> 32));
    }

    // The slot of `key`, -1 when none.
    template <class KeyOf>
    int find(const QString& key, const KeyOf& keyOf) const {
        return find(key, hashOf(key), keyOf);
    }
    // The same with the key's hash at hand.
    template <class KeyOf>
    int find(const QString& key, quint32 hash, const KeyOf& keyOf) const {
        if (m_count == 0)
            return -1;
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            const Entry& entry = m_entries[at];
            if (entry.slot < 0)
                return -1;
            if (entry.hash == hash && keyOf(entry.slot) == key)
                return entry.slot;
        }
    }
    // For an owner going through many keys at once: asks the processor for the entry where a
    // look-up of `key` starts, and (a few keys later, with that entry in the cache) gives the
    // slot a look-up would compare first, so that the owner can ask for its record too; -1 when
    // no slot's hash is that of `key` there.
    void prefetch(const QString& key) const { prefetchHash(hashOf(key)); }
    void prefetchHash(quint32 hash) const {
        if (m_count > 0)
            __builtin_prefetch(&m_entries[hash & m_mask]);
    }
    int likelySlot(const QString& key) const { return likelySlotOfHash(hashOf(key)); }
    int likelySlotOfHash(quint32 hash) const {
        if (m_count == 0)
            return -1;
        const Entry& entry = m_entries[hash & m_mask];
        return entry.slot >= 0 && entry.hash == hash ? entry.slot : -1;
    }
    // The slot of `key`; when it has none, `slot` is entered as its slot (and `added` set).
    template <class KeyOf>
    int findOrAdd(const QString& key, int slot, const KeyOf& keyOf, bool* added = nullptr) {
        if (std::size_t(m_count + 1) * 2 > m_entries.size())
            rehash(m_entries.empty() ? 16 : m_entries.size() * 2);
        const quint32 hash = hashOf(key);
        for (std::size_t at = hash & m_mask;; at = (at + 1) & m_mask) {
            Entry& entry = m_entries[at];
            if (entry.slot < 0) {
                entry = Entry{hash, slot};
                ++m_count;
                if (added)
                    *added = true;
                return slot;
            }
            if (entry.hash == hash && keyOf(entry.slot) == key) {
                if (added)
                    *added = false;
                return entry.slot;
            }
        }
    }

private:
    struct Entry {
        quint32 hash = 0;
        int slot = -1; // -1: empty
    };
    // Lays the entries out again in `capacity` places (a power of two) by their hashes alone.
    void rehash(std::size_t capacity) {
        std::vector<Entry> old = std::move(m_entries);
        m_entries.assign(capacity, Entry{});
        m_mask = capacity - 1;
        for (const Entry& entry : old) {
            if (entry.slot < 0)
                continue;
            std::size_t at = entry.hash & m_mask;
            while (m_entries[at].slot >= 0)
                at = (at + 1) & m_mask;
            m_entries[at] = entry;
        }
    }

    std::vector<Entry> m_entries;
    std::size_t m_mask = 0;
    qsizetype m_count = 0;
};

} // namespace brakenvale
