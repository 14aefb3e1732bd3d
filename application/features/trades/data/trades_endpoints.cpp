#include "features/trades/data/trades_endpoints.h"

namespace brakenvale {

QString TradesEndpoints::adminManualTrades() const {
    return m_api.at(QStringLiteral("/admin/manual-trades"));
}

} // namespace brakenvale
