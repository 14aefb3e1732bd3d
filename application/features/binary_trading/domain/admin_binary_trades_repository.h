#pragma once

#include "core/errors/result.h"
#include "features/binary_trading/domain/binary_records.h"

#include <QCoroTask>
#include <QString>

#include <memory>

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

} // namespace brakenvale::binary
