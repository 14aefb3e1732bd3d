// The spot index setting and the trading servers, shared by the features that read them.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::externalSettingsSpotIndex() const { return at(QStringLiteral("/admin/external-settings/spot-index")); }

QString Api::servers() const { return at(QStringLiteral("/servers")); }

QString Api::serversList(const ServersListOptions& options) const {
    return QueryBuilder()
        .number("pageNumber", 1)
        .number("pageSize", options.pageSize)
        .text("search", options.search)
        .text("status", QString())
        .appendTo(servers());
}

} // namespace brakenvale
