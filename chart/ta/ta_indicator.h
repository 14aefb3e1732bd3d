#pragma once

#include "chart/models/entry_list.h"
#include "chart/ta/ta_values.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>
#include <variant>
#include <vector>

namespace brakenvale::chart::ta {

// The entries an indicator is computed over: the main series' ticks or candles, shared, not copied.
using IndicatorEntries = std::variant<TickList, CandleList>;

std::size_t entryCount(const IndicatorEntries& entries);
Epoch entryEpoch(const IndicatorEntries& entries, std::size_t index);

// A source of one value per input index. value(i) is NaN where the indicator is undefined and for
// an index outside the input. Indicators form chains (an average over an average over a price
// field); invalidate and copyFrom walk the chain through the dependencies.
class Indicator {
public:
    virtual ~Indicator() = default;
    Indicator(const Indicator&) = delete;
    Indicator& operator=(const Indicator&) = delete;

    std::size_t size() const { return m_size; }
    virtual double value(std::int64_t index) = 0;
    // How many leading values are undefined on an input without gaps (saturating; may exceed size()).
    virtual std::int64_t leading() const = 0;
    // The kind: equal kinds are the same computation (what the reuse rule of series compares).
    // Formed on demand, for the reuse test and diagnostics; copies compare sameShape instead.
    virtual QString kind() const = 0;
    // Whether `other` is the same computation as this one (its own parameters, not the chain's):
    // cheap, as every live tick asks it for each cached indicator of a chain.
    virtual bool sameShape(const Indicator& other) const { return typeid(*this) == typeid(other); }
    // Whether `other` is the same computation over the same chain: sameShape here and along every
    // dependency. What kind() equality tells, without forming a text. A node remembers the last
    // one it was found the same as: the lines of a series share nodes of one chain, and the walk
    // of each later line stops where an earlier line's walk has been.
    bool sameComputation(const Indicator& other) const;
    // How many later entries a value depends on (0 for every causal indicator; a fractal needs the
    // two entries after its centre): a new or changed last entry can change that many values before
    // it. The largest of the chain, found once (a chain's nodes are fixed when it is made): every
    // line of a series asks it on each live tick.
    std::int64_t lookahead() const;
    // Marks the value at `index` (and the dependencies' values there) as not computed.
    virtual void invalidate(std::int64_t index);
    // Marks every value from `from` on as not computed along the chain, each node once after it
    // took over a predecessor's values: when lines share a node, the second line's walk leaves
    // what the first line has computed since.
    void invalidateFrom(std::int64_t from);
    // Takes over the cached values of an indicator of the same structure, dependencies included,
    // cut to this indicator's input length.
    virtual void copyFrom(const Indicator& other);
    const std::vector<std::shared_ptr<Indicator>>& dependencies() const { return m_dependencies; }
    // Carries this chain over to `entries`, the list it was computed on grown or with its newest
    // entries changed: every node takes the new length, price fields read the new entries, cached
    // values are cut to the new length, and nothing counts as taken over or invalidated yet. The
    // formulas of a chain hold raw pointers to its nodes, so the chain moves as a whole. Walking it
    // again before anything is computed changes nothing (the lines of a series share nodes). Each
    // node is visited once per walk, however many paths of the chain lead to it; the lines of one
    // series share one walk (see newRebindWalk).
    void rebind(const IndicatorEntries& entries, std::uint64_t walk);
    static std::uint64_t newRebindWalk();

protected:
    explicit Indicator(std::size_t size);
    // This node's own part of rebind, after its new length is set.
    virtual void rebindOwn(const IndicatorEntries&) {}
    void addDependency(std::shared_ptr<Indicator> dependency) { m_dependencies.push_back(std::move(dependency)); }
    // A whole list of dependencies, taken over as it is when it is the first (a series builds dozens
    // of nodes per tick: one allocation for the list, not one per growth).
    void addDependencies(std::vector<std::shared_ptr<Indicator>> list);
    // Whether this indicator has taken over `other`'s values already. The lines of one series share
    // nodes of their chains, and each line's copy walks them: the first takes over, and a later one
    // must not put the predecessor's values back over what the first line has computed since.
    bool tookOver(const Indicator& other) const { return m_tookOverFrom == other.m_serial; }
    // Marks `other` as taken over; false when it already was.
    bool takeOver(const Indicator& other);
    void copyDependenciesFrom(const Indicator& other);
    void rebindWalk(const IndicatorEntries& entries, std::size_t size, std::uint64_t walk);
    // Marks this indicator's own value at `index` (not the dependencies') as not computed.
    virtual void invalidateOwn(std::int64_t) {}
    // How many later entries this indicator's own value depends on (its dependencies aside).
    virtual std::int64_t ownLookahead() const { return 0; }

private:
    std::size_t m_size;
    std::vector<std::shared_ptr<Indicator>> m_dependencies;
    // Unique per indicator made, never reused (unlike an address).
    std::uint64_t m_serial;
    std::uint64_t m_tookOverFrom = 0;
    std::uint64_t m_reboundIn = 0;
    std::int64_t m_invalidFrom = std::numeric_limits<std::int64_t>::max();
    mutable std::int64_t m_lookahead = -1;
    mutable std::uint64_t m_sameComputationAs = 0;
};

// An indicator that caches its values. value(i) returns the cached value or computes it, together
// with every not-computed value before it back to the last computed one, forward in one loop: never
// by recursion over the index, so a long history cannot exhaust the stack.
class CachedIndicator : public Indicator {
public:
    double value(std::int64_t index) final {
        if (index >= 0 && index < static_cast<std::int64_t>(size())) {
            const double known = m_values.at(static_cast<std::size_t>(index));
            if (known != kNotComputed)
                return known;
        }
        return computeUpTo(index);
    }
    void invalidate(std::int64_t index) override;
    void copyFrom(const Indicator& other) override;

