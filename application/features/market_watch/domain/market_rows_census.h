#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace brakenvale {

// Reads one page (from 1) of the server's symbol catalogue as market rows, 100 rows a page;
// `showInWatchlist` none reads every open symbol.
using MarketRowsPageSource = std::function<QCoro::Task<Result<QList<MarketItem>>>(
    int page, std::optional<bool> showInWatchlist, QString exchangeId)>;

// Every symbol the server knows, for pruning rows whose symbol no longer exists.
struct SymbolCensus {
    QSet<qint64> ids;      // every symbol id met
    QSet<QString> symbols; // every non-empty symbol, trimmed and lower-cased
    bool succeeded = false;
    // Stopped at the page ceiling with a full last page: the catalogue may hold more, so the
    // census is not complete and nothing may be pruned by it.
    bool truncated = false;

    bool operator==(const SymbolCensus&) const = default;
};

inline constexpr int kMarketRowsPageSize = 100;
inline constexpr int kSymbolCensusPageCeiling = 20;

// Reads the catalogue (no show flag, no exchange) page by page, up to 20 pages of 100. A failed
// page makes the census fail, keeping what was collected; reaching the ceiling with a full last
// page is not a success either (`truncated`). `owner` bounds the reads' life.
QCoro::Task<SymbolCensus> fetchAllKnownSymbolKeys(MarketRowsPageSource source, QObject* owner);

// Drops the rows whose symbol the census does not know. A census that did not succeed (a
// failed page, or one that stopped at the ceiling) prunes nothing; nor do empty census sets.
QList<MarketItem> pruneRowsByCensus(const QList<MarketItem>& rows, const SymbolCensus& census);

} // namespace brakenvale
