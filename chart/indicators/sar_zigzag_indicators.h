#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/single_indicator_series.h"
#include "chart/series/line_painters.h"
#include "chart/ta/ta_values.h"
#include "chart/theme/chart_styles.h"

#include <memory>
#include <utility>
#include <vector>

namespace brakenvale::chart {

class ParabolicSAROptions final : public IndicatorOptions {
public:
    ParabolicSAROptions(double minAccelerationFactor, double maxAccelerationFactor)
        : minAccelerationFactor(minAccelerationFactor), maxAccelerationFactor(maxAccelerationFactor) {}
    double minAccelerationFactor;
    double maxAccelerationFactor;
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("ParabolicSAROptions"); }
};

// The parabolic stop and reverse of the entries, drawn as dots over the price.
class ParabolicSARConfig : public IndicatorConfig {
public:
    ParabolicSARConfig();
    double minAccelerationFactor = 0.02;
    double maxAccelerationFactor = 0.2;
    ScatterStyle scatterStyle;

    static ChartResult<ParabolicSARConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("SAR"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// Wilder's parabolic SAR. The running state (acceleration factor, trend, trend start, extreme
// point, the extreme at which the factor was last raised) is kept per index, so the value of a
// changing last entry is computed again and again from the state after the entry before it, and
// a copy carries the previous indicator's states over. Index 0 is NaN; index 1 sets the trend up;
// with fewer than three entries every value is NaN. The factor grows by 0.02 up to the largest.
class CustomParabolicSarIndicator final : public ta::CachedIndicator {
public:
    CustomParabolicSarIndicator(const IndicatorInput& input, double minAccelerationFactor,
                                double maxAccelerationFactor);
    std::int64_t leading() const override { return 1; }
    QString kind() const override { return QStringLiteral("ParabolicSAR"); }
    bool sameShape(const Indicator& other) const override;
    void copyFrom(const Indicator& other) override;

    struct State {
        double accelerationFactor = 0;
        bool isUptrend = true;
        std::int64_t startTrendIndex = 0;
        double currentExtremePoint = 0;
        double minMaxExtremePoint = 0;
        double sar = 0;
    };
    // The state after `index` (what the value at index + 1 starts from), when it was computed.
    std::optional<State> stateAfter(std::int64_t index) const;

protected:
    void computeRange(std::int64_t from, std::int64_t to) override;

private:
    std::shared_ptr<ta::PriceFieldIndicator> m_high;
    std::shared_ptr<ta::PriceFieldIndicator> m_low;
    std::shared_ptr<ta::PriceFieldIndicator> m_close;
    void keep(std::int64_t index, const State& state);
    State stateAt(std::int64_t index) const;

    double m_minFactor;
    double m_maxFactor;
    // The state after each index, one field a list: copies share their chunks, so taking over a
    // long history costs what the values' own copy does.
    ta::TaValues m_factor, m_uptrend, m_trendStart, m_extreme, m_minMaxExtreme;
};

class ParabolicSARSeries : public AbstractSingleIndicatorSeries {
public:
    ParabolicSARSeries(IndicatorInput input, std::shared_ptr<const ParabolicSAROptions> options,
                       std::shared_ptr<const ScatterStyle> style);
    QString kindName() const override { return QStringLiteral("ParabolicSARSeries"); }
    std::shared_ptr<ta::CachedIndicator> initializeIndicator() override;
    bool shouldRepaint(const ChartData* oldData) const override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    std::shared_ptr<const ParabolicSAROptions> m_sarOptions;
};

// The zigzag: straight segments between the swing points of the closes, a swing being a move of
// at least `distance` percent against the running extreme.
class ZigZagIndicatorConfig : public IndicatorConfig {
public:
    ZigZagIndicatorConfig();
    double distance = 10.0;
    LineStyle lineStyle;

    static ChartResult<ZigZagIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Zigzag"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// One value per entry: the close at each swing point, NaN elsewhere. The first entry starts the
// first swing once a move of `distance` percent from it is seen; the running extreme of the last
// leg is a provisional swing (it moves while the leg goes on).
std::vector<double> zigzagValues(const ta::IndicatorEntries& entries, double distance);

// The slice of `entries` a zigzag draws for the view [startIndex, endIndex): widened back to the
// swing before a valueless start and on past the swing after a valueless end; {-1, -1} for an
// empty, negative or out-of-range request.
std::pair<std::int64_t, std::int64_t> zigzagVisibleSlice(const TickList& entries, std::int64_t startIndex,
                                                         std::int64_t endIndex);

class ZigZagSeries : public LineSeries {
public:
    ZigZagSeries(const IndicatorInput& input, std::shared_ptr<const LineStyle> style, double distance);
    QString kindName() const override { return QStringLiteral("ZigZagSeries"); }
    // Widened to the swing points on either side, so the segments crossing the edges are drawn.
    VisibleEntries<Tick> getVisibleEntries(std::int64_t startIndex, std::int64_t endIndex) const override;
    bool shouldRepaint(const ChartData* oldData) const override;
};

} // namespace brakenvale::chart
