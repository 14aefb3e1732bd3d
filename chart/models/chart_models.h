#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <variant>

namespace brakenvale::chart {

// Every time inside the chart is an epoch: signed milliseconds since 1970-01-01 00:00 UTC.
using Epoch = std::int64_t;

// Adds two epochs/durations, sticking at the ends of the 64-bit range instead of wrapping, so a
// far barrier or a bad tick yields a far (but ordered) epoch rather than one on the other side.
Epoch saturatingAdd(Epoch a, Epoch b);
// Rounds half away from zero and saturates at the ends of the 64-bit range (NaN gives 0).
Epoch saturatingRound(double value);

// One data point. A tick has no value equality: two ticks are the same only when one is a copy of
// the other (they share the identity drawn when the first was made), which the visible-window and
// repaint rules rely on. Copies are cheap and keep the identity.
class Tick {
public:
    Tick() = default;
    Tick(Epoch epoch, double quote);

    Epoch epoch = 0;
    double quote = 0;

    bool isSame(const Tick& other) const { return m_identity == other.m_identity; }
    std::uint64_t identity() const { return m_identity; }

private:
    std::uint64_t m_identity = 0;
};

// A price bar. Equal when epoch, open, close, high and low are equal; `currentEpoch` is not
// compared, so a forming candle whose prices stay put stays equal to its previous version.
struct Candle {
    Candle() = default;
    Candle(Epoch epoch, double high, double low, double open, double close, Epoch currentEpoch);

    Epoch epoch = 0;
    double quote = 0; // always `close`
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    Epoch currentEpoch = 0;

    bool operator==(const Candle& other) const {
        return epoch == other.epoch && open == other.open && close == other.close && high == other.high &&
               low == other.low;
    }
    bool isSame(const Candle& other) const { return *this == other; }
    QString toString() const;
};

std::size_t qHash(const Candle& candle, std::size_t seed = 0);

// An interval of epochs; a market gap covers start <= e < end.
struct TimeRange {
    Epoch startEpoch = 0;
    Epoch endEpoch = 0;

    std::optional<TimeRange> overlap(const TimeRange& other) const;
    Epoch length() const { return endEpoch - startEpoch; }
    bool operator==(const TimeRange&) const = default;
    QString toString() const;
};

// What a reader or operation of the chart reports instead of throwing.
struct ChartError {
    enum class Kind { type, range, invalidArgument };
    Kind kind = Kind::type;
    QString message;
};

// The first error of reads made in order. Every read is made, each into its own field; a caller
// that gets an error drops what the reads filled.
inline std::optional<ChartError> firstError(std::initializer_list<std::optional<ChartError>> reads) {
    for (const std::optional<ChartError>& read : reads)
        if (read)
            return read;
    return std::nullopt;
}

template <class T>
class ChartResult {
public:
    ChartResult(T value) : m_value(std::move(value)) {}
    ChartResult(ChartError error) : m_value(std::move(error)) {}
    bool ok() const { return std::holds_alternative<T>(m_value); }
    const T& value() const { return std::get<T>(m_value); }
    const ChartError& error() const { return std::get<ChartError>(m_value); }

private:
    std::variant<T, ChartError> m_value;
};

// Axis settings that the chart's owner passes in.
struct ChartAxisConfig {
    double initialTopQuote = 60.0;
    double initialBottomQuote = 30.0;
    double maxCurrentTickOffset = 150.0;
    double initialIntervalWidth = 20.0;

    bool operator==(const ChartAxisConfig&) const = default;
};

// Settings of one chart. Equality and hash take pipSize and granularity only.
struct ChartConfig {
    int pipSize = 4;
    Epoch granularity = 60000;
    ChartAxisConfig axisConfig;

    bool operator==(const ChartConfig& other) const {
        return pipSize == other.pipSize && granularity == other.granularity;
    }

    // "granularity" required (integer), "pipSize" optional (integer or null, default 4); the axis
    // settings always take their defaults.
    static ChartResult<ChartConfig> fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
};

std::size_t qHash(const ChartConfig& config, std::size_t seed = 0);

// Reads an integer member of a JSON object (a double with no fraction that fits 64 bits counts).
std::optional<std::int64_t> chartJsonInteger(const QJsonValue& value);

} // namespace brakenvale::chart
