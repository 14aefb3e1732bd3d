#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/data/binary_replies.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QCoroTask>
#include <QJsonValue>

#include <memory>

namespace brakenvale {
class Api;
class ApiType;
class ServiceRegistry;
} // namespace brakenvale

namespace brakenvale::binary {

// One completed binary trade of any user, with its user and parent user.
using AdminBinaryTrade = BinaryTrade;

struct GetAdminBinaryTradesParams {
    QString status = QStringLiteral("completed");
    QString from{}; // yyyy-MM-dd
    QString to{};
    int page = 1;
    int pageSize = 20;
    bool operator==(const GetAdminBinaryTradesParams&) const = default;
};

class AdminBinaryTradesRepository {
public:
    virtual ~AdminBinaryTradesRepository() = default;
    virtual QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>> getTrades(GetAdminBinaryTradesParams params) = 0;
};

// GET "/admin/binary/trades"; failures are ServerFailures with a message ready for display.
class AdminBinaryTradesRemoteDataSourceImpl final : public AdminBinaryTradesRepository {
public:
    AdminBinaryTradesRemoteDataSourceImpl(ApiType& api, const Api& endpoints) : m_api(api), m_endpoints(endpoints) {}
    QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>> getTrades(GetAdminBinaryTradesParams params) override;

private:
    ApiType& m_api;
    const Api& m_endpoints;
};

class GetAdminBinaryTrades {
public:
    explicit GetAdminBinaryTrades(std::shared_ptr<AdminBinaryTradesRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<BinaryPage<AdminBinaryTrade>>> operator()(GetAdminBinaryTradesParams params) const {
        return m_repository->getTrades(std::move(params));
    }

private:
    std::shared_ptr<AdminBinaryTradesRepository> m_repository;
};

// The data source, its use case and the two lists' state holders (factories).
void registerAdminBinaryTradeServices(ServiceRegistry& sl);

} // namespace brakenvale::binary
