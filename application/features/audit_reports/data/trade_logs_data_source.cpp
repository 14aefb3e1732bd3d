/*
 * Fetches one page of trade logs. The exchange name may first cost a lookup for its id; the
 * request then goes out with the id or the name, and the reply is checked before it is read into a
 * page.
 */
#include "features/audit_reports/data/trade_logs_data_source.h"

#include "core/network/api_type.h"
#include "features/audit_reports/data/audit_report_query.h"
#include "features/audit_reports/data/audit_reports_endpoints.h"

namespace brakenvale {

QCoro::Task<Result<TradeLogPage>> TradeLogRemoteDataSource::getTradeLogs(TradeLogQuery query) {
    QString exchange = query.exchange.trimmed();
    std::optional<qint64> exchangeId;
    // A blank name, "all" in any letter case, or a missing lookup function skips this step, and
    // the trimmed name is passed on as it is.
    if (!exchange.isEmpty() && exchange.compare(u"all", Qt::CaseInsensitive) != 0 && m_exchangeId) {
        auto lookup = m_exchangeId(exchange);
        const Result<std::optional<qint64>> id = co_await lookup;
        if (id.isFailure())
            co_return ServerFailure(QStringLiteral("Failed to fetch trade logs: ") + id.failure().message());
        // No id is not an error: the name is kept and sent instead. A failed lookup, by contrast,
        // ends the call before any logs are requested.
        exchangeId = id.value();
        if (exchangeId)
            exchange.clear();
    }
    auto request = m_api.getApi(AuditReportsEndpoints(m_endpoints)
                                    .adminTradeLogs(audit_query::apiDate(query.from), audit_query::apiDate(query.to),
                                                    exchange, exchangeId, query.page, query.symbol.trimmed()));
    const ApiResponse reply = co_await request;
    const Result<QJsonObject> checked = audit_query::replyRoot(reply, QStringLiteral("Failed to fetch trade logs"),
                                                               QStringLiteral("Failed to fetch trade logs: "));
    if (checked.isFailure())
        co_return checked.failure();
    const QJsonObject root = checked.value();
    // No value means that the root was accepted but held no readable page.
    std::optional<TradeLogPage> page = TradeLogPage::fromApiRoot(root);
    if (!page)
        co_return ServerFailure(
            QStringLiteral("Failed to fetch trade logs: FormatException: Trade logs response is missing data."));
    co_return std::move(*page);
}

} // namespace brakenvale
