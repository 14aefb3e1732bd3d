#include "features/trades/data/trades_endpoints.h"

#include "core/network/api.h"

namespace brakenvale {

QString TradesEndpoints::adminManualTrades() const {
    return m_api.at(QStringLiteral("/admin/manual-trades"));
}

} // namespace brakenvale
