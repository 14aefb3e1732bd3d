/*
 * Reads script position pages by giving the shared one-GET source an address builder and a reply
 * reader. The reader parses the body first and then drops rows the query did not ask for, so the
 * query shapes both the request and the rows kept.
 */
#include "features/pnl_reports/data/script_position_remote_data_source.h"

#include "core/network/api_type.h"
#include "features/pnl_reports/data/pnl_reports_endpoints.h"

namespace brakenvale {
namespace {

Result<UserScriptPositionTrackingPage> readKept(const ApiResponse& reply, const ScriptPositionQuery& query,
                                                const int&) {
    Result<UserScriptPositionTrackingPage> read = ScriptPositionTrackingRules::readReply(reply.data);
    // A failed read goes back as it is, so its error reaches the caller and value() is taken from
    // a success only.
    if (read.isFailure())
        return read;
    UserScriptPositionTrackingPage kept = ScriptPositionTrackingRules::filtered(read.value(), query);
    return Result<UserScriptPositionTrackingPage>(std::move(kept));
}

} // namespace

ScriptPositionRemoteDataSource::ScriptPositionRemoteDataSource(Get get, Url url)
    : OneGetSource(std::move(get), std::move(url), readKept) {}

// Both lambdas capture by reference, so api and endpoints must outlive this source.
ScriptPositionRemoteDataSource::ScriptPositionRemoteDataSource(ApiType& api, const Api& endpoints)
    : ScriptPositionRemoteDataSource([&api](QString url) { return api.getApi(std::move(url)); },
                                     [&endpoints](const ScriptPositionQuery& query, int page) {
                                         return PnlReportsEndpoints(endpoints).adminScriptPositionTracking(
                                             query.exchangeId, QString(), page, query.profileId, query.symbol.trimmed(),
                                             QString());
                                     }) {}

} // namespace brakenvale
