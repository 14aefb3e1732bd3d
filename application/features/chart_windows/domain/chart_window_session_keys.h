#pragma once

#include <QString>

namespace brakenvale::chart_window_keys {

// The session values a window engine is seeded with and the main engine's launcher reads.
inline constexpr QLatin1StringView apiEnvironment{"brakenvale_api_environment"};
inline constexpr QLatin1StringView authToken{"brakenvale_auth_token"};
inline constexpr QLatin1StringView refreshToken{"brakenvale_refresh_token"};
inline constexpr QLatin1StringView tokenExpiresAt{"brakenvale_token_expires_at"};
inline constexpr QLatin1StringView refreshTokenExpiresAt{"brakenvale_refresh_token_expires_at"};
inline constexpr QLatin1StringView isLoggedIn{"brakenvale_is_logged_in"};
inline constexpr QLatin1StringView userData{"brakenvale_user_data"};
inline constexpr QLatin1StringView serverId{"brakenvale_server_id"};
inline constexpr QLatin1StringView userId{"brakenvale_user_id"};
inline constexpr QLatin1StringView userName{"brakenvale_user_name"};
inline constexpr QLatin1StringView profileId{"brakenvale_profile_id"};
inline constexpr QLatin1StringView sessionStamp{"brakenvale_chart_session_stamp"};

} // namespace brakenvale::chart_window_keys
