#pragma once

#include "core/errors/result.h"
#include "features/histories/domain/history_reads.h"
#include "features/histories/domain/login_history_records.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace brakenvale {

class Api;
class ApiType;

// The login history, the active sessions and their logout on the trading server. Every failure
// is a ServerFailure reading "Exception: " and the reason ("Failed to fetch login history
// (500)." and the like, or the server's own message). The logouts never end this session by
// themselves: a refused one (401 after the refresh, 410) comes back as a failure.
class LoginHistoryRemoteSource : public LoginHistoryReads {
public:
    LoginHistoryRemoteSource(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}

    // A profile id below 1 reads the server's default scope.
    QCoro::Task<Result<LoginHistoryPageData>> getLoginHistory(int pageNumber, int pageSize,
                                                              std::optional<qint64> profileId) override;
    // The profile travels as "user_id".
    QCoro::Task<Result<ActiveSessionsData>> getActiveSessions(std::optional<qint64> profileId) override;
    QCoro::Task<Result<bool>> logoutSession(qint64 sessionId);
    // An empty list sends nothing and succeeds.
    QCoro::Task<Result<bool>> logoutSessions(QList<qint64> sessionIds);

private:
    QCoro::Task<Result<bool>> postLogout(QList<qint64> sessionIds, QString what);

    ApiType& m_api;
    const Api& m_endpoints;
};

} // namespace brakenvale
