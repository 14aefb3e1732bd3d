#pragma once

#include "features/users/domain/broker_repository.h"

#include <QJsonObject>
#include <QJsonValue>

#include <memory>

namespace brakenvale {

class Api;
class ApiType;

struct BrokerListItemModel {
    // Kept by the caller only when the id is not empty.
    static BrokerListItem fromJson(const QJsonObject& json);
    // A master's brokers: status 200 with "success" true, then the records with an id; a refusal
    // gives the server's message, else "Failed to fetch brokers." (with the status when it failed).
    static Result<QList<BrokerListItem>> listFromReply(int status, const QJsonValue& body);
};

struct CreatedBrokerModel {
    static CreatedBroker fromApiResponse(const QJsonObject& body, const CreateBrokerRequest& request);
    // A new broker: status 200 or 201 with "success" true, else refused as the list is.
    static Result<CreatedBroker> fromReply(int status, const QJsonValue& body, const CreateBrokerRequest& request);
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
