#include "core/network/user_tree_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString UserTreeEndpoints::usersHierarchyTree(const HierarchyTreeOptions& options) const {
    QueryBuilder query;
    query.text("search", options.search);
    const QString status = options.status.trimmed().toLower();
    if (status == QLatin1String("active") || status == QLatin1String("inactive"))
        query.text("status", status);
    return query.appendTo(apiAt(m_api, QStringLiteral("/users/hierarchy/tree")));
}

QString UserTreeEndpoints::brokersList(int page, const QString& search, const BrokersListOptions& options) const {
    QueryBuilder query;
    query.number("pageNumber", page).number("pageSize", 50).text("search", search);
    const QString master = options.masterUserId.trimmed();
    if (!master.isEmpty() && master != QLatin1String("0"))
        query.text("master_user_id", options.masterUserId);
    return query.appendTo(brokers());
}

QString UserTreeEndpoints::brokers() const {
    return apiAt(m_api, QStringLiteral("/brokers"));
}

} // namespace brakenvale
