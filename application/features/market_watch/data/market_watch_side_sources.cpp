#include "features/market_watch/data/market_watch_side_sources.h"

#include "core/network/api.h"
#include "core/network/api_response.h"
#include "core/network/api_type.h"
#include "features/market_watch/data/market_watch_endpoints.h"

#include <QDateTime>
#include <QJsonObject>

namespace brakenvale {

namespace {

QString sideReplyMessage(const QJsonValue& data, const QString& fallback) {
    const QJsonObject body = data.toObject();
    QString message = body.value(QLatin1String("message")).toString().trimmed();
    if (message.isEmpty())
        message = body.value(QLatin1String("error")).toObject().value(QLatin1String("message")).toString().trimmed();
    if (message.isEmpty() && data.isObject())
        message = body.value(QLatin1String("error")).toString().trimmed();
    return message.isEmpty() ? fallback : message;
}

} // namespace

QCoro::Task<Result<QList<SpotIndexEntry>>> fetchSpotIndexSelection(ApiType& api, const Api& endpoints) {
    auto request = api.getApi(endpoints.externalSettingsSpotIndex());
    const ApiResponse reply = co_await request;
    const QString fallback = QStringLiteral("Failed to fetch the spot index.");
    if (reply.status() != 200 || !reply.data.isObject() ||
        reply.data.toObject().value(QLatin1String("success")) != QJsonValue(true))
        co_return Result<QList<SpotIndexEntry>>(Failure(ServerFailure(sideReplyMessage(reply.data, fallback))));
    std::optional<QList<SpotIndexEntry>> entries = spotIndexEntriesFromBody(reply.data);
    co_return Result<QList<SpotIndexEntry>>(entries.value_or(QList<SpotIndexEntry>{}));
}

QCoro::Task<Result<MarketWatchNotificationsPage>> fetchMarketWatchNotificationsPage(ApiType& api, const Api& endpoints,
                                                                                    int pageNumber) {
    auto request = api.getApi(MarketWatchEndpoints(endpoints).notificationsList(pageNumber));
    const ApiResponse reply = co_await request;
    // The status is not consulted: the body says whether the page was read.
    co_return marketWatchNotificationsPageFromBody(reply.data, QDateTime::currentDateTimeUtc());
}

} // namespace brakenvale
