/*
 * Builds the partial state changes of the sign-in flow, reads stored session values as text and
 * runs optional hooks. A change names just the fields it touches, and apply merges it into the
 * current state through copyWith, so whatever it leaves empty survives. The stored-value readers
 * accept a null storage and answer as if the key were absent.
 */
#include "features/auth/presentation/auth_flow_support.h"

#include "core/network/session_value_store.h"
#include "core/storage/hive_storage.h"
#include "features/auth/domain/auth_logging.h"

#include <QCborValue>

namespace brakenvale::auth_flow {

void apply(const Emit& emit, const AuthStateChange& change) {
    emit.update([&change](const AuthState& state) { return state.copyWith(change); });
}

AuthStateChange statusChange(AuthStatus status) {
    AuthStateChange change;
    change.status = status;
    return change;
}

// The user data stays in the state, but the role queries of AuthState answer false from here on,
// because failure is not a signed-in status.
AuthStateChange failureChange(const QString& message) {
    AuthStateChange change;
    change.status = AuthStatus::failure;
    change.errorMessage = message;
    return change;
}

// An empty input means "keep", so the user, the server and the error can only be removed through
// the clearing switches. Saved accounts and the server list are not named here and stay.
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
    // A stored 42 reads as "42" and a stored true as "true"; doubles, arrays, maps and other kinds
    // read as none, like an absent key.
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

void callHook(const std::function<void()>& hook) {
    if (hook)
        hook();
}

// Catches only what derives from std::exception; anything else thrown still reaches the caller.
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

} // namespace brakenvale::auth_flow
