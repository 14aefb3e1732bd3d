#include "core/socket/price_tick.h"

#include <cmath>
#include <initializer_list>

namespace brakenvale {

namespace {

using Keys = std::initializer_list<const char*>;

std::optional<QJsonValue> firstPresent(const QJsonObject& object, Keys keys) {
    for (const char* key : keys) {
        const auto it = object.constFind(QLatin1String(key));
        if (it != object.constEnd() && !it->isNull() && !it->isUndefined())
            return *it;
    }
    return std::nullopt;
}

// A number as it is; anything else by its text form parsed as a decimal; otherwise 0. Texts
// such as "nan" and "inf" parse, but no price is infinite or not a number: they read as 0 too.
double readNumber(const std::optional<QJsonValue>& value) {
    if (!value)
        return 0;
    if (value->isDouble())
        return std::isfinite(value->toDouble()) ? value->toDouble() : 0;
    bool ok = false;
    const double parsed = value->toVariant().toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : 0;
}

} // namespace

std::optional<PriceTick> PriceTick::fromFrame(const WsFrame& frame, const QDateTime& now) {
    if (!frame.isObject())
        return std::nullopt;
    const QJsonObject& outer = frame.object;
    const QJsonValue data = outer.value(QLatin1String("data"));
    const QJsonObject nested = data.isObject() ? data.toObject() : outer;

    std::optional<QJsonValue> symbolValue = firstPresent(outer, {"symbol", "s"});
    if (!symbolValue)
        symbolValue = firstPresent(nested, {"symbol", "s"});
    const QString symbol = symbolValue ? symbolValue->toVariant().toString().trimmed() : QString();
    if (symbol.isEmpty())
        return std::nullopt;

    std::optional<QJsonValue> last = firstPresent(nested, {"ltp", "last", "price", "c"});
    if (!last)
        last = firstPresent(outer, {"ltp", "last", "price", "c"});

    MarketQuoteTick quote;
    quote.bid = readNumber(firstPresent(nested, {"bid", "buy", "buy_price", "bp"}));
    quote.ask = readNumber(firstPresent(nested, {"ask", "sell", "sell_price", "ap"}));
    quote.last = readNumber(last);
    quote.changePercent = readNumber(firstPresent(nested, {"change_percent", "change_pct_24h", "netChangePercent", "cp"}));
    quote.receivedAt = now;
    return PriceTick{symbol, quote, PriceTickSource::socket, now};
}

} // namespace brakenvale