    // Invalidates the value at `index` and computes it again.
    void refresh(std::int64_t index);
    // Computes every value of the input.
    void calculateAll();
    // The highest index computed so far, -1 before the first.
    std::int64_t highestComputedIndex() const { return m_highest; }
    const TaValues& results() const { return m_values; }
    // Values computed by this indicator itself since it was made (copied values do not count).
    std::uint64_t computedCount() const { return m_computed; }

protected:
    using Indicator::Indicator;
    void invalidateOwn(std::int64_t index) override;
    void rebindOwn(const IndicatorEntries& entries) override;
    // Computes and stores [from, to] in increasing order; every index before `from` is computed.
    virtual void computeRange(std::int64_t from, std::int64_t to) = 0;
    void store(std::int64_t index, double value) {
        m_values.set(static_cast<std::size_t>(index), value);
        ++m_computed;
    }
    double cached(std::int64_t index) const { return m_values.at(static_cast<std::size_t>(index)); }

private:
    double computeUpTo(std::int64_t index);

    TaValues m_values;
    std::int64_t m_highest = -1;
    std::uint64_t m_computed = 0;
};

// The price fields indicators are computed on.
enum class PriceField { close, high, low, open, hl2, hlc3, hlcc4, ohlc4 };

// The value of a price field for entry i, read straight from the entries (nothing cached). A plain
// tick gives its quote as open, high, low and close.
class PriceFieldIndicator : public Indicator {
public:
    PriceFieldIndicator(IndicatorEntries entries, PriceField field);
    double value(std::int64_t index) override { return fieldValue(index); }
    // The same, callable without a virtual call by indicators that know their source's type.
    double fieldValue(std::int64_t index) const {
        if (index < 0 || index >= static_cast<std::int64_t>(size()))
            return std::numeric_limits<double>::quiet_NaN();
        const auto i = static_cast<std::size_t>(index);
        if (m_ticks)
            return (*m_ticks)[i].quote;
        const Candle& c = (*m_candles)[i];
        switch (m_field) {
        case PriceField::close:
            return c.close;
        case PriceField::high:
            return c.high;
        case PriceField::low:
            return c.low;
        case PriceField::open:
            return c.open;
        case PriceField::hl2:
            return (c.high + c.low) / 2;
        case PriceField::hlc3:
            return (c.high + c.low + c.close) / 3;
        case PriceField::hlcc4:
            return (c.high + c.low + 2 * c.close) / 4;
        case PriceField::ohlc4:
            return (c.open + c.high + c.low + c.close) / 4;
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::int64_t leading() const override { return 0; }
    QString kind() const override;
    bool sameShape(const Indicator& other) const override;
    PriceField field() const { return m_field; }
    const IndicatorEntries& entries() const { return m_entries; }

protected:
    void rebindOwn(const IndicatorEntries& entries) override;

private:
    IndicatorEntries m_entries;
    const TickList* m_ticks = nullptr;
    const CandleList* m_candles = nullptr;
    PriceField m_field;
};

// A cached value made pointwise from other indicators by a formula of the index.
class FormulaIndicator : public CachedIndicator {
public:
    // `tag` names the formula (a literal that outlives the indicator), `parameter` its parameter.
    FormulaIndicator(std::size_t size, std::vector<std::shared_ptr<Indicator>> inputs, std::int64_t leading,
                     const char* tag, std::int64_t parameter, std::function<double(std::int64_t)> formula);
    std::int64_t leading() const override { return m_leading; }
    QString kind() const override;
    bool sameShape(const Indicator& other) const override;

protected:
    void computeRange(std::int64_t from, std::int64_t to) override;

private:
    std::int64_t m_leading;
    const char* m_tag;
    std::int64_t m_parameter;
    std::function<double(std::int64_t)> m_formula;
};

// a + b for leading counts (an indicator over a source that leads by a), saturating.
std::int64_t taAddLeading(std::int64_t a, std::int64_t b);

} // namespace brakenvale::chart::ta
