/*
 * Turns the chart server's JSON replies into candles and resolved symbols, and interval lengths
 * into the codes its endpoints take. Each reply reader first passes the body through
 * chartEnvelopeFailure, which yields either a failure or the unwrapped object, and then reads
 * "data" from it. History and tick replies go through bars or tickSamples, which share
 * forEachTimed, barTime and number. The candles page has its own loop and its own time rule in
 * candleTime. Nothing is kept between calls apart from the compiled regular expressions, so a
 * result depends on its arguments alone.
 */
#include "features/trading_chart/data/chart_bar_readers.h"

#include "core/utils/api_json_helpers.h"
#include "core/utils/checked_number.h"
#include "core/utils/json_first_given.h"
#include "core/utils/number_format.h"
#include "core/utils/number_readers.h"

#include <QDateTime>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace brakenvale {

namespace {

constexpr qint64 kBarMinuteMs = 60'000;
constexpr qint64 kBarDayMs = 86'400'000;

Failure chartReplyFailure(const QJsonObject& map, const QString& fallback) {
    return Failure(FailureKind::server, ApiJsonHelpers::apiMessage(map).value_or(fallback));
}

// The envelope: an object whose "success" is true, else the failure.
std::optional<Failure> chartEnvelopeFailure(const QJsonValue& body, const QString& fallback, QJsonObject& map) {
    // The reply object is handed back through `map`, which callers read only when no failure is
    // returned.
    if (!body.isObject())
        return Failure(FailureKind::server, ApiJsonHelpers::notAnObjectText(body));
    map = body.toObject();
    const QJsonValue success = map.value(QStringLiteral("success"));
    // Only a JSON true passes: a missing "success", the text "true" or the number 1 is a failure.
    if (!success.isBool() || !success.toBool())
        return chartReplyFailure(map, fallback);
    return std::nullopt;
}

// Null counts as absent, so the second key is tried. An empty array counts as present and is
// returned as it is.
QJsonValue presentOr(const QJsonObject& o, const char* key, const char* otherKey) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isUndefined() && !v.isNull())
        return v;
    return o.value(QLatin1String(otherKey));
}

// NaN and infinity become 0, for fields where a missing value must not spoil later arithmetic.
double finiteOrZero(double v) {
    return std::isfinite(v) ? v : 0;
}

std::optional<qint64> barTimeOfNumber(double v) {
    if (!std::isfinite(v) || v <= 0)
        return std::nullopt;
    // 1,700,000,000 is taken as seconds and becomes 1,700,000,000,000, while 1,700,000,000,000 is
    // already above the limit and stays.
    const double ms = v <= 1e12 ? v * 1000.0 : v;
    // Scaled seconds reach 1e15 at most, so this bound only turns away values that came in as
    // milliseconds.
    if (ms > 8.64e15)
        return std::nullopt;
    return checkedWholeNumber(std::floor(ms));
}

// Brings database-style timestamps into a form Qt parses. "2024-01-02 03:04:05.123456+00" gets a T
// for its blank, then Z for "+00", then a three-digit fraction, giving "2024-01-02T03:04:05.123Z".
std::optional<qint64> isoTextTime(QString text) {
    const qsizetype blank = text.indexOf(u' ');
    if (blank >= 0)
        text[blank] = u'T';
    if (text.endsWith(QStringLiteral("+00")))
        text = text.left(text.size() - 3) + u'Z';
    // Matches only fractions of four or more digits and keeps the first three, so the time is cut
    // to the millisecond, not rounded.
    static const QRegularExpression fraction(QStringLiteral("\\.(\\d{3})\\d+"));
    text.replace(fraction, QStringLiteral(".\\1"));
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    return parsed.toMSecsSinceEpoch();
}

