/*
 * Turns price messages into the tick records of the market watch, by two JSON paths.
 * WsTickData::fromJson reads its fields straight from an object, while WsTickModel::fromJson takes
 * the prices from readWsTick and then adds a few fields itself. fromWsTick and pricesOf convert a
 * tick that is already read. On both JSON paths a timestamp flagged unreadable discards the whole
 * tick. The two resolve methods derive a change from the last price and a close when the feed gave
 * none.
 */
#include "features/market_watch/domain/ws_tick_model.h"

#include "core/utils/json_readers.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QTimeZone>
#include <QVariant>

#include <cmath>

namespace brakenvale {

namespace {

qint64 tickLenientQuantity(const QJsonValue& value) {
    return lenientWholeNumberFromJson(value).value_or(0);
}

QList<DepthEntry> tickDepthList(const QJsonValue& value) {
    QList<DepthEntry> out;
    if (!value.isArray())
        return out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (const QJsonValue& element : array) {
        // Elements that are not objects are dropped, so the list can be shorter than the array.
        if (element.isObject())
            out.append(DepthEntry::fromJson(element.toObject()));
    }
    return out;
}

QJsonValue tickFirstOf(const QJsonObject& object, const char* a, const char* b) {
    const QJsonValue first = object.value(QLatin1String(a));
    // Only an absent key moves on to the second name; a null under the first is returned as it is.
    if (!first.isUndefined())
        return first;
    return object.value(QLatin1String(b));
}

// Dates beyond this many milliseconds from 1970 are not representable for the client.
constexpr double kTickMaxEpochMs = 8.64e15;

} // namespace

QString tickValueText(const QJsonValue& value) {
    return jsonScalarText(value);
}

DepthEntry DepthEntry::fromJson(const QJsonObject& json) {
    DepthEntry entry;
    entry.price = lenientRealFromJson(tickFirstOf(json, "price", "p"));
    QJsonValue quantity;
    // The first key present wins, even when its value is null; then neither branch below applies
    // and entry.quantity keeps its default.
    for (const char* key : {"quantity", "qty", "q", "size"}) {
        quantity = json.value(QLatin1String(key));
        if (!quantity.isUndefined())
            break;
    }
    if (quantity.isDouble()) {
        // Only a whole number within 64 bits counts: QJsonDocument keeps exactly those as integers,
        // however they are written (12, 12.0 and 1e2 alike); a fraction or 2^63 and beyond is a double.
        const QVariant held = quantity.toVariant();
        entry.quantity = held.typeId() == QMetaType::LongLong ? held.toLongLong() : 0;
    } else if (quantity.isString()) {
        // Text must be a plain integer: " 12 " gives 12, but "12.0" gives 0, unlike the same
        // number unquoted.
        bool ok = false;
        const qint64 parsed = quantity.toString().trimmed().toLongLong(&ok);
        entry.quantity = ok ? parsed : 0;
    }
    return entry;
}

// Gives no time in two ways: unreadable stays false for a missing, empty or unparsable value, so
// the callers here keep the tick, and turns true for a number that is not finite or out of range,
// which makes them drop it. The flag is written unconditionally, so the pointer must not be null.
std::optional<QDateTime> readTickTimestamp(const QJsonValue& value, bool* unreadable) {
    *unreadable = false;
    double number = 0;
    bool isNumber = false;
    QString text;
    if (value.isDouble()) {
        number = value.toDouble();
        isNumber = true;
    } else if (value.isString()) {
        text = value.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        bool ok = false;
        // Text that reads as a number is taken as epoch time before any date format is tried.
        number = text.toDouble(&ok);
        isNumber = ok;
    } else {
        return std::nullopt;
    }
    if (isNumber) {
        if (!std::isfinite(number)) {
            *unreadable = true;
            return std::nullopt;
        }
        double rounded = std::round(number);
        // Magnitudes below 1e12 count as seconds: 1700000000 becomes 1700000000000, while
        // 1700000000000 is left alone as milliseconds.
        if (std::fabs(rounded) < 1e12)
            rounded *= 1000;
        // Must come before the cast below, since converting a double outside the qint64 range is
        // undefined. Scaled seconds stay within 1e15, so only millisecond input can fail.
        if (std::fabs(rounded) > kTickMaxEpochMs) {
            *unreadable = true;
            return std::nullopt;
        }
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(rounded), Qt::UTC);
    }
    QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid())
        return std::nullopt;
    // ISO text without an offset is read as local time, so this conversion can shift the hour.
    return parsed.toUTC();
}

