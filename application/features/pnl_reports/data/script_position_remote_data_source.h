#pragma once

#include "core/network/api_response.h"
#include "features/pnl_reports/domain/script_position_tracking.h"

#include <QCoroTask>

#include <functional>

namespace brakenvale {

class ApiType;
class Api;

// Reads "/admin/script-position-tracking" (90 a page; the exchange id and symbol narrow the
// request, the symbol id is never sent) and keeps the rows of the names asked for.
class ScriptPositionRemoteDataSource {
public:
    using Get = std::function<QCoro::Task<ApiResponse>(QString url)>;
    using Url = std::function<QString(const ScriptPositionQuery&, int page)>;
    ScriptPositionRemoteDataSource(Get get, Url url);
    ScriptPositionRemoteDataSource(ApiType& api, const Api& endpoints);

    QCoro::Task<Result<UserScriptPositionTrackingPage>> getUserScriptPositionTracking(ScriptPositionQuery query,
                                                                                      int page);

private:
    Get m_get;
    Url m_url;
};

} // namespace brakenvale
