#pragma once

#include "core/network/api_response.h"
#include "core/usecases/use_case.h"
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

class GetBillSummaryData final : public UseCase<UsersBillSummaryPage, GetBillSummaryDataParams> {
public:
    explicit GetBillSummaryData(std::shared_ptr<UsersBillSummaryRemoteDataSource> source)
        : m_source(std::move(source)) {}
    QCoro::Task<Result<UsersBillSummaryPage>> operator()(GetBillSummaryDataParams params) override;

private:
    std::shared_ptr<UsersBillSummaryRemoteDataSource> m_source;
};

} // namespace brakenvale
