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
};

} // namespace brakenvale::chart
