#pragma once

#include "core/network/api_response.h"
#include "core/usecases/repository_use_case.h"
#include "features/settlement_reports/domain/settlement_bill_records.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/bill" as bytes: a user's bill of one period in one format.
class SettlementBillRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const DownloadSettlementBillParams&)>;
    SettlementBillRemoteDataSource(Get get, Url url) : m_get(std::move(get)), m_url(std::move(url)) {}
    SettlementBillRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<QByteArray>> downloadSettlementBill(DownloadSettlementBillParams params);

private:
    Get m_get;
    Url m_url;
};

// The bill use case: one call into the data source.
using DownloadSettlementBill =
    RepositoryUseCase<SettlementBillRemoteDataSource, QByteArray, DownloadSettlementBillParams,
                      &SettlementBillRemoteDataSource::downloadSettlementBill>;

} // namespace brakenvale
