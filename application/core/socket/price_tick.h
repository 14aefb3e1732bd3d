#pragma once

#include "core/ws_service/ws_frame.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include <optional>

namespace brakenvale {

// The live quote of one symbol as the market watch keeps it, after the sell spread and rounding.
// The price feed fills the prices, quantities, circuit limits and the tick's own time; the market
// watch adds the change and the spread.
// Quotes that carry only spread information have every price 0, the spread fields set and
// askIncludesSpread false.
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
    qint64 buyQty = 0;
    qint64 sellQty = 0;
    qint64 totalBuyQty = 0;
    qint64 totalSellQty = 0;
    double lowerCircuit = 0;
    double upperCircuit = 0;
    double spreadPct = 0;
    bool spreadIsActive = false;
    bool useFloorCeiling = false;
    bool askIncludesSpread = false; // set exactly when the spread was active at the quote's making
    QDateTime receivedAt{};
    std::optional<QDateTime> timestamp{}; // the tick's own time, UTC
    // The ask as the feed sent it, before any sell spread (0: not known): another user's spread
    // (a client staff trade for) is marked on it, never on an ask already rounded.
    double feedAsk = 0;

    // A price above 0, or spread information that still tells how to adjust a fallback price.
    bool isUsable() const {
        if (bid > 0 || ask > 0 || last > 0 || spreadIsActive || spreadPct != 0)
            return true;
        return askIncludesSpread;
    }
    // last; else the mean of bid and ask when both are above 0; else bid when above 0; else ask.
    double displayPrice() const {
        if (last > 0)
            return last;
        if (bid > 0 && ask > 0)
            return (bid + ask) / 2;
        if (bid > 0)
            return bid;
        return ask;
    }

    bool operator==(const MarketQuoteTick&) const = default;
};

enum class PriceTickSource { socket };

// One price update read from the price stream. The received time is an instant (stamped in
// UTC: reading the local zone per tick costs more than the rest of the tick); a view turns it
// into local time when it shows it.
struct PriceTick {
    QString symbol{}; // trimmed, never empty
    MarketQuoteTick quote{};
    PriceTickSource source = PriceTickSource::socket;
    QDateTime receivedAt{};

    bool operator==(const PriceTick&) const = default;

    // Reads a tick from a frame: the tick the price stream's worker already read (WsTick), or a
    // JSON object that passes the tick test (isPriceTickFrame) read by readWsTick (flat or with
    // its prices under "data", the symbol under "symbol" or "s", the prices under their key
    // aliases). None for anything else or a blank symbol; an unreadable price reads as 0, a
    // missing change percent as 0. `now` is the received time.
    static std::optional<PriceTick> fromFrame(const WsFrame& frame, const QDateTime& now);
    static std::optional<PriceTick> fromFrame(const WsFrame& frame) {
        return fromFrame(frame, QDateTime::currentDateTimeUtc());
    }
};

} // namespace brakenvale

Q_DECLARE_METATYPE(brakenvale::PriceTick)
