/*
 * Builds a fan of chained moving averages from JSON settings and keeps its bands current as data
 * changes. getSeries turns the settings into a style list and an options object; the series
 * constructor then feeds the price field into the first average and the output of one average into
 * the next. The bands stay in m_parts in chain order, and updating pairs them with the old series
 * by position. Repainting is decided from the options and the style list, not from the bands.
 */
#include "chart/indicators/rainbow_indicator.h"

#include "chart/series/line_painters.h"

#include <QJsonArray>
#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale::chart {

namespace {

using namespace indicator_json;

constexpr QRgb kAllBandsRed = 0xFFF44336; // red 500, when the styles do not fit the bands

} // namespace

bool RainbowOptions::equals(const IndicatorOptions& other) const {
    const auto* same = dynamic_cast<const RainbowOptions*>(&other);
    return same && same->period == period && same->type == type && same->bandsCount == bandsCount;
}

RainbowIndicatorConfig::RainbowIndicatorConfig() {
    number = 0;
    isOverlay = true;
}

ChartResult<RainbowIndicatorConfig> RainbowIndicatorConfig::fromJson(const QJsonObject& json) {
    RainbowIndicatorConfig config;
    // The braced list runs all three readers before firstError looks at their results; on an error
    // the half-filled local config is dropped.
    if (auto e = firstError({readBool(json, "showLastIndicator", config.showLastIndicator),
                             readAverageKeys(json, config.period, config.movingAverageType, config.fieldType),
                             readInteger(json, "bandsCount", config.bandsCount)}))
        return *e;
    const QJsonValue styles = json.value(QStringLiteral("rainbowLineStyles"));
    // Absent and null both leave the styles unset, so getSeries generates them. An empty array is
    // different: it is kept as a list of zero styles, which cannot fit one or more bands.
    if (!styles.isUndefined() && !styles.isNull()) {
        if (!styles.isArray())
            return ChartError{ChartError::Kind::type, QStringLiteral("\"rainbowLineStyles\" must be a list.")};
        std::vector<LineStyle> list;
        for (const QJsonValue& item : styles.toArray()) {
            if (!item.isObject())
                return ChartError{ChartError::Kind::type,
                                  QStringLiteral("\"rainbowLineStyles\" must hold line style objects.")};
            auto style = LineStyle::fromJson(item.toObject());
            if (!style.ok())
                return style.error();
            list.push_back(style.value());
        }
        config.rainbowLineStyles = std::move(list);
    }
    return config;
}

QJsonObject RainbowIndicatorConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("showLastIndicator"), showLastIndicator);
    writeAverageKeys(json, period, movingAverageType, fieldType);
    json.insert(QStringLiteral("bandsCount"), static_cast<qint64>(bandsCount));
    if (rainbowLineStyles) {
        QJsonArray list;
        for (const LineStyle& style : *rainbowLineStyles)
            list.append(style.toJson());
        json.insert(QStringLiteral("rainbowLineStyles"), list);
    } else {
        // Null reads back as unset in fromJson, so generated colours are not frozen into the saved
        // settings.
        json.insert(QStringLiteral("rainbowLineStyles"), QJsonValue::Null);
    }
    json.insert(QStringLiteral("name"), QStringLiteral("rainbow"));
    return json;
}

std::vector<LineStyle> RainbowIndicatorConfig::generatedStyles(std::int64_t bandsCount) {
    std::vector<LineStyle> styles;
    if (bandsCount <= 0)
        return styles;
    styles.reserve(static_cast<std::size_t>(bandsCount));
    for (std::int64_t i = 0; i < bandsCount; ++i) {
        // With 4 bands the hues are 240, 180, 120 and 60: from blue towards red, but never red
        // itself (0), because i stops at bandsCount - 1.
        const double hue = 240.0 - 240.0 * static_cast<double>(i) / static_cast<double>(bandsCount);
        LineStyle style;
        style.color = QColor::fromHslF(static_cast<float>(hue / 360.0), 1.0f, 0.5f, 1.0f);
        style.thickness = 1;
        style.hasArea = false;
        styles.push_back(style);
    }
    return styles;
}

