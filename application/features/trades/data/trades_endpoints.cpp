#include "features/trades/data/trades_endpoints.h"

#include "core/network/api_root.h"

namespace brakenvale {

QString TradesEndpoints::adminManualTrades() const {
    return apiAt(m_api, QStringLiteral("/admin/manual-trades"));
}

} // namespace brakenvale