// The sort must be stable: among equal times the candle latest in the input stays last, and that
// is the one the loop keeps. Times 5, 3, 5 come out as 3, 5 with the second 5's prices.
void sortAndCollapse(OhlcCandles& candles) {
    std::stable_sort(candles.begin(), candles.end(),
                     [](const OhlcCandle& a, const OhlcCandle& b) { return a.timeMs < b.timeMs; });
    if (candles.size() < 2)
        return;
    OhlcCandles kept;
    kept.reserve(candles.size());
    for (const OhlcCandle& c : candles) {
        // After the sort equal times are neighbours, so comparing with the last kept candle finds
        // every duplicate.
        if (!kept.isEmpty() && kept.last().timeMs == c.timeMs)
            kept.last() = c;
        else
            kept.append(c);
    }
    candles = std::move(kept);
}

// Decimal places of the resolve reply: a number truncated, a text parsed (2 when it does not).
int precisionOf(const QJsonValue& v) {
    // The clamp comes before the narrowing to int, so a huge number cannot wrap into a small
    // plausible one.
    if (v.isDouble())
        return int(std::clamp<qint64>(checkedWholeNumber(v.toDouble()).value_or(2), -1'000'000, 1'000'000));
    bool ok = false;
    const int parsed = v.toVariant().toString().trimmed().toInt(&ok);
    return ok ? parsed : 2;
}

// Text of a scalar. Null, undefined, arrays and objects give an empty string.
QString jsonText(const QJsonValue& v) {
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // Whole numbers below 1e15 go through qint64, so 1234567 is written in full;
        // QString::number on the double would keep six significant digits and give 1.23457e+06.
        return d == std::trunc(d) && std::fabs(d) < 1e15 ? QString::number(qint64(d)) : QString::number(d);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return QString();
}

} // namespace

QString chartResolutionFor(qint64 intervalMs) {
    if (intervalMs >= 7 * kBarDayMs)
        return QStringLiteral("1W");
    if (intervalMs >= kBarDayMs)
        return QStringLiteral("1D");
    if (intervalMs < kBarMinuteMs)
        return QStringLiteral("1");
    const qint64 minutes = intervalMs / kBarMinuteMs;
    // The list must stay in descending order, because the first step that fits wins: 90 minutes
    // skips 240, 180 and 120 and returns "60".
    for (const qint64 m : {240, 180, 120, 60, 45, 30, 15, 10, 5, 3, 2, 1})
        if (minutes >= m)
            return QString::number(m);
    return QStringLiteral("1");
}

QString chartIntervalFor(qint64 intervalMs) {
    const qint64 minutes = intervalMs / kBarMinuteMs;
    struct Step {
        qint64 minutes;
        const char* code;
    };
    // Also descending, for the same reason. Below two minutes no step fits and the "1m" after the
    // loop applies, for zero and negative intervals too.
    static constexpr Step steps[] = {{240, "4h"}, {180, "3h"}, {120, "2h"}, {60, "1h"}, {45, "45m"}, {30, "30m"},
                                     {15, "15m"}, {10, "10m"}, {5, "5m"},   {3, "3m"},  {2, "2m"}};
    for (const Step& s : steps)
        if (minutes >= s.minutes)
            return QLatin1String(s.code);
    return QStringLiteral("1m");
}

// Milliseconds are dropped, not rounded: 1,999 gives 1970-01-01T00:00:01Z.
QString chartIsoZ(qint64 epochMs) {
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(epochMs, Qt::UTC);
    const QDate d = t.date();
    const QTime c = t.time();
    return QStringLiteral("%1-%2-%3T%4:%5:%6Z")
        .arg(d.year(), 4, 10, QLatin1Char('0'))
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(c.hour(), 2, 10, QLatin1Char('0'))
        .arg(c.minute(), 2, 10, QLatin1Char('0'))
        .arg(c.second(), 2, 10, QLatin1Char('0'));
}

