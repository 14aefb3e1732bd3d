#include "core/socket/live_quote_map.h"

#include "core/utils/stable_blocks.h"
#include "core/utils/string_slot_index.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace brakenvale {

// One value of a slot, as versions from `version` on see it (until a newer node of the slot).
// What a write or a look-up walks (the version, the link and the flags) lies at the node's start,
// in the line a walk past the node reads alone.
struct LiveQuoteMap::Node {
    quint64 version = 0;
    Node* older = nullptr;
    bool present = false;  // false: the key was removed at `version`
    bool embedded = false; // one of its slot's own two nodes, else taken from the heap
    bool inUse = false;    // an embedded node: in its slot's list of values
    MarketQuoteTick quote;
};

struct LiveQuoteMap::Store {
    // A key and its values, newest first. The two values a state holder's steady flow needs (the
    // newest and the one the previous state still sees) lie in the slot itself, so that a write
    // and a read of one quote touch one small stretch of memory, not nodes strewn over the heap;
    // a third value a held version still sees is taken from the heap.
    // A slot starts a cache line and its own values start the next, so that each value lies on
    // whole lines of its own and a write or a read of one reaches no line of the other but its
    // first.
    struct alignas(64) Slot {
        QString key;
        Node* newest = nullptr;
        quint32 keyHash = 0; // StringSlotIndex::hashOf(key)
        int writtenAt = -1;  // the slot's place in the store's written slots; -1: never written
        alignas(64) std::array<Node, 2> own{};

        Slot() {
            for (Node& node : own)
                node.embedded = true;
        }
    };
    // Slots by number in blocks that never move: a slot's nodes stay put as the store grows.
    using Slots = StableBlocks<Slot>;

    const quint64 id = nextId.fetch_add(1) + 1; // never 0, never reused
    static inline std::atomic<quint64> nextId{0};
    StringSlotIndex slotOf; // the keys' slots, by the keys the slots hold
    Slots slots;
    quint64 latest = 0;                      // the newest version made
    std::map<quint64, int> held;             // version -> maps at it
    std::map<quint64, std::vector<int>> log; // version -> the slots it wrote (versions after the oldest held)
    std::vector<Node*> spare;                // heap nodes no held version sees, for reuse
    // The slots ever written, in the order of their first write: a reader going through the
    // quotes walks these, not the slots made ahead of their first quotes (a subscription's,
    // which may outnumber the quoted ones by far).
    std::vector<int> written;

    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;
    ~Store() {
        for (std::size_t at = 0; at < slots.size(); ++at) {
            for (Node* node = slots[at].newest; node;) {
                Node* next = node->older;
                if (!node->embedded)
                    delete node;
                node = next;
            }
        }
        for (Node* node : spare)
            delete node;
    }

    static const Node* visibleAt(const Slot& slot, quint64 version) {
        const Node* node = slot.newest;
        while (node && node->version > version)
            node = node->older;
        return node && node->present ? node : nullptr;
    }
    // Whether two versions that see `a` and `b` in one slot see the same quote there.
    static bool sameSeen(const Node* a, const Node* b) { return a == b || (a && b && a->quote == b->quote); }
    // Whether a held version lies in [from, to).
    bool heldWithin(quint64 from, quint64 to) const {
        const auto it = held.lower_bound(from);
        return it != held.end() && it->first < to;
    }
    void noteWritten(int at) {
        Slot& slot = slots[std::size_t(at)];
        if (slot.writtenAt >= 0)
            return;
        slot.writtenAt = int(written.size());
        written.push_back(at);
    }
    Node* take(Slot& slot) {
        for (Node& node : slot.own) {
            if (!node.inUse) {
                node.inUse = true;
                return &node;
            }
        }
        if (spare.empty())
            return new Node;
        Node* node = spare.back();
        spare.pop_back();
        return node;
    }
    void release(Node* node) {
        node->older = nullptr;
        if (node->embedded)
            node->inUse = false;
        else
            spare.push_back(node);
    }
    // Drops the nodes behind `from` that no held version sees.
    void prune(Node* from) {
        Node* newer = from;
        while (Node* node = newer->older) {
            if (heldWithin(node->version, newer->version)) {
                newer = node;
                continue;
            }
            newer->older = node->older;
            release(node);
        }
    }
    // The versions after `version` are held by no map: their writes are undone.
    void undoAfter(quint64 version) {
        for (auto it = log.upper_bound(version); it != log.end(); it = log.erase(it)) {
            for (int at : it->second) {
                Slot& slot = slots[std::size_t(at)];
                while (slot.newest && slot.newest->version > version) {
                    Node* node = slot.newest;
                    slot.newest = node->older;
                    release(node);
                }
            }
        }
        latest = version;
    }
    // A version's records are needed only to compare it with an older held version.
    void trimLog() {
        if (held.empty())
            return;
        const quint64 oldest = held.begin()->first;
        while (!log.empty() && log.begin()->first <= oldest)
            log.erase(log.begin());
    }
    const QString& keyAt(int at) const { return slots[std::size_t(at)].key; }
    // The slot of `key`, -1 when it has none.
    int slotOfKey(const QString& key) const {
        return slotOf.find(key, [this](int at) -> const QString& { return keyAt(at); });
    }
    int slotFor(const QString& key) {
        bool added = false;
        const int at = slotOf.findOrAdd(
            key, int(slots.size()), [this](int s) -> const QString& { return keyAt(s); }, &added);
        if (added) {
            Slot& slot = slots.add();
            slot.key = key;
            slot.keyHash = StringSlotIndex::hashOf(key);
        }
        return at;
    }
};

