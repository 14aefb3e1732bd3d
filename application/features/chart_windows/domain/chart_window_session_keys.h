#pragma once

#include "core/network/session_value_store.h"

#include <QString>

namespace brakenvale::chart_window_keys {

// The session values a window engine is seeded with and the main engine's launcher reads; those
// the request layer keeps go by its own names.
inline constexpr QLatin1StringView apiEnvironment{"brakenvale_api_environment"};
inline constexpr QLatin1StringView authToken = SessionKeys::authToken;
inline constexpr QLatin1StringView refreshToken = SessionKeys::refreshToken;
inline constexpr QLatin1StringView tokenExpiresAt = SessionKeys::tokenExpiresAt;
inline constexpr QLatin1StringView refreshTokenExpiresAt = SessionKeys::refreshTokenExpiresAt;
inline constexpr QLatin1StringView isLoggedIn = SessionKeys::isLoggedIn;
inline constexpr QLatin1StringView userData{"brakenvale_user_data"};
inline constexpr QLatin1StringView serverId{"brakenvale_server_id"};
inline constexpr QLatin1StringView userId = SessionKeys::userId;
inline constexpr QLatin1StringView userName = SessionKeys::userName;
inline constexpr QLatin1StringView profileId = SessionKeys::profileId;
inline constexpr QLatin1StringView sessionStamp{"brakenvale_chart_session_stamp"};

} // namespace brakenvale::chart_window_keys
