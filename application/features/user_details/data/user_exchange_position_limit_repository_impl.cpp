/*
 * Fetches and saves a user's position limits per exchange. The data source makes the request and
 * parses the reply; the repository wraps that call in readForAllowedExchanges, which gets the
 * user's permissions first and hands both lists to mapAndFilter. Reading and saving share this
 * path, so the rows after a save come from the PUT's own reply and not from a second read.
 */
#include "features/user_details/data/user_exchange_position_limit_repository_impl.h"

#include "core/network/api_type.h"
#include "features/user_details/data/allowed_exchange_reads.h"
#include "features/user_details/data/user_details_endpoints.h"
#include "features/user_details/data/user_settings_json.h"
#include "features/users/domain/user_details_repository.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace brakenvale {

// The list parser is handed to readSettingsReply together with the fallback text, so the reply is
// checked and parsed in one place.
QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitDataSource::getUserExchangeWisePositionLimit(QString userId) {
    auto request = m_api.getApi(UserDetailsEndpoints(m_endpoints).userExchangePositionLimits(userId.trimmed()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to fetch exchange position limit settings."),
                                UserExchangeWisePositionLimitModel::listFromApiRoot);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitDataSource::updateUserExchangeWisePositionLimit(
    UpdateUserExchangeWisePositionLimitParams params) {
    auto request = m_api.putApi(UserDetailsEndpoints(m_endpoints).userExchangePositionLimits(params.userId.trimmed()),
                                QJsonValue(params.toJson()));
    const ApiResponse reply = co_await request;
    co_return readSettingsReply(reply.data, QStringLiteral("Failed to update exchange position limit settings."),
                                UserExchangeWisePositionLimitModel::listFromApiRoot);
}

// Takes the records by value and edits that copy. A record for exchange 5 without a name, with a
// permission entry of 5 and " NSE ", comes out as "NSE".
QList<UserExchangeWisePositionLimit>
UserExchangeWisePositionLimitRepositoryImpl::mapAndFilter(QList<UserExchangeWisePositionLimit> records,
                                                          const QList<UserDetailsExchangeAllowEntry>& allow) {
    QHash<qint64, QString> names;
    // Blank names and ids below 1 are left out, so they cannot replace a record's name. When an
    // exchange is listed twice, the later name wins.
    for (const UserDetailsExchangeAllowEntry& entry : allow) {
        const QString name = entry.exchangeName.value_or(QString()).trimmed();
        if (entry.exchangeId >= 1 && !name.isEmpty())
            names.insert(entry.exchangeId, name);
    }
    for (UserExchangeWisePositionLimit& record : records)
        if (record.exchangeName.trimmed().isEmpty() && names.contains(record.exchangeId))
            record.exchangeName = names.value(record.exchangeId);
    return UserDetailsAllowedExchangeFilter::filter(
        records, [](const UserExchangeWisePositionLimit& r) { return r.exchangeId; }, allow);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitRepositoryImpl::getUserExchangeWisePositionLimit(QString userId) {
    // The lambda runs only after the permissions have arrived, when this repository may be gone.
    // Capturing the shared pointer and the id, not this, keeps the data source alive until then;
    // the ApiType it refers to must still outlive the request.
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> remote = m_remote;
    return readForAllowedExchanges<UserExchangeWisePositionLimit>(
        m_details, userId, [remote, userId] { return remote->getUserExchangeWisePositionLimit(userId); }, mapAndFilter);
}

QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
UserExchangeWisePositionLimitRepositoryImpl::updateUserExchangeWisePositionLimit(
    UpdateUserExchangeWisePositionLimitParams params) {
    std::shared_ptr<UserExchangeWisePositionLimitDataSource> remote = m_remote;
    const QString userId = params.userId;
    // The PUT sits inside the lambda, so a failed permissions read ends the call with nothing
    // written.
    return readForAllowedExchanges<UserExchangeWisePositionLimit>(
        m_details, userId, [remote, params] { return remote->updateUserExchangeWisePositionLimit(params); },
        mapAndFilter);
}

} // namespace brakenvale
