/*
 * Carries calls to native code and brings back one result for each. invokeMethod() sends the call
 * through the messenger and suspends until its callback fills a PendingAnswer. On the answering
 * side, MethodReply lets the first answer through and delivers it on the application's thread. The
 * helpers at the end read single arguments from a call's map.
 */
#include "core/platform/method_channel.h"

#include "core/platform/platform_logging.h"
#include "core/platform/platform_messenger.h"
#include "core/utils/soft_assert.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QThread>

namespace brakenvale {

MethodResult::MethodResult(Kind kind, QVariant value, QString code, QString message)
    : m_kind(kind), m_value(std::move(value)), m_code(std::move(code)), m_message(std::move(message)) {}

MethodResult MethodResult::success(QVariant value) { return {Kind::success, std::move(value), {}, {}}; }

MethodResult MethodResult::error(QString code, QString message) {
    return {Kind::error, {}, std::move(code), std::move(message)};
}

MethodResult MethodResult::notImplemented() { return {Kind::notImplemented, {}, {}, {}}; }

// Shared by all copies of a MethodReply, so it ends with the last of them.
struct MethodReply::State {
    QPointer<PlatformMessenger> messenger;
    Deliver deliver;
    std::atomic<bool> answered{false};

    // Runs on the messenger's (UI) thread; the guard is only read there.
    void deliverNow(const MethodResult& result) {
        if (messenger && deliver)
            deliver(result);
    }

    // From another thread the result is queued to the application's thread; on that thread, or
    // without an application object, it is delivered at once, before send() returns.
    void post(const MethodResult& result) {
        auto* app = QCoreApplication::instance();
        if (app && QThread::currentThread() != app->thread()) {
            // A copy of the delivery, not the state: the state may be ending on this thread.
            QMetaObject::invokeMethod(
                app, [guard = messenger, deliver = deliver, result] {
                    if (guard && deliver)
                        deliver(result);
                },
                Qt::QueuedConnection);
            return;
        }
        deliverNow(result);
    }

    // When the last copy goes unanswered, the caller still gets "not implemented"; otherwise it
    // could wait forever.
    ~State() {
        if (!answered.exchange(true)) {
            qCWarning(lcPlatform) << "A native call was dropped without an answer";
            post(MethodResult::notImplemented());
        }
    }
};

MethodReply::MethodReply(QPointer<PlatformMessenger> messenger, Deliver deliver)
    : m_state(std::make_shared<State>()) {
    m_state->messenger = std::move(messenger);
    m_state->deliver = std::move(deliver);
}

void MethodReply::send(const MethodResult& result) {
    // The atomic exchange lets exactly one of several competing threads through; later answers are
    // dropped.
    if (m_state->answered.exchange(true)) {
        BV_SOFT_ASSERT(false, "a native call was answered twice");
        return;
    }
    m_state->post(result);
}

bool MethodReply::isAnswered() const { return m_state->answered.load(); }

namespace {

// Completion of one call: the answer may arrive before the caller starts waiting.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    // The result is stored before the signal, because the signal can resume the waiting coroutine,
    // which reads it.
    void set(const MethodResult& result) {
        m_result = result;
        m_done = true;
        Q_EMIT answered();
    }
    bool done() const { return m_done; }
    const MethodResult& result() const { return m_result; }

Q_SIGNALS:
    void answered();

private:
    MethodResult m_result = MethodResult::notImplemented();
    bool m_done = false;
};

} // namespace

MethodChannel::MethodChannel(PlatformMessenger& messenger, QString name)
    : m_messenger(&messenger), m_name(std::move(name)) {}

QCoro::Task<MethodResult> MethodChannel::invokeMethod(QString method, QVariant arguments) const {
    if (!m_messenger)
        co_return MethodResult::notImplemented();
    // Shared with the callback, so a late answer still finds a valid object if the waiting
    // coroutine is gone.
    auto pending = std::make_shared<PendingAnswer>();
    m_messenger->send(m_name, MethodCall{std::move(method), std::move(arguments)},
                      [pending](const MethodResult& result) { pending->set(result); });
    // The answer may already have come during send(). Its signal would then be missed, and waiting
    // for it would never end.
    if (!pending->done())
        co_await qCoro(pending.get(), &PendingAnswer::answered);
    co_return pending->result();
}

namespace method_args {

// Yields an empty string when the arguments are no map, the key is missing or the value is not a
// string; a number is not converted.
QString text(const QVariant& arguments, const QString& key) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return {};
    const QVariant value = arguments.toMap().value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

// Only a real boolean counts: the integer 1 gives false.
bool flag(const QVariant& arguments, const QString& key) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return false;
    const QVariant value = arguments.toMap().value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

double number(const QVariant& arguments, const QString& key) {
    if (arguments.typeId() != QMetaType::QVariantMap)
        return 0;
    const QVariant value = arguments.toMap().value(key);
    // Only numeric types are accepted, so the string "5" gives 0, just as a missing key does.
    // 64-bit integers beyond 2^53 can lose precision as a double.
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toDouble();
    default:
        return 0;
    }
}

} // namespace method_args

} // namespace brakenvale

#include "method_channel.moc"
