/*
 * Serves the traded volume from two sources: the session's filter reads, which give the exchange
 * names and ids, and the volume request, whose reply becomes an entity in totalVolumeFromReply. A
 * single exchange needs its id first, so a name without one fails before a request is sent.
 */
#include "features/tools/data/total_volume_repository_impl.h"

#include "core/network/api_type.h"
#include "features/tools/data/tools_endpoints.h"
#include "features/tools/data/tools_replies.h"

namespace brakenvale::tools {

QCoro::Task<Result<QStringList>> TotalVolumeRepositoryImpl::getExchanges() {
    if (!m_filters.visibleExchanges)
        co_return ServerFailure(QStringLiteral("Failed to load exchanges"));
    auto reading = m_filters.visibleExchanges();
    const Result<QStringList> read = co_await reading;
    if (read.isFailure())
        co_return ServerFailure(read.failure().message());
    co_return QStringList(read.value());
}

QCoro::Task<Result<TotalVolumeEntity>> TotalVolumeRepositoryImpl::getTotalVolume(QString exchangeName) {
    if (TotalVolumeConstants::isAll(exchangeName)) {
        // The fixed spelling is passed on, so " ALL " still comes back named "All"; no id stands
        // for every exchange.
        auto all = request(QString::fromLatin1(TotalVolumeConstants::kAll), std::nullopt);
        co_return co_await all;
    }
    std::optional<qint64> id;
    if (m_filters.exchangeId) {
        auto resolving = m_filters.exchangeId(exchangeName);
        const Result<std::optional<qint64>> resolved = co_await resolving;
        if (resolved.isOk())
            id = resolved.value();
    }
    // A missing lookup, a failed one, an unknown name and an id below 1 all end here.
    if (!id || *id < 1)
        co_return ServerFailure(QStringLiteral("Exchange not found"));
    auto one = request(exchangeName, id);
    co_return co_await one;
}

QCoro::Task<Result<TotalVolumeEntity>> TotalVolumeRepositoryImpl::request(QString exchangeName,
                                                                          std::optional<qint64> exchangeId) {
    auto asking = m_api.getApi(ToolsEndpoints(m_endpoints).reportsVolumeCurrent(exchangeId));
    const ApiResponse reply = co_await asking;
    co_return totalVolumeFromReply(reply.data, exchangeName);
}

} // namespace brakenvale::tools
