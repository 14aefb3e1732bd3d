#pragma once

#include "core/network/one_get_source.h"
#include "core/usecases/repository_use_case.h"
#include "features/settlement_reports/domain/users_bill_summary_records.h"

namespace brakenvale {

class ApiType;
class Api;

// Reads "/reports/settlement/bill-summary" a page at a time (100 bills), for all users or one.
class UsersBillSummaryRemoteDataSource : public OneGetSource<UsersBillSummaryPage, GetBillSummaryDataParams> {
public:
    UsersBillSummaryRemoteDataSource(Get get, Url url);
    UsersBillSummaryRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<UsersBillSummaryPage>> getBillSummary(GetBillSummaryDataParams params) {
        return fetch(std::move(params));
    }
};

// The summary use case: one call into the data source.
using GetBillSummaryData =
    RepositoryUseCase<UsersBillSummaryRemoteDataSource, UsersBillSummaryPage, GetBillSummaryDataParams,
                      &UsersBillSummaryRemoteDataSource::getBillSummary>;

} // namespace brakenvale