std::optional<WsTickData> WsTickData::fromJson(const QJsonObject& data) {
    WsTickData tick;
    tick.ask = lenientRealFromJson(data.value(QLatin1String("ask")));
    tick.bid = lenientRealFromJson(data.value(QLatin1String("bid")));
    tick.last = lenientRealFromJson(data.value(QLatin1String("last")));
    tick.high24h = lenientRealFromJson(data.value(QLatin1String("high_24h")));
    tick.low24h = lenientRealFromJson(data.value(QLatin1String("low_24h")));
    tick.change24h = lenientRealFromJson(data.value(QLatin1String("change_24h")));
    // Presence is kept apart from zero: a sent 0 is reported as it is, while an absent key lets
    // resolveNetChangePercent compute the percentage.
    if (data.contains(QLatin1String("change_pct_24h")))
        tick.changePct24h = lenientRealFromJson(data.value(QLatin1String("change_pct_24h")));
    tick.close = lenientRealFromJson(data.value(QLatin1String("close")));
    tick.prevClose = lenientRealFromJson(data.value(QLatin1String("prev_close")));
    tick.open = lenientRealFromJson(data.value(QLatin1String("open")));
    tick.volume = lenientRealFromJson(data.value(QLatin1String("volume")));
    tick.averagePrice = lenientRealFromJson(data.value(QLatin1String("average_price")));
    tick.buyQty = tickLenientQuantity(data.value(QLatin1String("buy_qty")));
    tick.sellQty = tickLenientQuantity(data.value(QLatin1String("sell_qty")));
    tick.tbq = tickLenientQuantity(data.value(QLatin1String("tbq")));
    tick.tsq = tickLenientQuantity(data.value(QLatin1String("tsq")));
    tick.lowerCircuitLimit = lenientRealFromJson(data.value(QLatin1String("lower_circuit_limit")));
    tick.upperCircuitLimit = lenientRealFromJson(data.value(QLatin1String("upper_circuit_limit")));
    tick.exchange = tickValueText(data.value(QLatin1String("exchange")));
    tick.segment = tickValueText(data.value(QLatin1String("segment")));
    bool unreadable = false;
    tick.timestamp = readTickTimestamp(data.value(QLatin1String("timestamp")), &unreadable);
    if (unreadable)
        return std::nullopt;
    const QJsonObject depth = data.value(QLatin1String("depth")).toObject();
    // Tries both names inside depth before the top level, so "bids" in depth wins over a "buy"
    // beside it. A depth that is not an object reads as an empty one, and the search falls through
    // to the data.
    auto depthValue = [&](const char* a, const char* b) {
        for (const QJsonObject* source : {&depth, &data}) {
            const QJsonValue found = tickFirstOf(*source, a, b);
            if (!found.isUndefined())
                return found;
        }
        return QJsonValue(QJsonValue::Undefined);
    };
    tick.buyDepth = tickDepthList(depthValue("buy", "bids"));
    tick.sellDepth = tickDepthList(depthValue("sell", "asks"));
    return tick;
}

// A sent change wins unless it is 0, which counts as not given. Otherwise last 105 and prevClose
// 100 give 5; close serves as the base only when prevClose is 0.
double WsTickData::resolveNetChange() const {
    if (change24h != 0)
        return change24h;
    const double base = prevClose != 0 ? prevClose : close;
    if (base <= 0 || last <= 0)
        return 0;
    return last - base;
}

