/*
 * Supplies the shared one-GET source with the three parts a bill download needs: a bytes GET, a
 * URL builder and a reply reader. The second constructor delegates to the first and keeps
 * references to the API client and the endpoint catalogue, so both must outlive this object.
 */
#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/settlement_reports/data/settlement_reports_endpoints.h"

namespace brakenvale {

SettlementBillRemoteDataSource::SettlementBillRemoteDataSource(Get get, Url url)
    : OneGetSource(std::move(get), std::move(url), [](const ApiResponse& reply, const DownloadSettlementBillParams&) {
          // The status goes along with the bytes because a refusal also arrives as bytes, and only
          // the status tells its text from a bill.
          return readSettlementBillReply(reply.status(), reply.bytes);
      }) {}

SettlementBillRemoteDataSource::SettlementBillRemoteDataSource(ApiType& api, const Api& endpoints)
    : SettlementBillRemoteDataSource([&api](QString url) { return api.getBytesApi(std::move(url)); },
                                     [&endpoints](const DownloadSettlementBillParams& p) {
                                         return SettlementReportsEndpoints(endpoints).reportsSettlementBill(
                                             p.format, p.profileId, p.settlementPeriodId, p.type);
                                     }) {}

} // namespace brakenvale
