#pragma once

#include "core/errors/result.h"
#include "features/settings_views/domain/broker_list.h"

#include <QCoroTask>

#include <functional>
#include <optional>

namespace brakenvale::settings_views {

// The brokers under the signed-in user and one broker's clients, every page of each joined. The
// pages are read while `stillWanted` (when given, asked after every page) answers true; once it
// answers false the read ends with the cancelled failure and asks for no further page.
class BrokerRepository {
public:
    virtual ~BrokerRepository() = default;
    virtual QCoro::Task<Result<BrokerListPage>> getBrokers(QString search, std::function<bool()> stillWanted) = 0;
    // `settlementPeriodId` below 1: the request names no period.
    virtual QCoro::Task<Result<BrokerClientsPage>>
    getBrokerClients(qint64 brokerId, std::optional<qint64> settlementPeriodId, std::function<bool()> stillWanted) = 0;
};

} // namespace brakenvale::settings_views
