#pragma once

#include "core/errors/result.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace brakenvale {

inline constexpr int kMarketRowsPageSize = 100;

// One page of the server's symbol catalogue as market rows, with what its reply says of the
// pages after it.
struct MarketRowsPage {
    QList<MarketItem> items{};      // its open symbols
    int serverCount = 0;            // the records the server sent, closed ones too (at least the items)
    std::optional<bool> nextPage{}; // the reply's next-page flag, when it gives one
    std::optional<qint64> total{};  // the reply's count of every record of the query, when it gives one

    // Whether records follow page `page` (from 1): the flag when there is one, else the count,
    // else a full page of records.
    bool hasMoreAfter(int page) const;
    // Whether the reply itself says so, by its flag or its count, rather than a full page
    // suggesting it.
    bool saysWhatFollows() const { return nextPage.has_value() || total.has_value(); }

    bool operator==(const MarketRowsPage&) const = default;
};

// Rows read, and what the person is told of the read, a line each: every list that was still
// going on at its bound of pages, saying how many rows were read of it (those rows are kept).
struct MarketRowsRead {
    QList<MarketItem> rows{};
    QStringList notices{};
    bool operator==(const MarketRowsRead&) const = default;
};

// Reads one page (from 1) of the server's symbol catalogue as market rows, 100 rows a page;
// `showInWatchlist` none reads every open symbol.
using MarketRowsPageSource = std::function<QCoro::Task<Result<MarketRowsPage>>(
    int page, std::optional<bool> showInWatchlist, QString exchangeId)>;

// Every symbol the server knows, for pruning rows whose symbol no longer exists.
struct SymbolCensus {
    QSet<qint64> ids{};      // every symbol id met
    QSet<QString> symbols{}; // every non-empty symbol, trimmed and lower-cased
    bool succeeded = false;
    // Stopped at the page ceiling with a full last page: the catalogue may hold more, so the
    // census is not complete and nothing may be pruned by it.
    bool truncated = false;

    bool operator==(const SymbolCensus&) const = default;
};

inline constexpr int kSymbolCensusPageCeiling = 20;

// Reads the catalogue (no show flag, no exchange) page by page, up to 20 pages of 100. A failed
// page makes the census fail, keeping what was collected; reaching the ceiling with a full last
// page is not a success either (`truncated`). `owner` bounds the reads' life.
QCoro::Task<SymbolCensus> fetchAllKnownSymbolKeys(MarketRowsPageSource source, QObject* owner);

// Drops the rows whose symbol the census does not know. A census that did not succeed (a
// failed page, or one that stopped at the ceiling) prunes nothing; nor do empty census sets.
QList<MarketItem> pruneRowsByCensus(const QList<MarketItem>& rows, const SymbolCensus& census);

} // namespace brakenvale