namespace chart_readers {

double number(const QJsonValue& value) {
    if (value.isDouble())
        return value.toDouble();
    // An absent value is NaN rather than 0, so that callers can tell a missing price from a zero
    // one.
    if (value.isUndefined() || value.isNull())
        return std::numeric_limits<double>::quiet_NaN();
    const QString text = value.isString() ? value.toString() : jsonText(value);
    return realFromText(text, NumberText::grouped).value_or(std::numeric_limits<double>::quiet_NaN());
}

std::optional<qint64> barTime(const QJsonValue& value) {
    if (value.isDouble())
        return barTimeOfNumber(value.toDouble());
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Digits are tested before ISO parsing, so "1700000000" follows the same seconds or
    // milliseconds rule as the number. A sign or a decimal point in the text sends it to the ISO
    // branch.
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    if (digits.match(text).hasMatch())
        return barTimeOfNumber(text.toDouble());
    return isoTextTime(text);
}

namespace {

// Hands each object of the list to `take` with its time, read under the first of `timeKeys`
// given; an item that is no object or has no readable time is left out.
template <class Take>
void forEachTimed(const QJsonArray& list, std::initializer_list<const char*> timeKeys, Take take) {
    for (const QJsonValue& item : list) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        if (const std::optional<qint64> time = barTime(jsonFirstGiven(o, timeKeys)))
            take(o, *time);
    }
}

// The bar at `time` with the four prices as `number` reads them (NaN where one is missing or no
// number) and no volume.
OhlcCandle ohlcAt(const QJsonObject& o, qint64 time) {
    OhlcCandle c;
    c.timeMs = time;
    c.open = number(o.value(QStringLiteral("open")));
    c.high = number(o.value(QStringLiteral("high")));
    c.low = number(o.value(QStringLiteral("low")));
    c.close = number(o.value(QStringLiteral("close")));
    return c;
}

} // namespace

// Strict about prices, lenient about volume: one missing or unreadable price drops the bar, while
// an unreadable volume becomes 0.
OhlcCandles bars(const QJsonArray& list) {
    OhlcCandles candles;
    candles.reserve(list.size());
    forEachTimed(list, {"time", "timestamp", "time_unix"}, [&candles](const QJsonObject& o, qint64 time) {
        OhlcCandle c = ohlcAt(o, time);
        if (!std::isfinite(c.open) || !std::isfinite(c.high) || !std::isfinite(c.low) || !std::isfinite(c.close))
            return;
        c.volume = finiteOrZero(number(o.value(QStringLiteral("volume"))));
        candles.append(c);
    });
    // Callers get strictly rising times, whatever order the server sent.
    sortAndCollapse(candles);
    return candles;
}

QList<ChartTickSample> tickSamples(const QJsonArray& list) {
    QList<ChartTickSample> samples;
    samples.reserve(list.size());
    // Ticks look under "timestamp" first where bars look under "time", which matters when an item
    // carries both.
    forEachTimed(list, {"timestamp", "time", "time_unix"}, [&samples](const QJsonObject& o, qint64 time) {
        ChartTickSample s;
        s.timeMs = time;
        const OhlcCandle p = ohlcAt(o, time);
        auto positive = [](double v) { return std::isfinite(v) && v > 0; };
        // An item with four positive prices is treated as a small bar: its close becomes the last
        // price, and bid and ask keep their defaults. Otherwise the quote fields are read, with 0
        // for whatever is missing.
        if (positive(p.open) && positive(p.high) && positive(p.low) && positive(p.close)) {
            s.last = p.close;
        } else {
            s.last = finiteOrZero(number(jsonFirstGiven(o, {"last", "ltp", "price", "c"})));
            s.bid = finiteOrZero(number(jsonFirstGiven(o, {"bid", "buy", "buy_price"})));
            s.ask = finiteOrZero(number(jsonFirstGiven(o, {"ask", "sell", "sell_price"})));
        }
        s.volume = finiteOrZero(number(o.value(QStringLiteral("volume"))));
        samples.append(s);
    });
    return samples;
}

