#include "core/socket/live_quote_map.h"

#include <utility>
#include <vector>

namespace brakenvale {

namespace {

constexpr int kQuoteMapBits = 5;
constexpr int kQuoteMapFan = 1 << kQuoteMapBits;
// Past this many entries a leaf becomes a branch, while hash bits are left (12 levels of 5
// bits); keys whose hashes agree on all of them share the deepest leaf.
constexpr std::size_t kQuoteMapLeafMax = 8;
constexpr int kQuoteMapMaxDepth = 12;

quint64 quoteMapHash(const QString& key) {
    return quint64(qHash(key, 0));
}

int quoteMapSlot(quint64 hash, int depth) {
    return int((hash >> (depth * kQuoteMapBits)) & (kQuoteMapFan - 1));
}

} // namespace

struct LiveQuoteMap::Node {
    struct Entry {
        quint64 hash = 0;
        QString key;
        MarketQuoteTick quote;
    };
    // A leaf holds entries and no children; a branch exactly kQuoteMapFan children (null where
    // no key leads) and no entries.
    std::vector<Entry> entries;
    std::vector<std::shared_ptr<Node>> children;

    bool isBranch() const { return !children.empty(); }
};

// ---- iteration ----

const QString& LiveQuoteMap::const_iterator::key() const {
    return m_leaf->entries[m_at].key;
}

const MarketQuoteTick& LiveQuoteMap::const_iterator::value() const {
    return m_leaf->entries[m_at].quote;
}

void LiveQuoteMap::const_iterator::descendFrom(int) {
    while (m_depth > 0) {
        Step& step = m_path[std::size_t(m_depth - 1)];
        bool deeper = false;
        while (step.next < kQuoteMapFan) {
            const Node* child = step.branch->children[std::size_t(step.next++)].get();
            if (!child)
                continue;
            if (child->isBranch()) {
                m_path[std::size_t(m_depth++)] = Step{child, 0};
                deeper = true;
                break;
            }
            if (!child->entries.empty()) {
                m_leaf = child;
                m_at = 0;
                return;
            }
        }
        if (!deeper)
            --m_depth;
    }
    m_leaf = nullptr;
    m_at = 0;
}

LiveQuoteMap::const_iterator& LiveQuoteMap::const_iterator::operator++() {
    if (!m_leaf)
        return *this;
    if (++m_at < m_leaf->entries.size())
        return *this;
    descendFrom(m_depth);
    return *this;
}

LiveQuoteMap::const_iterator LiveQuoteMap::constBegin() const {
    const_iterator it;
    if (!m_root)
        return it;
    if (!m_root->isBranch()) {
        if (!m_root->entries.empty())
            it.m_leaf = m_root.get();
        return it;
    }
    it.m_path[0] = {m_root.get(), 0};
    it.m_depth = 1;
    it.descendFrom(1);
    return it;
}

LiveQuoteMap::const_iterator LiveQuoteMap::constFind(const QString& key) const {
    const_iterator it;
    const quint64 hash = quoteMapHash(key);
    const Node* node = m_root.get();
    for (int depth = 0; node && node->isBranch(); ++depth) {
        const int slot = quoteMapSlot(hash, depth);
        it.m_path[std::size_t(it.m_depth++)] = {node, slot + 1};
        node = node->children[std::size_t(slot)].get();
    }
    if (!node)
        return {};
    for (std::size_t i = 0; i < node->entries.size(); ++i) {
        const Node::Entry& entry = node->entries[i];
        if (entry.hash == hash && entry.key == key) {
            it.m_leaf = node;
            it.m_at = i;
            return it;
        }
    }
    return {};
}

// ---- reading ----

LiveQuoteMap::LiveQuoteMap() = default;
LiveQuoteMap::~LiveQuoteMap() = default;
LiveQuoteMap::LiveQuoteMap(const LiveQuoteMap&) = default;
LiveQuoteMap& LiveQuoteMap::operator=(const LiveQuoteMap&) = default;
LiveQuoteMap::LiveQuoteMap(LiveQuoteMap&& other) noexcept
    : m_root(std::move(other.m_root)), m_size(std::exchange(other.m_size, 0)) {}
LiveQuoteMap& LiveQuoteMap::operator=(LiveQuoteMap&& other) noexcept {
    m_root = std::move(other.m_root);
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

LiveQuoteMap::LiveQuoteMap(const QHash<QString, MarketQuoteTick>& quotes) {
    for (auto it = quotes.cbegin(); it != quotes.cend(); ++it)
        insert(it.key(), it.value());
}

const MarketQuoteTick* LiveQuoteMap::find(const QString& key) const {
    const quint64 hash = quoteMapHash(key);
    const Node* node = m_root.get();
    for (int depth = 0; node && node->isBranch(); ++depth)
        node = node->children[std::size_t(quoteMapSlot(hash, depth))].get();
    if (!node)
        return nullptr;
    for (const Node::Entry& entry : node->entries)
        if (entry.hash == hash && entry.key == key)
            return &entry.quote;
    return nullptr;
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

MarketQuoteTick* LiveQuoteMap::writable(const QString& key, bool create) {
    if (!create && !find(key))
        return nullptr;
    const quint64 hash = quoteMapHash(key);
    std::shared_ptr<Node>* link = &m_root;
    for (int depth = 0;; ++depth) {
        // A node another map still holds is copied; its children are shared by both copies.
        if (!*link)
            *link = std::make_shared<Node>();
        else if (link->use_count() > 1)
            *link = std::make_shared<Node>(**link);
        Node& node = **link;
        if (node.isBranch()) {
            link = &node.children[std::size_t(quoteMapSlot(hash, depth))];
            continue;
        }
        for (Node::Entry& entry : node.entries)
            if (entry.hash == hash && entry.key == key)
                return &entry.quote;
        if (node.entries.size() >= kQuoteMapLeafMax && depth < kQuoteMapMaxDepth) {
            node.children.resize(kQuoteMapFan);
            for (Node::Entry& entry : node.entries) {
                std::shared_ptr<Node>& child = node.children[std::size_t(quoteMapSlot(entry.hash, depth))];
                if (!child)
                    child = std::make_shared<Node>();
                child->entries.push_back(std::move(entry));
            }
            node.entries.clear();
            node.entries.shrink_to_fit();
            link = &node.children[std::size_t(quoteMapSlot(hash, depth))];
            continue;
        }
        node.entries.push_back(Node::Entry{hash, key, {}});
        ++m_size;
        return &node.entries.back().quote;
    }
}

void LiveQuoteMap::insert(const QString& key, MarketQuoteTick quote) {
    *writable(key, true) = std::move(quote);
}

MarketQuoteTick& LiveQuoteMap::operator[](const QString& key) {
    return *writable(key, true);
}

bool LiveQuoteMap::remove(const QString& key) {
    if (!writable(key, false))
        return false;
    // The path is this map's own now.
    const quint64 hash = quoteMapHash(key);
    Node* node = m_root.get();
    for (int depth = 0; node->isBranch(); ++depth)
        node = node->children[std::size_t(quoteMapSlot(hash, depth))].get();
    for (std::size_t i = 0; i < node->entries.size(); ++i) {
        if (node->entries[i].hash == hash && node->entries[i].key == key) {
            if (i + 1 != node->entries.size())
                node->entries[i] = std::move(node->entries.back());
            node->entries.pop_back();
            --m_size;
            return true;
        }
    }
    return false;
}

void LiveQuoteMap::clear() {
    m_root.reset();
    m_size = 0;
}

// ---- comparing ----

namespace {

template <class Node>
qsizetype quoteMapCount(const Node* node) {
    if (!node)
        return 0;
    if (!node->isBranch())
        return qsizetype(node->entries.size());
    qsizetype n = 0;
    for (const auto& child : node->children)
        n += quoteMapCount(child.get());
    return n;
}

template <class Node>
const MarketQuoteTick* quoteMapFindIn(const Node* node, int depth, quint64 hash, const QString& key) {
    for (; node && node->isBranch(); ++depth)
        node = node->children[std::size_t(quoteMapSlot(hash, depth))].get();
    if (!node)
        return nullptr;
    for (const auto& entry : node->entries)
        if (entry.hash == hash && entry.key == key)
            return &entry.quote;
    return nullptr;
}

// Every entry under `a` is under `b` (at `bDepth`) with an equal quote.
template <class Node>
bool quoteMapAllIn(const Node* a, const Node* b, int bDepth) {
    if (!a)
        return true;
    if (a->isBranch()) {
        for (const auto& child : a->children)
            if (!quoteMapAllIn(child.get(), b, bDepth))
                return false;
        return true;
    }
    for (const auto& entry : a->entries) {
        const MarketQuoteTick* other = quoteMapFindIn(b, bDepth, entry.hash, entry.key);
        if (!other || !(*other == entry.quote))
            return false;
    }
    return true;
}

// Shared nodes are equal without a look; two branches compare child by child; anything else
// as sets of entries.
template <class Node>
bool quoteMapSame(const Node* a, const Node* b, int depth) {
    if (a == b)
        return true;
    if (a && b && a->isBranch() && b->isBranch()) {
        for (std::size_t i = 0; i < a->children.size(); ++i)
            if (!quoteMapSame(a->children[i].get(), b->children[i].get(), depth + 1))
                return false;
        return true;
    }
    return quoteMapCount(a) == quoteMapCount(b) && quoteMapAllIn(a, b, depth);
}

} // namespace

bool LiveQuoteMap::operator==(const LiveQuoteMap& other) const {
    return m_size == other.m_size && quoteMapSame(m_root.get(), other.m_root.get(), 0);
}

} // namespace brakenvale
