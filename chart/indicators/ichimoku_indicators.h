#pragma once

#include "chart/indicators/indicator_config.h"
#include "chart/indicators/oscillator_indicators.h"
#include "chart/theme/chart_styles.h"

#include <QColor>

#include <memory>

namespace brakenvale::chart {

class IchimokuCloudOptions final : public IndicatorOptions {
public:
    std::int64_t conversionLinePeriod = 9;
    std::int64_t baseLinePeriod = 26;
    std::int64_t spanBPeriod = 52;
    // The three periods.
    bool equals(const IndicatorOptions& other) const override;
    QString toString() const override { return QStringLiteral("IchimokuCloudOptions"); }
};

// The Ichimoku cloud: conversion and base lines, the lagging span drawn back, and the leading spans
// A and B drawn ahead with the cloud between them; always an overlay.
class IchimokuCloudIndicatorConfig : public IndicatorConfig {
public:
    IchimokuCloudIndicatorConfig();
    std::int64_t conversionLinePeriod = 9;
    std::int64_t baseLinePeriod = 26;
    std::int64_t spanBPeriod = 52;
    std::int64_t laggingSpanOffset = -26;
    LineStyle conversionLineStyle;
    LineStyle baseLineStyle;
    LineStyle spanALineStyle;
    LineStyle spanBLineStyle;
    LineStyle laggingLineStyle;

    static ChartResult<IchimokuCloudIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("Ichimoku"); }
    QString configSummary() const override;
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
    ChartResult<std::shared_ptr<Series>> getSuccessorSeries(const IndicatorInput& input,
                                                            Series& predecessor) const override;
};

// parts(): conversion, base, lagging, span A, span B. The spans have no painter of their own: the
// cloud's fill painter strokes and fills them.
class IchimokuCloudSeries : public CompositeIndicatorSeries {
public:
    IchimokuCloudSeries(IndicatorInput input, const IchimokuCloudIndicatorConfig& config,
                        std::shared_ptr<const IchimokuCloudOptions> options);
    // The successor of `predecessor` over `input`: the five lines take their chain over.
    IchimokuCloudSeries(IchimokuCloudSeries& predecessor, const IndicatorInput& input);
    QString kindName() const override { return QStringLiteral("IchimokuCloudSeries"); }
    // Repaints when the configurations' JSON texts differ (a colour alone included).
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    const std::shared_ptr<SingleIndicatorSeries>& spanASeries() const { return m_parts[3]; }
    const std::shared_ptr<SingleIndicatorSeries>& spanBSeries() const { return m_parts[4]; }
    const std::shared_ptr<SingleIndicatorSeries>& laggingSpanSeries() const { return m_parts[2]; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    // Successors share the first series' configuration, which no series changes.
    std::shared_ptr<const IchimokuCloudIndicatorConfig> m_sharedConfig;
    const IchimokuCloudIndicatorConfig& m_config;
    HeldConfigJson m_configJson;
};

// Fractal chaos bands: step lines at the latest confirmed fractal high and low, with an optional
// fill between them; always an overlay. showLastIndicator is kept and written, never drawn.
class FractalChaosBandIndicatorConfig : public IndicatorConfig {
public:
    FractalChaosBandIndicatorConfig();
    LineStyle highLineStyle;
    LineStyle lowLineStyle;
    QColor fillColor = QColor::fromRgba(0x1FFFFFFF);
    bool showChannelFill = false;

    static ChartResult<FractalChaosBandIndicatorConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const override;
    QString shortTitle() const override { return QStringLiteral("FCB"); }
    QString configSummary() const override { return QString(); }
    ChartResult<std::shared_ptr<Series>> getSeries(const IndicatorInput& input) const override;
};

// parts(): low, high (the paint order); filled between high and low with showChannelFill.
class FractalChaosBandSeries : public CompositeIndicatorSeries {
public:
    FractalChaosBandSeries(IndicatorInput input, const FractalChaosBandIndicatorConfig& config);
    QString kindName() const override { return QStringLiteral("FractalChaosBandSeries"); }
    bool shouldRepaint(const ChartData* oldData) const override;
    void paint(const ChartPaintArgs& args) override;
    const std::shared_ptr<SingleIndicatorSeries>& fcbHighSeries() const { return m_parts[1]; }
    const std::shared_ptr<SingleIndicatorSeries>& fcbLowSeries() const { return m_parts[0]; }

protected:
    std::unique_ptr<SeriesPainter> createPainter() override;

private:
    FractalChaosBandIndicatorConfig m_config;
    HeldConfigJson m_configJson;
};

} // namespace brakenvale::chart
