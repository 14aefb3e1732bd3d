#pragma once

#include "core/network/session_value_store.h"
#include "core/state/bloc.h"
#include "features/auth/presentation/auth_state.h"

#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

namespace brakenvale {

class HiveStorage;

// What the sign-in controller and its helpers (saved accounts, session lifecycle, server
// directory) share: the session keys of the box, the state changes they apply and the readers
// of stored values. Internal to the auth feature.
namespace auth_flow {

// The session's own keys are the ones the session store names; the rest are the sign-in flow's.
namespace Keys {
using SessionKeys::authToken;
using SessionKeys::isLoggedIn;
using SessionKeys::profileId;
using SessionKeys::refreshToken;
using SessionKeys::roleName;
using SessionKeys::userId;
using SessionKeys::userName;
using SessionKeys::userRole;
inline constexpr QLatin1StringView serverId{"brakenvale_server_id"};
inline constexpr QLatin1StringView mustChangePassword{"brakenvale_must_change_password"};
inline constexpr QLatin1StringView isDemoSession{"brakenvale_is_demo_session"};
inline constexpr QLatin1StringView isInvestorSession{"brakenvale_is_investor_session"};
inline constexpr QLatin1StringView chartSessionStamp{"brakenvale_chart_session_stamp"};
inline constexpr QLatin1StringView userData{"brakenvale_user_data"};
inline constexpr QLatin1StringView serverName{"brakenvale_server_name"};
inline constexpr QLatin1StringView serverLogo{"brakenvale_server_logo"};
} // namespace Keys

inline constexpr QLatin1StringView kSomethingWentWrong{"Something Went Wrong."};

using Emit = Emitter<AuthState>;

void apply(const Emit& emit, const AuthStateChange& change);
AuthStateChange statusChange(AuthStatus status);
AuthStateChange failureChange(const QString& message);
AuthStateChange signedOutChange();

// The trimmed text, or none when blank.
std::optional<QString> nonBlank(const QString& text);
// A stored session value as text (numbers and flags written out); none for absent or null.
std::optional<QString> storedText(HiveStorage* storage, const QString& key);
bool storedFlag(HiveStorage* storage, const QString& key);

// Hooks may be left empty (the area is not built in this engine).
void callHook(const std::function<void()>& hook);
// Runs a hook whose failure must not end the step: what it raises is logged under `what`.
void callHookNonFatal(const std::function<void()>& hook, const QString& what);

QVariantList variantList(const QString& a);
QVariantList variantList(const QString& a, const QString& b);

} // namespace auth_flow
} // namespace brakenvale