ChartResult<std::shared_ptr<Series>> RainbowIndicatorConfig::getSeries(const IndicatorInput& input) const {
    auto field = makeFieldIndicator(fieldType, input);
    if (!field.ok())
        return field.error();
    // Only this local count is clamped; the config keeps its number and toJson writes it as given.
    // A bandsCount of 80 builds 50 bands, so a list of 80 styles no longer fits.
    const std::int64_t bands = std::clamp(bandsCount, kMinBands, kMaxBands);
    auto styles =
        std::make_shared<const std::vector<LineStyle>>(rainbowLineStyles ? *rainbowLineStyles : generatedStyles(bands));
    auto options = std::make_shared<RainbowOptions>(period, movingAverageType, bands);
    options->showLastIndicator = showLastIndicator;
    options->pipSize = 4;
    return std::shared_ptr<Series>(
        std::make_shared<RainbowSeries>(field.value(), input, std::move(styles), std::move(options)));
}

RainbowSeries::RainbowSeries(std::shared_ptr<ta::Indicator> field, IndicatorInput input, Styles styles,
                             std::shared_ptr<const RainbowOptions> options)
    : CompositeIndicatorSeries(QStringLiteral("MARainbow") + options->toString(), nullptr), m_styles(std::move(styles)),
      m_options(options) {
    // The max comes before the cast because a negative count would turn into a huge size_t.
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(0, options->bandsCount));
    const bool fits = m_styles->size() == count;
    auto plain = [](SingleIndicatorSeries* series) -> std::unique_ptr<SeriesPainter> {
        return std::make_unique<LinePainter>(series);
    };
    std::shared_ptr<ta::Indicator> source = field;
    for (std::size_t b = 0; b < count; ++b) {
        // One style too many or too few sets the whole list aside: 9 styles for 10 bands give ten
        // red lines.
        const LineStyle style = fits ? (*m_styles)[b] : oscillatorLineStyle(kAllBandsRed, 1.0);
        // Band 1 averages band 0, band 2 averages band 1, and so on. The part's lambda returns
        // this same indicator, so the drawn band and the input of the next average are one object.
        std::shared_ptr<ta::CachedIndicator> band = MASeries::getMAIndicator(source, *options);
        source = band;
        m_parts.push_back(std::make_shared<SingleIndicatorSeries>(
            [band] { return band; }, field, input, plain, std::make_shared<LineStyle>(style), options, 0,
            getLastIndicatorStyle(style.color, options->showLastIndicator)));
    }
}

bool RainbowSeries::didUpdate(const ChartData* oldData) {
    const auto* old = dynamic_cast<const RainbowSeries*>(oldData);
    // A band without a counterpart still computes its values (as a band of a first rainbow does).
    const bool sameCount = old && old->m_parts.size() == m_parts.size();
    bool changed = false;
    // didUpdate must stand left of the ||: with `changed` first, the short circuit would skip the
    // remaining bands once one had changed.
    for (std::size_t i = 0; i < m_parts.size(); ++i)
        changed = m_parts[i]->didUpdate(sameCount ? old->m_parts[i].get() : nullptr) || changed;
    // Without an old rainbow the answer is false, although the bands above were still updated.
    return old && (!sameCount || changed);
}

bool RainbowSeries::shouldRepaint(const ChartData* oldData) const {
    const auto* old = dynamic_cast<const RainbowSeries*>(oldData);
    return !old || !m_options->equals(*old->m_options) || m_styles != old->m_styles;
}

std::array<double, 2> RainbowSeries::recalculateMinMax() {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (m_parts.empty())
        return {nan, nan};
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    for (const auto& band : m_parts) {
        const double a = band->minValue();
        const double b = band->maxValue();
        // NaN needs its own test: std::min(low, a) returns low when a is NaN, which would silently
        // ignore the band. Once low is NaN it stays NaN.
        low = std::isnan(low) || std::isnan(a) ? nan : std::min(low, a);
        high = std::isnan(high) || std::isnan(b) ? nan : std::max(high, b);
    }
    return {low, high};
}

std::optional<Epoch> RainbowSeries::getMinEpoch() const {
    return m_parts.empty() ? std::nullopt : m_parts.front()->getMinEpoch();
}

std::optional<Epoch> RainbowSeries::getMaxEpoch() const {
    return m_parts.empty() ? std::nullopt : m_parts.front()->getMaxEpoch();
}

} // namespace brakenvale::chart