// Unlike the net change, a sent percentage of 0 is final. Without one, last 105 and base 100 give
// 5.
double WsTickData::resolveNetChangePercent() const {
    if (changePct24h)
        return *changePct24h;
    const double base = prevClose != 0 ? prevClose : close;
    if (base <= 0 || last <= 0) // a tick without a last price tells no change, as resolveNetChange
        return 0;
    return (last - base) / base * 100;
}

std::optional<WsTickModel> WsTickModel::fromJson(const QJsonObject& frame) {
    // The prices by the price stream's one reader (readWsTick, as the worker reads them), then
    // the fields only the market watch keeps, from the same object of prices.
    const QJsonValue dataValue = frame.value(QLatin1String("data"));
    const QJsonObject prices = dataValue.isObject() ? dataValue.toObject() : frame;
    bool unreadable = false;
    std::optional<QDateTime> timestamp = readTickTimestamp(prices.value(QLatin1String("timestamp")), &unreadable);
    if (unreadable)
        return std::nullopt;
    const std::optional<WsTick> read = readWsTick(frame);
    // A frame readWsTick cannot read still yields a model, filled only with the fields set below.
    WsTickModel model = read ? fromWsTick(*read) : WsTickModel{};
    // Replaces the time that fromWsTick set, even with none.
    model.data.timestamp = std::move(timestamp);
    model.data.change24h = lenientRealFromJson(prices.value(QLatin1String("change_24h")));
    model.data.exchange = tickValueText(prices.value(QLatin1String("exchange")));
    model.data.segment = tickValueText(prices.value(QLatin1String("segment")));
    return model;
}

WsTickModel WsTickModel::fromWsTick(const WsTick& tick) {
    WsTickModel model = pricesOf(tick);
    model.symbol = tick.symbol;
    return model;
}

// Leaves the symbol text out, so a caller that needs it goes through fromWsTick; change24h,
// exchange and segment are not set here either.
WsTickModel WsTickModel::pricesOf(const WsTick& tick) {
    WsTickModel model;
    model.symbolId = tick.symbolId;
    model.data.bid = tick.bid;
    model.data.ask = tick.ask;
    model.data.last = tick.last;
    model.data.changePct24h = tick.changePercent; // absent when the feed sent none
    model.data.high24h = tick.high;
    model.data.low24h = tick.low;
    model.data.open = tick.open;
    model.data.close = tick.close;
    model.data.buyQty = tick.buyQty;
    model.data.sellQty = tick.sellQty;
    model.data.tbq = tick.totalBuyQty;
    model.data.tsq = tick.totalSellQty;
    model.data.volume = tick.volume;
    model.data.averagePrice = tick.averagePrice;
    model.data.lowerCircuitLimit = tick.lowerCircuit;
    model.data.upperCircuitLimit = tick.upperCircuit;
    if (tick.timeMs)
        model.data.timestamp = QDateTime::fromMSecsSinceEpoch(*tick.timeMs, Qt::UTC);
    // Most ticks carry no book: their lists stay empty, with nothing reserved.
    if (!tick.bidLevels.isEmpty()) {
        model.data.buyDepth.reserve(tick.bidLevels.size());
        for (const WsDepthLevel& level : tick.bidLevels)
            model.data.buyDepth.append(DepthEntry{level.price, level.quantity});
    }
    if (!tick.askLevels.isEmpty()) {
        model.data.sellDepth.reserve(tick.askLevels.size());
        for (const WsDepthLevel& level : tick.askLevels)
            model.data.sellDepth.append(DepthEntry{level.price, level.quantity});
    }
    return model;
}

bool isTickWebSocketMessage(const QJsonObject& frame) {
    return isPriceTickFrame(frame);
}

} // namespace brakenvale
