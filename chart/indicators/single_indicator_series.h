#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/series/data_series.h"
#include "chart/series/line_painters.h"
#include "chart/ta/ta_indicator.h"

#include <functional>
#include <memory>
#include <span>
#include <variant>

namespace brakenvale::chart {

// The options a series' values depend on. Equality compares the kind's parameters only, never
// showLastIndicator or pipSize, so toggling the label keeps the results.
class IndicatorOptions {
public:
    virtual ~IndicatorOptions() = default;
    bool showLastIndicator = false;
    int pipSize = 4;
    virtual bool equals(const IndicatorOptions& other) const = 0;
    // The type name alone (composite series build their ids from it).
    virtual QString toString() const = 0;
};

// The style of an indicator line's last-value label; nothing when showLastIndicator is false.
std::shared_ptr<const HorizontalBarrierStyle> getLastIndicatorStyle(const QColor& color, bool showLastIndicator);

class SingleIndicatorSeries;

// The series of one indicator line. Its entries are the result indicator's values, one tick per
// input entry at that entry's epoch (NaN where undefined), shifted by `offset` entries in time.
// A new series built for the next frame takes over its predecessor's results when the reuse test
// passes and recomputes only the tail that the new input can change.
class AbstractSingleIndicatorSeries : public DataSeries<Tick> {
public:
    AbstractSingleIndicatorSeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input, QString id,
                                  std::shared_ptr<const DataSeriesStyle> style,
                                  std::shared_ptr<const IndicatorOptions> options = nullptr, std::int64_t offset = 0,
                                  std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle = nullptr);

    const std::shared_ptr<ta::Indicator>& inputIndicator() const { return m_inputIndicator; }
    const IndicatorInput& indicatorInput() const { return m_input; }
    const std::shared_ptr<const IndicatorOptions>& options() const { return m_options; }
    std::int64_t offset() const { return m_offset; }
    const std::shared_ptr<ta::CachedIndicator>& resultIndicator() const { return m_result; }
    // Whether a successor over `input` can take this series' chain over: it has one, over entries
    // of the same kind.
    bool canHandOn(const IndicatorInput& input) const;

    virtual std::shared_ptr<ta::CachedIndicator> initializeIndicator() = 0;

    void initialize() override;
    bool isOldDataAvailable(const DataSeries<Tick>& oldSeries) const override;
    void fillEntriesFromInput(const DataSeries<Tick>& oldSeries) override;
    bool hasInput() const override { return m_input.size() > 0; }
    Epoch getEpochOf(const Tick& entry, std::int64_t index) const override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;

protected:
    // The successor of `predecessor` over `input` (the same indicator from the same configuration,
    // its entries grown or their newest changed): the predecessor's id, styles and options, and
    // its chain moved over and rebound to the new entries, so nothing of the chain is made, copied
    // or freed on a live tick. The predecessor keeps its entries (it still paints them) and hands
    // no results on afterwards. Only for chains whose nodes hold nothing but their cached values.
    // `walk` is the rebind walk shared by the lines of one series.
    AbstractSingleIndicatorSeries(AbstractSingleIndicatorSeries& predecessor, IndicatorInput input, std::uint64_t walk);
    MinMaxCalculator<Tick>::ValueOf minValueOf() const override;
    MinMaxCalculator<Tick>::ValueOf maxValueOf() const override;

public:
    // The lines of one composite series over one input: whether each line's input continues its
    // predecessor's is asked once, of the first line, and handed to the others whose inputs are
    // that same list (and their predecessors' the first predecessor's), for their next update.
    // `lines` and `predecessors` pair by position; a missing one (null) asks for itself.
    static void shareInputContinuation(std::span<AbstractSingleIndicatorSeries* const> lines,
                                       std::span<const AbstractSingleIndicatorSeries* const> predecessors);

private:
    using FirstEntry = std::variant<std::monostate, Tick, Candle>;
    static FirstEntry firstEntryOf(const IndicatorInput& input);
    static bool sameFirstEntry(const FirstEntry& a, const FirstEntry& b);
    // Whether this series' input continues `old`'s: every entry before the last one both have is
    // the same entry (that last one may have changed in place, entries may follow or be gone after
    // it). A rebase that keeps the first entry and moves the others does not continue it.
    bool continuesInputOf(const AbstractSingleIndicatorSeries& old) const;
    // The epoch of entry position j (index + offset), in whole granularity steps past both ends.
    Epoch epochAtPosition(std::int64_t position) const;
    TickList resultTicks(std::size_t from, const TickList* previous) const;

    std::shared_ptr<ta::Indicator> m_inputIndicator;
    IndicatorInput m_input;
    std::shared_ptr<const IndicatorOptions> m_options;
    std::int64_t m_offset;
    std::shared_ptr<ta::CachedIndicator> m_result;
    FirstEntry m_firstInputEntry;
    // The predecessor whose chain this series holds, until its first update: compared, never read.
    const AbstractSingleIndicatorSeries* m_handedOnBy = nullptr;
    // Whether the input continues that predecessor's, as a sibling found it, until the next update.
    const AbstractSingleIndicatorSeries* m_continuationOf = nullptr;
    bool m_continues = false;
};

// A single-line series made of two functions: the result indicator and the painter.
class SingleIndicatorSeries : public AbstractSingleIndicatorSeries {
public:
    using IndicatorCreator = std::function<std::shared_ptr<ta::CachedIndicator>()>;
    using PainterCreator = std::function<std::unique_ptr<SeriesPainter>(SingleIndicatorSeries*)>;

    SingleIndicatorSeries(IndicatorCreator indicatorCreator, std::shared_ptr<ta::Indicator> inputIndicator,
                          IndicatorInput input, PainterCreator painterCreator,
                          std::shared_ptr<const DataSeriesStyle> style,
                          std::shared_ptr<const IndicatorOptions> options = nullptr, std::int64_t offset = 0,
                          std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle = nullptr);
    // The successor of `predecessor` over `input`, taking its chain over.
    SingleIndicatorSeries(SingleIndicatorSeries& predecessor, IndicatorInput input,
                          std::uint64_t walk = ta::Indicator::newRebindWalk());
    QString kindName() const override { return QStringLiteral("SingleIndicatorSeries"); }
    std::shared_ptr<ta::CachedIndicator> initializeIndicator() override { return m_indicatorCreator(); }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override { return m_painterCreator(this); }

private:
    struct Creators {
        IndicatorCreator indicator;
        PainterCreator painter;
    };
    // Successors share the first series' two functions, which no series changes.
    std::shared_ptr<const Creators> m_creators;
    const IndicatorCreator& m_indicatorCreator;
    const PainterCreator& m_painterCreator;
};

} // namespace brakenvale::chart
