#pragma once

#include "features/account_stream/domain/exchange_symbol_filter_reads.h"
#include "features/tools/domain/tools_records.h"

namespace brakenvale {
class Api;
class ApiType;
} // namespace brakenvale

namespace brakenvale::tools {

// "/reports/volume/current" over the request layer; the exchanges and their ids come from the
// filter bars' exchange reads of the session.
class TotalVolumeRepositoryImpl final : public TotalVolumeRepository {
public:
    TotalVolumeRepositoryImpl(ApiType& api, const Api& endpoints, ExchangeSymbolFilterReads filters)
        : m_api(api), m_endpoints(endpoints), m_filters(std::move(filters)) {}

    QCoro::Task<Result<QStringList>> getExchanges() override;
    QCoro::Task<Result<TotalVolumeEntity>> getTotalVolume(QString exchangeName) override;

private:
    QCoro::Task<Result<TotalVolumeEntity>> request(QString exchangeName, std::optional<qint64> exchangeId);

    ApiType& m_api;
    const Api& m_endpoints;
    ExchangeSymbolFilterReads m_filters;
};

} // namespace brakenvale::tools
