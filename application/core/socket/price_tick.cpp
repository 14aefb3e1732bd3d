/*
 * Builds a PriceTick along two routes that end in the same copying step: a frame whose tick was
 * already read goes straight there, while a JSON object first has to pass the tick test and the
 * reader.
 */
#include "core/socket/price_tick.h"

namespace brakenvale {

namespace {

PriceTick priceTickFrom(const WsTick& read, const QDateTime& now) {
    MarketQuoteTick quote;
    quote.bid = read.bid;
    quote.ask = read.ask;
    quote.last = read.last;
    quote.changePercent = read.changePercent.value_or(0);
    quote.high = read.high;
    quote.low = read.low;
    quote.open = read.open;
    quote.close = read.close;
    quote.buyQty = read.buyQty;
    quote.sellQty = read.sellQty;
    quote.totalBuyQty = read.totalBuyQty;
    quote.totalSellQty = read.totalSellQty;
    quote.lowerCircuit = read.lowerCircuit;
    quote.upperCircuit = read.upperCircuit;
    quote.receivedAt = now;
    // Without a tick time the timestamp stays empty; the receive time is not put in its place.
    if (read.timeMs)
        quote.timestamp = QDateTime::fromMSecsSinceEpoch(*read.timeMs, Qt::UTC);
    return PriceTick{read.symbol, quote, PriceTickSource::socket, now};
}

} // namespace

std::optional<PriceTick> PriceTick::fromFrame(const WsFrame& frame, const QDateTime& now) {
    if (frame.isTick())
        return priceTickFrom(frame.tick, now);
    // The test comes before the reader, so an object that is no price tick is dropped unread.
    if (!frame.isObject() || !isPriceTickFrame(frame.object))
        return std::nullopt;
    const std::optional<WsTick> read = readWsTick(frame.object);
    if (!read)
        return std::nullopt;
    return priceTickFrom(*read, now);
}

} // namespace brakenvale
