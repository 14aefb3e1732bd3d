#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The dashboard's own reports: the weekly progress and the orders' status summary.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class DashboardEndpoints {
public:
    explicit DashboardEndpoints(const Api& api) : m_api(api) {}

    QString reportsWeeklyProgress(const QString& exchangeIds, const QString& from, OptionalId profileId,
                                  const QString& to) const;
    QString reportsOrderStatusSummary(const QString& exchangeIds, const QString& period, OptionalId profileId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
