#pragma once

#include "core/socket/price_tick.h"

#include <QHash>
#include <QString>

#include <array>
#include <cstddef>
#include <memory>

namespace brakenvale {

// The live quotes by key, as a value that copies in constant time and whose copies share
// everything neither of them changed: a hash trie of 32-way branches over the key's hash,
// with small leaves. Writing to a copy copies only the path to the written key (a handful
// of nodes), so a state holder that copies its state and writes one window's quotes pays for
// those quotes, not for every quote it holds; the earlier state keeps its own values.
// Comparing two maps walks only the nodes they do not share.
//
// The read side follows QHash (constFind / constEnd, value, iteration with key() and value())
// so readers look the same; iteration order is unspecified.
class LiveQuoteMap {
    struct Node;

public:
    class const_iterator {
    public:
        const_iterator() = default;
        const QString& key() const;
        const MarketQuoteTick& value() const;
        const MarketQuoteTick& operator*() const { return value(); }
        const MarketQuoteTick* operator->() const { return &value(); }
        const_iterator& operator++();
        bool operator==(const const_iterator& other) const { return m_leaf == other.m_leaf && m_at == other.m_at; }
        bool operator!=(const const_iterator& other) const { return !(*this == other); }

    private:
        friend class LiveQuoteMap;
        static constexpr int kMaxPath = 14;
        struct Step {
            const Node* branch = nullptr;
            int next = 0; // the next child to visit
        };
        void descendFrom(int depth); // to the first entry at or after the path's last step
        std::array<Step, kMaxPath> m_path{};
        int m_depth = 0; // steps in m_path
        const Node* m_leaf = nullptr;
        std::size_t m_at = 0;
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
    // The quote of `key`; null when none. Valid until this map is written.
    const MarketQuoteTick* find(const QString& key) const;

    const_iterator constFind(const QString& key) const;
    const_iterator constBegin() const;
    const_iterator constEnd() const { return {}; }
    const_iterator cbegin() const { return constBegin(); }
    const_iterator cend() const { return {}; }
    const_iterator begin() const { return constBegin(); }
    const_iterator end() const { return {}; }

    void insert(const QString& key, MarketQuoteTick quote);
    // The quote of `key` to change in place, a default one added when none.
    MarketQuoteTick& operator[](const QString& key);
    // Whether there was a quote of `key`.
    bool remove(const QString& key);
    void clear();

    QHash<QString, MarketQuoteTick> toHash() const;

    bool operator==(const LiveQuoteMap& other) const;

private:
    // The entry of `key` with every node on its path owned by this map alone; a new entry when
    // `create`, else null when there is none (the path is then left shared).
    MarketQuoteTick* writable(const QString& key, bool create);

    std::shared_ptr<Node> m_root;
    qsizetype m_size = 0;
};

} // namespace brakenvale
