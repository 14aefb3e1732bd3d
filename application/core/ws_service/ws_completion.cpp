#include "core/ws_service/ws_completion.h"

#include <QCoroSignal>
#include <QPointer>

namespace brakenvale {

void WsCompletion::complete() {
    if (m_done)
        return;
    m_done = true;
    m_ok = true;
    Q_EMIT ended(true);
}

void WsCompletion::fail(const QString& error) {
    if (m_done)
        return;
    m_done = true;
    m_error = error;
    Q_EMIT ended(false);
}

QCoro::Task<WsCompletion::Outcome> WsCompletion::wait(std::chrono::milliseconds limit) {
    if (m_done)
        co_return m_ok ? Outcome::completed : Outcome::failed;
    QPointer<WsCompletion> self(this);
    const std::optional<bool> ok = co_await qCoro(this, &WsCompletion::ended, limit);
    if (!self || !ok)
        co_return Outcome::timedOut;
    co_return *ok ? Outcome::completed : Outcome::failed;
}

} // namespace brakenvale
