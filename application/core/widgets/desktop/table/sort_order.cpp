/*
 * Puts rows in order by values of mixed kinds and hands back their ids. `sortedItemIds` takes
 * variants and works kind by kind, while `sortedKeyedIds` takes keys already made by
 * `orderedSortKey`; both first bring the items into tie order. Numbers then go through a stable
 * radix sort, which keeps that order, and texts and date-times through `std::sort` with the item's
 * place as the last test. `sortValueLess` gives the same ascending order for one pair, without
 * ties.
 */
#include "core/widgets/desktop/table/sort_order.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>

namespace brakenvale {
namespace {

// The kinds of a sort value, in the order they sort in.
enum SortKind : std::size_t { kNone, kInteger, kNumber, kText, kDateTime, kKindCount };
// `SortValue::index()` is compared with these enumerators and indexes the counts, so the variant's
// alternatives must stand in the order of the enum.
static_assert(std::is_same_v<std::variant_alternative_t<kNone, SortValue>, std::monostate>);
static_assert(std::is_same_v<std::variant_alternative_t<kInteger, SortValue>, qint64>);
static_assert(std::is_same_v<std::variant_alternative_t<kNumber, SortValue>, double>);
static_assert(std::is_same_v<std::variant_alternative_t<kText, SortValue>, QString>);
static_assert(std::is_same_v<std::variant_alternative_t<kDateTime, SortValue>, QDateTime>);
static_assert(std::variant_size_v<SortValue> == kKindCount);

constexpr quint64 kSignBit = quint64(1) << 63;

// No member has an initialiser, so `make_unique_for_overwrite` can leave whole arrays of these
// unset.
struct KeyedItem {
    quint64 key;
    int id;
};

// Stable sort by `key`, a byte at a time from the lowest; a byte that every key shares costs
// no pass. `buffer` holds `n` items.
void radixSortByKey(KeyedItem* data, std::size_t n, KeyedItem* buffer) {
    if (n < 2)
        return;
    // One read of the data fills all eight histograms; they hold for every pass because a pass
    // only reorders items. Keys 0x0102, 0x0201, 0x0101 become 0x0201, 0x0101, 0x0102 by the low
    // byte, then 0x0101, 0x0102, 0x0201 by the next, and the six zero bytes are skipped.
    std::size_t counts[8][256];
    std::memset(counts, 0, sizeof counts);
    for (std::size_t i = 0; i < n; ++i) {
        const quint64 key = data[i].key;
        for (unsigned d = 0; d < 8; ++d)
            ++counts[d][(key >> (8 * d)) & 0xff];
    }
    KeyedItem* from = data;
    KeyedItem* to = buffer;
    for (unsigned d = 0; d < 8; ++d) {
        std::size_t* count = counts[d];
        const unsigned shift = 8 * d;
        if (count[(from[0].key >> shift) & 0xff] == n)
            continue;
        // Turns the counts into the first free place of each byte value: 2, 0, 3 become 0, 2, 2.
        std::size_t sum = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            const std::size_t here = count[b];
            count[b] = sum;
            sum += here;
        }
        // Reading forwards and handing out places upwards keeps items with equal bytes in order;
        // later passes and the tie order rest on that.
        for (std::size_t i = 0; i < n; ++i) {
            const KeyedItem item = from[i];
            to[count[(item.key >> shift) & 0xff]++] = item;
        }
        std::swap(from, to);
    }
    // After an odd number of passes the result sits in `buffer`.
    if (from != data)
        std::memcpy(data, from, n * sizeof(KeyedItem));
}

// The text's first four UTF-16 code units as one number (missing ones as 0): texts whose
// numbers differ compare as their numbers do.
quint64 textPrefix(const QString& text) {
    const QChar* c = text.constData();
    const qsizetype n = text.size();
    quint64 prefix = 0;
    // The first unit lands in the top 16 bits: "ab" gives 0x0061006200000000.
    for (qsizetype i = 0; i < 4; ++i)
        prefix = (prefix << 16) | (i < n ? c[i].unicode() : 0u);
    return prefix;
}

struct TextItem {
    quint64 prefix;
    const QString* text;
    int place;
    int id;
};

// Equal prefixes do not mean equal texts ("abcde" and "abcdf" share one), hence the whole compare.
// Place is compared the same way in both directions, so ties do not turn round when descending;
// without it `std::sort`, which is not stable, could mix them.
struct TextBefore {
    bool ascending;
    bool operator()(const TextItem& a, const TextItem& b) const {
        if (a.prefix != b.prefix)
            return (a.prefix < b.prefix) == ascending;
        const int c = a.text->compare(*b.text);
        if (c != 0)
            return (c < 0) == ascending;
        return a.place < b.place;
    }
};

struct DateTimeItem {
    const QDateTime* at;
    int place;
    int id;
};

// Date-times of which neither is before the other, such as one instant in two time zones, fall to
// their place.
struct DateTimeBefore {
    bool ascending;
    bool operator()(const DateTimeItem& a, const DateTimeItem& b) const {
        if (*a.at < *b.at)
            return ascending;
        if (*b.at < *a.at)
            return !ascending;
        return a.place < b.place;
    }
};

// `count` must be the exact number of items of `kind`: it sizes both arrays, which the loop fills
// without a bounds check. Descending inverts the key's bits instead of reversing the output, so
// equal values stay in tie order: 1, 2, 2 comes out as the two 2s in their given order, then 1.
void appendNumbers(const SortItem* items, std::size_t n, std::size_t kind, std::size_t count, bool ascending,
                   std::vector<int>& out) {
    // Written before they are read: no value is filled in first.
    const auto keyed = std::make_unique_for_overwrite<KeyedItem[]>(count);
    const auto buffer = std::make_unique_for_overwrite<KeyedItem[]>(count);
    KeyedItem* k = keyed.get();
    std::size_t at = 0;
    const quint64 flip = ascending ? 0 : ~quint64(0);
    for (std::size_t i = 0; i < n; ++i) {
        const SortValue& v = *items[i].value;
        if (v.index() != kind)
            continue;
        const quint64 key =
            kind == kInteger ? orderedSortKey(*std::get_if<qint64>(&v)) : orderedSortKey(*std::get_if<double>(&v));
        k[at++] = KeyedItem{key ^ flip, items[i].id};
    }
    radixSortByKey(k, count, buffer.get());
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(k[i].id);
}

void appendTexts(const SortItem* items, std::size_t n, std::size_t count, bool ascending, std::vector<int>& out) {
    std::vector<TextItem> texts;
    texts.reserve(count);
    for (std::size_t i = 0; i < n; ++i) {
        const QString* text = std::get_if<QString>(items[i].value);
        if (text)
            texts.push_back(TextItem{textPrefix(*text), text, int(i), items[i].id});
    }
    std::sort(texts.data(), texts.data() + texts.size(), TextBefore{ascending});
    for (const TextItem& t : texts)
        out.push_back(t.id);
}

void appendDateTimes(const SortItem* items, std::size_t n, std::size_t count, bool ascending, std::vector<int>& out) {
    std::vector<DateTimeItem> times;
    times.reserve(count);
    for (std::size_t i = 0; i < n; ++i) {
        const QDateTime* at = std::get_if<QDateTime>(items[i].value);
        if (at)
            times.push_back(DateTimeItem{at, int(i), items[i].id});
    }
    std::sort(times.data(), times.data() + times.size(), DateTimeBefore{ascending});
    for (const DateTimeItem& t : times)
        out.push_back(t.id);
}

// `items` in the order of their ties (stable), when they are not in it already.
template <class Item>
void putInTieOrder(std::vector<Item>& items) {
    const std::size_t n = items.size();
    bool inTieOrder = true;
    for (std::size_t i = 1; i < n && inTieOrder; ++i)
        inTieOrder = items.data()[i - 1].tie <= items.data()[i].tie;
    if (inTieOrder)
        return;
    // Written before they are read: no value is filled in first.
    const auto keyed = std::make_unique_for_overwrite<KeyedItem[]>(n);
    const auto buffer = std::make_unique_for_overwrite<KeyedItem[]>(n);
    // `id` carries the item's index here, not its own id, so that whole items can be picked out in
    // sorted order below.
    for (std::size_t i = 0; i < n; ++i)
        keyed.get()[i] = KeyedItem{orderedSortKey(items.data()[i].tie), int(i)};
    radixSortByKey(keyed.get(), n, buffer.get());
    std::vector<Item> byTie(n);
    for (std::size_t i = 0; i < n; ++i)
        byTie.data()[i] = items.data()[std::size_t(keyed.get()[i].id)];
    items.swap(byTie);
}

} // namespace

