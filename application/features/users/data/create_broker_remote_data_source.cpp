#include "features/users/data/create_broker_remote_data_source.h"

#include "core/network/api.h"
#include "core/network/api_type.h"
#include "core/utils/api_json_helpers.h"
#include "core/utils/json_readers.h"

namespace brakenvale {

namespace {

QString brokerFailureText(const QJsonValue& body, int status, const QString& fallback) {
    const std::optional<QString> message =
        ApiJsonHelpers::apiMessage(body.isObject() ? body.toObject() : QJsonObject());
    if (message)
        return *message;
    if (status == 200 || status == 201)
        return fallback + u'.';
    return fallback + QStringLiteral(" (") + QString::number(status) + QStringLiteral(").");
}

} // namespace

QCoro::Task<Result<QList<BrokerListItem>>> CreateBrokerRemoteDataSourceImpl::getBrokers(QString masterUserId) {
    auto request = m_api.getApi(m_endpoints.brokersList(1, QString(), BrokersListOptions{masterUserId}));
    const ApiResponse reply = co_await request;
    const int status = reply.status();
    const bool success =
        reply.data.isObject() && reply.data.toObject().value(QLatin1String("success")) == QJsonValue(true);
    if (status != 200 || !success)
        co_return ServerFailure(brokerFailureText(reply.data, status, QStringLiteral("Failed to fetch brokers")));
    QList<BrokerListItem> out;
    const QJsonValue data = reply.data.toObject().value(QLatin1String("data"));
    for (const QJsonValue& record : data.toObject().value(QLatin1String("records")).toArray()) {
        if (!record.isObject())
            continue;
        BrokerListItem item = BrokerListItemModel::fromJson(record.toObject());
        if (!item.id.isEmpty())
            out.append(std::move(item));
    }
    co_return out;
}

QCoro::Task<Result<CreatedBroker>> CreateBrokerRemoteDataSourceImpl::createBroker(CreateBrokerRequest request) {
    auto sending = m_api.postApi(m_endpoints.brokers(), QJsonValue(request.toJson()));
    const ApiResponse reply = co_await sending;
    const int status = reply.status();
    const bool success =
        reply.data.isObject() && reply.data.toObject().value(QLatin1String("success")) == QJsonValue(true);
    if ((status != 200 && status != 201) || !success)
        co_return ServerFailure(brokerFailureText(reply.data, status, QStringLiteral("Failed to create broker")));
    co_return CreatedBrokerModel::fromApiResponse(reply.data.toObject(), request);
}

QCoro::Task<Result<QList<BrokerListItem>>> CreateBrokerRepositoryImpl::getBrokers(QString masterUserId) {
    auto loading = m_remote->getBrokers(std::move(masterUserId));
    Result<QList<BrokerListItem>> loaded = co_await loading;
    if (loaded.isFailure())
        co_return ServerFailure(QStringLiteral("Exception: ") + loaded.failure().message());
    co_return loaded;
}

QCoro::Task<Result<CreatedBroker>> CreateBrokerRepositoryImpl::createBroker(CreateBrokerRequest request) {
    auto sending = m_remote->createBroker(std::move(request));
    Result<CreatedBroker> sent = co_await sending;
    if (sent.isFailure())
        co_return ServerFailure(QStringLiteral("Exception: ") + sent.failure().message());
    co_return sent;
}

} // namespace brakenvale
