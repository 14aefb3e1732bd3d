#pragma once

#include "core/network/one_get_source.h"
#include "features/pnl_reports/domain/script_position_tracking.h"

namespace brakenvale {

class ApiType;
class Api;

// Reads "/admin/script-position-tracking" (90 a page; the exchange id and symbol narrow the
// request, the symbol id is never sent) and keeps the rows of the names asked for.
class ScriptPositionRemoteDataSource : public OneGetSource<UserScriptPositionTrackingPage, ScriptPositionQuery, int> {
public:
    ScriptPositionRemoteDataSource(Get get, Url url);
    ScriptPositionRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<UserScriptPositionTrackingPage>> getUserScriptPositionTracking(ScriptPositionQuery query,
                                                                                      int page) {
        return fetch(std::move(query), page);
    }
};

} // namespace brakenvale
