/*
 * Reads market rows page by page from the server, while additions and deletions go to a separate
 * list in memory that the reads do not merge in. Each change first waits m_storeDelay, then acts
 * on the list as it stands at that moment. The waiting coroutines share ownership of that list
 * with the source.
 */
#include "features/market_watch/data/market_watch_local_data_source.h"

#include "features/market_watch/data/market_rows_remote_source.h"

#include <QCoroTimer>

namespace brakenvale {

MarketWatchLocalDataSourceImpl::MarketWatchLocalDataSourceImpl(ApiType& api, const Api& endpoints,
                                                               std::chrono::milliseconds storeDelay)
    : m_api(api), m_endpoints(endpoints), m_storeDelay(storeDelay) {}

QCoro::Task<Result<MarketRowsPage>>
MarketWatchLocalDataSourceImpl::getMarketItems(std::optional<QString> exchangeId, int page, int, QString,
                                               std::optional<bool> showInWatchlist) {
    auto reading = fetchMarketRowsPage(m_api, m_endpoints, page, showInWatchlist, exchangeId.value_or(QString()));
    Result<MarketRowsPage> read = co_await reading;
    // Whatever kind of failure the fetch gives, callers see a CacheFailure that keeps just its
    // message.
    if (read.isFailure())
        co_return Result<MarketRowsPage>(CacheFailure(read.failure().message()));
    co_return read;
}

QCoro::Task<Result<MarketItem>> MarketWatchLocalDataSourceImpl::addMarketItem(MarketItem item) {
    // Copied before the wait because the source may be destroyed during it; after the co_await no
    // member is read.
    const std::shared_ptr<QList<MarketItem>> items = m_items;
    co_await QCoro::sleepFor(m_storeDelay);
    // The list takes its copy first, since the next line moves the item into the result.
    items->append(item);
    co_return Result<MarketItem>(std::move(item));
}

QCoro::Task<Result<bool>> MarketWatchLocalDataSourceImpl::deleteMarketItem(QString id) {
    const std::shared_ptr<QList<MarketItem>> items = m_items;
    co_await QCoro::sleepFor(m_storeDelay);
    // Searching after the wait lets a delete called 50 ms after an add still find the row. Finding
    // no match is a success holding false.
    for (qsizetype i = 0; i < items->size(); ++i) {
        if (items->at(i).id == id) {
            items->removeAt(i);
            co_return Result<bool>(true);
        }
    }
    co_return Result<bool>(false);
}

} // namespace brakenvale
