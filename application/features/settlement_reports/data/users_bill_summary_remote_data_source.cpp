/*
 * Supplies the shared one-GET source with a JSON GET, the bill summary URL and a reader for one
 * page of bills. A caller asks for each page separately by changing the page number in the
 * parameters. The API client and endpoints are held by reference and must outlive this object.
 */
#include "features/settlement_reports/data/users_bill_summary_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/settlement_reports/data/settlement_reports_endpoints.h"

namespace brakenvale {

UsersBillSummaryRemoteDataSource::UsersBillSummaryRemoteDataSource(Get get, Url url)
    : OneGetSource(std::move(get), std::move(url),
                   [](const ApiResponse& reply, const GetBillSummaryDataParams& params) {
                       // The reader also gets the page number that was asked for, so the same
                       // parameters shape both the URL and the reading of its reply.
                       return readUsersBillSummaryReply(reply.data, params.pageNumber);
                   }) {}

UsersBillSummaryRemoteDataSource::UsersBillSummaryRemoteDataSource(ApiType& api, const Api& endpoints)
    : UsersBillSummaryRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                       [&endpoints](const GetBillSummaryDataParams& p) {
                                           return SettlementReportsEndpoints(endpoints).reportsSettlementBillSummary(
                                               int(p.pageNumber), p.profileId, p.settlementPeriodId);
                                       }) {}

} // namespace brakenvale
