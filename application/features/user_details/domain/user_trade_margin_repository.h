#pragma once

#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"
#include "features/user_details/domain/user_trade_margin.h"
#include "features/user_details/domain/user_trade_margin_update.h"

#include <QCoroTask>

#include <functional>
#include <memory>

namespace brakenvale {

struct GetUserTradeMarginParams {
    QString userId{};
    qint64 exchangeId = 0; // 0: the exchange rows; an exchange id: that exchange's symbol rows
    bool operator==(const GetUserTradeMarginParams&) const = default;
};

// One user's trade margin rows and their save into the user's "trade_settings" section.
class UserTradeMarginRepository {
public:
    virtual ~UserTradeMarginRepository() = default;
    virtual QCoro::Task<Result<QList<UserTradeMargin>>> getUserTradeMargins(GetUserTradeMarginParams params) = 0;
    // As above, an exchange's symbol rows read page by page while `stillWanted` (asked after every
    // page) answers true; once it answers false the read ends with the cancelled failure and asks
    // for no further page.
    virtual QCoro::Task<Result<QList<UserTradeMargin>>> readUserTradeMargins(GetUserTradeMarginParams params,
                                                                             std::function<bool()>) {
        return getUserTradeMargins(std::move(params));
    }
    virtual QCoro::Task<Result<UserTradeMarginMetadata>> getTradeMarginMetadata(QString userId) = 0;
    virtual QCoro::Task<Result<Unit>> updateUserTradeMargins(UpdateUserTradeMarginParams params) = 0;
};

using GetUserTradeMargin =
    RepositoryReadUseCase<UserTradeMarginRepository, QList<UserTradeMargin>, GetUserTradeMarginParams,
                          &UserTradeMarginRepository::readUserTradeMargins>;

using GetUserTradeMarginMetadata = RepositoryUseCase<UserTradeMarginRepository, UserTradeMarginMetadata, QString,
                                                     &UserTradeMarginRepository::getTradeMarginMetadata>;

using UpdateUserTradeMargin = RepositoryUseCase<UserTradeMarginRepository, Unit, UpdateUserTradeMarginParams,
                                                &UserTradeMarginRepository::updateUserTradeMargins>;

} // namespace brakenvale
