/*
 * Indicators form a chain in which each node holds its dependencies, and a cached node fills gaps
 * in its values on demand, bringing its dependencies up to the same index before its own forward
 * pass. A chain meets new data in one of two ways: rebind moves the existing nodes onto the new
 * entries, while copyFrom pulls cached values from a matching older chain into a new one. After
 * either, invalidateFrom clears the stale tail, and the next value call recomputes it. Nodes can
 * be shared between chains, so serials, walk numbers and the last invalidated start let repeated
 * walks stop early.
 */
#include "chart/ta/ta_indicator.h"

#include <algorithm>
#include <atomic>

#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace brakenvale::chart::ta {

std::size_t entryCount(const IndicatorEntries& entries) {
    return std::visit([](const auto& list) { return list.size(); }, entries);
}

Epoch entryEpoch(const IndicatorEntries& entries, std::size_t index) {
    return std::visit([index](const auto& list) { return list[index].epoch; }, entries);
}

std::int64_t taAddLeading(std::int64_t a, std::int64_t b) {
    // Two counts below a quarter of the maximum add up to less than half of it, so the sum cannot
    // overflow.
    constexpr std::int64_t cap = std::numeric_limits<std::int64_t>::max() / 4;
    if (a >= cap || b >= cap)
        return cap;
    return a + b;
}

std::int64_t Indicator::lookahead() const {
    // -1 means not found yet. The result is the largest of the node's own and its dependencies'
    // lookahead, not their sum: own 2 over a dependency with 0 gives 2.
    if (m_lookahead < 0) {
        std::int64_t most = ownLookahead();
        for (const auto& dependency : m_dependencies)
            most = std::max(most, dependency->lookahead());
        m_lookahead = most;
    }
    return m_lookahead;
}

bool Indicator::sameComputation(const Indicator& other) const {
    // No serial is 0, so the initial m_sameComputationAs matches nothing. Only a positive answer
    // is remembered; a mismatch is worked out again each time.
    if (&other == this || m_sameComputationAs == other.m_serial)
        return true;
    if (!sameShape(other) || other.m_dependencies.size() != m_dependencies.size())
        return false;
    for (std::size_t i = 0; i < m_dependencies.size(); ++i)
        if (!m_dependencies[i]->sameComputation(*other.m_dependencies[i]))
            return false;
    // Both chains are fixed once made, and serials are never reused: the answer holds for good.
    m_sameComputationAs = other.m_serial;
    return true;
}

void Indicator::invalidate(std::int64_t index) {
    for (const auto& dependency : m_dependencies)
        dependency->invalidate(index);
}

namespace {

// Starts at 1 because 0 stands for "none" in the fields that remember a serial or a walk.
std::atomic<std::uint64_t> g_nextIndicatorSerialBlock{1};

// Serials are unique across threads: each thread takes a block of them from the shared counter
// and hands them out without touching it again until the block is used up (a live tick makes a
// few dozen indicators; a locked increment for each showed in its profile).
std::uint64_t nextIndicatorSerial() {
    constexpr std::uint64_t kBlock = 4096;
    thread_local std::uint64_t next = 0;
    thread_local std::uint64_t end = 0;
    // Both start at 0, so a thread's first call takes a block: the first block is 1 to 4096, the
    // next starts at 4097. Relaxed order is enough, as only the uniqueness of the number matters
    // and no other data is published with it.
    if (next == end) {
        next = g_nextIndicatorSerialBlock.fetch_add(kBlock, std::memory_order_relaxed);
        end = next + kBlock;
    }
    return next++;
}

} // namespace

Indicator::Indicator(std::size_t size) : m_size(size), m_serial(nextIndicatorSerial()) {}

bool Indicator::takeOver(const Indicator& other) {
    if (tookOver(other))
        return false;
    m_tookOverFrom = other.m_serial;
    // The values about to arrive may be stale at the end, so the next invalidateFrom must not be
    // skipped because of an earlier one.
    m_invalidFrom = std::numeric_limits<std::int64_t>::max();
    return true;
}

