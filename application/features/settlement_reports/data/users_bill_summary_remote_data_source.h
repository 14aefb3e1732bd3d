#pragma once

#include "core/network/api_response.h"
#include "core/usecases/repository_use_case.h"
#include "features/settlement_reports/domain/users_bill_summary_records.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/bill-summary" a page at a time (100 bills), for all users or one.
class UsersBillSummaryRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const GetBillSummaryDataParams&)>;
    UsersBillSummaryRemoteDataSource(Get get, Url url) : m_get(std::move(get)), m_url(std::move(url)) {}
    UsersBillSummaryRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<UsersBillSummaryPage>> getBillSummary(GetBillSummaryDataParams params);

private:
    Get m_get;
    Url m_url;
};

// The summary use case: one call into the data source.
using GetBillSummaryData =
    RepositoryUseCase<UsersBillSummaryRemoteDataSource, UsersBillSummaryPage, GetBillSummaryDataParams,
                      &UsersBillSummaryRemoteDataSource::getBillSummary>;

} // namespace brakenvale
