#include "features/settlement_reports/data/settlement_bill_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"

namespace brakenvale {

SettlementBillRemoteDataSource::SettlementBillRemoteDataSource(ApiType& api, const Api& endpoints)
    : SettlementBillRemoteDataSource([&api](QString url) { return api.getBytesApi(std::move(url)); },
                                     [&endpoints](const DownloadSettlementBillParams& p) {
                                         return endpoints.reportsSettlementBill(p.format, p.profileId,
                                                                                p.settlementPeriodId, p.type);
                                     }) {}

QCoro::Task<Result<QByteArray>>
SettlementBillRemoteDataSource::downloadSettlementBill(DownloadSettlementBillParams params) {
    auto request = m_get(m_url(params));
    const ApiResponse reply = co_await request;
    Result<QByteArray> read = readSettlementBillReply(reply.status(), reply.bytes);
    co_return read;
}

} // namespace brakenvale
