/*
 * Fetches one page of a settlement period's bill comparison and gives the reply's body, with the
 * page number that was asked for, to readBillComparisonReply; neither parameter is checked first.
 */
#include "features/settlement/data/bill_comparison_repository_impl.h"

#include "core/network/api_type.h"
#include "features/settlement/data/settlement_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<BillComparisonPageData>>
BillComparisonRepositoryImpl::getBillComparison(GetBillComparisonDataParams params) {
    auto request = m_api.getApi(
        SettlementEndpoints(m_endpoints).reportsSettlementBillComparison(params.pageNumber, params.settlementPeriodId));
    const ApiResponse reply = co_await request;
    co_return readBillComparisonReply(reply.data, params.pageNumber);
}

} // namespace brakenvale
