#pragma once

#include "features/operations/data/external_setting_replies.h"
#include "features/operations/domain/external_setting_repository.h"

#include <functional>
#include <memory>

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::operations {

// The six requests under "/admin/external-settings". A reply counts only with status 200, a JSON
// object and "success" exactly true; other statuses give a fixed text with the status.
class ExternalSettingRemoteDataSource {
public:
    ExternalSettingRemoteDataSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    // The three reads run together; a blank exchange id reads no trade-limit page.
    QCoro::Task<Result<ExternalSettingPageRead>> getExternalSettingData(QString exchangeId, int page);
    QCoro::Task<Result<ExternalSettingVpn>> getVpnRestriction();
    QCoro::Task<Result<ExternalSettingVpn>> putVpnRestriction(bool client, bool master);
    QCoro::Task<Result<QList<SpotIndexEntry>>> getSpotIndexSelection();
    QCoro::Task<Result<QList<SpotIndexEntry>>> putSpotIndexSelection(QList<qint64> symbolIds);
    QCoro::Task<Result<ExternalSettingPageRead>> getTradeLimitsPage(QString exchangeId, int page);
    // (symbol id, percentage) pairs; none is refused without a request.
    QCoro::Task<Result<Unit>> putTradeLimitsBulk(QList<QPair<qint64, double>> items);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

// Where the repository reads its option lists: the trade SL/limit exchanges (active and not
// deleted, in the exchange list's order) and the spot-index exchanges and symbols.
struct ExternalSettingOptionSources {
    std::function<QCoro::Task<Result<QList<ExternalSettingExchangeOption>>>()> tradeLimitExchanges;
    std::function<QCoro::Task<Result<QStringList>>()> spotIndexExchanges;
    std::function<QCoro::Task<Result<QList<SymbolFilterOption>>>(QString exchange)> spotIndexSymbols;
};

class ExternalSettingRepositoryImpl final : public ExternalSettingRepository {
public:
    static constexpr int kPageSize = 100;

    ExternalSettingRepositoryImpl(std::shared_ptr<ExternalSettingRemoteDataSource> source,
                                  ExternalSettingOptionSources options)
        : m_source(std::move(source)), m_options(std::move(options)) {}

    QCoro::Task<Result<ExternalSettingLoadResult>> loadExternalSettingData(QString exchangeId, int page) override;
    QCoro::Task<Result<ExternalSettingVpn>> putVpnRestriction(bool client, bool master) override;
    QCoro::Task<Result<QList<SpotIndexEntry>>> putSpotIndexSelection(QList<qint64> symbolIds) override;
    QCoro::Task<Result<QStringList>> getSpotIndexExchanges() override;
    QCoro::Task<Result<QList<SymbolFilterOption>>> getSpotIndexSymbols(QString exchange) override;
    QCoro::Task<Result<Unit>> putTradeLimitRows(QList<ExternalSettingBulkOrder> rows, double percentage) override;

private:
    std::shared_ptr<ExternalSettingRemoteDataSource> m_source;
    ExternalSettingOptionSources m_options;
};

} // namespace brakenvale::operations
