#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/single_indicator_series.h"
#include "chart/ta/moving_averages.h"
#include "chart/theme/chart_styles.h"

namespace brakenvale::chart {

using MovingAverageType = ta::MovingAverageKind;

// JSON names in index order: "simple" ... "tripleExponential".
const QStringList& movingAverageTypeNames();
// "MA", "EMA", "WMA", "HMA", "ZMA", "TSMA", "SSMA", "VMA", "TMA", "DEMA", "TEMA".
QString movingAverageTypeLabel(MovingAverageType type);
// "MovingAverageType." followed by the value's name.
QString movingAverageTypeText(MovingAverageType type);

// The average's keys of a kind built on a moving average: "period", "movingAverageType" (by the
// names above) and "fieldType".
std::optional<ChartError> readAverageKeys(const QJsonObject& json, std::int64_t& period, MovingAverageType& type,
                                          QString& fieldType);
void writeAverageKeys(QJsonObject& json, std::int64_t period, MovingAverageType type, const QString& fieldType);

class MAOptions : public IndicatorOptions {
public:
    MAOptions(std::int64_t period, MovingAverageType type) : period(period), type(type) {}
    std::int64_t period;
    MovingAverageType type;
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("MAOptions"); }
};

// The moving-average indicator: one average of a price field, drawn over the main chart unless
// the configuration says otherwise.
class MAIndicatorConfig : public IndicatorConfig {
public:
    // The defaults of the constructor and of absent JSON keys: period 50, simple, "close", a yellow
    // 0.6 px line without area, offset 0, overlay, pip size 4, title "moving_average".
    MAIndicatorConfig();

    std::int64_t period = 50;
    MovingAverageType movingAverageType = MovingAverageType::simple;
    QString fieldType = QStringLiteral("close");
    LineStyle lineStyle;
    std::int64_t offset = 0;

    // The trading chart's overlay: period 21, simple, "close", yellow 0.6, offset 0.
    static MAIndicatorConfig tradingChartOverlay();
    static ChartResult<MAIndicatorConfig> fromJson(const QJsonObject& json);

    QJsonObject toJson() const override;
    QString displayTitle() const override { return QStringLiteral("Moving Average"); }
    QString shortTitle() const override { return QStringLiteral("MA"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;

    static LineStyle defaultLineStyle();
};

// One moving-average line. Its values come from the library's average of the options' type over
// the input indicator; a period below 1 gives only NaN.
class MASeries : public AbstractSingleIndicatorSeries {
public:
    MASeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
             std::shared_ptr<const MAOptions> options, std::int64_t offset, std::shared_ptr<const LineStyle> style);
    QString kindName() const override { return QStringLiteral("MASeries"); }

    static std::shared_ptr<ta::CachedIndicator> getMAIndicator(std::shared_ptr<ta::Indicator> indicator,
                                                               const MAOptions& options);
    std::shared_ptr<ta::CachedIndicator> initializeIndicator() override;
    // Repaints for every reason a data series has, and when the options or the line style differ.
    bool shouldRepaint(const ChartData* oldData) const override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
};

} // namespace brakenvale::chart
