/*
 * Reads and switches a user's intraday square-off per exchange. Requests and parsing belong to the
 * data source, while the repository fetches the user's permissions before either request and then
 * narrows the returned rows to the allowed exchanges. A save answers with the rows of its own
 * reply, put through the same parser and filter as a read.
 */
#include "features/user_details/data/user_intraday_square_off_repository_impl.h"

#include "core/network/api_type.h"
#include "features/user_details/data/allowed_exchange_reads.h"
#include "features/user_details/data/user_details_endpoints.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/users/domain/user_details_repository.h"

#include <QJsonArray>

namespace brakenvale {

namespace {

// Serves as the last step of readForAllowedExchanges for both calls. It leaves the records
// themselves unchanged; the lambda only tells the filter which id to match against the
// permissions.
QList<UserIntradaySquareOff> intradayAllowed(const QList<UserIntradaySquareOff>& records,
                                             const QList<UserDetailsExchangeAllowEntry>& allow) {
    return UserDetailsAllowedExchangeFilter::filter(
        records, [](const UserIntradaySquareOff& r) { return r.exchangeId; }, allow);
}

} // namespace

// One update covers a single exchange, yet the body wraps it in a list: exchange 3 switched on
// gives {"exchanges": [{"exchange_id": 3, "enabled": true}]}.
QJsonObject UpdateUserIntradaySquareOffParams::toJson() const {
    return QJsonObject{{"exchanges", QJsonArray{QJsonObject{{"exchange_id", exchangeId}, {"enabled", enabled}}}}};
}

QCoro::Task<Result<QList<UserIntradaySquareOff>>>
UserIntradaySquareOffDataSource::getUserIntradaySquareOff(QString userId) {
    auto request = m_api.getApi(UserDetailsEndpoints(m_endpoints).userExchangeIntradaySquareOff(userId.trimmed()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to fetch exchange intraday square-off settings."),
                                UserIntradaySquareOffModel::listFromApiRoot);
}

// The id goes into the path and toJson leaves it out of the body, so the address alone says whose
// setting changes.
QCoro::Task<Result<QList<UserIntradaySquareOff>>>
UserIntradaySquareOffDataSource::updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) {
    auto request =
        m_api.putApi(UserDetailsEndpoints(m_endpoints).userExchangeIntradaySquareOff(params.userId.trimmed()),
                     QJsonValue(params.toJson()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to update exchange intraday square-off settings."),
                                UserIntradaySquareOffModel::listFromApiRoot);
}

QCoro::Task<Result<QList<UserIntradaySquareOff>>>
UserIntradaySquareOffRepositoryImpl::getUserIntradaySquareOff(QString userId) {
    // A copy of the shared pointer travels in the lambda, so the data source survives the wait for
    // the permissions even if this object does not.
    std::shared_ptr<UserIntradaySquareOffDataSource> remote = m_remote;
    return readForAllowedExchanges<UserIntradaySquareOff>(
        m_details, userId, [remote, userId] { return remote->getUserIntradaySquareOff(userId); }, intradayAllowed);
}

QCoro::Task<Result<QList<UserIntradaySquareOff>>>
UserIntradaySquareOffRepositoryImpl::updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) {
    std::shared_ptr<UserIntradaySquareOffDataSource> remote = m_remote;
    const QString userId = params.userId;
    // Permissions are read before the PUT is started; if that read fails, the setting stays as it
    // was. The lambda owns a copy of params because this function has returned by the time it
    // runs.
    return readForAllowedExchanges<UserIntradaySquareOff>(
        m_details, userId, [remote, params] { return remote->updateUserIntradaySquareOff(params); }, intradayAllowed);
}

} // namespace brakenvale
