/*
 * Suspends a coroutine until a one-shot timer fires or its holder closes or is destroyed,
 * whichever comes first, by joining the three signals into one that can be awaited; it returns at
 * once for a null or closed holder.
 */
#include "core/state/holder_pause.h"

#include "core/state/state_holder.h"

#include <QCoroSignal>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace brakenvale {
namespace {

class PauseEnd : public QObject {
    Q_OBJECT
public:
    bool ended = false;
    void end() {
        // A holder may close and then be destroyed during one pause; only the first ending is
        // signalled.
        if (ended)
            return;
        ended = true;
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

} // namespace

QCoro::Task<> pauseWhileOpen(StateHolder* holder, std::chrono::milliseconds interval) {
    QPointer<StateHolder> watched(holder);
    if (!watched || watched->isClosed())
        co_return;
    auto end = std::make_shared<PauseEnd>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, end.get(), &PauseEnd::end);
    QObject::connect(watched.data(), &StateHolder::closed, end.get(), &PauseEnd::end);
    QObject::connect(watched.data(), &QObject::destroyed, end.get(), &PauseEnd::end);
    timer.start(interval);
    auto done = qCoro(end.get(), &PauseEnd::done);
    co_await done;
}

} // namespace brakenvale

#include "holder_pause.moc"
