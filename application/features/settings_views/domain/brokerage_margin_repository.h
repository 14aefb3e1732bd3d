#pragma once

#include "features/settings_views/domain/brokerage_margin.h"

#include <QCoroTask>

#include <optional>

namespace brakenvale::settings_views {

// The brokerage and margin settings of the signed-in user (or of the user chosen in the views'
// user filter); an administrator's are built from the trade settings. A whole call fails with
// the message the user reads; no exchange id (or one below 1) reads every exchange without
// symbols, an exchange id reads that exchange with its symbols.
class BrokerageMarginRepository {
public:
    virtual ~BrokerageMarginRepository() = default;
    virtual QCoro::Task<Result<BrokerageSettings>> getBrokerageSettings(std::optional<qint64> exchangeId) = 0;
    virtual QCoro::Task<Result<MarginSettings>> getMarginSettings(std::optional<qint64> exchangeId) = 0;
    // The id of a visible exchange by name, ignoring case; none when unknown or on a failure.
    virtual QCoro::Task<std::optional<qint64>> resolveExchangeId(QString name) = 0;
    // The exchange names of the session's filter scope.
    virtual QCoro::Task<Result<QStringList>> filterExchanges() = 0;
    // The administrators' exchange trade settings kept for the margins; emptied at sign-out.
    virtual void clearSessionCache() = 0;
};

} // namespace brakenvale::settings_views
