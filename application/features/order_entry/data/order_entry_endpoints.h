#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The order ticket's endpoints: placing an order, the symbol's trade context and the wallet's figures.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class OrderEntryEndpoints {
public:
    explicit OrderEntryEndpoints(const Api& api) : m_api(api) {}

    // One symbol's trade context for a client the caller trades for (none: the caller's own).
    QString adminSymbolTradeContext(const QString& symbolId, OptionalId profileId) const;
    QString orders() const;
    QString walletBalance() const;
    QString walletMarginSummary() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
