/*
 * Fetches the login history and the active sessions and posts session logouts, each as one awaited
 * request. Every reply passes through historyReplyRoot, which yields either the root object for
 * the page type to parse or a failure that is handed on unchanged. Both logout calls meet in
 * postLogout, so a single session travels as a list of one.
 */
#include "features/histories/data/login_history_data_source.h"

#include "core/network/api_type.h"
#include "features/histories/data/histories_endpoints.h"
#include "features/histories/data/history_replies.h"

#include <QJsonArray>

namespace brakenvale {
namespace {

// Maps 0 and negative ids to none, so both reads build their endpoint with either a positive id or
// no profile at all.
std::optional<qint64> historyProfile(std::optional<qint64> profileId) {
    return profileId && *profileId >= 1 ? profileId : std::nullopt;
}

} // namespace

QCoro::Task<Result<LoginHistoryPageData>> LoginHistoryRemoteSource::getLoginHistory(int pageNumber, int pageSize,
                                                                                    std::optional<qint64> profileId) {
    auto request =
        m_api.getApi(HistoriesEndpoints(m_endpoints).loginHistory(pageNumber, pageSize, historyProfile(profileId)));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root =
        historyReplyRoot(reply.status(), reply.data, QStringLiteral("fetch login history"));
    if (root.isFailure())
        co_return root.failure();
    co_return LoginHistoryPageData::fromApiRoot(root.value());
}

QCoro::Task<Result<ActiveSessionsData>> LoginHistoryRemoteSource::getActiveSessions(std::optional<qint64> profileId) {
    auto request = m_api.getApi(HistoriesEndpoints(m_endpoints).activeSessions(historyProfile(profileId)));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root =
        historyReplyRoot(reply.status(), reply.data, QStringLiteral("fetch active sessions"));
    if (root.isFailure())
        co_return root.failure();
    co_return ActiveSessionsData::fromApiRoot(root.value());
}

QCoro::Task<Result<bool>> LoginHistoryRemoteSource::logoutSession(qint64 sessionId) {
    QList<qint64> ids{sessionId};
    auto posting = postLogout(std::move(ids), QStringLiteral("logout session"));
    co_return co_await posting;
}

QCoro::Task<Result<bool>> LoginHistoryRemoteSource::logoutSessions(QList<qint64> sessionIds) {
    // Answers before any request is built, so an empty selection never reaches the server.
    if (sessionIds.isEmpty())
        co_return true;
    auto posting = postLogout(std::move(sessionIds), QStringLiteral("logout sessions"));
    co_return co_await posting;
}

// Sends the ids as one array under "session_ids". The text in what only words the failure, which
// is how the single and the plural call differ.
QCoro::Task<Result<bool>> LoginHistoryRemoteSource::postLogout(QList<qint64> sessionIds, QString what) {
    QJsonArray ids;
    for (qint64 id : sessionIds)
        ids.append(id);
    const QJsonObject body{{QStringLiteral("session_ids"), ids}};
    ApiCallFlags flags;
    // Set for this post alone; the two reads above go out with the default flags.
    flags.skipUnauthorizedLogout = true;
    auto request =
        m_api.postApi(HistoriesEndpoints(m_endpoints).logoutSession(), ApiBody(QJsonValue(body)), ApiHeaders{}, flags);
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> root = historyReplyRoot(reply.status(), reply.data, what);
    if (root.isFailure())
        co_return root.failure();
    // The reply's content is not passed on: true means the request was accepted as a whole,
    // without saying which sessions ended.
    co_return true;
}

} // namespace brakenvale
