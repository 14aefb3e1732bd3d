/*
 * Fetches the binary children report and our P/L share, and lets overlapping calls for the report
 * share one request. The first caller stores a pending outcome, sends the request, reads the reply
 * and settles the outcome; later callers wait on it. Share calls each send their own request.
 */
#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

namespace brakenvale {

BinaryChildrenPnlRemoteDataSource::BinaryChildrenPnlRemoteDataSource(Get get, QString childrenUrl, QString ourShareUrl)
    : m_get(std::move(get)), m_childrenUrl(std::move(childrenUrl)), m_ourShareUrl(std::move(ourShareUrl)) {}

// Both addresses are built once here, while api is kept by reference for each request and so must
// outlive this source.
BinaryChildrenPnlRemoteDataSource::BinaryChildrenPnlRemoteDataSource(ApiType& api, const Api& endpoints)
    : BinaryChildrenPnlRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                        PnlReportsEndpoints(endpoints).reportsBinaryChildrenPnl(),
                                        PnlReportsEndpoints(endpoints).binaryPlSharesOur()) {}

BinaryChildrenPnlRemoteDataSource::~BinaryChildrenPnlRemoteDataSource() {
    if (m_inFlight)
        m_inFlight->settle(ServerFailure(QStringLiteral("Failed to fetch binary profit and loss report.")));
}

QCoro::Task<Result<BinaryChildrenPnlResult>> BinaryChildrenPnlRemoteDataSource::getBinaryChildrenPnl() {
    if (m_inFlight) {
        auto wait = Pending::wait(m_inFlight);
        Result<BinaryChildrenPnlResult> shared = co_await wait;
        co_return shared;
    }
    auto pending = std::make_shared<Pending>();
    // Stored before the first wait, so a call arriving while the request runs finds it and joins.
    m_inFlight = pending;
    ++m_sent;
    auto request = m_get(m_childrenUrl);
    const ApiResponse reply = co_await request;
    Result<BinaryChildrenPnlResult> read = readChildrenReply(reply.data);
    // Emptied before settling, so a waiter that asks again on resuming does not join a finished
    // request.
    if (m_inFlight == pending)
        m_inFlight.reset();
    pending->settle(read);
    co_return read;
}

QCoro::Task<Result<BinaryOurPlShare>> BinaryChildrenPnlRemoteDataSource::getOurPlShare() {
    auto request = m_get(m_ourShareUrl);
    const ApiResponse reply = co_await request;
    Result<BinaryOurPlShare> read = readOurShareReply(reply.data);
    co_return read;
}

} // namespace brakenvale
