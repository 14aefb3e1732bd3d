#pragma once

#include "core/ws_service/ws_frame.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace brakenvale {

// The live quote of one symbol as the market watch keeps it. The price feed fills bid, ask,
// last and change percent; everything else stays zero or false.
struct MarketQuoteTick {
    double bid = 0;
    double ask = 0;
    double last = 0;
    double changePercent = 0;
    double change = 0;
    double high = 0;
    double low = 0;
    double open = 0;
    double close = 0;
    qint64 buyQuantity = 0;
    qint64 sellQuantity = 0;
    qint64 totalBuyQuantity = 0;
    qint64 totalSellQuantity = 0;
    double spreadPercent = 0;
    bool spreadFlag = false;
    bool roundingFlag = false;
    bool spreadRoundingFlag = false;
    QDateTime receivedAt;
    std::optional<QDateTime> exchangeTime;

    bool operator==(const MarketQuoteTick&) const = default;
};

enum class PriceTickSource { socket };

// One price update read from the price stream.
struct PriceTick {
    QString symbol; // trimmed, never empty
    MarketQuoteTick quote;
    PriceTickSource source = PriceTickSource::socket;
    QDateTime receivedAt;

    bool operator==(const PriceTick&) const = default;

    // Reads a tick from a frame: a JSON object, flat or with its prices under "data", the
    // symbol under "symbol" or "s" and the prices under their key aliases. None for anything
    // else or a blank symbol; an unreadable price reads as 0. `now` is the received time.
    static std::optional<PriceTick> fromFrame(const WsFrame& frame, const QDateTime& now = QDateTime::currentDateTime());
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::PriceTick)
