#pragma once

#include "features/users/domain/broker_repository.h"

#include <QJsonObject>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;

struct BrokerListItemModel {
    // Kept by the caller only when the id is not empty.
    static BrokerListItem fromJson(const QJsonObject& json);
};

struct CreatedBrokerModel {
    static CreatedBroker fromApiResponse(const QJsonObject& body, const CreateBrokerRequest& request);
};

// The "/brokers" family: the first page of a master's brokers, and a new broker.
class CreateBrokerRemoteDataSourceImpl {
public:
    CreateBrokerRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString masterUserId);
    QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request);

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

class CreateBrokerRepositoryImpl final : public CreateBrokerRepository {
public:
    explicit CreateBrokerRepositoryImpl(std::shared_ptr<CreateBrokerRemoteDataSourceImpl> remote)
        : m_remote(std::move(remote)) {}
    QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString masterUserId) override;
    QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request) override;

private:
    std::shared_ptr<CreateBrokerRemoteDataSourceImpl> m_remote;
};

} // namespace brakenvale
