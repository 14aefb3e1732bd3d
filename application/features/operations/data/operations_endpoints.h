#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The operations administration's endpoints: message settings, rules, external settings, inactivity policies, a server
// and the binary price steer. Built over the shared catalogue's root (see Api) under the same rules: builders never
// fail and never check their arguments, query items go in a fixed order, path text is path-encoded.
class OperationsEndpoints {
public:
    explicit OperationsEndpoints(const Api& api) : m_api(api) {}

    QString adminBinaryPriceSteer() const;
    QString adminMessageSettings() const;
    QString adminMessageSettingsList(const QString& audienceType, const QString& messageType, int page) const;
    QString adminMessageSettingById(const QString& messageId) const;
    QString adminRulesAndRegulations() const;
    QString adminRulesAndRegulationsList(const QString& language, int page) const;
    QString adminRulesAndRegulationById(const QString& ruleId) const;
    QString externalSettingsVpnRestriction() const;
    QString externalSettingsTradeLimits(const QString& exchangeId, int page) const;
    QString externalSettingsTradeLimitsBulk() const;
    QString adminInactivityPolicies() const;
    QString serverById(const QString& serverId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