// ---- iteration ----

const QString& LiveQuoteMap::const_iterator::key() const {
    return m_store->slots[m_slot].key;
}

quint32 LiveQuoteMap::const_iterator::keyHash() const {
    return m_store->slots[m_slot].keyHash;
}

const MarketQuoteTick& LiveQuoteMap::const_iterator::value() const {
    return m_node->quote;
}

void LiveQuoteMap::const_iterator::settle() {
    for (; m_store && m_at < m_store->written.size(); ++m_at) {
        m_slot = std::size_t(m_store->written[m_at]);
        if ((m_node = Store::visibleAt(m_store->slots[m_slot], m_version)))
            return;
    }
    *this = {};
}

LiveQuoteMap::const_iterator& LiveQuoteMap::const_iterator::operator++() {
    if (!m_node)
        return *this;
    ++m_at;
    settle();
    return *this;
}

LiveQuoteMap::const_iterator LiveQuoteMap::constBegin() const {
    const_iterator it;
    if (!m_store || m_size == 0)
        return it;
    it.m_store = m_store.get();
    it.m_version = m_version;
    it.settle();
    return it;
}

LiveQuoteMap::const_iterator LiveQuoteMap::constFind(const QString& key) const {
    if (!m_store)
        return {};
    const int at = m_store->slotOfKey(key);
    if (at < 0)
        return {};
    const_iterator it;
    it.m_node = visible(at);
    if (!it.m_node)
        return {};
    it.m_store = m_store.get();
    it.m_version = m_version;
    it.m_slot = std::size_t(at);
    it.m_at = std::size_t(m_store->slots[std::size_t(at)].writtenAt); // a slot seen was written
    return it;
}

// ---- holding ----

void LiveQuoteMap::attach(std::shared_ptr<Store> store, quint64 version) {
    if (store)
        ++store->held[version];
    m_store = std::move(store);
    m_version = version;
}

void LiveQuoteMap::detach() {
    if (!m_store)
        return;
    Store& store = *m_store;
    const auto it = store.held.find(m_version);
    if (--it->second == 0) {
        const bool oldest = it == store.held.begin();
        store.held.erase(it);
        if (oldest)
            store.trimLog();
    }
    m_store.reset();
}

LiveQuoteMap::LiveQuoteMap() = default;

LiveQuoteMap::~LiveQuoteMap() {
    detach();
}

LiveQuoteMap::LiveQuoteMap(const LiveQuoteMap& other) : m_size(other.m_size) {
    attach(other.m_store, other.m_version);
}

LiveQuoteMap& LiveQuoteMap::operator=(const LiveQuoteMap& other) {
    if (this == &other)
        return *this;
    std::shared_ptr<Store> store = other.m_store; // `other` may be held through this map's store only
    const quint64 version = other.m_version;
    const qsizetype size = other.m_size;
    if (store)
        ++store->held[version];
    detach();
    m_store = std::move(store);
    m_version = version;
    m_size = size;
    return *this;
}

LiveQuoteMap::LiveQuoteMap(LiveQuoteMap&& other) noexcept
    : m_store(std::move(other.m_store)), m_version(other.m_version), m_size(std::exchange(other.m_size, 0)) {}

