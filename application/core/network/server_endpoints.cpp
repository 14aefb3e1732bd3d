#include "core/network/server_endpoints.h"

#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"
#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString ServerEndpoints::externalSettingsSpotIndex() const {
    return apiAt(m_api, QStringLiteral("/admin/external-settings/spot-index"));
}

QString ServerEndpoints::servers() const {
    return apiAt(m_api, QStringLiteral("/servers"));
}

QString ServerEndpoints::serversList(const ServersListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", 1)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .text("status", QString())
        .appendTo(servers());
}

} // namespace brakenvale
