#pragma once

#include <QString>

#include <functional>

namespace brakenvale {

class AuthHandler;

// Whether a message speaks of the session ending: in lower case it contains "token",
// "revoked", "unauthorized", "authorization", "missing header" or "gone", or both "session"
// and "expired".
bool isSessionNoise(const QString& message);

// The filter that the toast helpers ask before showing an error toast (when it is requested and
// again when it is about to appear): true means hide it. A plain predicate over the engine's
// AuthHandler, which must outlive it.
class ToastSuppression {
public:
    explicit ToastSuppression(const AuthHandler& handler) : m_handler(&handler) {}

    bool operator()(const QString& message) const;
    std::function<bool(const QString&)> predicate() const {
        return [handler = m_handler](const QString& message) { return ToastSuppression(*handler)(message); };
    }

private:
    const AuthHandler* m_handler;
};

} // namespace brakenvale
