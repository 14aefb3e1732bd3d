#pragma once

#include "core/network/one_get_source.h"
#include "core/usecases/repository_use_case.h"
#include "features/settlement_reports/domain/settlement_bill_records.h"

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/bill" as bytes: a user's bill of one period in one format.
class SettlementBillRemoteDataSource : public OneGetSource<QByteArray, DownloadSettlementBillParams> {
public:
    SettlementBillRemoteDataSource(Get get, Url url);
    SettlementBillRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<QByteArray>> downloadSettlementBill(DownloadSettlementBillParams params) {
        return fetch(std::move(params));
    }
};

// The bill use case: one call into the data source.
using DownloadSettlementBill =
    RepositoryUseCase<SettlementBillRemoteDataSource, QByteArray, DownloadSettlementBillParams,
                      &SettlementBillRemoteDataSource::downloadSettlementBill>;

} // namespace brakenvale
