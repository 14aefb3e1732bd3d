#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The settings views' endpoints: the signed-in user's quantity, margin and brokerage settings, a broker's clients and
// the broker fees. Built over the shared catalogue's root (see Api) under the same rules: builders never fail and never
// check their arguments, query items go in a fixed order, path text is path-encoded.
class SettingsViewsEndpoints {
public:
    explicit SettingsViewsEndpoints(const Api& api) : m_api(api) {}

    QString usersMeScriptQuantitySettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString usersMeMarginSettings() const;
    QString usersMeMarginSettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString usersMeBrokerageSettings() const;
    QString usersMeBrokerageSettingsQuery(OptionalId exchangeId, OptionalId profileId) const;
    QString brokerClients(qint64 brokerId, int page, OptionalId settlementPeriodId) const;
    QString reportsBrokerFees(qint64 brokerProfileId, qint64 clientProfileId, OptionalId settlementPeriodId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
