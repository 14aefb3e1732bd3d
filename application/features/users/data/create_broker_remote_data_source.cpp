#include "features/users/data/create_broker_remote_data_source.h"

#include "core/network/api_type.h"
#include "core/network/user_tree_endpoints.h"
#include "core/utils/lost_answer_words.h"

namespace brakenvale {

QCoro::Task<Result<QList<BrokerListItem>>> CreateBrokerRemoteDataSourceImpl::getBrokers(QString masterUserId) {
    auto request =
        m_api.getApi(UserTreeEndpoints(m_endpoints).brokersList(1, QString(), BrokersListOptions{masterUserId}));
    const ApiResponse reply = co_await request;
    co_return BrokerListItemModel::listFromReply(reply.status(), reply.data);
}

QCoro::Task<Result<CreatedBroker>> CreateBrokerRemoteDataSourceImpl::createBroker(CreateBrokerRequest request) {
    auto sending = m_api.postApi(UserTreeEndpoints(m_endpoints).brokers(), QJsonValue(request.toJson()));
    const ApiResponse reply = co_await sending;
    co_return CreatedBrokerModel::fromReply(reply.status(), reply.data, request);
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
        co_return ServerFailure(
            lost_answer::prefixedUnlessLost(QStringLiteral("Exception: "), sent.failure().message()));
    co_return sent;
}

} // namespace brakenvale
