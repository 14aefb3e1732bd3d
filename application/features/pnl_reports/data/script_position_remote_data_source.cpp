#include "features/pnl_reports/data/script_position_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"

namespace brakenvale {

ScriptPositionRemoteDataSource::ScriptPositionRemoteDataSource(Get get, Url url)
    : m_get(std::move(get)), m_url(std::move(url)) {}

ScriptPositionRemoteDataSource::ScriptPositionRemoteDataSource(ApiType& api, const Api& endpoints)
    : ScriptPositionRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                     [&endpoints](const ScriptPositionQuery& query, int page) {
                                         return endpoints.adminScriptPositionTracking(
                                             query.exchangeId, QString(), page, query.profileId, query.symbol.trimmed(),
                                             QString());
                                     }) {}

QCoro::Task<Result<UserScriptPositionTrackingPage>>
ScriptPositionRemoteDataSource::getUserScriptPositionTracking(ScriptPositionQuery query, int page) {
    auto request = m_get(m_url(query, page));
    const ApiResponse reply = co_await request;
    Result<UserScriptPositionTrackingPage> read = ScriptPositionTrackingRules::readReply(reply.data);
    if (read.isFailure())
        co_return read;
    UserScriptPositionTrackingPage kept = ScriptPositionTrackingRules::filtered(read.value(), query);
    co_return Result<UserScriptPositionTrackingPage>(std::move(kept));
}

} // namespace brakenvale
