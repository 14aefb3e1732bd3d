#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The login history's endpoints: its pages, the active sessions and ending one of them.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class HistoriesEndpoints {
public:
    explicit HistoriesEndpoints(const Api& api) : m_api(api) {}

    QString logoutSession() const;
    QString loginHistory(int page, int pageSize, OptionalId profileId) const;
    QString activeSessions(OptionalId userId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
