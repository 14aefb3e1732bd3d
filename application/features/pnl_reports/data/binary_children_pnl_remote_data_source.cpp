#include "features/pnl_reports/data/binary_children_pnl_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

namespace brakenvale {

namespace {

std::optional<QString> binaryPnlObjectError(const QJsonValue& body) {
    if (body.isObject())
        return std::nullopt;
    return QStringLiteral("API must return a JSON object (got %1).").arg(ApiJsonHelpers::typeName(body));
}

} // namespace

BinaryChildrenPnlRemoteDataSource::BinaryChildrenPnlRemoteDataSource(Get get, QString childrenUrl, QString ourShareUrl)
    : m_get(std::move(get)), m_childrenUrl(std::move(childrenUrl)), m_ourShareUrl(std::move(ourShareUrl)) {}

BinaryChildrenPnlRemoteDataSource::BinaryChildrenPnlRemoteDataSource(ApiType& api, const Api& endpoints)
    : BinaryChildrenPnlRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                        PnlReportsEndpoints(endpoints).reportsBinaryChildrenPnl(),
                                        PnlReportsEndpoints(endpoints).binaryPlSharesOur()) {}

BinaryChildrenPnlRemoteDataSource::~BinaryChildrenPnlRemoteDataSource() {
    if (m_inFlight)
        m_inFlight->settle(ServerFailure(QStringLiteral("Failed to fetch binary profit and loss report.")));
}

Result<BinaryChildrenPnlResult> BinaryChildrenPnlRemoteDataSource::readChildrenReply(const QJsonValue& body) {
    if (const std::optional<QString> error = binaryPnlObjectError(body))
        return ServerFailure(*error);
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) == QJsonValue(true)) {
        const QJsonValue data = root.value(QLatin1String("data"));
        if (!data.isObject())
            return ServerFailure(QStringLiteral("Binary profit and loss report response is missing payload."));
        return BinaryChildrenPnlResult::fromApi(data.toObject());
    }
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch binary profit and loss report.")));
}

Result<BinaryOurPlShare> BinaryChildrenPnlRemoteDataSource::readOurShareReply(const QJsonValue& body) {
    if (const std::optional<QString> error = binaryPnlObjectError(body))
        return ServerFailure(*error);
    const QJsonObject root = body.toObject();
    if (root.value(QLatin1String("success")) == QJsonValue(true))
        return BinaryOurPlShare::fromApiRoot(root);
    return ServerFailure(
        ApiJsonHelpers::apiMessage(root).value_or(QStringLiteral("Failed to fetch our binary P/L share.")));
}

QCoro::Task<Result<BinaryChildrenPnlResult>> BinaryChildrenPnlRemoteDataSource::getBinaryChildrenPnl() {
    if (m_inFlight) {
        auto wait = Pending::wait(m_inFlight);
        Result<BinaryChildrenPnlResult> shared = co_await wait;
        co_return shared;
    }
    auto pending = std::make_shared<Pending>();
    m_inFlight = pending;
    ++m_sent;
    auto request = m_get(m_childrenUrl);
    const ApiResponse reply = co_await request;
    Result<BinaryChildrenPnlResult> read = readChildrenReply(reply.data);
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