// The kind decides before the value, so the integer 5 comes before the double 1.5. Numbers compare
// through the radix sort's keys, which makes NaN and -0 land alike in both.
bool sortValueLess(const SortValue& a, const SortValue& b) {
    const std::size_t kind = a.index();
    if (kind != b.index())
        return kind < b.index();
    switch (kind) {
    case kInteger:
        return orderedSortKey(*std::get_if<qint64>(&a)) < orderedSortKey(*std::get_if<qint64>(&b));
    case kNumber:
        return orderedSortKey(*std::get_if<double>(&a)) < orderedSortKey(*std::get_if<double>(&b));
    case kText:
        return *std::get_if<QString>(&a) < *std::get_if<QString>(&b);
    case kDateTime:
        return *std::get_if<QDateTime>(&a) < *std::get_if<QDateTime>(&b);
    default:
        return false;
    }
}

// Maps the signed range onto the unsigned one in order: -1 becomes 0x7fffffffffffffff and 0
// becomes 0x8000000000000000.
quint64 orderedSortKey(qint64 value) {
    return quint64(value) ^ kSignBit;
}

// -0 equals 0, and a NaN comes after every number (all NaNs equal): an order in which every
// value has its place, which `<` on doubles is not.
quint64 orderedSortKey(double value) {
    if (std::isnan(value))
        return ~quint64(0);
    // -0 passes this test too and becomes +0; their bits differ, so equal values would otherwise
    // get two keys.
    if (value == 0)
        value = 0;
    const auto bits = std::bit_cast<quint64>(value);
    // The bits of negative doubles grow as the value falls, so they are all inverted; the others
    // only gain the top bit. -2.0 gives 0x3fffffffffffffff, -1.0 0x400fffffffffffff and 1.0
    // 0xbff0000000000000.
    return (bits & kSignBit) != 0 ? ~bits : bits | kSignBit;
}