Result<OhlcCandles> historyReply(const QJsonValue& body) {
    QJsonObject map;
    if (auto failure = chartEnvelopeFailure(body, QStringLiteral("Failed to fetch chart history."), map))
        return *failure;
    const QJsonValue data = map.value(QStringLiteral("data"));
    if (!data.isObject())
        return OhlcCandles{};
    const QJsonValue list = data.toObject().value(QStringLiteral("bars"));
    return list.isArray() ? bars(list.toArray()) : OhlcCandles{};
}

Result<OhlcCandles> ticksReply(const QJsonValue& body, qint64 intervalMs) {
    QJsonObject map;
    if (auto failure = chartEnvelopeFailure(body, QStringLiteral("Failed to fetch market ticks."), map))
        return *failure;
    const QJsonValue data = map.value(QStringLiteral("data"));
    if (!data.isObject())
        return OhlcCandles{};
    const QJsonObject o = data.toObject();
    const QJsonValue barList = presentOr(o, "bars", "candles");
    // Ready bars win over ticks. An empty bar list does not end the search; the ticks are tried
    // next.
    if (barList.isArray() && !barList.toArray().isEmpty())
        return bars(barList.toArray());
    const QJsonValue tickList = presentOr(o, "candle_ticks", "ticks");
    // Only this branch uses intervalMs: the samples are grouped into candles of that length, while
    // ready bars are returned at the length the server gave them.
    if (tickList.isArray() && !tickList.toArray().isEmpty())
        return LiveCandleUpdater::aggregateTicks(tickSamples(tickList.toArray()), intervalMs);
    return OhlcCandles{};
}

// Differs from barTime in its rule for numbers: seconds reach only to 1e11, and zero and negative
// values are accepted.
std::optional<qint64> candleTime(const QJsonValue& value) {
    if (value.isDouble()) {
        const double d = std::trunc(value.toDouble());
        // Checked before the cast, since converting a NaN or an out-of-range double to qint64 is
        // undefined.
        if (!std::isfinite(d) || std::fabs(d) > 8.64e15)
            return std::nullopt;
        const qint64 whole = qint64(d);
        // 1,700,000,000 becomes 1,700,000,000,000, whereas 200,000,000,000 is above the limit and
        // is taken as milliseconds already.
        return whole <= 100'000'000'000LL ? whole * 1000 : whole;
    }
    if (value.isString()) {
        QString text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        if (text.contains(u' ') && !text.contains(u'T'))
            text[text.indexOf(u' ')] = u'T';
        QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!parsed.isValid())
            return std::nullopt;
        return parsed.toMSecsSinceEpoch();
    }
    return std::nullopt;
}

Result<OhlcCandles> candlesPage(const QJsonValue& body) {
    QJsonObject map;
    if (auto failure = chartEnvelopeFailure(body, QStringLiteral("Failed to fetch candles."), map))
        return *failure;
    const QJsonValue data = map.value(QStringLiteral("data"));
    if (!data.isObject())
        return OhlcCandles{};
    const QJsonValue list = presentOr(data.toObject(), "candles", "bars");
    if (!list.isArray())
        return OhlcCandles{};
    OhlcCandles candles;
    for (const QJsonValue& item : list.toArray()) {
        if (!item.isObject())
            continue;
        const QJsonObject o = item.toObject();
        const std::optional<qint64> time = candleTime(jsonFirstGiven(o, {"time", "timestamp", "time_unix"}));
        const QJsonValue open = o.value(QStringLiteral("open"));
        // Such a candle would be stamped now or open at 0 and overwrite the forming candle.
        if (!time || open.isUndefined() || open.isNull())
            continue;
        OhlcCandle c;
        c.timeMs = *time;
        c.open = finiteOrZero(number(open));
        // Unlike in bars, an unreadable high, low, close or volume does not drop the candle but
        // reads as 0.
        c.high = finiteOrZero(number(o.value(QStringLiteral("high"))));
        c.low = finiteOrZero(number(o.value(QStringLiteral("low"))));
        c.close = finiteOrZero(number(o.value(QStringLiteral("close"))));
        c.volume = finiteOrZero(number(o.value(QStringLiteral("volume"))));
        candles.append(c);
    }
    // Sorted but not collapsed: candles of equal time all stay, in the order of the page.
    std::stable_sort(candles.begin(), candles.end(),
                     [](const OhlcCandle& a, const OhlcCandle& b) { return a.timeMs < b.timeMs; });
    return candles;
}

