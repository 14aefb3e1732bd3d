#pragma once

#include "core/network/session_value_store.h"

#include <QString>

namespace brakenvale::chart_window_keys {

// The session values a window engine is seeded with and the main engine's launcher reads; those
// the request layer keeps go by its own names.
inline constexpr QLatin1StringView apiEnvironment{"brakenvale_api_environment"};
using SessionKeys::authToken;
using SessionKeys::isLoggedIn;
using SessionKeys::refreshToken;
using SessionKeys::refreshTokenExpiresAt;
using SessionKeys::tokenExpiresAt;
inline constexpr QLatin1StringView userData{"brakenvale_user_data"};
inline constexpr QLatin1StringView serverId{"brakenvale_server_id"};
using SessionKeys::profileId;
using SessionKeys::userId;
using SessionKeys::userName;
inline constexpr QLatin1StringView sessionStamp{"brakenvale_chart_session_stamp"};

} // namespace brakenvale::chart_window_keys
