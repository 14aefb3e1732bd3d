#pragma once

#include "core/errors/result.h"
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
    std::optional<bool> showInWatchlist;
    std::optional<QString> exchangeId;
    QString search;
    bool operator==(const GetMarketItemsParams&) const = default;
};
struct AddMarketItemParams {
    MarketItem item;
    bool operator==(const AddMarketItemParams&) const = default;
};
struct DeleteMarketItemParams {
    QString id;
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

class GetMarketItems {
public:
    explicit GetMarketItems(MarketWatchRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<MarketRowsPage>> operator()(GetMarketItemsParams params) const;

private:
    MarketWatchRepository& m_repository;
};

class AddMarketItem {
public:
    explicit AddMarketItem(MarketWatchRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<MarketItem>> operator()(AddMarketItemParams params) const;

private:
    MarketWatchRepository& m_repository;
};

class DeleteMarketItem {
public:
    explicit DeleteMarketItem(MarketWatchRepository& repository) : m_repository(repository) {}
    QCoro::Task<Result<bool>> operator()(DeleteMarketItemParams params) const;

private:
    MarketWatchRepository& m_repository;
};

} // namespace brakenvale
