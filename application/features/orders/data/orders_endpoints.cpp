#include "features/orders/data/orders_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"

#include <QSet>

namespace brakenvale {

using api_path::num;

namespace {

// The ids above zero, each once, in first-seen order, joined by ",".
QString positiveUniqueIds(const QList<qint64>& ids) {
    QSet<qint64> seen;
    QStringList out;
    for (const qint64 id : ids) {
        if (id > 0 && !seen.contains(id)) {
            seen.insert(id);
            out.append(num(id));
        }
    }
    return out.join(u',');
}

} // namespace

QString OrdersEndpoints::ordersList(const OrdersListQuery& q) const {
    QueryBuilder query;
    query.number("pageNumber", q.page)
        .number("pageSize", q.pageSize)
        .ifNotBlank("status", q.status)
        .trimmedText("symbol", q.symbol)
        .ifNotBlank("username", q.username)
        .ifPositive("exchange_id", q.exchangeId);
    if (api_path::isRealOrderType(q.orderType))
        query.ifNotBlank("order_type", q.orderType);
    const QString profileIds = positiveUniqueIds(q.profileIds);
    if (!profileIds.isEmpty())
        query.raw("profile_ids", profileIds);
    else
        query.ifPositive("profile_id", q.profileId);
    api_path::appendDateRange(query, q.dateFrom, q.dateTo);
    return query.appendTo(apiAt(m_api, QStringLiteral("/orders")));
}

QString OrdersEndpoints::orderUpdate(qint64 orderId) const {
    return apiAt(m_api, QStringLiteral("/orders/") + num(orderId));
}

QString OrdersEndpoints::orderReject(qint64 orderId) const {
    return orderUpdate(orderId) + QStringLiteral("/reject");
}

QString OrdersEndpoints::ordersCancelBulk() const {
    return apiAt(m_api, QStringLiteral("/orders/cancel/bulk"));
}

} // namespace brakenvale
