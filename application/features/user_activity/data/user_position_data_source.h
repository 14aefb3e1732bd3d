#pragma once

#include "features/user_activity/domain/user_positions.h"

#include <QHash>

#include <coroutine>
#include <functional>
#include <memory>
#include <vector>

namespace brakenvale {

class Api;
class ApiType;
class PositionReads;

// Where the positions tab's filter options come from: the exchanges a profile may trade (the
// script-quantity settings' list), every visible exchange that is not a binary-trade one (when a
// profile has no list of its own) and the symbol labels of an exchange. An unset source answers
// an empty list.
struct UserPositionFilterSources {
    std::function<QCoro::Task<Result<QStringList>>(QString profileId)> allowedExchanges;
    std::function<QCoro::Task<Result<QStringList>>()> visibleExchanges;
    std::function<QCoro::Task<Result<QStringList>>(QString exchange)> symbolLabels;
};

// One user's positions and footer figures (his own open positions for a client, the net summary
// under him otherwise), the tab's filter options with caches shared by every dialog of the run
// (one request in flight per key, which later callers share), and the trade import.
class UserPositionDataSourceImpl : public UserPositionRepository {
public:
    static constexpr int kPageSize = 100;
    // A server whose counts never end the client path still ends here.
    static constexpr int kMaxPages = 200;

    UserPositionDataSourceImpl(PositionReads& positions, ApiType& api, const Api& endpoints,
                               UserPositionFilterSources sources = {});

    QCoro::Task<Result<UserPositionsResult>> getUserPositions(GetUserPositionsParams params) override;
    QCoro::Task<Result<UserPositionsResult>> readUserPositions(GetUserPositionsParams params,
                                                               std::function<bool()> stillWanted) override;
    QCoro::Task<Result<QStringList>> getFilterExchanges(QString userId) override;
    QCoro::Task<Result<QStringList>> getFilterSymbols(QString exchange) override;
    QCoro::Task<Result<TradeImportResult>> importUserPositions(ImportUserPositionsParams params) override;

    // Warms the caches of one user's exchanges and their symbols; failures are ignored.
    QCoro::Task<> preloadFilterOptions(QString userId);
    // Drops one user's exchanges (everyone's for a blank id) and every exchange's symbols.
    void clearFilterCache(const QString& userId);

    // A list being read, which later callers of the same key wait for.
    struct SharedList {
        std::optional<Result<QStringList>> result{};
        std::vector<std::coroutine_handle<>> waiters{};
        void finish(Result<QStringList> outcome);
    };

private:
    QCoro::Task<Result<UserPositionsResult>>
    clientPositions(GetUserPositionsParams params, std::optional<qint64> profileId, std::function<bool()> stillWanted);
    QCoro::Task<Result<UserPositionsResult>> masterPositions(std::optional<qint64> profileId);
    QCoro::Task<Result<QStringList>> cachedList(QHash<QString, QStringList>& cache,
                                                QHash<QString, std::shared_ptr<SharedList>>& running, QString key,
                                                std::function<QCoro::Task<Result<QStringList>>()> fetch);
    QCoro::Task<Result<QStringList>> fetchExchanges(QString userId);
    QCoro::Task<Result<QStringList>> fetchSymbols(QString exchange);

    PositionReads& m_positions;
    ApiType& m_api;
    const Api& m_endpoints;
    UserPositionFilterSources m_sources;
    QHash<QString, QStringList> m_exchanges;
    QHash<QString, std::shared_ptr<SharedList>> m_exchangeReads;
    QHash<QString, QStringList> m_symbols;
    QHash<QString, std::shared_ptr<SharedList>> m_symbolReads;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brakenvale
