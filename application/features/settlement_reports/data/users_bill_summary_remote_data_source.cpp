#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"

namespace brakenvale {

UsersBillSummaryRemoteDataSource::UsersBillSummaryRemoteDataSource(ApiType& api, const Api& endpoints)
    : UsersBillSummaryRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                       [&endpoints](const GetBillSummaryDataParams& p) {
                                           return endpoints.reportsSettlementBillSummary(int(p.pageNumber), p.profileId,
                                                                                         p.settlementPeriodId);
                                       }) {}

QCoro::Task<Result<UsersBillSummaryPage>>
UsersBillSummaryRemoteDataSource::getBillSummary(GetBillSummaryDataParams params) {
    auto request = m_get(m_url(params));
    const ApiResponse reply = co_await request;
    Result<UsersBillSummaryPage> read = readUsersBillSummaryReply(reply.data, params.pageNumber);
    co_return read;
}

} // namespace brakenvale
