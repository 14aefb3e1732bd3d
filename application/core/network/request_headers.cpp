/*
 * Puts together the headers of a request from a fixed template and the access token in the session
 * store. The token is read again after each wait, since a refresh may have replaced it. Refreshing
 * is left to the token service, and the auth handler is asked first whether a session end is
 * running.
 */
#include "core/network/request_headers.h"

#include "core/network/auth_handler.h"
#include "core/network/token_refresh_service.h"

#include <QPointer>

namespace brakenvale {

namespace {

// Two steps are needed because # does not expand its argument: with a build number defined as 57,
// the outer macro gives "57", while the inner one alone would give the macro's name.
#define BV_STRINGIFY_(x) #x
#define BV_STRINGIFY(x) BV_STRINGIFY_(x)

const ApiHeaders& standardHeaders() {
    // The header template is built once and never changes; callers get copies.
    static const ApiHeaders headers{
        {QStringLiteral("content-type"), QStringLiteral("application/json")},
        {QStringLiteral("Accept"), QStringLiteral("application/json")},
        {QStringLiteral("deviceType"), QStringLiteral("windows")},
        {QStringLiteral("version"), QStringLiteral("1.4")},
        {QStringLiteral("deviceId"), HeaderType::selector(HeaderMiscTypes::deviceId)},
        {QStringLiteral("deviceToken"), QStringLiteral("xxxx")},
    };
    return headers;
}

} // namespace

HeaderType::HeaderType(SessionValueStore& store, TokenRefreshService& tokenRefresh, const AuthHandler& authHandler,
                       QObject* parent)
    : QObject(parent), m_store(store), m_tokenRefresh(tokenRefresh), m_authHandler(authHandler) {}

std::optional<QString> HeaderType::heldAuthorization() const {
    const std::optional<QString> token = m_store.read(SessionKeys::authToken);
    // This check must also reject an absent token, as the return below dereferences it without
    // another test.
    if (TokenRefreshService::accessTokenMissingOrInvalid(token))
        return std::nullopt;
    return QStringLiteral("Bearer ") + *token;
}

ApiHeaders HeaderType::buildJsonApiHeadersWithoutAuth() { return standardHeaders(); }

QString HeaderType::selector(HeaderMiscTypes kind) {
    if (kind == HeaderMiscTypes::versionNo)
        return QStringLiteral("Version ") + QStringLiteral(BRAKENVALE_VERSION) + u'+' +
               QStringLiteral(BV_STRINGIFY(BRAKENVALE_BUILD_NUMBER));
    return QString();
}

QCoro::Task<ApiHeaders> HeaderType::header(bool disableAuthToken, bool skipTokenRefresh) {
    // The object can be destroyed while the coroutine is suspended, so no member may be touched
    // after a co_await until this pointer has been checked.
    QPointer<HeaderType> self(this);
    const bool mayRefresh = !disableAuthToken && !skipTokenRefresh;
    if (mayRefresh && !m_authHandler.sessionEndRunning()) {
        co_await m_tokenRefresh.ensureFreshAccessToken();
        if (!self)
            co_return buildJsonApiHeadersWithoutAuth();
    }
    ApiHeaders headers = buildJsonApiHeadersWithoutAuth();
    std::optional<QString> token = m_store.read(SessionKeys::authToken);
    // The session end is asked about again because one may have begun during the wait above. This
    // second attempt runs only when there is still no usable token.
    if (mayRefresh && !m_authHandler.sessionEndRunning() && TokenRefreshService::accessTokenMissingOrInvalid(token)) {
        co_await m_tokenRefresh.refreshAccessToken();
        if (!self)
            co_return headers;
        token = m_store.read(SessionKeys::authToken);
    }
    // A token that is still unusable does not fail the call: the headers go back without
    // Authorization.
    if (!disableAuthToken && !TokenRefreshService::accessTokenMissingOrInvalid(token))
        headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    co_return headers;
}

} // namespace brakenvale
