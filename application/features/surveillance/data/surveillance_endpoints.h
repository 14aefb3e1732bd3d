#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct SurveillanceScopeOptions {
    OptionalId exchangeId{};
    OptionalId symbolId{};
};
struct SurveillanceAlertsInboxQuery {
    QString alertType{};
    OptionalId exchangeId{};
    QString fromDate{};
    int page = 1;
    int pageSize = 20;
    OptionalId symbolId{};
    QString toDate{};
};

// Trade surveillance's endpoints: the alert settings, the module alerts and the inbox.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class SurveillanceEndpoints {
public:
    explicit SurveillanceEndpoints(const Api& api) : m_api(api) {}

    QString surveillanceSettingsSave() const;
    QString surveillanceSettingsByType(const QString& alertType, const SurveillanceScopeOptions& options = {}) const;
    QString surveillanceSettingsSampleCsv(const QString& alertType) const;
    QString surveillanceSettingsImport(const QString& alertType) const;
    QString surveillanceModuleAlerts(OptionalId exchangeId, const QString& fromDate, const QString& module, int page,
                                     OptionalId symbolId, const QString& toDate) const;
    QString surveillanceAlertsInbox(const SurveillanceAlertsInboxQuery& query) const;
    QString surveillanceAlertRead(qint64 alertId) const;
    QString surveillanceAlertsReadAll() const;
    QString surveillanceInvestigateAlert(qint64 alertId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