// All keys must come from one overload of `orderedSortKey`: the integer 1 and the double 1.0 have
// different keys.
std::vector<int> sortedKeyedIds(std::vector<KeyedSortItem> items, bool ascending) {
    putInTieOrder(items);
    const std::size_t n = items.size();
    // Written before they are read: no value is filled in first.
    const auto keyed = std::make_unique_for_overwrite<KeyedItem[]>(n);
    const auto buffer = std::make_unique_for_overwrite<KeyedItem[]>(n);
    const quint64 flip = ascending ? 0 : ~quint64(0);
    for (std::size_t i = 0; i < n; ++i)
        keyed.get()[i] = KeyedItem{items.data()[i].key ^ flip, items.data()[i].id};
    radixSortByKey(keyed.get(), n, buffer.get());
    std::vector<int> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out.data()[i] = keyed.get()[i].id;
    return out;
}

std::vector<int> sortedItemIds(std::vector<SortItem> items, bool ascending) {
    const std::size_t n = items.size();
    std::vector<int> out;
    out.reserve(n);
    if (n == 0)
        return out;
    // Every group below keeps the order it is given among equal values: first the tie order.
    putInTieOrder(items);
    // Taken after the tie sort, which may swap in another array.
    const SortItem* item = items.data();
    std::size_t counts[kKindCount] = {};
    for (std::size_t i = 0; i < n; ++i)
        ++counts[item[i].value->index()];
    // Descending walks the kinds backwards, so rows without a value come last; each group applies
    // the direction to its own values.
    for (std::size_t step = 0; step < kKindCount; ++step) {
        const std::size_t kind = ascending ? step : kKindCount - 1 - step;
        const std::size_t count = counts[kind];
        if (count == 0)
            continue;
        switch (kind) {
        case kNone:
            for (std::size_t i = 0; i < n; ++i)
                if (item[i].value->index() == kNone)
                    out.push_back(item[i].id);
            break;
        case kInteger:
        case kNumber:
            appendNumbers(item, n, kind, count, ascending, out);
            break;
        case kText:
            appendTexts(item, n, count, ascending, out);
            break;
        case kDateTime:
            appendDateTimes(item, n, count, ascending, out);
            break;
        default:
            break;
        }
    }
    return out;
}

} // namespace brakenvale
