#pragma once

#include <QHash>
#include <QList>
#include <QSet>

namespace brakenvale {

// A map that remembers the order in which its keys first arrived (the wizard's "first match"
// rules walk it in that order) and compares by content alone, whatever the order. Both halves
// are implicitly shared, so copying a state that holds large maps costs two reference counts.
template <class K, class V>
class OrderedMap {
public:
    OrderedMap() = default;
    OrderedMap(std::initializer_list<std::pair<K, V>> entries) {
        for (const auto& [key, value] : entries)
            insert(key, value);
    }

    // A new key goes to the end; an existing key keeps its place and takes the new value.
    void insert(const K& key, const V& value) {
        auto it = m_values.find(key);
        if (it == m_values.end()) {
            m_keys.append(key);
            m_values.insert(key, value);
        } else {
            it.value() = value;
        }
    }
    bool remove(const K& key) {
        if (!m_values.remove(key))
            return false;
        m_keys.removeOne(key);
        return true;
    }
    void clear() {
        m_keys.clear();
        m_values.clear();
    }

    bool contains(const K& key) const { return m_values.contains(key); }
    V value(const K& key, const V& fallback = V()) const { return m_values.value(key, fallback); }
    const V* find(const K& key) const {
        auto it = m_values.constFind(key);
        return it == m_values.cend() ? nullptr : &it.value();
    }
    // In arrival order.
    const QList<K>& keys() const { return m_keys; }
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }

    // Visits the entries in arrival order.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const K& key : m_keys)
            visit(key, *m_values.constFind(key));
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) { return a.m_values == b.m_values; }

private:
    QList<K> m_keys;
    QHash<K, V> m_values;
};

// A set that remembers the order of first insertion and compares by content alone.
template <class T>
class OrderedSet {
public:
    OrderedSet() = default;
    OrderedSet(std::initializer_list<T> items) {
        for (const T& item : items)
            insert(item);
    }

    // False when already held (the first position stays).
    bool insert(const T& item) {
        if (m_members.contains(item))
            return false;
        m_members.insert(item);
        m_order.append(item);
        return true;
    }
    bool remove(const T& item) {
        if (!m_members.remove(item))
            return false;
        m_order.removeOne(item);
        return true;
    }
    void clear() {
        m_order.clear();
        m_members.clear();
    }

    bool contains(const T& item) const { return m_members.contains(item); }
    // In insertion order.
    const QList<T>& values() const { return m_order; }
    qsizetype size() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    auto begin() const { return m_order.cbegin(); }
    auto end() const { return m_order.cend(); }

    friend bool operator==(const OrderedSet& a, const OrderedSet& b) { return a.m_members == b.m_members; }

private:
    QList<T> m_order;
    QSet<T> m_members;
};

} // namespace brakenvale
