/*
 * Answers one engine's multi-window calls by forwarding them to the hub through a guarded pointer,
 * so each call first checks that the hub still exists. Listing, showing and hiding finish at once;
 * creating a window and calling another window's handler finish later, from the event loop. Those
 * two share a pattern: a heap object holds the result, a queued step fills it, and the coroutine
 * waits for its signal only while the result is not there yet.
 */
#include "host/window_facility.h"

#include "host/window_hub.h"

#include <QCoroSignal>
#include <QTimer>

#include <memory>

namespace brakenvale::host {
namespace {

// Completion of one queued step: the answer may arrive before the caller starts waiting.
class Pending : public QObject {
    Q_OBJECT
public:
    // The result and the flag are stored before the signal, because a waiting coroutine may resume
    // inside the emit and read the result at once.
    void set(MethodResult value) {
        result = std::move(value);
        done = true;
        Q_EMIT finished();
    }
    MethodResult result = MethodResult::notImplemented();
    bool done = false;

Q_SIGNALS:
    void finished();
};

Failure goneFailure() {
    return UnknownFailure(QStringLiteral("The window facility is gone"));
}

} // namespace

HubWindowFacility::HubWindowFacility(WindowHub& hub, qint64 ownId) : m_hub(&hub), m_ownId(ownId) {}

HubWindowFacility::~HubWindowFacility() = default;

QCoro::Task<Result<QList<WindowListing>>> HubWindowFacility::windows() {
    if (!m_hub)
        co_return goneFailure();
    QList<WindowListing> listed;
    for (qint64 id : m_hub->windowIds()) {
        if (const WindowController* controller = m_hub->controller(id))
            listed.append(WindowListing{id, controller->arguments()});
    }
    co_return listed;
}

QCoro::Task<Result<qint64>> HubWindowFacility::createWindow(QString arguments) {
    if (!m_hub)
        co_return goneFailure();
    auto pending = std::make_shared<Pending>();
    QPointer<WindowHub> hub = m_hub;
    // The timer is bound to the pending object, which the coroutine frame keeps alive, so the raw
    // pointer is valid whenever the lambda runs. The hub can go first, hence its own guard.
    QTimer::singleShot(0, pending.get(), [hub, arguments, raw = pending.get()] {
        if (!hub) {
            raw->set(MethodResult::error(QStringLiteral("GONE"), QStringLiteral("The window hub is gone")));
            return;
        }
        WindowController& created = hub->createWindowFromText(arguments);
        raw->set(MethodResult::success(created.id()));
    });
    if (!pending->done)
        co_await qCoro(pending.get(), &Pending::finished);
    if (!pending->result.isSuccess())
        co_return UnknownFailure(pending->result.errorMessage());
    co_return pending->result.value().toLongLong();
}

QCoro::Task<Result<Unit>> HubWindowFacility::show(qint64 id) {
    if (!m_hub)
        co_return goneFailure();
    if (!m_hub->showWindow(id))
        co_return UnknownFailure(QStringLiteral("No window %1 to show").arg(id));
    co_return Unit{};
}

QCoro::Task<Result<Unit>> HubWindowFacility::hide(qint64 id) {
    if (!m_hub)
        co_return goneFailure();
    if (!m_hub->hideWindow(id))
        co_return UnknownFailure(QStringLiteral("No window %1 to hide").arg(id));
    co_return Unit{};
}

QCoro::Task<Result<qint64>> HubWindowFacility::ownWindowId() {
    if (!m_hub || !m_hub->controller(m_ownId))
        co_return goneFailure();
    co_return qint64(m_ownId);
}

void HubWindowFacility::setCallHandler(MethodHandler handler) {
    if (!m_hub)
        return;
    if (WindowController* controller = m_hub->controller(m_ownId))
        controller->setCallHandler(std::move(handler));
}

QCoro::Task<MethodResult> HubWindowFacility::invoke(qint64 id, QString method, QVariant arguments) {
    if (!m_hub)
        co_return MethodResult::error(QString::fromLatin1(kUnregistered), QStringLiteral("The window hub is gone"));
    auto pending = std::make_shared<Pending>();
    // The pending object is also the call's context: if this coroutine is destroyed while it
    // waits, the hub drops the answer instead of writing into a freed object.
    m_hub->invoke(id, MethodCall{std::move(method), std::move(arguments)}, pending.get(),
                  [raw = pending.get()](const MethodResult& result) { raw->set(result); });
    if (!pending->done)
        co_await qCoro(pending.get(), &Pending::finished);
    co_return MethodResult(pending->result);
}

} // namespace brakenvale::host

#include "window_facility.moc"
