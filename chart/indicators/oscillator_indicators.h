#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/moving_average.h"
#include "chart/indicators/single_indicator_series.h"
#include "chart/theme/chart_styles.h"

#include <QJsonObject>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace brakenvale::chart {

// The two zone levels of an oscillator and the styles of their lines (the colours also shade the
// zones beyond them).
class OscillatorLinesConfig {
public:
    double overboughtValue = 80.0;
    double oversoldValue = 20.0;
    LineStyle overboughtStyle = defaultLevelStyle();
    LineStyle oversoldStyle = defaultLevelStyle();

    // Both values are required; a missing style is the default level style.
    static ChartResult<OscillatorLinesConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    static OscillatorLinesConfig withLevels(double overbought, double oversold);
    // Colour 0xFF85ACB0, thickness 0.5.
    static LineStyle defaultLevelStyle();
};

// Options of the oscillators that depend on one period alone; equal when the kinds and the
// periods are.
class PeriodOscillatorOptions : public IndicatorOptions {
public:
    explicit PeriodOscillatorOptions(std::int64_t period) : period(period) {}
    std::int64_t period;
    bool equals(const IndicatorOptions& other) const override;
};

class RSIOptions final : public PeriodOscillatorOptions {
public:
    using PeriodOscillatorOptions::PeriodOscillatorOptions;
    QString toString() const override { return QStringLiteral("RSIOptions"); }
};
class ROCOptions final : public PeriodOscillatorOptions {
public:
    using PeriodOscillatorOptions::PeriodOscillatorOptions;
    QString toString() const override { return QStringLiteral("ROCOptions"); }
};
class CCIOptions final : public PeriodOscillatorOptions {
public:
    using PeriodOscillatorOptions::PeriodOscillatorOptions;
    QString toString() const override { return QStringLiteral("CCIOptions"); }
};
class WilliamsROptions final : public PeriodOscillatorOptions {
public:
    using PeriodOscillatorOptions::PeriodOscillatorOptions;
    QString toString() const override { return QStringLiteral("WilliamsROptions"); }
};

// Relative strength index of a price field, with optional zones; never an overlay.
class RSIIndicatorConfig : public IndicatorConfig {
public:
    RSIIndicatorConfig();
    std::int64_t period = 14;
    LineStyle lineStyle;
    QString fieldType = QStringLiteral("close");
    bool pinLabels = false;
    OscillatorLinesConfig oscillatorLinesConfig;
    bool showZones = true;

    static ChartResult<RSIIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString displayTitle() const override { return QStringLiteral("Relative Strength Index (RSI)"); }
    QString shortTitle() const override { return QStringLiteral("RSI"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                            Series& predecessor) const override;
};

// Rate of change of a price field, drawn around a zero line.
class ROCIndicatorConfig : public IndicatorConfig {
public:
    ROCIndicatorConfig();
    std::int64_t period = 14;
    QString fieldType = QStringLiteral("close");
    // None when the JSON has none: the line is then drawn in the theme's style, without a marker.
    std::optional<LineStyle> lineStyle;

