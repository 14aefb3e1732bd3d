#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace brakenvale::market_watch_test {

// A market watch row that carries only its id, exchange and symbol (and, when given, its symbol id).
inline MarketItem idRow(const char* id, const char* exchange, const char* symbol,
                        std::optional<qint64> symbolId = std::nullopt) {
    MarketItem row;
    row.id = QString::fromUtf8(id);
    row.exchange = QString::fromUtf8(exchange);
    row.symbol = QString::fromUtf8(symbol);
    row.symbolId = symbolId;
    return row;
}

// The rows' ids in order, joined by commas: "a,c".
inline QString rowIds(const QList<MarketItem>& rows) {
    QStringList ids;
    for (const MarketItem& row : rows)
        ids.append(row.id);
    return ids.join(u',');
}

// The rows' symbols in order.
inline QStringList rowSymbols(const QList<MarketItem>& rows) {
    QStringList out;
    for (const MarketItem& row : rows)
        out.append(row.symbol);
    return out;
}

} // namespace brakenvale::market_watch_test
