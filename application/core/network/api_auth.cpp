// The authentication family, the signed-in user's own resources, the version check and the
// market-watch notifications.
#include "core/network/api.h"
#include "core/network/api_path_parts.h"

#include "core/network/query_builder.h"
#include "core/network/url_encoding.h"

namespace brakenvale {

using api_path::seg;
using api_path::num;

QString Api::root() const { return m_state.url() + QStringLiteral("/api/v1"); }

QString Api::refresh() const { return at(QStringLiteral("/auth/refresh")); }
QString Api::login() const { return at(QStringLiteral("/auth/login")); }
QString Api::loginMfa() const { return at(QStringLiteral("/auth/login/mfa")); }
QString Api::demo() const { return at(QStringLiteral("/auth/demo")); }
QString Api::logout() const { return at(QStringLiteral("/auth/logout")); }
QString Api::changePassword() const { return at(QStringLiteral("/auth/change-password")); }
QString Api::mfaTotpStatus() const { return at(QStringLiteral("/auth/mfa/totp")); }
QString Api::mfaTotpEnroll() const { return at(QStringLiteral("/auth/mfa/totp/enroll")); }
QString Api::mfaTotpConfirm() const { return at(QStringLiteral("/auth/mfa/totp/confirm")); }
QString Api::mfaTotpDisable() const { return at(QStringLiteral("/auth/mfa/totp/disable")); }
QString Api::logoutSession() const { return at(QStringLiteral("/auth/logout-session")); }

QString Api::loginHistory(int page, int pageSize, OptionalId profileId) const {
    return QueryBuilder()
        .number("pageNumber", page)
        .number("pageSize", pageSize)
        .ifPositive("profile_id", profileId)
        .appendTo(at(QStringLiteral("/auth/login-history")));
}

QString Api::activeSessions(OptionalId userId) const {
    return QueryBuilder().ifPositive("user_id", userId).appendTo(at(QStringLiteral("/auth/active-sessions")));
}

QString Api::usersMeDetails() const { return at(QStringLiteral("/users/me/details")); }
QString Api::usersMeLock() const { return at(QStringLiteral("/users/me/lock")); }
QString Api::userWatchlists() const { return at(QStringLiteral("/users/me/watchlists")); }
QString Api::userWatchlistsList() const { return userWatchlists() + QStringLiteral("?pageNumber=1&pageSize=100"); }
QString Api::userWatchlistById(qint64 watchlistId) const { return userWatchlists() + u'/' + num(watchlistId); }
QString Api::userWatchlistDeleteById(qint64 watchlistId) const { return userWatchlistById(watchlistId); }

QString Api::userWatchlistSymbols(const QString& watchlistId) const {
    return userWatchlists() + u'/' + seg(watchlistId) + QStringLiteral("/symbols");
}

QString Api::userWatchlistSymbolsList(const QString& watchlistId, int page) const {
    return QueryBuilder().number("pageNumber", page).number("pageSize", 100).appendTo(userWatchlistSymbols(watchlistId));
}

QString Api::usersMeScriptQuantitySettings() const { return at(QStringLiteral("/users/me/script-quantity-settings")); }

QString Api::usersMeScriptQuantitySettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(usersMeScriptQuantitySettings());
}

QString Api::usersMeScriptQuantitySettingsForProfile(qint64 exchangeId, const QString& profileId) const {
    return QueryBuilder()
        .number("exchange_id", exchangeId)
        .text("profile_id", profileId)
        .appendTo(usersMeScriptQuantitySettings());
}

QString Api::usersMeMarginSettings() const { return at(QStringLiteral("/users/me/margin-settings")); }

QString Api::usersMeMarginSettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(usersMeMarginSettings());
}

QString Api::usersMeBrokerageSettings() const { return at(QStringLiteral("/users/me/brokerage-settings")); }

QString Api::usersMeBrokerageSettingsQuery(OptionalId exchangeId, OptionalId profileId) const {
    return QueryBuilder()
        .ifPositive("exchange_id", exchangeId)
        .ifPositive("profile_id", profileId)
        .appendTo(usersMeBrokerageSettings());
}

QString Api::latestVersion(const QString& platform) const {
    return QueryBuilder().text("platform", platform).appendTo(at(QStringLiteral("/latest-version")));
}

QString Api::notificationsList(int page) const {
    return QueryBuilder().number("pageNumber", page).number("pageSize", 15).appendTo(at(QStringLiteral("/notifications")));
}

} // namespace brakenvale
