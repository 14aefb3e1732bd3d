#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// Named arguments of the builders that have them, with their defaults.
struct ServersListOptions {
    int pageSize = 100;
    QString search{};
};

// The spot index setting and the trading servers, shared by the features that read them. Part of
// the shared catalogue, built over its root under the same rules (see Api); made where a URL is
// built, so that only the files that call these builders include this header.
class ServerEndpoints {
public:
    explicit ServerEndpoints(const Api& api) : m_api(api) {}

    QString externalSettingsSpotIndex() const;
    QString servers() const;
    QString serversList(const ServersListOptions& options = {}) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
