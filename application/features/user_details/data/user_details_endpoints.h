#pragma once

#include "core/network/api_fwd.h"

#include <QString>

namespace brakenvale {

// The settings tabs' endpoints: a user's quantity settings, group symbols, position limits and intraday square-off.
// Built over the shared catalogue's root (see Api) under the same rules: builders never fail
// and never check their arguments, query items go in a fixed order, path text is path-encoded.
class UserDetailsEndpoints {
public:
    explicit UserDetailsEndpoints(const Api& api) : m_api(api) {}

    QString usersMeScriptQuantitySettingsForProfile(qint64 exchangeId, const QString& profileId) const;
    QString userGroupSymbolSettings(const QString& userId) const;
    QString userExchangePositionLimits(const QString& userId) const;
    QString userExchangeIntradaySquareOff(const QString& userId) const;

private:
    const Api& m_api;
};

} // namespace brakenvale
