/*
 * Turns a deals query or a deal id into a request URL under the API root.
 */
#include "features/deals/data/deals_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::num;

QString DealsEndpoints::dealsList(const DealsListQuery& q) const {
    // The deals list takes its texts as URI components (a space is "%20", not "+").
    const auto component = [](QueryBuilder& query, const char* key, const QString& value) {
        // A text of spaces alone counts as empty, so its key is left out rather than sent blank.
        const QString trimmed = value.trimmed();
        if (!trimmed.isEmpty())
            query.raw(key, UrlEncoding::pathEncode(trimmed));
    };
    QueryBuilder query;
    // getRelatedDeals takes a page of fewer than 100 deals as the last one, so a change of this
    // page size has to be made there too.
    query.number("pageNumber", q.page).number("pageSize", 100).ifPositive("profile_id", q.profileId);
    component(query, "username", q.username);
    component(query, "symbol", q.symbol);
    query.ifPositive("exchange_id", q.exchangeId);
    // A type that isRealOrderType turns down leaves no order_type item at all.
    if (api_path::isRealOrderType(q.orderType))
        component(query, "order_type", q.orderType);
    component(query, "date_from", q.dateFrom);
    component(query, "date_to", q.dateTo);
    return query.appendTo(apiAt(m_api, q.ownDeals ? QStringLiteral("/deals") : QStringLiteral("/admin/deals")));
}

QString DealsEndpoints::dealDetail(qint64 dealId) const {
    return apiAt(m_api, QStringLiteral("/deals/") + num(dealId));
}

} // namespace brakenvale
