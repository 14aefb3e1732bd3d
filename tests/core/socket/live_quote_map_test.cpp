#include "core/socket/live_quote_map.h"
#include "core/utils/string_slot_index.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

namespace brakenvale {
namespace {

MarketQuoteTick quoteMapTestQuote(double bid) {
    MarketQuoteTick q;
    q.bid = bid;
    q.ask = bid + 0.5;
    return q;
}

// Everything the map iterates, as a hash (each key exactly once).
QHash<QString, MarketQuoteTick> quoteMapIterated(const LiveQuoteMap& map, int* visits) {
    QHash<QString, MarketQuoteTick> out;
    *visits = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        ++*visits;
        out.insert(it.key(), it.value());
    }
    return out;
}

// Random writes against a QHash kept beside it, with copies taken along the way: each copy
// keeps the values it had (writes to the map never show through a copy, nor the other way),
// reads, iteration and equality agree with the hash at every step. Enough keys for branches
// several levels deep, few enough that keys are written again and removed.
TEST(LiveQuoteMap, BehavesAsAHashWhileItsCopiesKeepTheirOwnValues) {
    std::mt19937 rng(11);
    LiveQuoteMap map;
    QHash<QString, MarketQuoteTick> expected;
    std::vector<std::pair<LiveQuoteMap, QHash<QString, MarketQuoteTick>>> copies;
    for (int step = 0; step < 20000; ++step) {
        const QString key = QStringLiteral("SYM%1").arg(rng() % 3000);
        const unsigned op = rng() % 10;
        if (op < 6) {
            const MarketQuoteTick q = quoteMapTestQuote(double(rng() % 100000) / 100);
            map.insert(key, q);
            expected.insert(key, q);
        } else if (op < 8) {
            EXPECT_EQ(map.remove(key), expected.remove(key)) << key.toStdString();
        } else {
            map[key].last = step;
            expected[key].last = step;
        }
        ASSERT_EQ(map.size(), expected.size());
        ASSERT_EQ(map.value(key), expected.value(key)) << key.toStdString();
        const auto found = map.constFind(key);
        ASSERT_EQ(found != map.constEnd(), expected.contains(key));
        if (found != map.constEnd()) {
            ASSERT_EQ(found.key(), key);
        }
        if (step % 997 == 0)
            copies.emplace_back(map, expected);
    }
    int visits = 0;
    EXPECT_EQ(quoteMapIterated(map, &visits), expected);
    EXPECT_EQ(visits, expected.size());
    EXPECT_EQ(map.toHash(), expected);
    for (const auto& [copy, held] : copies) {
        EXPECT_EQ(copy.toHash(), held);
        EXPECT_EQ(copy.size(), held.size());
        EXPECT_EQ(copy == map, held == expected);
        EXPECT_EQ(copy == LiveQuoteMap(held), true);
    }
}

// Copies written in every order keep their own values: a copy written after the map it came
// from (and the other way), a newer copy dropped before the older map is written again (its
// writes must not show), a copy of a copy, removals and re-insertions, and a long chain of
// states as a state holder makes them (copy, write a few, drop the old). Some writes go through
// places kept per key across all the maps, as a writer keeps them (some reserved before the
// key's first quote): a place found in one store and used on a map of another store must be found
// again there. The changes between two maps name the keys the key comparison names, with the
// newer quotes, and so does a map asked key by key through the keys' slots.
TEST(LiveQuoteMap, CopiesWrittenInAnyOrderKeepTheirOwnValues) {
    std::mt19937 rng(23);
    struct Held {
        LiveQuoteMap map;
        QHash<QString, MarketQuoteTick> expected;
    };
    std::vector<Held> held(1);
    QHash<QString, LiveQuoteMap::Place> places;
    for (int step = 0; step < 6000; ++step) {
        const unsigned op = rng() % 20;
        if (op == 0 && held.size() < 12) {
            held.push_back(held[rng() % held.size()]); // a copy of any held map
            continue;
        }
        if (op == 1 && held.size() > 1) {
            held.erase(held.begin() + std::ptrdiff_t(rng() % held.size())); // one let go
            continue;
        }
        if (op == 2) { // a state holder's step: a copy written, the old one let go
            Held next = held.back();
            for (int i = 0; i < 5; ++i) {
                const QString key = QStringLiteral("K%1").arg(rng() % 400);
                const MarketQuoteTick q = quoteMapTestQuote(double(rng() % 10000) / 4);
                next.map.insert(key, q);
                next.expected.insert(key, q);
            }
            EXPECT_EQ(next.map == held.back().map, next.expected == held.back().expected);
            held.back() = std::move(next);
            continue;
        }
        Held& one = held[rng() % held.size()];
        const QString key = QStringLiteral("K%1").arg(rng() % 400);
        if (op < 14) {
            const MarketQuoteTick q = quoteMapTestQuote(double(rng() % 10000) / 4);
            one.map.insert(key, q);
            one.expected.insert(key, q);
        } else if (op < 17) {
            ASSERT_EQ(one.map.remove(key), one.expected.remove(key));
        } else if (op < 18) {
            one.map[key].last = step;
            one.expected[key].last = step;
        } else if (op < 19) {
            one.map.at(key, places[key]).last = step;
            one.expected[key].last = step;
        } else {
            // A slot made before its first quote is no quote, whether the map was written for it
            // or not (a copy of any version may make it in the store they share).
            if (const unsigned made = rng() % 3; made == 0)
                one.map.reservePlace(key, places[key]);
            else if (made == 1)
                std::as_const(held[rng() % held.size()].map).makeSlotFor(key, places[key]);
            const MarketQuoteTick* seen = one.map.find(key, places[key]);
            ASSERT_EQ(seen != nullptr, one.expected.contains(key)) << key.toStdString();
            if (seen) {
                ASSERT_EQ(*seen, one.expected.value(key));
            }
            const MarketQuoteTick q = quoteMapTestQuote(double(rng() % 10000) / 4);
            one.map.insert(key, places[key], q);
            one.expected.insert(key, q);
        }
        if (step % 50 == 0) {
            for (const Held& each : held) {
                ASSERT_EQ(each.map.size(), each.expected.size());
                ASSERT_EQ(each.map.toHash(), each.expected) << "step " << step;
            }
            const Held& a = held[rng() % held.size()];
            const Held& b = held[rng() % held.size()];
            ASSERT_EQ(a.map == b.map, a.expected == b.expected) << "step " << step;
            const std::optional<QStringList> keys = a.map.keysChangedSince(b.map);
            const auto changes = a.map.changesSince(b.map);
            ASSERT_EQ(keys.has_value(), changes.has_value());
            if (changes) {
                QSet<QString> named;
                for (const LiveQuoteMap::Change& change : *changes) {
                    named.insert(*change.key);
                    ASSERT_EQ(change.keyHash, StringSlotIndex::hashOf(*change.key)) << change.key->toStdString();
                    const MarketQuoteTick* now = a.map.find(*change.key);
                    ASSERT_EQ(change.quote != nullptr, now != nullptr) << change.key->toStdString();
                    if (now) {
                        EXPECT_EQ(*change.quote, *now);
                    }
                }
                EXPECT_EQ(named, QSet<QString>(keys->cbegin(), keys->cend())) << "step " << step;
                // Asked slot by slot, every key of either map says the same, and the writes
                // between the two bound the changes.
                const std::optional<std::size_t> writes = a.map.writesSince(b.map);
                ASSERT_TRUE(writes.has_value());
                EXPECT_GE(*writes, changes->size());
                QSet<QString> either(a.expected.keyBegin(), a.expected.keyEnd());
                either.unite(QSet<QString>(b.expected.keyBegin(), b.expected.keyEnd()));
                for (const QString& key : std::as_const(either)) {
                    const LiveQuoteMap::SlotChange at = a.map.changeAt(b.map, a.map.slotOf(key));
                    ASSERT_EQ(at.changed, named.contains(key)) << key.toStdString() << " step " << step;
                    const MarketQuoteTick* now = a.map.find(key);
                    ASSERT_EQ(at.quote != nullptr, at.changed && now != nullptr) << key.toStdString();
                    if (at.quote) {
                        EXPECT_EQ(*at.quote, *now);
                    }
                }
            } else {
                EXPECT_FALSE(a.map.writesSince(b.map).has_value());
                EXPECT_FALSE(a.map.changeAt(b.map, 0).changed) << "maps of two stores";
            }
        }
    }
    for (const Held& each : held)
        EXPECT_EQ(each.map.toHash(), each.expected);
}

// A newer copy that was let go leaves nothing behind: the map it came from, written again,
// shows only its own writes, and a find's quote stays put while other maps are written.
TEST(LiveQuoteMap, ALetGoCopyLeavesNothingAndFoundQuotesStayPut) {
    LiveQuoteMap map;
    map.insert(QStringLiteral("A"), quoteMapTestQuote(1));
    map.insert(QStringLiteral("B"), quoteMapTestQuote(2));
    {
        LiveQuoteMap copy = map;
        copy.insert(QStringLiteral("A"), quoteMapTestQuote(10));
        copy.insert(QStringLiteral("C"), quoteMapTestQuote(30));
        copy.remove(QStringLiteral("B"));
    }
    const MarketQuoteTick* b = map.find(QStringLiteral("B"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(*b, quoteMapTestQuote(2)) << "the copy's removal does not show";
    map.insert(QStringLiteral("D"), quoteMapTestQuote(4));
    EXPECT_EQ(map.toHash(), (QHash<QString, MarketQuoteTick>{{QStringLiteral("A"), quoteMapTestQuote(1)},
                                                             {QStringLiteral("B"), quoteMapTestQuote(2)},
                                                             {QStringLiteral("D"), quoteMapTestQuote(4)}}));
    const LiveQuoteMap before = map;
    const MarketQuoteTick* a = before.find(QStringLiteral("A"));
    for (int i = 0; i < 100; ++i)
        map.insert(QStringLiteral("A"), quoteMapTestQuote(100 + i));
    EXPECT_EQ(*a, quoteMapTestQuote(1)) << "the earlier map's quote is where it was";
    EXPECT_EQ(before.value(QStringLiteral("A")), quoteMapTestQuote(1));
    EXPECT_EQ(map.value(QStringLiteral("A")), quoteMapTestQuote(199));
    EXPECT_FALSE(map == before);
}

// Equality is by content, however the two maps were built: shared nodes, one quote changed
// or removed in a copy, maps filled in another order, the empty map.
TEST(LiveQuoteMap, ComparesByContent) {
    QHash<QString, MarketQuoteTick> quotes;
    for (int i = 0; i < 500; ++i)
        quotes.insert(QStringLiteral("K%1").arg(i), quoteMapTestQuote(i));
    const LiveQuoteMap a(quotes);
    LiveQuoteMap reversed;
    for (int i = 499; i >= 0; --i)
        reversed.insert(QStringLiteral("K%1").arg(i), quoteMapTestQuote(i));
    EXPECT_TRUE(a == reversed);

    LiveQuoteMap changed = a;
    EXPECT_TRUE(changed == a);
    changed.insert(QStringLiteral("K7"), quoteMapTestQuote(8));
    EXPECT_FALSE(changed == a);
    EXPECT_EQ(a.value(QStringLiteral("K7")), quoteMapTestQuote(7));
    changed.insert(QStringLiteral("K7"), quoteMapTestQuote(7));
    EXPECT_TRUE(changed == a);

    LiveQuoteMap fewer = a;
    EXPECT_TRUE(fewer.remove(QStringLiteral("K9")));
    EXPECT_FALSE(fewer.remove(QStringLiteral("K9")));
    EXPECT_FALSE(fewer == a);
    EXPECT_TRUE(a.contains(QStringLiteral("K9")));
    fewer.insert(QStringLiteral("OTHER"), quoteMapTestQuote(9));
    EXPECT_FALSE(fewer == a); // same size, another key

    LiveQuoteMap empty;
    EXPECT_TRUE(empty == LiveQuoteMap());
    EXPECT_FALSE(empty == a);
    empty.insert(QStringLiteral("X"), {});
    empty.remove(QStringLiteral("X"));
    EXPECT_TRUE(empty == LiveQuoteMap());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.cbegin(), empty.cend());
}

// An iterator from constFind walks on through the rest of the map like one from the start:
// with the entries before it, every key is seen once.
TEST(LiveQuoteMap, AFoundIteratorWalksOnThroughTheRest) {
    LiveQuoteMap map;
    for (int i = 0; i < 2000; ++i)
        map.insert(QStringLiteral("K%1").arg(i), quoteMapTestQuote(i));
    QSet<QString> before;
    const QString middle = [&] {
        int n = 0;
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            if (++n == 1000)
                return it.key();
        return QString();
    }();
    for (auto it = map.cbegin(); it.key() != middle; ++it)
        before.insert(it.key());
    QSet<QString> after;
    for (auto it = map.constFind(middle); it != map.cend(); ++it)
        after.insert(it.key());
    EXPECT_EQ(before.size() + after.size(), 2000);
    EXPECT_FALSE(before.intersects(after));
}

} // namespace
} // namespace brakenvale
