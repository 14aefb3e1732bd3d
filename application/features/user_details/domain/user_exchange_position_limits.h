#pragma once

#include "core/usecases/repository_use_case.h"
#include "core/usecases/use_case.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace brakenvale {

// One user's maximum lots on one exchange; none means no limit is set.
struct UserExchangeWisePositionLimit {
    qint64 exchangeId = 0;
    QString exchangeName{};
    std::optional<double> maxLots{};
    // The text a field shows: empty for none, whole numbers without a fraction (2.0 gives "2"),
    // otherwise the shortest decimal text ("2.5").
    static QString displayLimitValue(const std::optional<double>& maxLots);
    bool operator==(const UserExchangeWisePositionLimit&) const = default;
};

struct UpdateUserExchangeWisePositionLimitEntry {
    qint64 exchangeId = 0;
    // Sent as the server gave it when the field was left alone; null erases the limit.
    std::optional<double> maxLots{};
    QJsonObject toJson() const;
    bool operator==(const UpdateUserExchangeWisePositionLimitEntry&) const = default;
};

struct UpdateUserExchangeWisePositionLimitParams {
    QString userId{};
    QList<UpdateUserExchangeWisePositionLimitEntry> entries{};
    // {"exchanges": [{"exchange_id", "max_lots"}, ...]} in entry order.
    QJsonObject toJson() const;
    bool operator==(const UpdateUserExchangeWisePositionLimitParams&) const = default;
};

// The limits of the exchanges a user may trade (all of them when the user has no exchange
// permissions at all), named from the permissions where the server gave no name.
class UserExchangeWisePositionLimitRepository {
public:
    virtual ~UserExchangeWisePositionLimitRepository() = default;
    virtual QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    getUserExchangeWisePositionLimit(QString userId) = 0;
    // The whole list the server holds after the write.
    virtual QCoro::Task<Result<QList<UserExchangeWisePositionLimit>>>
    updateUserExchangeWisePositionLimit(UpdateUserExchangeWisePositionLimitParams params) = 0;
};

using GetUserExchangeWisePositionLimit =
    RepositoryUseCase<UserExchangeWisePositionLimitRepository, QList<UserExchangeWisePositionLimit>, QString,
                      &UserExchangeWisePositionLimitRepository::getUserExchangeWisePositionLimit>;

using UpdateUserExchangeWisePositionLimit =
    RepositoryUseCase<UserExchangeWisePositionLimitRepository, QList<UserExchangeWisePositionLimit>,
                      UpdateUserExchangeWisePositionLimitParams,
                      &UserExchangeWisePositionLimitRepository::updateUserExchangeWisePositionLimit>;

} // namespace brakenvale
