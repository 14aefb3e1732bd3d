#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The version check's endpoint.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class AppVersionEndpoints {
public:
    explicit AppVersionEndpoints(const Api& api) : m_api(api) {}

    QString latestVersion(const QString& platform) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
