#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The candle chart's endpoints: the chart history and the symbol resolve.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class TradingChartEndpoints {
public:
    explicit TradingChartEndpoints(const Api& api) : m_api(api) {}

    QString marketChartHistory(qint64 from, const QString& resolution, const QString& symbol, qint64 to) const;
    QString marketChartResolve(const QString& symbol) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
