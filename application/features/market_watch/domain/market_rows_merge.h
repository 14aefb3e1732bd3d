#pragma once

#include "features/market_watch/domain/market_watch_types.h"

#include <QList>
#include <QSet>
#include <QString>

namespace brakenvale {

// The merging rules of market rows. Every rule is linear in the rows plus the defaults (hash
// indexes) and keeps first-seen order.
namespace market_rows_merge {

// Rows whose row key is among `deletedKeys` are dropped.
QList<MarketItem> withoutDeleted(const QList<MarketItem>& rows, const QSet<QString>& deletedKeys);

// Of two rows with one row key: the one with live prices, else the held one unless it has no
// exchange and the later one has; the winner takes the loser's image address when it has none.
MarketItem preferRowWithLivePrices(const MarketItem& held, const MarketItem& later);

// A row without exchange goes when a row of the same symbol with an exchange is present.
QList<MarketItem> dropRedundantEmptyExchangeRows(const QList<MarketItem>& rows);

// One row per row key (rows without a key are dropped), the winner at the first one's place.
QList<MarketItem> dedupeByExchangeAndSymbol(const QList<MarketItem>& rows);

// Fills each row's gaps (exchange, title, symbol id, lot size, sequence, image) from its default
// row, found by symbol id, then row key, then symbol. Never adds or removes a row.
QList<MarketItem> mergeWatchlistWithDefaults(const QList<MarketItem>& rows, const QList<MarketItem>& defaults);

// The All tab's union: the rows (first of each key), then the defaults not yet present (in
// sequence order, never a deleted key) appended; present ones fill the kept row's gaps.
QList<MarketItem> mergeAllTabWithWatchlistDefaults(const QList<MarketItem>& rows, const QList<MarketItem>& defaults,
                                                   const QSet<QString>& deletedKeys);

// Freshly loaded rows keep their own prices; a row without any takes the last known prices of
// the old row with its key, and a missing image address from it.
QList<MarketItem> overlayLivePrices(const QList<MarketItem>& fresh, const QList<MarketItem>& old);

// Ordered by sequence, ties by the lower-case symbol.
void sortBySequence(QList<MarketItem>& rows);

} // namespace market_rows_merge

} // namespace brakenvale
