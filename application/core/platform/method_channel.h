#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>

namespace brakenvale {

class PlatformMessenger;

// One call on a native channel: the method name and its arguments (a QVariantMap in the
// usual case; handlers read it leniently and treat anything else as no arguments).
struct MethodCall {
    QString method{};
    QVariant arguments{};
};

// The one answer to a call: success with a value (possibly none), an error with a code in
// capitals and an English message, or "not implemented" (no such method, or no handler for
// the channel in this engine).
class MethodResult {
public:
    enum class Kind { success, error, notImplemented };

    static MethodResult success(QVariant value = {});
    static MethodResult error(QString code, QString message);
    static MethodResult notImplemented();

    Kind kind() const { return m_kind; }
    bool isSuccess() const { return m_kind == Kind::success; }
    bool isError() const { return m_kind == Kind::error; }
    bool isNotImplemented() const { return m_kind == Kind::notImplemented; }
    const QVariant& value() const { return m_value; }
    const QString& errorCode() const { return m_code; }
    const QString& errorMessage() const { return m_message; }

    bool operator==(const MethodResult&) const = default;

private:
    MethodResult(Kind kind, QVariant value, QString code, QString message);

    Kind m_kind = Kind::notImplemented;
    QVariant m_value;
    QString m_code;
    QString m_message;
};

// The handle through which a handler answers a call, exactly once. It may be moved to and
// answered from any thread: the answer is delivered on the caller's (UI) thread, and dropped
// when the caller's engine is gone by then. A second answer is a programmer error and is
// ignored; a handle dropped without an answer answers "not implemented" so that no caller
// waits forever.
class MethodReply {
public:
    using Deliver = std::function<void(const MethodResult&)>;

    MethodReply(QPointer<PlatformMessenger> messenger, Deliver deliver);

    void success(QVariant value = {}) { send(MethodResult::success(std::move(value))); }
    void error(const QString& code, const QString& message) { send(MethodResult::error(code, message)); }
    void notImplemented() { send(MethodResult::notImplemented()); }
    void send(const MethodResult& result);

    bool isAnswered() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

using MethodHandler = std::function<void(const MethodCall&, MethodReply)>;

// The application's side of one named native channel of its engine.
class MethodChannel {
public:
    MethodChannel(PlatformMessenger& messenger, QString name);

    const QString& name() const { return m_name; }

    // Completes with the host's one answer; "not implemented" when this engine has no
    // handler for the channel (the plug-in is missing here).
    QCoro::Task<MethodResult> invokeMethod(QString method, QVariant arguments = {}) const;

private:
    QPointer<PlatformMessenger> m_messenger;
    QString m_name;
};

// Lenient readers of call arguments: a value of another type reads as the fallback.
namespace method_args {
QString text(const QVariant& arguments, const QString& key);
bool flag(const QVariant& arguments, const QString& key);
// Real numbers and 32- or 64-bit integers; anything else reads as 0.
double number(const QVariant& arguments, const QString& key);
} // namespace method_args

} // namespace brakenvale
