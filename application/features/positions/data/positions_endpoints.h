#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The net positions book's endpoints: its list and summary, closing and rolling over, and the margin history.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class PositionsEndpoints {
public:
    explicit PositionsEndpoints(const Api& api) : m_api(api) {}

    QString positionsList(OptionalId exchangeId, int page, int pageSize, OptionalId profileId, OptionalId symbolId,
                          const QString& username) const;
    QString positionsSummary(OptionalId profileId, const QString& username) const;
    QString positionsClose() const;
    QString positionsRollover() const;
    QString walletMarginHistory(const QString& exchange, int page, const QString& symbol) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