void Indicator::invalidateFrom(std::int64_t from) {
    from = std::max<std::int64_t>(0, from);
    // With 98 already invalidated, a call for 98 or 99 returns here and keeps what was recomputed
    // since, while a call for 95 goes on. The dependencies are skipped too.
    if (from >= m_invalidFrom)
        return;
    // Everything from `from` on: what was computed past an earlier start leaned on the values now
    // found stale.
    const auto end = static_cast<std::int64_t>(m_size);
    for (std::int64_t i = from; i < end; ++i)
        invalidateOwn(i);
    m_invalidFrom = from;
    for (const auto& dependency : m_dependencies)
        dependency->invalidateFrom(from);
}

std::uint64_t Indicator::newRebindWalk() {
    // Drawn from the serial counter, so a walk number is never repeated and never equals the
    // initial 0 of m_reboundIn.
    return nextIndicatorSerial();
}

void Indicator::rebind(const IndicatorEntries& entries, std::uint64_t walk) {
    rebindWalk(entries, entryCount(entries), walk);
}

void Indicator::rebindWalk(const IndicatorEntries& entries, std::size_t size, std::uint64_t walk) {
    if (m_reboundIn == walk)
        return;
    m_reboundIn = walk;
    // The length must be set before rebindOwn, which cuts the cached values to size().
    m_size = size;
    m_tookOverFrom = 0;
    m_invalidFrom = std::numeric_limits<std::int64_t>::max();
    rebindOwn(entries);
    for (const auto& dependency : m_dependencies)
        dependency->rebindWalk(entries, size, walk);
}

void Indicator::addDependencies(std::vector<std::shared_ptr<Indicator>> list) {
    if (m_dependencies.empty()) {
        m_dependencies = std::move(list);
        return;
    }
    for (auto& dependency : list)
        m_dependencies.push_back(std::move(dependency));
}

void Indicator::copyFrom(const Indicator& other) {
    // A node without a cache has nothing of its own to copy; it records the takeover and passes
    // the call down the chain.
    if (&other == this || !takeOver(other))
        return;
    copyDependenciesFrom(other);
}

void Indicator::copyDependenciesFrom(const Indicator& other) {
    const auto& theirs = other.m_dependencies;
    if (theirs.size() != m_dependencies.size())
        return;
    // Dependencies are paired by position. One that both chains share already holds its values and
    // is left alone.
    for (std::size_t i = 0; i < theirs.size(); ++i)
        if (m_dependencies[i] != theirs[i])
            m_dependencies[i]->copyFrom(*theirs[i]);
}

double CachedIndicator::computeUpTo(std::int64_t index) {
    if (index < 0 || index >= static_cast<std::int64_t>(size()))
        return std::numeric_limits<double>::quiet_NaN();
    // With 0 to 96 computed, asking for 99 walks back to 97 and computes 97 to 99. An undefined
    // result is stored as NaN, which differs from kNotComputed, so it counts as computed and is
    // not tried again.
    std::int64_t from = index;
    while (from > 0 && cached(from - 1) == kNotComputed)
        --from;
    // The dependencies first, each up to the index in one forward pass of its own: asked value by
    // value from inside computeRange they would each start a new pass (and reseed its sums) per index.
    for (const auto& dependency : dependencies())
        dependency->value(index);
    computeRange(from, index);
    if (index > m_highest)
        m_highest = index;
    return cached(index);
}

void CachedIndicator::invalidate(std::int64_t index) {
    invalidateOwn(index);
    Indicator::invalidate(index);
}

void CachedIndicator::invalidateOwn(std::int64_t index) {
    if (index >= 0)
        m_values.markNotComputed(static_cast<std::size_t>(index));
}

void CachedIndicator::copyFrom(const Indicator& other) {
    // sameShape holds only for indicators of this one's own type.
    if (&other == this || !sameShape(other) || !takeOver(other))
        return;
    copyDependenciesFrom(other);
    const auto* cachedOther = static_cast<const CachedIndicator*>(&other);
    m_values = cachedOther->m_values;
    m_values.truncate(size());
    // A predecessor computed up to 99 gives 89 here when this input has 90 entries, and -1 when it
    // is empty.
    m_highest = std::min<std::int64_t>(cachedOther->m_highest, static_cast<std::int64_t>(size()) - 1);
}