    static ChartResult<ROCIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("ROC"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// Commodity channel index of the entries (no field type), with optional zones.
class CCIIndicatorConfig : public IndicatorConfig {
public:
    CCIIndicatorConfig();
    std::int64_t period = 20;
    OscillatorLinesConfig oscillatorLinesConfig = OscillatorLinesConfig::withLevels(100.0, -100.0);
    LineStyle lineStyle;
    bool showZones = true;

    static ChartResult<CCIIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("CCI"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// Williams %R of the entries, with optional zones. The zero-line style is kept and written but
// never drawn.
class WilliamsRIndicatorConfig : public IndicatorConfig {
public:
    WilliamsRIndicatorConfig();
    std::int64_t period = 14;
    LineStyle lineStyle;
    LineStyle zeroHorizontalLinesStyle;
    OscillatorLinesConfig oscillatorLimits = OscillatorLinesConfig::withLevels(-20.0, -80.0);
    bool showZones = true;

    static ChartResult<WilliamsRIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("WilliamsR"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// One oscillator line: the result indicator made by a function, drawn with the levels and zones
// of its lines config when zones are on, else as a plain line; with `pinLabels` the value range
// always holds both levels. ROC draws a zero line instead of levels.
class OscillatorSeries : public AbstractSingleIndicatorSeries {
public:
    enum class Painting { zones, plainLine, zeroLine };
    using Computation = std::function<std::shared_ptr<ta::CachedIndicator>()>;

    OscillatorSeries(QString kindName, Computation computation, std::shared_ptr<ta::Indicator> inputIndicator,
                     IndicatorInput input, QString id, std::shared_ptr<const LineStyle> style,
                     std::shared_ptr<const IndicatorOptions> options,
                     std::shared_ptr<const HorizontalBarrierStyle> lastTickIndicatorStyle, Painting painting,
                     OscillatorLinesConfig levels, std::optional<LineStyle> secondaryLinesStyle, bool pinLabels);
    // The successor of `predecessor` over `input`, taking its chain over.
    OscillatorSeries(OscillatorSeries& predecessor, IndicatorInput input);
    QString kindName() const override { return m_kindName; }
    std::shared_ptr<ta::CachedIndicator> initializeIndicator() override { return m_computation(); }
    Painting painting() const { return m_painting; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
    std::array<double, 2> recalculateMinMax() override;

private:
    struct Shared {
        Computation computation;
        OscillatorLinesConfig levels;
        std::optional<LineStyle> secondaryLinesStyle;
    };
    QString m_kindName;
    // Successors share the first series' computation and lines, which no series changes.
    std::shared_ptr<const Shared> m_shared;
    const Computation& m_computation;
    Painting m_painting;
    const OscillatorLinesConfig& m_levels;
    const std::optional<LineStyle>& m_secondaryLinesStyle;
    bool m_pinLabels;
};

// The histograms' bar colour: positive when the bar is not lower than the one before it; negative
// when lower or when either value is NaN.
bool histogramBarIsPositive(double previous, double current);

// The awesome oscillator's histogram; it has no periods and never shows a last-value marker.
class AwesomeOscillatorIndicatorConfig : public IndicatorConfig {
public:
    AwesomeOscillatorIndicatorConfig();
    BarStyle barStyle;

    static ChartResult<AwesomeOscillatorIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("AO"); }
    QString configSummary() const override { return QString(); }
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// Bars of the awesome oscillator over the median price of each entry; no options, so earlier
// results are reused whenever the input kind and the first entry stay the same.
class AwesomeOscillatorSeries : public AbstractSingleIndicatorSeries {
public:
    AwesomeOscillatorSeries(IndicatorInput input, std::shared_ptr<const BarStyle> style);
    QString kindName() const override { return QStringLiteral("AwesomeOscillatorSeries"); }
    std::shared_ptr<ta::CachedIndicator> initializeIndicator() override;

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;
};

class MACDOptions final : public IndicatorOptions {
public:
    MACDOptions(std::int64_t fast, std::int64_t slow, std::int64_t signal)
        : fastMAPeriod(fast), slowMAPeriod(slow), signalPeriod(signal) {}
    std::int64_t fastMAPeriod;
    std::int64_t slowMAPeriod;
    std::int64_t signalPeriod;
    // Equal when the three periods are.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("MACDOptions"); }
};

// MACD of the closes: a MACD line, a signal line and the histogram of their difference.
class MACDIndicatorConfig : public IndicatorConfig {
public:
    MACDIndicatorConfig();
    std::int64_t fastMAPeriod = 12;
    std::int64_t slowMAPeriod = 26;
    std::int64_t signalPeriod = 9;
    BarStyle barStyle;
    LineStyle lineStyle;
    LineStyle signalLineStyle;

    static ChartResult<MACDIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString displayTitle() const override { return QStringLiteral("MACD"); }
    QString shortTitle() const override { return QStringLiteral("MACD"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                            Series& predecessor) const override;
};

// The three MACD series, paired with the previous MACD series' by position: the histogram is
// painted first so the lines lie over it.
class MACDSeries : public Series {
public:
    MACDSeries(IndicatorInput input, const MACDIndicatorConfig& config, std::shared_ptr<const MACDOptions> options);
    // The successor of `predecessor` over `input`: the three lines take their chain over.
    MACDSeries(MACDSeries& predecessor, const IndicatorInput& input);
    bool canHandOn(const IndicatorInput& input) const;
    QString kindName() const override { return QStringLiteral("MACDSeries"); }
    bool didUpdate(const ChartData* oldData) override;
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;

    const std::shared_ptr<SingleIndicatorSeries>& macdSeries() const { return m_macd; }
    const std::shared_ptr<SingleIndicatorSeries>& signalMACDSeries() const { return m_signal; }
    const std::shared_ptr<SingleIndicatorSeries>& macdHistogramSeries() const { return m_histogram; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override { return nullptr; }
    void onUpdate(Epoch leftEpoch, Epoch rightEpoch) override;
    std::array<double, 2> recalculateMinMax() override;

private:
    ChartDataList parts() const { return {m_macd, m_signal, m_histogram}; }
    std::shared_ptr<SingleIndicatorSeries> m_macd;
    std::shared_ptr<SingleIndicatorSeries> m_signal;
    std::shared_ptr<SingleIndicatorSeries> m_histogram;
};

class StochasticOscillatorOptions final : public IndicatorOptions {
public:
    StochasticOscillatorOptions(std::int64_t period, bool isSmooth) : period(period), isSmooth(isSmooth) {}
    std::int64_t period;
    bool isSmooth;
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("StochasticOscillatorOptions"); }
};

// The stochastic oscillator: a fast and a slow line of a price field. Its levels are
// "overBoughtPrice" and "overSoldPrice", drawn in the lines object's styles (its values are unused).
class StochasticOscillatorIndicatorConfig : public IndicatorConfig {
public:
    StochasticOscillatorIndicatorConfig();
    std::int64_t period = 14;
    double overBoughtPrice = 80.0;
    double overSoldPrice = 20.0;
    LineStyle lineStyle;
    OscillatorLinesConfig oscillatorLinesConfig;
    QString fieldType = QStringLiteral("close");
    bool isSmooth = true;
    bool showZones = false;
    LineStyle fastLineStyle;
    LineStyle slowLineStyle;

    static ChartResult<StochasticOscillatorIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Stochastic"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// Inner single-line series painted, updated and ranged in list order and paired with the previous
// series' inner series by position.
class CompositeIndicatorSeries : public Series {
public:
    using Series::Series;
    bool didUpdate(const ChartData* oldData) override;
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    std::optional<Epoch> getMinEpoch() const override;
    std::optional<Epoch> getMaxEpoch() const override;
    const std::vector<std::shared_ptr<SingleIndicatorSeries>>& parts() const { return m_parts; }
    // Whether every part can hand its chain on to a successor over `input`.
    bool canHandOn(const IndicatorInput& input) const;

protected:
    // The successors of `predecessor`'s parts, in its order.
    void handOnParts(CompositeIndicatorSeries& predecessor, const IndicatorInput& input);
    std::unique_ptr<SeriesPainter> createPainter() override { return nullptr; }
    void onUpdate(Epoch leftEpoch, Epoch rightEpoch) override;
    std::array<double, 2> recalculateMinMax() override;
    std::vector<std::shared_ptr<SingleIndicatorSeries>> m_parts;

private:
    ChartDataList partList() const { return {m_parts.begin(), m_parts.end()}; }
};

// The fast line (parts()[0], with the levels when zones are on) and the slow line (parts()[1]).
class StochasticOscillatorSeries : public CompositeIndicatorSeries {
public:
    StochasticOscillatorSeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
                               const StochasticOscillatorIndicatorConfig& config,
                               std::shared_ptr<const StochasticOscillatorOptions> options);
    QString kindName() const override { return QStringLiteral("StochasticOscillatorSeries"); }
};

class AroonOptions final : public PeriodOscillatorOptions {
public:
    using PeriodOscillatorOptions::PeriodOscillatorOptions;
    QString toString() const override { return QStringLiteral("AroonOptions"); }
};

// Aroon up of the highs and Aroon down of the lows.
class AroonIndicatorConfig : public IndicatorConfig {
public:
    AroonIndicatorConfig();
    std::int64_t period = 14;
    LineStyle upLineStyle;
    LineStyle downLineStyle;

    static ChartResult<AroonIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Aroon"); }
    QString configSummary() const override { return QString::number(period); }
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts()[0] the up line, parts()[1] the down line; the down line is painted first.
class AroonSeries : public CompositeIndicatorSeries {
public:
    AroonSeries(IndicatorInput input, const AroonIndicatorConfig& config, std::shared_ptr<const AroonOptions> options);
    QString kindName() const override { return QStringLiteral("AroonSeries"); }
    void paint(const ChartPaintArgs& args) override;
};

// The directional histogram's bar colour: positive unless the value is negative; NaN counts as
// not negative, −0.0 as negative. The previous value plays no part.
bool directionalBarIsPositive(double previous, double current);

class ADXOptions final : public IndicatorOptions {
public:
    ADXOptions(std::int64_t period, std::int64_t smoothingPeriod) : period(period), smoothingPeriod(smoothingPeriod) {}
    std::int64_t period;
    std::int64_t smoothingPeriod;
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("ADXOptions"); }
};

// The average directional index with +DI, −DI, an optional histogram of their difference and an
// optional shading between them. "showChannelFill" is kept and written but draws nothing.
class ADXIndicatorConfig : public IndicatorConfig {
public:
    ADXIndicatorConfig();
    std::int64_t period = 14;
    std::int64_t smoothingPeriod = 14;
    bool showChannelFill = false;
    bool showHistogram = false;
    bool showShading = false;
    bool showSeries = true;
    LineStyle lineStyle;
    LineStyle positiveLineStyle;
    LineStyle negativeLineStyle;
    BarStyle barStyle;

    static ChartResult<ADXIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("ADX"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                            Series& predecessor) const override;
};

// parts(): the ADX line, +DI, −DI, and the histogram when it is shown (only those take part in
// updates and the range). With shading on, its own painter fills between +DI and −DI.
class ADXSeries : public CompositeIndicatorSeries {
public:
    ADXSeries(IndicatorInput input, const ADXIndicatorConfig& config, std::shared_ptr<const ADXOptions> options);
    // The successor of `predecessor` over `input`: the lines and the histogram take their chain over.
    ADXSeries(ADXSeries& predecessor, const IndicatorInput& input);
    bool canHandOn(const IndicatorInput& input) const;
    QString kindName() const override { return QStringLiteral("ADXSeries"); }
    bool didUpdate(const ChartData* oldData) override;
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    std::optional<Epoch> getMinEpoch() const override { return m_parts[0]->getMinEpoch(); }
    std::optional<Epoch> getMaxEpoch() const override { return m_parts[0]->getMaxEpoch(); }
    const std::shared_ptr<SingleIndicatorSeries>& histogramSeries() const { return m_histogram; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    // Successors share the first series' configuration, which no series changes.
    std::shared_ptr<const ADXIndicatorConfig> m_sharedConfig;
    const ADXIndicatorConfig& m_config;
    HeldConfigJson m_configJson;
    std::shared_ptr<SingleIndicatorSeries> m_histogram;
};

class DPOOptions final : public MAOptions {
public:
    DPOOptions(std::int64_t period, MovingAverageType type, LineStyle lineStyle, bool isCentered)
        : MAOptions(period, type), lineStyle(std::move(lineStyle)), isCentered(isCentered) {}
    LineStyle lineStyle;
    bool isCentered;
    QString toString() const override { return QStringLiteral("DPOOptions"); }
};

// The detrended price oscillator: a moving-average config whose offset is fixed at 0 and whose
// written title is the moving average's.
class DPOIndicatorConfig : public MAIndicatorConfig {
public:
    DPOIndicatorConfig();
    bool isCentered = true;

    static ChartResult<DPOIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// One inner line drawn around a zero line, `shift` bars back when centred.
class DPOSeries : public CompositeIndicatorSeries {
public:
    DPOSeries(std::shared_ptr<ta::Indicator> inputIndicator, IndicatorInput input,
              std::shared_ptr<const DPOOptions> options, bool showLastIndicator);
    QString kindName() const override { return QStringLiteral("DPOSeries"); }
    const std::shared_ptr<SingleIndicatorSeries>& dpoSeries() const { return m_parts[0]; }
};

class SMIOptions final : public IndicatorOptions {
public:
    SMIOptions(std::int64_t period, std::int64_t smoothing, std::int64_t doubleSmoothing, MAOptions signal)
        : period(period), smoothingPeriod(smoothing), doubleSmoothingPeriod(doubleSmoothing),
          signalOptions(std::move(signal)) {}
    std::int64_t period;
    std::int64_t smoothingPeriod;
    std::int64_t doubleSmoothingPeriod;
    MAOptions signalOptions;
    // Equal when the three periods and the signal's period and kind are.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("SMIOptions"); }
};

// The stochastic momentum index and its signal line; both levels are always drawn.
class SMIIndicatorConfig : public IndicatorConfig {
public:
    SMIIndicatorConfig();
    std::int64_t period = 10;
    std::int64_t smoothingPeriod = 3;
    std::int64_t doubleSmoothingPeriod = 3;
    std::int64_t signalPeriod = 10;
    MovingAverageType maType = MovingAverageType::exponential;
    OscillatorLinesConfig smiOscillatorLimits;
    bool showZones = true;
    std::optional<LineStyle> lineStyle;
    std::optional<LineStyle> signalLineStyle;

    static ChartResult<SMIIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("SMI"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts()[0] the index (with the levels), parts()[1] its signal; the epochs are the index's.
class SMISeries : public CompositeIndicatorSeries {
public:
    SMISeries(IndicatorInput input, const SMIIndicatorConfig& config, std::shared_ptr<const SMIOptions> options);
    QString kindName() const override { return QStringLiteral("SMISeries"); }
    std::optional<Epoch> getMinEpoch() const override { return m_parts[0]->getMinEpoch(); }
    std::optional<Epoch> getMaxEpoch() const override { return m_parts[0]->getMaxEpoch(); }
};

// White or red lines of the oscillators' defaults, thickness 1.
LineStyle oscillatorLineStyle(QRgb color, double thickness);

} // namespace brakenvale::chart
