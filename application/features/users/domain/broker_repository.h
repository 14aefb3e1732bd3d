#pragma once

#include "core/usecases/repository_use_case.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// A broker offered to a client: the profile id it is chosen by, and what labels it.
struct BrokerListItem {
    QString id{};
    QString name{};
    QString username{};
    bool operator==(const BrokerListItem&) const = default;
};

// Only the first page of a master's brokers is read.
struct GetBrokersParams {
    int pageNumber = 1;
    int pageSize = 50;
    QString search{};
    QString masterUserId{};
    bool operator==(const GetBrokersParams&) const = default;
};

// POST "/brokers": the user name and name trimmed, the password as typed.
struct CreateBrokerRequest {
    QString username{};
    QString password{};
    QString name{};
    QJsonObject toJson() const { return {{"username", username}, {"password", password}, {"name", name}}; }
    bool operator==(const CreateBrokerRequest&) const = default;
};

struct CreateBrokerParams {
    QString username{};
    QString password{};
    QString name{};
    bool operator==(const CreateBrokerParams&) const = default;
};

// The broker the server made, with the reply's message ("Broker created successfully." when it
// named none).
struct CreatedBroker {
    std::optional<QString> id{};
    QString username{};
    QString name{};
    QString message{};
    bool operator==(const CreatedBroker&) const = default;
};

// The "/brokers" family; failures read "Exception: " and the reason.
class CreateBrokerRepository {
public:
    virtual ~CreateBrokerRepository() = default;
    virtual QCoro::Task<Result<QList<BrokerListItem>>> getBrokers(QString masterUserId) = 0;
    virtual QCoro::Task<Result<CreatedBroker>> createBroker(CreateBrokerRequest request) = 0;
};

namespace broker_calls {
inline QCoro::Task<Result<QList<BrokerListItem>>> brokers(CreateBrokerRepository& r, GetBrokersParams p) {
    return r.getBrokers(std::move(p.masterUserId));
}
inline QCoro::Task<Result<CreatedBroker>> create(CreateBrokerRepository& r, CreateBrokerParams p) {
    return r.createBroker(CreateBrokerRequest{p.username.trimmed(), p.password, p.name.trimmed()});
}
} // namespace broker_calls

using GetBrokers =
    RepositoryCallUseCase<CreateBrokerRepository, QList<BrokerListItem>, GetBrokersParams, broker_calls::brokers>;
using CreateBroker =
    RepositoryCallUseCase<CreateBrokerRepository, CreatedBroker, CreateBrokerParams, broker_calls::create>;

} // namespace brakenvale
