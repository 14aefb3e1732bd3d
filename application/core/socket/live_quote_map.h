#pragma once

#include "core/socket/price_tick.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

namespace brakenvale {

// The live quotes by key, as a value that copies in constant time and whose copies keep their
// own values: a map and its copies are versions of one shared store. Each key has a slot in the
// store with the values that versions still held see, newest first; a version sees, per slot,
// the newest value written at or before it. Writing to the newest version in place costs the
// write alone: no path or bucket is copied, whatever the number of quotes held, so a state holder
// that copies its state and writes one window's quotes pays for those quotes only. Each
// version records the slots it wrote, so comparing two versions of one store reads only the
// slots written between them. A value no held version can see any more is reused for a later
// write. Writing to an older version (one a newer version was made from) copies its quotes into
// a store of its own, once.
//
// A map and its copies belong to one thread (the copies share the store, unguarded).
//
// The read side follows QHash (constFind / constEnd, value, iteration with key() and value())
// so readers look the same; iteration order is unspecified.
class LiveQuoteMap {
    struct Store;
    struct Node;

public:
    class const_iterator {
    public:
        const_iterator() = default;
        const QString& key() const;
        const MarketQuoteTick& value() const;
        int slot() const { return int(m_slot); } // the key's place in the store, as a Change names it
        quint32 keyHash() const;                 // as a Change gives it
        const MarketQuoteTick& operator*() const { return value(); }
        const MarketQuoteTick* operator->() const { return &value(); }
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return m_node == other.m_node; }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class LiveQuoteMap;
        void settle(); // on the first slot at or after m_at in the store's written slots that this version sees
        const Store* m_store = nullptr;
        quint64 m_version = 0;
        std::size_t m_at = 0; // in the store's written slots
        std::size_t m_slot = 0;
        const Node* m_node = nullptr; // null at the end
    };
    using iterator = const_iterator;

    LiveQuoteMap();
    LiveQuoteMap(const QHash<QString, MarketQuoteTick>& quotes); // NOLINT: reads as the hash it replaces
    ~LiveQuoteMap();
    LiveQuoteMap(const LiveQuoteMap&);
    LiveQuoteMap& operator=(const LiveQuoteMap&);
    LiveQuoteMap(LiveQuoteMap&&) noexcept;
    LiveQuoteMap& operator=(LiveQuoteMap&&) noexcept;

    qsizetype size() const { return m_size; }
    qsizetype count() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    bool contains(const QString& key) const { return find(key) != nullptr; }
    // The quote of `key`, else `fallback`.
    MarketQuoteTick value(const QString& key, const MarketQuoteTick& fallback = {}) const;
    // The quote of `key`; null when none. Valid until this map is written or goes.
    const MarketQuoteTick* find(const QString& key) const;

