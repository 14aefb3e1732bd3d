#pragma once

#include "features/user_details/domain/user_exchange_position_limits.h"

#include <QJsonObject>
#include <QList>

namespace brakenvale {

struct UserExchangeWisePositionLimitModel {
    // The records of a reply: "data" when it is a list, else "data"."records", else
    // "data"."exchanges". Records with an exchange id above 0, named ones first by name in upper
    // case, then unnamed ones by id.
    static QList<UserExchangeWisePositionLimit> listFromApiRoot(const QJsonObject& root);
    static UserExchangeWisePositionLimit fromApiRecord(const QJsonObject& record);
};

} // namespace brakenvale