// Fills a symbol from whatever fields the record has. An empty record still works: the symbol is
// the requested one, the price scale 100 and the pip size 2.
ResolvedChartSymbol resolvedFromJson(const QJsonObject& json, const QString& requested) {
    const QJsonValue nameValue = jsonFirstGiven(json, {"ticker", "name", "symbol"});
    const QString name = nameValue.isUndefined() ? requested.trimmed() : jsonText(nameValue).trimmed();
    ResolvedChartSymbol r;
    // A name that is blank after trimming falls back to the requested text.
    r.symbol = name.isEmpty() ? requested : name;
    const QJsonValue scale = json.value(QStringLiteral("pricescale"));
    if (scale.isDouble() && scale.toDouble() > 0) {
        // The cap at 1e15 comes before the rounding, so an enormous scale stays within qint64.
        r.priceScale = checkedRoundedNumber(std::min(scale.toDouble(), 1e15)).value_or(1);
    } else {
        const QJsonValue precision = jsonFirstGiven(json, {"price_precision", "pricePrecision"});
        // With neither precision key in the record the scale is 100. A key that is present but
        // null goes through precisionOf, which answers 2, and so arrives at 100 as well.
        if (precision.isUndefined() && !json.contains(QStringLiteral("price_precision")) &&
            !json.contains(QStringLiteral("pricePrecision"))) {
            r.priceScale = 100;
        } else {
            // Places are held to 0 through 8: 5 gives a scale of 100,000, and 12 is treated as 8.
            const int places = std::clamp(precisionOf(precision), 0, 8);
            r.priceScale = qint64(std::llround(std::pow(10.0, places)));
        }
    }
    // The pip size is the number of decimals the scale stands for: 1000 gives 3, and 25 gives 1 as
    // its logarithm of about 1.4 is rounded. A scale of 0 has no finite logarithm, hence the fixed
    // 2.
    r.pipSize = r.priceScale <= 0 ? 2 : std::clamp(int(std::lround(std::log10(double(r.priceScale)))), 0, 8);
    const QJsonValue description = jsonFirstGiven(json, {"description", "base_currency"});
    r.description = description.isUndefined() ? name : jsonText(description);
    // Runs after the scale is worked out because it overrides it: these metals get two decimals
    // whatever the server says. The requested name is tested too, as the reply may name the symbol
    // differently.
    if (NumberFormatter::isGoldOrSilverMarketWatchSymbol(r.symbol, r.description) ||
        NumberFormatter::isGoldOrSilverMarketWatchSymbol(requested)) {
        r.pipSize = 2;
        r.priceScale = 100;
    }
    const QJsonValue exchange = jsonFirstGiven(json, {"exchange", "category"});
    r.exchange = exchange.isUndefined() ? QString() : jsonText(exchange);
    return r;
}

Result<ResolvedChartSymbol> resolveReply(const QJsonValue& body, const QString& requested) {
    QJsonObject map;
    if (auto failure = chartEnvelopeFailure(body, QStringLiteral("Failed to resolve symbol."), map))
        return *failure;
    const QJsonValue data = map.value(QStringLiteral("data"));
    QJsonObject record;
    if (data.isObject()) {
        record = data.toObject();
        const QJsonValue inner = record.value(QStringLiteral("symbol"));
        // The record may be "data" itself or an object nested under its "symbol". When "symbol" is
        // plain text, "data" stays the record and that text can serve as the name.
        if (inner.isObject())
            record = inner.toObject();
    }
    return resolvedFromJson(record, requested);
}

} // namespace chart_readers

} // namespace brakenvale
