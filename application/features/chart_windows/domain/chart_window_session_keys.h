#pragma once

#include <QString>

namespace brakenvale::chart_window_keys {

// The session values a window engine is seeded with and the main engine's launcher reads.
inline const QString apiEnvironment = QStringLiteral("brakenvale_api_environment");
inline const QString authToken = QStringLiteral("brakenvale_auth_token");
inline const QString refreshToken = QStringLiteral("brakenvale_refresh_token");
inline const QString tokenExpiresAt = QStringLiteral("brakenvale_token_expires_at");
inline const QString refreshTokenExpiresAt = QStringLiteral("brakenvale_refresh_token_expires_at");
inline const QString isLoggedIn = QStringLiteral("brakenvale_is_logged_in");
inline const QString userData = QStringLiteral("brakenvale_user_data");
inline const QString serverId = QStringLiteral("brakenvale_server_id");
inline const QString userId = QStringLiteral("brakenvale_user_id");
inline const QString userName = QStringLiteral("brakenvale_user_name");
inline const QString profileId = QStringLiteral("brakenvale_profile_id");
inline const QString sessionStamp = QStringLiteral("brakenvale_chart_session_stamp");

} // namespace brakenvale::chart_window_keys