void CachedIndicator::rebindOwn(const IndicatorEntries&) {
    m_values.truncate(size());
    m_highest = std::min<std::int64_t>(m_highest, static_cast<std::int64_t>(size()) - 1);
}

void CachedIndicator::refresh(std::int64_t index) {
    // This also clears the dependencies at the index, so the value is rebuilt from fresh inputs.
    // Cached values after the index stay as they are.
    invalidate(index);
    value(index);
}

void CachedIndicator::calculateAll() {
    // Asking for the last value is enough, since it computes the uncomputed run before it as well.
    if (size() > 0)
        value(static_cast<std::int64_t>(size()) - 1);
}

PriceFieldIndicator::PriceFieldIndicator(IndicatorEntries entries, PriceField field)
    : Indicator(entryCount(entries)), m_entries(std::move(entries)), m_field(field) {
    // Both pointers aim into this object's own m_entries, and the one for the type not held is
    // null. fieldValue tests m_ticks first and otherwise reads m_candles.
    m_ticks = std::get_if<TickList>(&m_entries);
    m_candles = std::get_if<CandleList>(&m_entries);
}

void PriceFieldIndicator::rebindOwn(const IndicatorEntries& entries) {
    // The lines of a series each rebind the fields they share: the same list is kept as it is.
    const bool same = std::visit(
        [&](const auto& list) {
            // Null when the held list is of the other type, which then counts as a different list.
            const auto* mine = std::get_if<std::decay_t<decltype(list)>>(&m_entries);
            return mine && mine->sharesStorageWith(list);
        },
        entries);
    if (same)
        return;
    m_entries = entries;
    // The assignment may have switched between ticks and candles, so both pointers are taken
    // again.
    m_ticks = std::get_if<TickList>(&m_entries);
    m_candles = std::get_if<CandleList>(&m_entries);
}

QString PriceFieldIndicator::kind() const {
    return QStringLiteral("PriceField%1").arg(static_cast<int>(m_field));
}

bool PriceFieldIndicator::sameShape(const Indicator& other) const {
    // The entries are not compared, so fields over an older and a newer list still match and
    // values can be carried between their chains.
    return typeid(other) == typeid(*this) && static_cast<const PriceFieldIndicator&>(other).m_field == m_field;
}

FormulaIndicator::FormulaIndicator(std::size_t size, std::vector<std::shared_ptr<Indicator>> inputs,
                                   std::int64_t leading, const char* tag, std::int64_t parameter,
                                   std::function<double(std::int64_t)> formula)
    : CachedIndicator(size), m_leading(leading), m_tag(tag), m_parameter(parameter), m_formula(std::move(formula)) {
    addDependencies(std::move(inputs));
}

QString FormulaIndicator::kind() const {
    // A tag T with parameter 14 over the close field reads "T(14)/PriceField0"; each input adds
    // its own full text after a slash.
    QString text = QLatin1String(m_tag) + QStringLiteral("(%1)").arg(m_parameter);
    for (const auto& input : dependencies())
        text += QLatin1Char('/') + input->kind();
    return text;
}

bool FormulaIndicator::sameShape(const Indicator& other) const {
    if (typeid(other) != typeid(*this))
        return false;
    const auto& formula = static_cast<const FormulaIndicator&>(other);
    // Equal literals may have different addresses, hence the text comparison after the quick
    // pointer test. The formula itself cannot be compared, so tag and parameter together must
    // identify it.
    return formula.m_parameter == m_parameter && (formula.m_tag == m_tag || std::strcmp(formula.m_tag, m_tag) == 0);
}

void FormulaIndicator::computeRange(std::int64_t from, std::int64_t to) {
    // The formula is not called below m_leading, so it need not handle those indices: with 3,
    // indices 0 to 2 are NaN and the first call is for 3.
    for (std::int64_t i = from; i <= to; ++i)
        store(i, i < m_leading ? std::numeric_limits<double>::quiet_NaN() : m_formula(i));
}

} // namespace brakenvale::chart::ta
