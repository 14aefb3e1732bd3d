#pragma once

#include "chart/indicators/moving_average.h"
#include "chart/indicators/oscillator_indicators.h"

#include <memory>
#include <optional>
#include <vector>

namespace brakenvale::chart {

class RainbowOptions final : public MAOptions {
public:
    RainbowOptions(std::int64_t period, MovingAverageType type, std::int64_t bandsCount)
        : MAOptions(period, type), bandsCount(bandsCount) {}
    std::int64_t bandsCount;
    // Period, type and bandsCount.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("RainbowOptions"); }
};

// The rainbow: a fan of moving averages, each the average of the one before, in rainbow colours.
class RainbowIndicatorConfig : public MAIndicatorConfig {
public:
    // Bands are held to this range: each band is one more average over the whole history.
    static constexpr std::int64_t kMinBands = 1;
    static constexpr std::int64_t kMaxBands = 50;

    RainbowIndicatorConfig();
    std::int64_t bandsCount = 10;
    std::optional<std::vector<LineStyle>> rainbowLineStyles;

    static ChartResult<RainbowIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    // Band i of n: hue 240 − 240 · i / n, full saturation, lightness 0.5, a line of thickness 1.
    static std::vector<LineStyle> generatedStyles(std::int64_t bandsCount);
};

// parts(): the bands, band 0 (the average of the price field) first.
class RainbowSeries : public CompositeIndicatorSeries {
public:
    using Styles = std::shared_ptr<const std::vector<LineStyle>>;
    RainbowSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input, Styles styles,
                  std::shared_ptr<const RainbowOptions> options);
    QString kindName() const override { return QStringLiteral("RainbowSeries"); }
    bool didUpdate(const ChartData* oldData) override;
    // Repaints unless the options are equal and both use the very same style list.
    bool shouldRepaint(const ChartData* oldData) const override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;

protected:
    // Plain minimum and maximum over the bands: a band without a value makes them NaN.
    std::array<double, 2> recalculateMinMax() override;

private:
    Styles m_styles;
    std::shared_ptr<const RainbowOptions> m_options;
};

} // namespace brakenvale::chart
