#include "features/market_watch/domain/market_keys.h"

#include "features/market_watch/domain/market_watch_types.h"

namespace brakenvale {

bool MarketItem::isExchangeBanned() const {
    return banned && banBy.trimmed().toUpper() == QLatin1String("EXCHANGE");
}

namespace market_keys {

QString liveQuoteKey(const QString& symbol) {
    // Feeds send their symbols in the key's form already: that form is the key as it is, shared.
    bool keyed = true;
    for (const QChar c : symbol) {
        if (c.isSpace() || c.toUpper() != c) {
            keyed = false;
            break;
        }
    }
    if (keyed)
        return symbol;
    QString out;
    out.reserve(symbol.size());
    for (const QChar c : symbol) {
        if (!c.isSpace())
            out.append(c.toUpper());
    }
    return out;
}

QString exchangeKey(const QString& exchange) {
    QString out;
    out.reserve(exchange.size());
    for (const QChar c : exchange) {
        if (c.isSpace() || c == QLatin1Char('_') || c == QLatin1Char('-'))
            continue;
        out.append(c.toLower());
    }
    return out;
}

QString rowKey(const QString& exchange, const QString& symbol) {
    const QString symbolPart = norm(symbol);
    if (symbolPart.isEmpty())
        return {};
    const QString exchangePart = exchangeKey(exchange);
    if (exchangePart.isEmpty())
        return symbolPart;
    return exchangePart + QLatin1String("::") + symbolPart;
}

QString norm(const QString& text) {
    return text.trimmed().toLower();
}

bool symbolsMatch(const QString& a, const QString& b) {
    const QString x = norm(a);
    const QString y = norm(b);
    if (x == y)
        return true;
    const QLatin1String suffix(".s");
    if (x.endsWith(suffix) && x.chopped(2) == y)
        return true;
    return y.endsWith(suffix) && y.chopped(2) == x;
}

bool symbolsLooselyMatch(const QString& a, const QString& b) {
    const QString x = norm(a);
    const QString y = norm(b);
    if (x.isEmpty() || y.isEmpty())
        return false;
    return symbolsMatch(x, y) || x.startsWith(y) || y.startsWith(x);
}

} // namespace market_keys

} // namespace brakenvale
