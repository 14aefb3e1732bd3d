#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/theme/chart_styles.h"

#include <QColor>
#include <QJsonObject>

#include <memory>

namespace brakenvale::chart {

// Donchian channels: the highest high over one period, the lowest low over another and their
// midpoint, with an optional fill between the outer two; always an overlay.
class DonchianChannelIndicatorConfig : public IndicatorConfig {
public:
    DonchianChannelIndicatorConfig();
    std::int64_t highPeriod = 10;
    std::int64_t lowPeriod = 10;
    bool showChannelFill = true;
    LineStyle upperLineStyle;
    LineStyle middleLineStyle;
    LineStyle lowerLineStyle;
    QColor fillColor = QColor::fromRgba(0x1FFFFFFF);

    static ChartResult<DonchianChannelIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("DC"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts(): upper, middle, lower. The range is the lower line's minimum and the upper line's
// maximum; a repaint is due when the configurations' JSON texts differ.
class DonchianChannelsSeries : public CompositeIndicatorSeries {
public:
    DonchianChannelsSeries(IndicatorInput input, const DonchianChannelIndicatorConfig& config);
    QString kindName() const override { return QStringLiteral("DonchianChannelsSeries"); }
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
    std::array<double, 2> recalculateMinMax() override;

private:
    DonchianChannelIndicatorConfig m_config;
    HeldConfigJson m_configJson;
};

class BollingerBandsOptions final : public MAOptions {
public:
    BollingerBandsOptions(std::int64_t period, MovingAverageType type) : MAOptions(period, type) {}
    double standardDeviationFactor = 2.0;
    LineStyle upperLineStyle;
    LineStyle middleLineStyle;
    LineStyle lowerLineStyle;
    QColor fillColor;
    bool showChannelFill = true;
    // Period, type, factor, the three styles, the fill colour and showChannelFill.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("BollingerBandsOptions"); }
};

// Bollinger bands: the moving average of a price field and bands at a multiple of the field's
// standard deviation over the same period.
class BollingerBandsIndicatorConfig : public MAIndicatorConfig {
public:
    BollingerBandsIndicatorConfig();
    double standardDeviation = 2.0;
    LineStyle upperLineStyle;
    LineStyle middleLineStyle;
    LineStyle lowerLineStyle;
    QColor fillColor = QColor::fromRgba(0x1FFFFFFF);
    bool showChannelFill = true;

    static ChartResult<BollingerBandsIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString displayTitle() const override { return QStringLiteral("Bollinger Bands"); }
    QString shortTitle() const override { return QStringLiteral("BB"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                            Series& predecessor) const override;
};

// parts(): lower, middle, upper; the fill painter is always made and draws only with the fill on.
class BollingerBandSeries : public CompositeIndicatorSeries {
public:
    BollingerBandSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input,
                        std::shared_ptr<const BollingerBandsOptions> options);
    // The successor of `predecessor` over `input`: the three lines take their chain over.
    BollingerBandSeries(BollingerBandSeries& predecessor, const IndicatorInput& input);
    QString kindName() const override { return QStringLiteral("BollingerBandSeries"); }
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    std::shared_ptr<const BollingerBandsOptions> m_options;
};

// The envelope's band distance: a percentage of the average or a fixed number of price points.
enum class ShiftType { percent, point };

class MAEnvOptions final : public MAOptions {
public:
    MAEnvOptions(std::int64_t period, MovingAverageType type) : MAOptions(period, type) {}
    double shift = 5.0;
    ShiftType shiftType = ShiftType::percent;
    LineStyle upperLineStyle;
    LineStyle middleLineStyle;
    LineStyle lowerLineStyle;
    QColor fillColor;
    bool showChannelFill = true;
    // Period, type, shift, shift kind, the three styles, the fill colour and showChannelFill.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("MAEnvOptions"); }
};

// The moving-average envelope: the average of a price field and bands above and below it.
class MAEnvIndicatorConfig : public MAIndicatorConfig {
public:
    MAEnvIndicatorConfig();
    ShiftType shiftType = ShiftType::percent;
    double shift = 5.0;
    LineStyle upperLineStyle;
    LineStyle middleLineStyle;
    LineStyle lowerLineStyle;
    QColor fillColor = QColor::fromRgba(0x1FFFFFFF);
    bool showChannelFill = true;

    static ChartResult<MAEnvIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts(): lower, middle, upper; filled between upper and lower when showChannelFill is set.
class MAEnvSeries : public CompositeIndicatorSeries {
public:
    MAEnvSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input,
                std::shared_ptr<const MAEnvOptions> options);
    QString kindName() const override { return QStringLiteral("MAEnvSeries"); }
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    std::shared_ptr<const MAEnvOptions> m_options;
};

} // namespace brakenvale::chart
