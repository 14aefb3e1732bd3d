#pragma once

#include "core/errors/api_parser.h"
#include "core/network/api_response.h"
#include "core/network/session_value_store.h"

#include <QCoroTask>
#include <QObject>

namespace brakenvale {

class AuthHandler;
class TokenRefreshService;

// The headers of every request to the trading server: what kind of client calls, and, once
// someone has signed in, the bearer token. Building them is also where a request first makes
// sure the access token is fresh. One per engine, on its UI thread.
class HeaderType : public QObject {
    Q_OBJECT
public:
    HeaderType(SessionValueStore& store, TokenRefreshService& tokenRefresh, const AuthHandler& authHandler,
               QObject* parent = nullptr);

    // The headers of one request. Unless a flag is set or a session end runs, the token is made
    // fresh first, and a missing token ("null" counts as missing) is refreshed once more.
    // `disableAuthToken` sends no "Authorization"; `skipTokenRefresh` sends the token held.
    QCoro::Task<ApiHeaders> header(bool disableAuthToken = false, bool skipTokenRefresh = false);

    // "Bearer " + the token held now, or none when it is missing or invalid.
    std::optional<QString> heldAuthorization() const;

    // A fresh copy of the six standard JSON headers (no "Authorization").
    static ApiHeaders buildJsonApiHeadersWithoutAuth();

    // The version label for versionNo ("Version " + version + "+" + build), empty otherwise.
    static QString selector(HeaderMiscTypes kind);

private:
    SessionValueStore& m_store;
    TokenRefreshService& m_tokenRefresh;
    const AuthHandler& m_authHandler;
};

} // namespace brakenvale
