#pragma once

#include "core/ws_service/ws_frame.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One level of market depth.
struct DepthEntry {
    double price = 0;
    qint64 quantity = 0;

    // price from "price", else "p" (lenient real); quantity from "quantity", "qty", "q", "size":
    // an integer, or a text holding one; 0 for anything else (a real such as 5.0 included).
    static DepthEntry fromJson(const QJsonObject& json);
    bool operator==(const DepthEntry&) const = default;
};

// The "data" part of a price tick.
struct WsTickData {
    double ask = 0;
    double bid = 0;
    double last = 0;
    double high24h = 0;
    double low24h = 0;
    double change24h = 0;
    std::optional<double> changePct24h{}; // present when the key is, even when its value is null
    double close = 0;
    double prevClose = 0;
    double open = 0;
    double volume = 0;
    double averagePrice = 0;
    qint64 buyQty = 0;
    qint64 sellQty = 0;
    qint64 tbq = 0;
    qint64 tsq = 0;
    double lowerCircuitLimit = 0;
    double upperCircuitLimit = 0;
    QString exchange{};
    QString segment{};
    std::optional<QDateTime> timestamp{}; // UTC
    QList<DepthEntry> buyDepth{};
    QList<DepthEntry> sellDepth{};

    // None when the frame is unreadable (a timestamp outside the representable range).
    static std::optional<WsTickData> fromJson(const QJsonObject& data);
    // changePct24h when present; else the change of last against the previous close (or the
    // close when that is 0), 0 when the base or the last price is not above 0.
    double resolveNetChangePercent() const;
    // The feed's change when it sent one, else the last price against the previous close (the
    // close when there is none): a feed that gives only prices still shows the day's change.
    double resolveNetChange() const;

    bool operator==(const WsTickData&) const = default;
};

// A tick frame of the price connection.
struct WsTickModel {
    QString symbol{};
    WsTickData data{};
    WsSymbolId symbolId{}; // the price connection's number of `symbol`, when it gave one

    // A frame read as the price connection's worker reads it (readWsTick: the symbol, the prices
    // under their key names, flat or under "data", the book), with the change, exchange, segment
    // and timestamp of the prices' object; an empty symbol when it has none. None when unreadable
    // (a timestamp outside the representable range).
    static std::optional<WsTickModel> fromJson(const QJsonObject& frame);
    // A tick the price connection's worker already read: its prices, quantities, book and time; the
    // change percent only when the feed sent one (else it is resolved from the previous close).
    static WsTickModel fromWsTick(const WsTick& tick);
    // The same without the symbol's text (its number kept): for a reader that knows the text by
    // the number already, so that taking a tick in does not touch the text.
    static WsTickModel pricesOf(const WsTick& tick);

    bool operator==(const WsTickModel&) const = default;
};

// The text form of a frame value: a text as it is, a number or a flag written out; else empty.
QString tickValueText(const QJsonValue& value);

// Whether a frame of the price connection is a tick: the price stream's one tick test
// (isPriceTickFrame), which every reader of the stream applies.
bool isTickWebSocketMessage(const QJsonObject& frame);

// The timestamp rule of ticks: a number (or numeric text) of seconds below 10^12 in magnitude,
// else of milliseconds, since 1970 UTC; other text as ISO 8601, converted to UTC. `unreadable`
// is set for a number outside the representable range.
std::optional<QDateTime> readTickTimestamp(const QJsonValue& value, bool* unreadable);

} // namespace brakenvale
