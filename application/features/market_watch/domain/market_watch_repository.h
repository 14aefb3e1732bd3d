#pragma once

#include "core/errors/result.h"
#include "core/usecases/repository_use_case.h"
#include "features/market_watch/domain/market_rows_census.h"
#include "features/market_watch/domain/market_watch_types.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace brakenvale {

// One page of the market rows: always 100 rows a page and no search text.
struct GetMarketItemsParams {
    int pageNumber = 1;
    int pageSize = 100;
    std::optional<bool> showInWatchlist{};
    std::optional<QString> exchangeId{};
    QString search{};
    bool operator==(const GetMarketItemsParams&) const = default;
};
struct AddMarketItemParams {
    MarketItem item{};
    bool operator==(const AddMarketItemParams&) const = default;
};
struct DeleteMarketItemParams {
    QString id{};
    bool operator==(const DeleteMarketItemParams&) const = default;
};

// The market rows: pages of the administrator's symbol list, and a list of rows added and
// deleted on this machine. Failures are cache failures carrying the reason.
class MarketWatchRepository {
public:
    virtual ~MarketWatchRepository() = default;
    virtual QCoro::Task<Result<MarketRowsPage>> getMarketItems(std::optional<QString> exchangeId, int page,
                                                               int pageSize, QString search,
                                                               std::optional<bool> showInWatchlist) = 0;
    virtual QCoro::Task<Result<MarketItem>> addMarketItem(MarketItem item) = 0;
    // True when a row of that id was removed, false when none had it.
    virtual QCoro::Task<Result<bool>> deleteMarketItem(QString id) = 0;
};

namespace market_rows_calls {
QCoro::Task<Result<MarketRowsPage>> getItems(MarketWatchRepository& repository, GetMarketItemsParams params);
QCoro::Task<Result<MarketItem>> addItem(MarketWatchRepository& repository, AddMarketItemParams params);
QCoro::Task<Result<bool>> deleteItem(MarketWatchRepository& repository, DeleteMarketItemParams params);
} // namespace market_rows_calls

using GetMarketItems =
    BorrowedRepositoryCall<MarketWatchRepository, GetMarketItemsParams, &market_rows_calls::getItems>;
using AddMarketItem = BorrowedRepositoryCall<MarketWatchRepository, AddMarketItemParams, &market_rows_calls::addItem>;
using DeleteMarketItem =
    BorrowedRepositoryCall<MarketWatchRepository, DeleteMarketItemParams, &market_rows_calls::deleteItem>;

} // namespace brakenvale
