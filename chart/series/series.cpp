/*
 * Holds the behaviour shared by the chart's data objects: combining their extents, giving a series
 * its identity and painter, and testing whether an annotation is near the visible epochs. A series
 * makes its painter and id together on first request. update() selects the data for an epoch range
 * and stores its minimum and maximum, which minValue() and maxValue() then report; before any
 * values are stored they report NaN.
 */
#include "chart/series/series.h"

#include <QHashFunctions>

#include <cmath>

namespace brakenvale::chart {

QString ChartScaleModel::toString() const {
    return QStringLiteral("ChartScaleModel(msPerPx: %1, granularity: %2)").arg(msPerPx).arg(granularity);
}

double getMinValue(const ChartDataList& list) {
    double out = std::nan("");
    for (const auto& item : list) {
        // A comparison with NaN is false, so the first number has to be let in by the isnan(out)
        // test. Values NaN, 3, 1 give 1.
        if (item && !std::isnan(item->minValue()) && (std::isnan(out) || item->minValue() < out))
            out = item->minValue();
    }
    return out;
}

double getMaxValue(const ChartDataList& list) {
    double out = std::nan("");
    for (const auto& item : list) {
        if (item && !std::isnan(item->maxValue()) && (std::isnan(out) || item->maxValue() > out))
            out = item->maxValue();
    }
    return out;
}

std::optional<Epoch> getMinEpoch(const ChartDataList& list) {
    std::optional<Epoch> out;
    for (const auto& item : list) {
        const auto epoch = item ? item->getMinEpoch() : std::nullopt;
        if (epoch && (!out || *epoch < *out))
            out = epoch;
    }
    return out;
}

std::optional<Epoch> getMaxEpoch(const ChartDataList& list) {
    std::optional<Epoch> out;
    for (const auto& item : list) {
        const auto epoch = item ? item->getMaxEpoch() : std::nullopt;
        if (epoch && (!out || *epoch > *out))
            out = epoch;
    }
    return out;
}

// Config and theme are kept as pointers to the caller's objects, set before onPaint so that it can
// use them.
void SeriesPainter::paint(const ChartPaintArgs& args) {
    m_chartConfig = &args.chartConfig;
    m_theme = &args.theme;
    onPaint(args);
}

Series::Series(QString givenId, std::shared_ptr<const ChartPaintingStyle> style)
    : m_givenId(std::move(givenId)), m_style(std::move(style)) {}

void Series::ensurePainter() const {
    if (m_painterMade)
        return;
    // A separate flag is needed because createPainter may return null, which would otherwise be
    // tried again on each call.
    m_painterMade = true;
    // Made on first use rather than in the constructor, where the concrete kind is not yet known.
    m_painter = const_cast<Series*>(this)->createPainter();
    // A CandleSeries with its default id becomes "CandleSeriesCandlePainterCandleSeries". Changing
    // a kind name therefore changes the key that pairs objects across builds.
    m_id = kindName() + (m_painter ? m_painter->kindName() : QStringLiteral("NoPainter")) + m_givenId;
}

QString Series::id() const {
    ensurePainter();
    return m_id;
}

SeriesPainter* Series::painter() const {
    ensurePainter();
    return m_painter.get();
}

double Series::minValue() const {
    return m_min.value_or(std::nan(""));
}

double Series::maxValue() const {
    return m_max.value_or(std::nan(""));
}

void Series::update(Epoch leftEpoch, Epoch rightEpoch) {
    // Must run before recalculateMinMax, which works on the state this call leaves behind.
    onUpdate(leftEpoch, rightEpoch);
    const auto minMax = recalculateMinMax();
    m_min = minMax[0];
    m_max = minMax[1];
}

void Series::paint(const ChartPaintArgs& args) {
    if (SeriesPainter* seriesPainter = painter())
        seriesPainter->paint(args);
}

bool ChartObject::operator==(const ChartObject& other) const {
    return firstEpoch == other.firstEpoch && lastEpoch == other.lastEpoch && lowQuote == other.lowQuote &&
           highQuote == other.highQuote;
}

bool ChartObject::isOnEpochRange(Epoch leftEpoch, Epoch rightEpoch) const {
    // An object without both epochs has no known extent and counts as in range.
    if (!firstEpoch || !lastEpoch)
        return true;
    // An object spanning the whole range may have both ends far outside it, so the end test below
    // would miss it.
    if (*firstEpoch <= leftEpoch && *lastEpoch >= rightEpoch)
        return true;
    // A quarter of the range is added on each side. For 1000 to 2000 the open interval is 750 to
    // 2250: an object from 500 to 700 is out, one from 500 to 800 is in.
    const double margin = static_cast<double>(rightEpoch - leftEpoch) / 4;
    const double low = static_cast<double>(leftEpoch) - margin;
    const double high = static_cast<double>(rightEpoch) + margin;
    const auto inside = [&](Epoch e) {
        const double v = static_cast<double>(e);
        return v > low && v < high;
    };
    return inside(*firstEpoch) || inside(*lastEpoch);
}

// Absent fields hash as 0. An absent epoch and epoch 0 thus share a hash while operator== still
// tells them apart.
std::size_t qHash(const ChartObject& object, std::size_t seed) {
    return qHashMulti(seed, object.firstEpoch.value_or(0), object.lastEpoch.value_or(0), object.lowQuote.value_or(0.0),
                      object.highQuote.value_or(0.0));
}

} // namespace brakenvale::chart
