#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// What a feature's own catalogue, a module that hands the root to a stream or a test needs of the
// shared catalogue: its root ({REST base of the current environment}/api/v1) and a path under it,
// without the shared builders, so that a builder added to api.h rebuilds only its callers. Read
// from the environment on every call, as Api::root() is.
QString apiRoot(const Api& api);
QString apiAt(const Api& api, const QString& path);

} // namespace brakenvale
