// The root, the request layer's token refresh and the signed-in user's own resources that more
// than one feature reads.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"
#include "core/network/api_root.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::root() const { return m_state.url() + QStringLiteral("/api/v1"); }

QString apiRoot(const Api& api) {
    return api.root();
}

QString apiAt(const Api& api, const QString& path) {
    return api.at(path);
}

QString Api::refresh() const {
    return at(QStringLiteral("/auth/refresh"));
}

QString Api::usersMeDetails() const {
    return at(QStringLiteral("/users/me/details"));
}

QString Api::usersMeScriptQuantitySettings() const { return at(QStringLiteral("/users/me/script-quantity-settings")); }

} // namespace brakenvale
