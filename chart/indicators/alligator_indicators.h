#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/ta/bill_williams.h"
#include "chart/theme/chart_styles.h"

#include <memory>

namespace brakenvale::chart {

class AlligatorOptions final : public IndicatorOptions {
public:
    std::int64_t jawPeriod = 13;
    std::int64_t teethPeriod = 8;
    std::int64_t lipsPeriod = 5;
    bool showLines = true;
    bool showFractal = false;
    std::int64_t jawOffset = 8;
    std::int64_t teethOffset = 5;
    std::int64_t lipsOffset = 3;
    LineStyle jawLineStyle;
    LineStyle teethLineStyle;
    LineStyle lipsLineStyle;
    // The three periods, showLines, showFractal, the three offsets and the three styles.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("AlligatorOptions"); }
};

// The alligator: Wilder-smoothed averages of the median price (jaw, teeth, lips), each shifted
// forward by its offset, and on request the fractals as arrow heads; always an overlay.
class AlligatorIndicatorConfig : public IndicatorConfig {
public:
    AlligatorIndicatorConfig();
    std::int64_t jawOffset = 8;
    std::int64_t jawPeriod = 13;
    std::int64_t teethOffset = 5;
    std::int64_t teethPeriod = 8;
    std::int64_t lipsOffset = 3;
    std::int64_t lipsPeriod = 5;
    bool showLines = true;
    bool showFractal = false;
    LineStyle jawLineStyle;
    LineStyle teethLineStyle;
    LineStyle lipsLineStyle;

    static ChartResult<AlligatorIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Alligator"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// The fractal indicators of the alligator: the library's fractals, judged again at n − 3 when a
// series is built for one more candle.
class CustomBearishIndicator final : public ta::FractalIndicator {
public:
    explicit CustomBearishIndicator(const IndicatorInput& input) : ta::FractalIndicator(input.entries, true) {}
};
class CustomBullishIndicator final : public ta::FractalIndicator {
public:
    explicit CustomBullishIndicator(const IndicatorInput& input) : ta::FractalIndicator(input.entries, false) {}
};

// Arrow heads of size 10 at each defined value: pointing up 10 px above it, or down 10 px below;
// the last visible entry gets none.
class ArrowPainter : public DataPainter<Tick> {
public:
    enum class Direction { up, down };
    ArrowPainter(DataSeries<Tick>* series, Direction direction) : DataPainter<Tick>(series), m_direction(direction) {}
    QString kindName() const override { return QStringLiteral("ArrowPainter"); }
    Direction direction() const { return m_direction; }

protected:
    void onPaintData(const ChartPaintArgs& args) override;

private:
    Direction m_direction;
};

// Up to five parts: jaw, teeth, lips (with showLines) and the bearish then the bullish fractals
// (with showFractal). Only the three lines make the price range.
class AlligatorSeries : public CompositeIndicatorSeries {
public:
    AlligatorSeries(IndicatorInput input, std::shared_ptr<const AlligatorOptions> options);
    QString kindName() const override { return QStringLiteral("AlligatorSeries"); }
    bool shouldRepaint(const ChartData* oldData) const override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;
    const std::shared_ptr<SingleIndicatorSeries>& jawSeries() const { return m_jaw; }
    const std::shared_ptr<SingleIndicatorSeries>& teethSeries() const { return m_teeth; }
    const std::shared_ptr<SingleIndicatorSeries>& lipsSeries() const { return m_lips; }
    const std::shared_ptr<SingleIndicatorSeries>& bearishSeries() const { return m_bearish; }
    const std::shared_ptr<SingleIndicatorSeries>& bullishSeries() const { return m_bullish; }
    bool didUpdate(const ChartData* oldData) override;

protected:
    std::array<double, 2> recalculateMinMax() override;

private:
    // The three lines that are present.
    ChartDataList lines() const;
    std::shared_ptr<const AlligatorOptions> m_options;
    std::shared_ptr<SingleIndicatorSeries> m_jaw, m_teeth, m_lips, m_bearish, m_bullish;
};

// The gator oscillator, in a bottom chart: the distances between the alligator's lines as bars
// above (jaw and teeth) and below (teeth and lips) zero.
class GatorIndicatorConfig : public IndicatorConfig {
public:
    GatorIndicatorConfig();
    std::int64_t jawOffset = 8;
    std::int64_t jawPeriod = 13;
    std::int64_t teethOffset = 5;
    std::int64_t teethPeriod = 8;
    std::int64_t lipsOffset = 3;
    std::int64_t lipsPeriod = 5;
    BarStyle barStyle;

    static ChartResult<GatorIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Gator"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts(): bottom, then top (the paint order).
class GatorSeries : public CompositeIndicatorSeries {
public:
    GatorSeries(IndicatorInput input, const BarStyle& barStyle, const GatorIndicatorConfig& config,
                std::shared_ptr<const AlligatorOptions> options);
    QString kindName() const override { return QStringLiteral("GatorSeries"); }
    const std::shared_ptr<SingleIndicatorSeries>& gatorTopSeries() const { return m_top; }
    const std::shared_ptr<SingleIndicatorSeries>& gatorBottomSeries() const { return m_bottom; }

private:
    std::shared_ptr<SingleIndicatorSeries> m_top, m_bottom;
};

// The gator's colour rules: the top bar is positive when not falling; the bottom bar when its
// size is not shrinking (a NaN on either side is negative).
bool gatorTopBarIsPositive(double previous, double current);
bool gatorBottomBarIsPositive(double previous, double current);

} // namespace brakenvale::chart
