/*
 * Supplies the arithmetic, comparison support and JSON reading behind the chart's basic value
 * types. Epoch sums and roundings stop at the ends of the 64-bit range, and hashes use the same
 * fields as the matching equality. Failures come back as values: chartJsonInteger returns nothing
 * for an unsuitable member, and ChartConfig::fromJson turns that into a ChartError.
 */
#include "chart/models/chart_models.h"

#include <QHashFunctions>
#include <QJsonValue>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <limits>

namespace brakenvale::chart {

namespace {
// Identities of ticks: one counter per process, since a tick made in one chart may be handed to
// another (indicator results reuse their input's epochs); only equality of identities matters.
std::atomic<std::uint64_t> chartTickIdentityCounter{0};
} // namespace

Epoch saturatingAdd(Epoch a, Epoch b) {
    Epoch out = 0;
    // A sum can overflow only when both operands have the same sign, so the sign of b alone tells
    // which end was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<Epoch>::max() : std::numeric_limits<Epoch>::min();
    return out;
}

Epoch saturatingRound(double value) {
    // NaN fails both range tests below and would reach the cast, so it leaves first.
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // half away from zero
    // Casting a double outside the 64-bit range is undefined, so both ends, infinities included,
    // are caught before the cast.
    if (rounded >= 9.2233720368547748e18)
        return std::numeric_limits<Epoch>::max();
    if (rounded <= -9.2233720368547748e18)
        return std::numeric_limits<Epoch>::min();
    return static_cast<Epoch>(rounded);
}

// The counter's first tick gets 1, which leaves 0 to default-constructed ticks; those all count as
// the same under isSame.
Tick::Tick(Epoch epoch_, double quote_)
    : epoch(epoch_), quote(quote_), m_identity(chartTickIdentityCounter.fetch_add(1, std::memory_order_relaxed) + 1) {}

Candle::Candle(Epoch epoch_, double high_, double low_, double open_, double close_, Epoch currentEpoch_)
    : epoch(epoch_), quote(close_), high(high_), low(low_), open(open_), close(close_), currentEpoch(currentEpoch_) {}

QString Candle::toString() const {
    return QStringLiteral("Candle(epoch: %1, high: %2, low: %3, open: %4, close: %5, currentEpoch: %6)")
        .arg(epoch)
        .arg(high)
        .arg(low)
        .arg(open)
        .arg(close)
        .arg(currentEpoch);
}

std::size_t qHash(const Candle& candle, std::size_t seed) {
    return qHashMulti(seed, candle.epoch, candle.open, candle.close, candle.high, candle.low);
}

std::optional<TimeRange> TimeRange::overlap(const TimeRange& other) const {
    const Epoch start = std::max(startEpoch, other.startEpoch);
    const Epoch end = std::min(endEpoch, other.endEpoch);
    // Ranges that merely touch do not overlap: 0..10 and 10..20 give start 10 and end 10, hence
    // nothing.
    if (start >= end)
        return std::nullopt;
    return TimeRange{start, end};
}

QString TimeRange::toString() const {
    return QStringLiteral("TimeRange(%1, %2)").arg(startEpoch).arg(endEpoch);
}

std::optional<std::int64_t> chartJsonInteger(const QJsonValue& value) {
    // A missing member arrives as undefined and stops here, as do strings, booleans and null.
    if (!value.isDouble())
        return std::nullopt;
    // A number written without a fraction is held as an integer; 12.0 is a real.
    const QVariant held = value.toVariant();
    if (held.typeId() != QMetaType::LongLong && held.typeId() != QMetaType::Int)
        return std::nullopt;
    return held.toLongLong();
}

ChartResult<ChartConfig> ChartConfig::fromJson(const QJsonObject& json) {
    const auto granularity = chartJsonInteger(json.value(QStringLiteral("granularity")));
    if (!granularity)
        return ChartError{ChartError::Kind::type, QStringLiteral("\"granularity\" must be an integer")};
    ChartConfig config;
    config.granularity = *granularity;
    const QJsonValue pip = json.value(QStringLiteral("pipSize"));
    // Missing and null both keep the default of 4, while another type, such as the string "4", is
    // an error.
    if (!pip.isUndefined() && !pip.isNull()) {
        const auto pipSize = chartJsonInteger(pip);
        if (!pipSize)
            return ChartError{ChartError::Kind::type, QStringLiteral("\"pipSize\" must be an integer")};
        config.pipSize = static_cast<int>(*pipSize);
    }
    return config;
}

QJsonObject ChartConfig::toJson() const {
    QJsonObject json;
    json.insert(QStringLiteral("pipSize"), pipSize);
    // Where Epoch is a plain long, the QJsonValue constructors would be ambiguous without this
    // cast.
    json.insert(QStringLiteral("granularity"), static_cast<qint64>(granularity));
    return json;
}

std::size_t qHash(const ChartConfig& config, std::size_t seed) {
    return qHashMulti(seed, config.pipSize, config.granularity);
}

} // namespace brakenvale::chart
