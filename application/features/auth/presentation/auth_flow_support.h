#pragma once

#include "core/errors/api_parser.h"
#include "core/errors/failure.h"
#include "core/errors/result.h"
#include "core/network/session_value_store.h"
#include "core/state/bloc.h"
#include "features/auth/domain/login_response.h"
#include "features/auth/presentation/auth_state.h"

#include <QJsonValue>
#include <QString>
#include <QVariantList>

#include <exception>
#include <functional>
#include <optional>

namespace brakenvale {

class HiveStorage;

// What the sign-in controller and its helpers (saved accounts, session lifecycle, server
// directory) share: the session keys of the box, the state changes they apply and the readers
// of stored values and replies. Internal to the auth feature.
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
inline constexpr QLatin1StringView kMfaRequiredForSwitch{
    "MFA verification required. Please sign in from the login screen."};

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

// The message to show of a result that is not a success.
std::optional<QString> messageToShow(const ApiParser<QJsonValue>& result);

// Hooks may be left empty (the area is not built in this engine).
void callHook(const std::function<void()>& hook);
// Runs a hook whose failure must not end the step: what it raises is logged under `what`.
void callHookNonFatal(const std::function<void()>& hook, const QString& what);

QVariantList variantList(const QString& a);
QVariantList variantList(const QString& a, const QString& b);

// The boundary of the record readers, which raise on a reply or row of the wrong shape: what
// they raise comes back as a failure carrying its text.
Failure failureOfRaised(const std::exception_ptr& error);
template <class Parse>
auto readRecord(Parse&& parse) -> Result<decltype(parse())> {
    try {
        return parse();
    } catch (...) {
        return failureOfRaised(std::current_exception());
    }
}

// The text a sign-in screen shows for a reply it could not read: the reader's own message.
QString unreadableReplyMessage(const Failure& failure);

// The record of a sign-in that must open a session at once: a refusal fails with the message to
// show (else kSomethingWentWrong) and a second-factor challenge with kMfaRequiredForSwitch; a
// reply the reader cannot read fails as `unreadable` makes of the reader's failure.
Result<LoginResponse> directSignInRecord(const ApiParser<QJsonValue>& result,
                                         const std::function<Failure(const Failure&)>& unreadable);

} // namespace auth_flow
} // namespace brakenvale
