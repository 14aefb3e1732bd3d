/*
 * Reads pages of default market rows and joins them into one list, sending a single request for
 * callers that want the same page at the same time. fetchDetailed finds or starts a shared read,
 * fetchPaginated walks the pages of one list in batches on top of it, and
 * fetchAllWatchlistDefaults runs several such walks side by side. Any of them may resume after the
 * table is destroyed, so each one that goes on to use the table holds its own copy of the shared
 * alive flag and tests it after waiting.
 */
#include "features/market_watch/domain/market_rows_pages.h"
#include "features/market_watch/domain/market_rows_page_reader.h"

#include "core/utils/cut_short_text.h"
#include "features/market_watch/domain/exchange_rules.h"
#include "features/market_watch/domain/market_rows_merge.h"

#include <QCoroSignal>

#include <algorithm>
#include <vector>

namespace brakenvale {

namespace {

// Runs one request and hands its result to everyone waiting on the pending read. The arguments are
// taken by value because they must live in the coroutine's frame across the wait. The map is a raw
// pointer into the table, so it may be touched only after the alive flag has been tested.
QCoro::Task<> runMarketRowsPageRead(std::shared_ptr<bool> alive, MarketRowsPageTable* table,
                                    QHash<QString, std::shared_ptr<MarketRowsPageTable::Pending>>* inFlight,
                                    std::shared_ptr<MarketRowsPageTable::Pending> pending, QString key,
                                    MarketRowsPageSource source, int page, std::optional<bool> flag,
                                    QString exchangeId) {
    Q_UNUSED(table);
    auto reading = source(page, flag, exchangeId);
    Result<MarketRowsPage> read = co_await reading;
    // Removed only when the table still holds this read: a clear and a newer read of the key stay.
    if (*alive && inFlight->value(key) == pending)
        inFlight->remove(key);
    // Done even when the table is gone or has dropped this read, since waiting callers would
    // otherwise never resume. A failure becomes an empty page with succeeded left false.
    pending->finish(read.isFailure() ? MarketRowsPageResult{} : MarketRowsPageResult{read.value(), true});
}

} // namespace

// Page 2 with the flag true and exchange "5" gives "2|true|5". No exchange and an empty one share
// a key, which fits the request, where a missing exchange is sent as an empty text.
QString marketItemsPageKey(const std::optional<QString>& exchangeId, int page, std::optional<bool> showInWatchlist) {
    const QString flag = !showInWatchlist   ? QStringLiteral("null")
                         : *showInWatchlist ? QStringLiteral("true")
                                            : QStringLiteral("false");
    return QString::number(page) + u'|' + flag + u'|' + exchangeId.value_or(QString());
}

MarketRowsPageTable::MarketRowsPageTable(MarketRowsPageSource source, QObject* parent)
    : QObject(parent), m_source(std::move(source)) {}

// The flag is shared with the running reads and outlives the table, so they can still ask whether
// the table is there.
MarketRowsPageTable::~MarketRowsPageTable() {
    *m_alive = false;
}

// Ids of 0 or below are skipped; the set absorbs repeats.
void MarketRowsPageTable::seedCatalogueSymbolIds(const QList<MarketItem>& rows) {
    for (const MarketItem& row : rows) {
        if (row.symbolId && *row.symbolId > 0)
            m_catalogueIds.insert(*row.symbolId);
    }
}

QCoro::Task<MarketRowsPageResult> MarketRowsPageTable::fetchDetailed(int page, std::optional<bool> showInWatchlist,
                                                                     std::optional<QString> exchangeId) {
    const QString key = marketItemsPageKey(exchangeId, page, showInWatchlist);
    std::shared_ptr<Pending> pending = m_inFlight.value(key);
    if (!pending) {
        pending = std::make_shared<Pending>();
        // Inserted before the read starts, because the source may answer without suspending. The
        // read then removes its entry at once; inserted afterwards, a finished entry would stay
        // and be served to later callers.
        m_inFlight.insert(key, pending);
        auto reading = runMarketRowsPageRead(m_alive, this, &m_inFlight, pending, key, m_source, page, showInWatchlist,
                                             exchangeId.value_or(QString()));
        // Dropping the task handle does not cancel the read: the coroutine runs on and reports
        // through the pending object.
        Q_UNUSED(reading);
    }
    // A read that has already finished has sent its signal, and waiting for it now would never
    // end.
    if (!pending->done) {
        auto finished = qCoro(pending.get(), &Pending::finished);
        co_await finished;
    }
    co_return MarketRowsPageResult(pending->result); // a copy: every caller of the key gets it
}

// Walks the pages of one list and ends at the first page that has no records or after which
// nothing more follows, or at the page bound. Ids are collected and symbols counted before deleted
// rows are taken out, so the cut notice speaks of what was read, not of what is left.
QCoro::Task<MarketRowsRead> MarketRowsPageTable::fetchPaginated(std::optional<QString> exchangeId, int maxPages,
                                                                std::optional<MarketRowsPage> page1,
                                                                QSet<QString> deletedKeys, QString exchangeName) {
    // A copy in the frame, as the member itself cannot be read once the table is gone.
    std::shared_ptr<bool> alive = m_alive;
    MarketRowsPage first;
    if (page1) {
        first = *page1;
    } else {
        auto reading = fetchDetailed(1, true, exchangeId);
        const MarketRowsPageResult read = co_await reading;
        first = read;
        if (!*alive)
            co_return {};
    }
    seedCatalogueSymbolIds(first.items);
    QList<MarketItem> rows = market_rows_merge::withoutDeleted(first.items, deletedKeys);
    qsizetype read = first.items.size();
    // Whether more follow the last page read, and whether its reply said so itself.
    bool more = first.hasMoreAfter(1);
    bool told = first.saysWhatFollows();
    int lastRead = 1;
    // With a bound of 10 the batches are pages 2 to 5, 6 to 9, and 10 alone.
    for (int start = 2; more && start <= maxPages; start += kMarketRowsPageBatch) {
        const int last = std::min(start + kMarketRowsPageBatch - 1, maxPages);
        std::vector<QCoro::Task<MarketRowsPageResult>> batch;
        for (int page = start; page <= last; ++page)
            batch.push_back(fetchDetailed(page, true, exchangeId)); // started together
        std::vector<MarketRowsPageResult> results;
        // The whole batch is awaited before its results are used, in page order whatever order the
        // replies came in, so the rows join up in page order.
        for (auto& reading : batch) {
            MarketRowsPageResult result = co_await reading;
            results.push_back(std::move(result));
        }
        if (!*alive)
            co_return {};
        // Pages of a batch beyond the end are fetched but ignored: if page 3 says nothing follows,
        // the results of pages 4 and 5 go unused.
        for (int i = 0; more && i < int(results.size()); ++i) {
            const MarketRowsPageResult& result = results[std::size_t(i)];
            seedCatalogueSymbolIds(result.items);
            if (result.items.isEmpty() && result.serverCount == 0) { // no records (or a failed page)
                more = false;
                break;
            }
            rows.append(market_rows_merge::withoutDeleted(result.items, deletedKeys));
            read += result.items.size();
            lastRead = start + i;
            more = result.hasMoreAfter(lastRead);
            told = result.saysWhatFollows();
        }
    }
    // Only a list still going on at the bound is cut; one that ended earlier has left "more"
    // false.
    bool cut = more && lastRead >= maxPages;
    if (cut && !told) {
        // Only a full page suggests more: the page past the bound tells.
        auto reading = fetchDetailed(maxPages + 1, true, exchangeId);
        const MarketRowsPageResult past = co_await reading;
        if (!*alive)
            co_return {};
        // One record beyond the bound, even a closed one, proves the list goes on. Its rows are
        // not added.
        cut = past.serverCount > 0 || !past.items.isEmpty();
    }
    MarketRowsRead out;
    if (cut) {
        const QString whole = !exchangeName.trimmed().isEmpty() ? exchangeName.trimmed() + QStringLiteral(" has")
                              : exchangeId                      ? QStringLiteral("The exchange has")
                                                                : QStringLiteral("The list holds");
        out.notices.append(cutShortText(whole, read, u"default symbols"));
    }
    // Done over all pages together, since one symbol may turn up on two of them.
    out.rows = market_rows_merge::dedupeByExchangeAndSymbol(rows);
    market_rows_merge::sortBySequence(out.rows);
    co_return out;
}

// Starts the general read and the reads of the exchanges before waiting for any of them. They go
// through the same table, so equal page keys in flight share a request.
QCoro::Task<MarketRowsRead> MarketRowsPageTable::fetchAllWatchlistDefaults(QList<TradeSetting> exchanges,
                                                                           QSet<QString> deletedKeys) {
    std::shared_ptr<bool> alive = m_alive;
    std::vector<QCoro::Task<MarketRowsRead>> reads;
    reads.push_back(fetchPaginated(std::nullopt, kMarketRowsDefaultPageCeiling, std::nullopt, deletedKeys));
    for (const TradeSetting& exchange : exchanges) {
        if (exchange.exchangeId == 0 ||
            (!exchange.exchangeName.trimmed().isEmpty() && isBinaryExchange(exchange.exchangeName)))
            continue;
        reads.push_back(fetchPaginated(QString::number(exchange.exchangeId), kMarketRowsExchangePageCeiling,
                                       std::nullopt, deletedKeys, exchange.exchangeName));
    }
    MarketRowsRead joined;
    // Awaited in starting order, so rows of the general list come first and decide the places when
    // duplicates are merged below.
    for (auto& reading : reads) {
        MarketRowsRead part = co_await reading;
        joined.rows.append(part.rows);
        joined.notices.append(part.notices);
    }
    // Reads that ended before the table went away still hold rows; returning nothing avoids
    // handing on a partial list.
    if (!*alive)
        co_return {};
    // Each part is already free of duplicates in itself, but a symbol may be in both the general
    // list and that of its exchange.
    joined.rows =
        market_rows_merge::dedupeByExchangeAndSymbol(market_rows_merge::withoutDeleted(joined.rows, deletedKeys));
    market_rows_merge::sortBySequence(joined.rows);
    joined.rows = excludeBinaryExchangeItems(joined.rows);
    co_return joined;
}

} // namespace brakenvale
