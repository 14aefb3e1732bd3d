#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The P&L reports' endpoints.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class PnlReportsEndpoints {
public:
    explicit PnlReportsEndpoints(const Api& api) : m_api(api) {}

    QString binaryPlSharesOur() const;
    QString reportsWeeklyPerformanceSummary(const QString& groupBy, int page) const;
    QString reportsUsersPnl(const QString& from, int page, OptionalId profileId, const QString& to) const;
    QString reportsChildrenPnl(OptionalId profileId) const;
    // The report's summary with only its rows that hold open positions, for the live our-net total.
    QString reportsChildrenPnlSummary() const;
    QString reportsBinaryChildrenPnl() const;
    QString adminScriptPositionTracking(OptionalId exchangeId, const QString& from, int page, OptionalId profileId,
                                        const QString& symbol, const QString& to) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
