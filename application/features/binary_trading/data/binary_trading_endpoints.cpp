#include "features/binary_trading/data/binary_trading_endpoints.h"

#include "core/network/api_root.h"
#include "core/network/query_builder.h"

namespace brakenvale {

QString BinaryTradingEndpoints::binaryTimeframes(int page) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .appendTo(apiAt(m_api, QStringLiteral("/binary/timeframes")));
}

QString BinaryTradingEndpoints::binaryTrades() const {
    return apiAt(m_api, QStringLiteral("/binary/trades"));
}

QString BinaryTradingEndpoints::binaryTradesList(const QString& from, int page, const QString& status,
                                                 const QString& to) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", 20)
        .ifNotBlank("status", status)
        .ifNotBlank("from", from)
        .ifNotBlank("to", to)
        .appendTo(binaryTrades());
}

QString BinaryTradingEndpoints::adminBinaryTrades(const QString& from, int page, const QString& to) const {
    return QueryBuilder()
        .raw("status", QStringLiteral("completed"))
        .text("from", from)
        .text("to", to)
        .number("pageNumber", page)
        .number("pageSize", 20)
        .appendTo(apiAt(m_api, QStringLiteral("/admin/binary/trades")));
}

} // namespace brakenvale
