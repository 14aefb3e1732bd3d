/*
 * Runs callbacks on Qt timers, each known to the caller by a number. The map owns the running
 * timers: a one-shot timer leaves it when it fires, any timer leaves it when cancelled, and the
 * destructor deletes the rest.
 */
#include "features/binary_trading/domain/binary_trading_ports.h"

#include <QHash>
#include <QTimer>

#include <memory>

namespace brakenvale::binary {

namespace {

class QtBinaryScheduler final : public BinaryScheduler {
public:
    ~QtBinaryScheduler() override {
        for (QTimer* timer : std::as_const(m_timers))
            delete timer;
    }

    quint64 start(std::chrono::milliseconds delay, bool repeating, std::function<void()> fire) override {
        // Numbers begin at 1, which leaves 0 free to mean no timer.
        const quint64 id = ++m_next;
        auto* timer = new QTimer;
        timer->setSingleShot(!repeating);
        timer->setInterval(delay);
        QObject::connect(timer, &QTimer::timeout, timer, [this, id, repeating, fire = std::move(fire)] {
            // Forgotten before the callback runs, so a callback that cancels its own number finds
            // nothing.
            if (!repeating)
                finish(id);
            fire();
        });
        m_timers.insert(id, timer);
        timer->start();
        return id;
    }

    void cancel(quint64 id) override {
        if (QTimer* timer = m_timers.take(id)) {
            timer->stop();
            timer->deleteLater();
        }
    }

    QDateTime now() const override { return QDateTime::currentDateTimeUtc(); }

private:
    void finish(quint64 id) {
        // Deletion is deferred because this runs inside the timer's own signal, with the callback
        // still stored in that connection.
        if (QTimer* timer = m_timers.take(id))
            timer->deleteLater();
    }

    QHash<quint64, QTimer*> m_timers;
    quint64 m_next = 0;
};

} // namespace

std::unique_ptr<BinaryScheduler> makeQtBinaryScheduler() {
    return std::make_unique<QtBinaryScheduler>();
}

} // namespace brakenvale::binary
