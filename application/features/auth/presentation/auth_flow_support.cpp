#include "features/auth/presentation/auth_flow_support.h"

#include "core/errors/app_exception.h"
#include "core/errors/login_session_setup_failure_message.h"
#include "core/network/session_value_store.h"
#include "core/storage/hive_storage.h"
#include "features/auth/data/auth_logging.h"
#include "features/auth/data/login_reply.h"

#include <QCborValue>
#include <QJsonObject>

namespace brakenvale::auth_flow {

void apply(const Emit& emit, const AuthStateChange& change) {
    emit.update([&change](const AuthState& state) { return state.copyWith(change); });
}

AuthStateChange statusChange(AuthStatus status) {
    AuthStateChange change;
    change.status = status;
    return change;
}

AuthStateChange failureChange(const QString& message) {
    AuthStateChange change;
    change.status = AuthStatus::failure;
    change.errorMessage = message;
    return change;
}

AuthStateChange signedOutChange() {
    AuthStateChange change;
    change.status = AuthStatus::unauthenticated;
    change.clearUserData = true;
    change.clearSessionServerId = true;
    change.clearSessionServerLogo = true;
    change.clearErrorMessage = true;
    return change;
}

std::optional<QString> nonBlank(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> storedText(HiveStorage* storage, const QString& key) {
    if (!storage)
        return std::nullopt;
    const auto value = storage->read<QCborValue>(key);
    if (!value || value->isNull() || value->isUndefined())
        return std::nullopt;
    if (value->isString())
        return value->toString();
    if (value->isInteger())
        return QString::number(value->toInteger());
    if (value->isBool())
        return value->toBool() ? QStringLiteral("true") : QStringLiteral("false");
    return std::nullopt;
}

bool storedFlag(HiveStorage* storage, const QString& key) {
    return sessionFlagIsTrue(storedText(storage, key));
}

std::optional<QString> messageToShow(const ApiParser<QJsonValue>& result) {
    if (result.message && !result.message->isEmpty())
        return result.message;
    if (result.exception && !result.exception->isEmpty())
        return result.exception;
    if (result.data)
        return LoginReply::failureMessage(*result.data);
    return std::nullopt;
}

void callHook(const std::function<void()>& hook) {
    if (hook)
        hook();
}

void callHookNonFatal(const std::function<void()>& hook, const QString& what) {
    if (!hook)
        return;
    try {
        hook();
    } catch (const std::exception& e) {
        authWarn(what + QString::fromUtf8(e.what()));
    }
}

QVariantList variantList(const QString& a) {
    return QVariantList() << a;
}
QVariantList variantList(const QString& a, const QString& b) {
    return QVariantList() << a << b;
}

Failure failureOfRaised(const std::exception_ptr& error) {
    return UnknownFailure(errorText(error));
}

QString unreadableReplyMessage(const Failure& failure) {
    // The readers raise format errors with a message of their own; none gives the general text.
    const QString own = failure.message().trimmed();
    return own.isEmpty() ? loginSessionSetupFailureMessage(std::exception_ptr()) : own;
}

Result<LoginResponse> directSignInRecord(const ApiParser<QJsonValue>& result,
                                         const std::function<Failure(const Failure&)>& unreadable) {
    if (result.statusType != ApiResponseType::success || !result.data)
        return ServerFailure(messageToShow(result).value_or(kSomethingWentWrong));
    const QJsonObject reply = result.data->isObject() ? result.data->toObject() : QJsonObject{};
    if (LoginMfaChallenge::fromLoginResponse(reply))
        return ServerFailure(kMfaRequiredForSwitch);
    Result<LoginResponse> parsed = readRecord([&reply] { return LoginResponse::fromJson(reply); });
    if (parsed.isFailure())
        return unreadable(parsed.failure());
    return parsed;
}

} // namespace brakenvale::auth_flow
