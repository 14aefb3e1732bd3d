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

// One price update read from the price stream. The received time is an instant (stamped in
// UTC: reading the local zone per tick costs more than the rest of the tick); a view turns it
// into local time when it shows it.
struct PriceTick {
    QString symbol; // trimmed, never empty
    MarketQuoteTick quote;
    PriceTickSource source = PriceTickSource::socket;
    QDateTime receivedAt;

    bool operator==(const PriceTick&) const = default;

    // Reads a tick from a frame: the tick the price stream's worker already read (WsTick), or a
    // JSON object read by readWsTick (flat or with its prices under "data", the symbol under
    // "symbol" or "s", the prices under their key aliases). None for anything else or a blank
    // symbol; an unreadable price reads as 0. `now` is the received time.
    static std::optional<PriceTick> fromFrame(const WsFrame& frame, const QDateTime& now);
    static std::optional<PriceTick> fromFrame(const WsFrame& frame) {
        return fromFrame(frame, QDateTime::currentDateTimeUtc());
    }
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::PriceTick)
