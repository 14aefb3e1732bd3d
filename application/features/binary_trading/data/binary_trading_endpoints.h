#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Binary trading's endpoints: the timeframes, placing and listing trades, and the administrators' list.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class BinaryTradingEndpoints {
public:
    explicit BinaryTradingEndpoints(const Api& api) : m_api(api) {}

    QString binaryTimeframes(int page) const;
    QString binaryTrades() const;
    QString binaryTradesList(const QString& from, int page, const QString& status, const QString& to) const;
    QString adminBinaryTrades(const QString& from, int page, const QString& to) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