    const_iterator constFind(const QString& key) const;
    const_iterator constBegin() const;
    const_iterator constEnd() const { return {}; }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return {}; }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return {}; }

    // Where a key's quote lies in the store its versions share: a writer that keeps it beside
    // the key reaches the quote again without a look-up by key while the store stays the same.
    struct Place {
        quint64 store = 0; // 0: not found yet
        int slot = -1;
    };
    // The store this map's versions share; another one after a clear or a copy of its own.
    quint64 storeId() const;
    // The slot of `key` in that store, whether or not this version sees a quote in it; -1 when the
    // store has none.
    int slotOf(const QString& key) const;
    // Asks the processor to bring in the slot of `place` (of this map's store) ahead of a read or
    // write through it: a writer going through many keys at once overlaps their fetches from
    // memory instead of waiting for each in turn.
    void prefetch(const Place& place) const;
    // The same for the slot numbered `slot`, as a change names it.
    void prefetchSlot(int slot) const;
    // The same for the look-up of a key whose place is not known yet (its text in the cache).
    void prefetchPlaceOf(const QString& key) const;
    // For a writer replacing the quote of `place` (a find of the quote seen now, then an insert),
    // in two steps a few keys apart: the lines that a find, the write's walk and any write read
    // (`prefetchForWrite`), then, with the slot's head at hand, the rest of the value the write
    // will fill (`prefetchWriteRest`). The seen value's other lines are not asked for.
    void prefetchForWrite(const Place& place) const;
    void prefetchWriteRest(const Place& place) const;

    void insert(const QString& key, MarketQuoteTick quote);
    // As operator[], find and insert, through `place` when it names this map's store (and
    // keeping the key's place there).
    MarketQuoteTick& at(const QString& key, Place& place);
    const MarketQuoteTick* find(const QString& key, Place& place) const;
    void insert(const QString& key, Place& place, MarketQuoteTick quote);
    // Makes `place` name the key's slot in this map's (writable) store, a slot made for a key that
    // has none (no version sees a quote in it until one is written): a writer about to read and
    // then write a key's quote looks the key up once.
    void reservePlace(const QString& key, Place& place);
    // Makes `place` name the key's slot in this map's store, a slot made for a key that has none,
    // without writing this map: no version (this one, its copies or their older versions) sees a
    // quote in a slot so made until one is written there. A writer that knows its keys before
    // their first quotes (a subscription) makes their slots ahead, so that a first write touches
    // neither fresh memory nor the store's key index. Nothing when the map has no store yet.
    void makeSlotFor(const QString& key, Place& place) const;
    // The quote of `key` to change in place, a default one added when none.
    MarketQuoteTick& operator[](const QString& key);
    // Whether there was a quote of `key`.
    bool remove(const QString& key);
    void clear();

    QHash<QString, MarketQuoteTick> toHash() const;

    bool operator==(const LiveQuoteMap& other) const;
    // The keys whose quotes differ between `older` and this map (added, changed or removed),
    // read from the slots written between the two versions only; none when the maps are not
    // versions of one store (then every key has to be compared).
    std::optional<QStringList> keysChangedSince(const LiveQuoteMap& older) const;
    // The same, with each key's place in the store and its quote in this map (null when removed).
    struct Change {
        int slot = -1;
        const QString* key = nullptr;
        const MarketQuoteTick* quote = nullptr;
        // The key's hash as StringSlotIndex::hashOf gives it, kept by the store: a reader that
        // indexes its own records by key looks a change's key up without reading its text.
        quint32 keyHash = 0;
    };
    std::optional<std::vector<Change>> changesSince(const LiveQuoteMap& older) const;
    // The number of slot writes between `older` and this map (a key written in several versions
    // counts once for each): a bound on the changes that changesSince lists, found without
    // reading a slot. None when the maps are not versions of one store.
    std::optional<std::size_t> writesSince(const LiveQuoteMap& older) const;
    // For a reader that follows a few keys by their slots rather than every change: whether the
    // quote this map sees in `slot` differs from the one `older`, a version of the same store,
    // sees there (as changesSince would list the slot), and this map's quote there (null when
    // none). Unchanged for a slot the store has not made, or when the maps are not versions of
    // one store.
    struct SlotChange {
        bool changed = false;
        const MarketQuoteTick* quote = nullptr;
    };
    SlotChange changeAt(const LiveQuoteMap& older, int slot) const;

private:
    // The node this map's version sees in `slot`, null when none (or a removal).
    const Node* visible(int slot) const;
    // This map's version made writable in place: the newest version, held by this map alone.
    void makeWritable();
    // The node of `slot` to write at this map's (writable) version.
    // The node of `slot` to write at this map's (writable) version; a new one starts as the
    // value seen when `keepValue`.
    Node* nodeToWrite(int slot, bool keepValue);
    void attach(std::shared_ptr<Store> store, quint64 version);
    void detach();

    std::shared_ptr<Store> m_store;
    quint64 m_version = 0;
    qsizetype m_size = 0;
};

} // namespace brakenvale