LiveQuoteMap& LiveQuoteMap::operator=(LiveQuoteMap&& other) noexcept {
    if (this == &other)
        return *this;
    detach();
    m_store = std::move(other.m_store);
    m_version = other.m_version;
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

LiveQuoteMap::LiveQuoteMap(const QHash<QString, MarketQuoteTick>& quotes) {
    for (auto it = quotes.cbegin(); it != quotes.cend(); ++it)
        insert(it.key(), it.value());
}

// ---- reading ----

const LiveQuoteMap::Node* LiveQuoteMap::visible(int slot) const {
    return Store::visibleAt(m_store->slots[std::size_t(slot)], m_version);
}

const MarketQuoteTick* LiveQuoteMap::find(const QString& key) const {
    if (!m_store)
        return nullptr;
    const int at = m_store->slotOfKey(key);
    if (at < 0)
        return nullptr;
    const Node* node = visible(at);
    return node ? &node->quote : nullptr;
}

MarketQuoteTick LiveQuoteMap::value(const QString& key, const MarketQuoteTick& fallback) const {
    const MarketQuoteTick* quote = find(key);
    return quote ? *quote : fallback;
}

QHash<QString, MarketQuoteTick> LiveQuoteMap::toHash() const {
    QHash<QString, MarketQuoteTick> out;
    out.reserve(m_size);
    for (auto it = cbegin(); it != cend(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

// ---- writing ----

void LiveQuoteMap::makeWritable() {
    if (!m_store) {
        attach(std::make_shared<Store>(), 0);
        return;
    }
    Store& store = *m_store;
    if (m_version < store.latest && !store.heldWithin(m_version + 1, store.latest + 1))
        store.undoAfter(m_version); // the newer versions were let go: this one is the newest again
    if (m_version == store.latest) {
        const auto it = store.held.find(m_version);
        if (it->second == 1)
            return;
        // Shared with copies: the writes go to a new version; the copies keep this one.
        --it->second;
        m_version = ++store.latest;
        ++store.held[m_version];
        return;
    }
    // A newer version was made from this one and is still held: this map takes a store of its
    // own, with the quotes it sees.
    auto own = std::make_shared<Store>();
    own->slots.reserve(std::size_t(m_size));
    own->slotOf.reserve(m_size);
    for (const int at : store.written) {
        const Store::Slot& slot = store.slots[std::size_t(at)];
        const Node* seen = Store::visibleAt(slot, m_version);
        if (!seen)
            continue;
        const int mineAt = own->slotFor(slot.key);
        own->noteWritten(mineAt);
        Store::Slot& mine = own->slots[std::size_t(mineAt)];
        Node* node = own->take(mine);
        node->version = 0;
        node->present = true;
        node->quote = seen->quote;
        mine.newest = node;
    }
    detach();
    attach(std::move(own), 0);
}

LiveQuoteMap::Node* LiveQuoteMap::nodeToWrite(int slot, bool keepValue) {
    Store& store = *m_store;
    Store::Slot& place = store.slots[std::size_t(slot)];
    Node* head = place.newest; // what this version sees: it is the newest
    if (head && head->version == m_version)
        return head;
    // The values behind the newest that no held version sees go first, so that the new value
    // takes one of the slot's own nodes.
    if (head)
        store.prune(head);
    store.noteWritten(slot);
    Node* node = store.take(place);
    node->version = m_version;
    node->present = head && head->present;
    if (keepValue && node->present)
        node->quote = head->quote;
    node->older = head;
    place.newest = node;
    // The oldest version held is never compared with an older one, nor undone.
    if (store.held.begin()->first != m_version)
        store.log[m_version].push_back(slot);
    if (head)
        store.prune(node);
    return node;
}

void LiveQuoteMap::insert(const QString& key, MarketQuoteTick quote) {
    makeWritable();
    Node* node = nodeToWrite(m_store->slotFor(key), false);
    if (!node->present) {
        node->present = true;
        ++m_size;
    }
    node->quote = std::move(quote);
}

MarketQuoteTick& LiveQuoteMap::operator[](const QString& key) {
    makeWritable();
    Node* node = nodeToWrite(m_store->slotFor(key), true);
    if (!node->present) {
        node->present = true;
        node->quote = {};
        ++m_size;
    }
    return node->quote;
}

MarketQuoteTick& LiveQuoteMap::at(const QString& key, Place& place) {
    makeWritable();
    if (place.store != m_store->id) {
        place.store = m_store->id;
        place.slot = m_store->slotFor(key);
    }
    Node* node = nodeToWrite(place.slot, true);
    if (!node->present) {
        node->present = true;
        node->quote = {};
        ++m_size;
    }
    return node->quote;
}

const MarketQuoteTick* LiveQuoteMap::find(const QString& key, Place& place) const {
    if (!m_store)
        return nullptr;
    if (place.store != m_store->id) {
        const int at = m_store->slotOfKey(key);
        if (at < 0)
            return nullptr;
        place.store = m_store->id;
        place.slot = at;
    }
    const Node* node = visible(place.slot);
    return node ? &node->quote : nullptr;
}

void LiveQuoteMap::insert(const QString& key, Place& place, MarketQuoteTick quote) {
    makeWritable();
    if (place.store != m_store->id) {
        place.store = m_store->id;
        place.slot = m_store->slotFor(key);
    }
    Node* node = nodeToWrite(place.slot, false);
    if (!node->present) {
        node->present = true;
        ++m_size;
    }
    node->quote = std::move(quote);
}

void LiveQuoteMap::reservePlace(const QString& key, Place& place) {
    makeWritable();
    if (place.store != m_store->id) {
        place.store = m_store->id;
        place.slot = m_store->slotFor(key);
    }
}

void LiveQuoteMap::makeSlotFor(const QString& key, Place& place) const {
    // A slot no version sees leaves every version's quotes as they are: the store, shared by the
    // versions of one thread, takes it whoever holds which version.
    if (!m_store || place.store == m_store->id)
        return;
    place.store = m_store->id;
    place.slot = m_store->slotFor(key);
}

quint64 LiveQuoteMap::storeId() const {
    return m_store ? m_store->id : 0;
}

int LiveQuoteMap::slotOf(const QString& key) const {
    return m_store ? m_store->slotOfKey(key) : -1;
}

void LiveQuoteMap::prefetch(const Place& place) const {
    if (m_store && place.store == m_store->id)
        prefetchSlot(place.slot);
}

void LiveQuoteMap::prefetchPlaceOf(const QString& key) const {
    if (m_store)
        m_store->slotOf.prefetch(key);
}

void LiveQuoteMap::prefetchSlot(int slot) const {
    if (!m_store || slot < 0 || std::size_t(slot) >= m_store->slots.size())
        return;
    // The slot's head and the start of each of its own values; the rest of a value follows them
    // in the lines after.
    const Store::Slot& at = m_store->slots[std::size_t(slot)];
    const auto lines = [](const void* from, std::size_t size) {
        const char* begin = static_cast<const char*>(from);
        for (std::size_t offset = 0; offset < size; offset += 64)
            __builtin_prefetch(begin + offset, 1);
        __builtin_prefetch(begin + size - 1, 1);
    };
    lines(&at, sizeof(Store::Slot));
}

void LiveQuoteMap::prefetchForWrite(const Place& place) const {
    if (!m_store || place.store != m_store->id || place.slot < 0 || std::size_t(place.slot) >= m_store->slots.size())
        return;
    // The head, and of each own value its first line (version, link, flags) and its last (the
    // spread fields a writer reads of the seen quote); a value lies on three whole lines.
    const Store::Slot& at = m_store->slots[std::size_t(place.slot)];
    __builtin_prefetch(&at, 1);
    for (const Node& node : at.own) {
        const char* begin = reinterpret_cast<const char*>(&node);
        __builtin_prefetch(begin, 1);
        __builtin_prefetch(begin + sizeof(Node) - 1, 1);
    }
}

void LiveQuoteMap::prefetchWriteRest(const Place& place) const {
    if (!m_store || place.store != m_store->id || place.slot < 0 || std::size_t(place.slot) >= m_store->slots.size())
        return;
    // The write takes an own value the newest is not (the one behind it, which no held version
    // sees once the newest is written over); its middle line is the rest.
    const Store::Slot& at = m_store->slots[std::size_t(place.slot)];
    for (const Node& node : at.own) {
        if (&node == at.newest)
            continue;
        const char* begin = reinterpret_cast<const char*>(&node);
        for (std::size_t offset = 64; offset + 64 < sizeof(Node); offset += 64)
            __builtin_prefetch(begin + offset, 1);
    }
}

bool LiveQuoteMap::remove(const QString& key) {
    if (!find(key))
        return false;
    makeWritable();
    Node* node = nodeToWrite(m_store->slotOfKey(key), false);
    node->present = false;
    node->quote = {};
    --m_size;
    return true;
}

// ---- comparing ----

std::optional<QStringList> LiveQuoteMap::keysChangedSince(const LiveQuoteMap& older) const {
    const std::optional<std::vector<Change>> changes = changesSince(older);
    if (!changes)
        return std::nullopt;
    QStringList out;
    out.reserve(qsizetype(changes->size()));
    for (const Change& change : *changes)
        out.append(*change.key);
    return out;
}

std::optional<std::vector<LiveQuoteMap::Change>> LiveQuoteMap::changesSince(const LiveQuoteMap& older) const {
    if (!m_store || m_store != older.m_store)
        return std::nullopt;
    std::vector<Change> out;
    if (m_version == older.m_version)
        return out;
    const quint64 from = std::min(m_version, older.m_version);
    const quint64 to = std::max(m_version, older.m_version);
    const Store& store = *m_store;
    std::vector<int> written;
    for (auto it = store.log.upper_bound(from); it != store.log.end() && it->first <= to; ++it)
        written.insert(written.end(), it->second.begin(), it->second.end());
    std::sort(written.begin(), written.end());
    written.erase(std::unique(written.begin(), written.end()), written.end());
    out.reserve(written.size());
    constexpr std::size_t kAhead = 8; // slots fetched ahead of the one compared
    for (std::size_t i = 0; i < written.size() && i < kAhead; ++i)
        prefetchSlot(written[i]);
    for (std::size_t i = 0; i < written.size(); ++i) {
        const int at = written[i];
        if (i + kAhead < written.size())
            prefetchSlot(written[i + kAhead]);
        const Store::Slot& slot = store.slots[std::size_t(at)];
        const Node* a = Store::visibleAt(slot, from);
        const Node* b = Store::visibleAt(slot, to);
        if (Store::sameSeen(a, b))
            continue;
        const Node* mine = m_version == to ? b : a;
        out.push_back(Change{at, &slot.key, mine ? &mine->quote : nullptr, slot.keyHash});
    }
    return out;
}

std::optional<std::size_t> LiveQuoteMap::writesSince(const LiveQuoteMap& older) const {
    if (!m_store || m_store != older.m_store)
        return std::nullopt;
    const quint64 from = std::min(m_version, older.m_version);
    const quint64 to = std::max(m_version, older.m_version);
    std::size_t writes = 0;
    for (auto it = m_store->log.upper_bound(from); it != m_store->log.end() && it->first <= to; ++it)
        writes += it->second.size();
    return writes;
}

LiveQuoteMap::SlotChange LiveQuoteMap::changeAt(const LiveQuoteMap& older, int slot) const {
    if (!m_store || m_store != older.m_store || slot < 0 || std::size_t(slot) >= m_store->slots.size())
        return {};
    const Node* mine = visible(slot);
    const Node* theirs = older.visible(slot);
    if (Store::sameSeen(mine, theirs))
        return {};
    return {true, mine ? &mine->quote : nullptr};
}

bool LiveQuoteMap::operator==(const LiveQuoteMap& other) const {
    if (m_size != other.m_size)
        return false;
    if (m_size == 0)
        return true;
    if (m_store == other.m_store) {
        // Two versions of one store differ at most in the slots written between them.
        if (m_version == other.m_version)
            return true;
        const quint64 older = std::min(m_version, other.m_version);
        const quint64 newer = std::max(m_version, other.m_version);
        const Store& store = *m_store;
        for (auto it = store.log.upper_bound(older); it != store.log.end() && it->first <= newer; ++it) {
            for (const int at : it->second) {
                const Store::Slot& slot = store.slots[std::size_t(at)];
                const Node* a = Store::visibleAt(slot, older);
                const Node* b = Store::visibleAt(slot, newer);
                if (a == b)
                    continue;
                if (!a || !b || !(a->quote == b->quote))
                    return false;
            }
        }
        return true;
    }
    for (auto it = cbegin(); it != cend(); ++it) {
        const MarketQuoteTick* theirs = other.find(it.key());
        if (!theirs || !(*theirs == it.value()))
            return false;
    }
    return true;
}

void LiveQuoteMap::clear() {
    detach();
    m_version = 0;
    m_size = 0;
}

} // namespace brakenvale
