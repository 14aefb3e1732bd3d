#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

namespace brakenvale {

namespace detail {
struct WsCompletionState;
}

// A one-shot completion on the UI thread that several coroutines may await with a time limit.
// It is completed or failed once; later calls do nothing. Destroying a pending completion fails
// it, so that nobody waits for it in vain.
//
// A waiter never depends on the completion object, nor the completion on a waiter's frame: both
// share a small state that the completion resolves and the waiter's time limit settles, and a
// waiter is always resumed from the event loop (never from inside complete(), fail() or a
// timer's signal). So a waiter may time out while another one fails the completion, and the
// completion may go away while waiters wait. A QObject so that it can be a connection context.
class WsCompletion : public QObject {
    Q_OBJECT
public:
    enum class Outcome { completed, failed, timedOut };

    explicit WsCompletion(QObject* parent = nullptr);
    ~WsCompletion() override;

    bool isPending() const;
    void complete();
    void fail(const QString& error);
    QString error() const;

    // Resumes when the completion ends or `limit` passes, from the event loop. Safe when the
    // completion is destroyed during the wait (the waiter then sees `failed`).
    QCoro::Task<Outcome> wait(std::chrono::milliseconds limit);

private:
    void resolve(bool ok, const QString& error);

    std::shared_ptr<detail::WsCompletionState> m_state;
};

} // namespace brakenvale
