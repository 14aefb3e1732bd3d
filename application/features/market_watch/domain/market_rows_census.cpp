/*
 * Walks the symbol catalogue page by page into sets of ids and normalised symbols, then drops the
 * rows those sets do not know. A page source is adapted to the shape PagedListLoader wants, the
 * loader's page callback fills a census held by shared pointer, and the loader's final status
 * decides whether that census counts as complete. Pruning comes after the read and acts only on a
 * census marked succeeded, so a partial read leaves the rows as they were.
 */
#include "features/market_watch/domain/market_rows_census.h"

#include "core/state/paged_list_loader.h"
#include "features/market_watch/domain/market_keys.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace brakenvale {

namespace {

QCoro::Task<Result<ListPage<MarketItem>>> censusReadPage(MarketRowsPageSource source, int page) {
    auto reading = source(page, std::nullopt, QString());
    Result<MarketRowsPage> read = co_await reading;
    if (read.isFailure())
        co_return Result<ListPage<MarketItem>>(read.failure());
    ListPage<MarketItem> out;
    out.rows.assign(read.value().items.cbegin(), read.value().items.cend());
    // Closed symbols leave a page short of its records: whether more follow is the server's word.
    out.hasNextPage = read.value().hasMoreAfter(page);
    co_return Result<ListPage<MarketItem>>(std::move(out));
}

} // namespace

bool MarketRowsPage::hasMoreAfter(int page) const {
    if (nextPage)
        return *nextPage;
    // With a total of 250, page 2 has more after it (200 < 250) and page 3 has not (300). The
    // widening to qint64 keeps a large page number from overflowing int.
    if (total)
        return qint64(page) * kMarketRowsPageSize < *total;
    return std::max<qsizetype>(serverCount, items.size()) >= kMarketRowsPageSize;
}

QCoro::Task<SymbolCensus> fetchAllKnownSymbolKeys(MarketRowsPageSource source, QObject* owner) {
    auto census = std::make_shared<SymbolCensus>();
    using Loader = PagedListLoader<MarketItem, int>;
    Loader::Options options;
    options.pageSize = kMarketRowsPageSize;
    options.pageCap = kSymbolCensusPageCeiling;
    options.queryKey = [](const int&) { return QStringLiteral("census"); };
    options.onPage = [census](const std::vector<MarketItem>& page, bool) {
        for (const MarketItem& row : page) {
            if (row.symbolId)
                census->ids.insert(*row.symbolId);
            const QString symbol = market_keys::norm(row.symbol);
            if (!symbol.isEmpty())
                census->symbols.insert(symbol);
        }
    };
    MarketRowsPageSource copied = source;
    auto loader = std::make_shared<Loader>([copied](int, int page) { return censusReadPage(copied, page); },
                                           std::move(options), nullptr);
    // An owner that went during a wait gets an unsuccessful census (nothing is pruned).
    auto reading = readEveryPage(loader, 0, owner);
    const EveryPageRead read = co_await reading;
    if (read.ownerGone)
        co_return SymbolCensus{};
    // With no first page shown, the copy goes back with `succeeded` still false, so nothing is
    // pruned by it.
    if (!read.firstShown)
        co_return SymbolCensus(*census);
    const PagedListStatus status = loader->status();
    census->truncated = read.allRead && status.hasMore && status.pagesLoaded >= kSymbolCensusPageCeiling;
    census->succeeded = read.allRead && !status.failure && !census->truncated;
    co_return SymbolCensus(*census);
}

QList<MarketItem> pruneRowsByCensus(const QList<MarketItem>& rows, const SymbolCensus& census) {
    if (!census.succeeded || (census.ids.isEmpty() && census.symbols.isEmpty()))
        return rows;
    QList<MarketItem> kept;
    kept.reserve(rows.size());
    for (const MarketItem& row : rows) {
        // An id settles the matter alone: a row whose id is unknown is dropped even when its
        // symbol is in the census.
        if (row.symbolId) {
            if (census.ids.contains(*row.symbolId))
                kept.append(row);
            continue;
        }
        const QString symbol = market_keys::norm(row.symbol);
        if (symbol.isEmpty())
            continue;
        // The suffix counts as optional on both sides: "abc" is kept by a census holding "abc.s",
        // and "abc.s" by one holding "abc".
        bool known = census.symbols.contains(symbol) || census.symbols.contains(symbol + QLatin1String(".s")) ||
                     (symbol.endsWith(QLatin1String(".s")) && census.symbols.contains(symbol.chopped(2)));
        if (known)
            kept.append(row);
    }
    return kept;
}

} // namespace brakenvale
