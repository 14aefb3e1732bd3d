#pragma once

#include "core/usecases/use_case.h"
#include "features/user_details/domain/user_trade_margin.h"
#include "features/user_details/domain/user_trade_margin_update.h"

#include <QCoroTask>

#include <memory>

namespace brakenvale {

struct GetUserTradeMarginParams {
    QString userId;
    qint64 exchangeId = 0; // 0: the exchange rows; an exchange id: that exchange's symbol rows
    bool operator==(const GetUserTradeMarginParams&) const = default;
};

// One user's trade margin rows and their save into the user's "trade_settings" section.
class UserTradeMarginRepository {
public:
    virtual ~UserTradeMarginRepository() = default;
    virtual QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams params) = 0;
    virtual QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams params) = 0;
};

class GetUserTradeMargin : public UseCase<QList<UserTradeMargin>, GetUserTradeMarginParams> {
public:
    explicit GetUserTradeMargin(std::shared_ptr<UserTradeMarginRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<QList<UserTradeMargin>>> operator()(GetUserTradeMarginParams params) override {
        return m_repository->getUserTradeMargins(std::move(params));
    }

private:
    std::shared_ptr<UserTradeMarginRepository> m_repository;
};

class GetUserTradeMarginMetadata : public UseCase<UserTradeMarginMetadata, QString> {
public:
    explicit GetUserTradeMarginMetadata(std::shared_ptr<UserTradeMarginRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<UserTradeMarginMetadata>> operator()(QString userId) override {
        return m_repository->getTradeMarginMetadata(std::move(userId));
    }

private:
    std::shared_ptr<UserTradeMarginRepository> m_repository;
};

class UpdateUserTradeMargin : public UseCase<Unit, UpdateUserTradeMarginParams> {
public:
    explicit UpdateUserTradeMargin(std::shared_ptr<UserTradeMarginRepository> repository)
        : m_repository(std::move(repository)) {}
    QCoro::Task<Result<Unit>> operator()(UpdateUserTradeMarginParams params) override {
        return m_repository->updateUserTradeMargins(std::move(params));
    }

private:
    std::shared_ptr<UserTradeMarginRepository> m_repository;
};

} // namespace brakenvale
