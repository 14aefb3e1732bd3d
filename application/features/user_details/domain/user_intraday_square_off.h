#pragma once

#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>

namespace brakenvale {

// One user's intraday square-off switch on one exchange.
struct UserIntradaySquareOff {
    qint64 exchangeId = 0;
    QString exchangeName{};
    bool enabled = false;
    UserIntradaySquareOff copyWith(bool on) const { return {exchangeId, exchangeName, on}; }
    bool operator==(const UserIntradaySquareOff&) const = default;
};

struct UpdateUserIntradaySquareOffParams {
    QString userId{};
    qint64 exchangeId = 0;
    bool enabled = false;
    // {"exchanges": [{"exchange_id", "enabled"}]}: always one exchange.
    QJsonObject toJson() const;
    bool operator==(const UpdateUserIntradaySquareOffParams&) const = default;
};

// The switches of the exchanges a user may trade (all of them when the user has no exchange
// permissions at all). A write answers with the user's whole list after the change.
class UserIntradaySquareOffRepository {
public:
    virtual ~UserIntradaySquareOffRepository() = default;
    virtual QCoro::Task<Result<QList<UserIntradaySquareOff>>> getUserIntradaySquareOff(QString userId) = 0;
    virtual QCoro::Task<Result<QList<UserIntradaySquareOff>>>
    updateUserIntradaySquareOff(UpdateUserIntradaySquareOffParams params) = 0;
};

using GetUserIntradaySquareOff = RepositoryUseCase<UserIntradaySquareOffRepository, QList<UserIntradaySquareOff>,
                                                   QString, &UserIntradaySquareOffRepository::getUserIntradaySquareOff>;

using UpdateUserIntradaySquareOff =
    RepositoryUseCase<UserIntradaySquareOffRepository, QList<UserIntradaySquareOff>, UpdateUserIntradaySquareOffParams,
                      &UserIntradaySquareOffRepository::updateUserIntradaySquareOff>;

} // namespace brakenvale
