#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The trades book's endpoint for the manual trade.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class TradesEndpoints {
public:
    explicit TradesEndpoints(const Api& api) : m_api(api) {}

    QString adminManualTrades() const;

private:
    const Api& m_api;
};

} // namespace brakenvale
