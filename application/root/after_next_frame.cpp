#include "root/after_next_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>

namespace brakenvale {
namespace {

// Watches the platform window for the paint pass it does next (an expose or an update request)
// and runs the step once that pass is over.
class NextFrameWatch final : public QObject {
public:
    NextFrameWatch(QWidget* owner, std::chrono::milliseconds limit, std::function<void()> step)
        : QObject(owner), m_step(std::move(step)) {
        if (QWindow* window = owner->windowHandle())
            window->installEventFilter(this);
        QTimer::singleShot(limit, this, [this] { fire(); });
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
            m_seen = true;
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] { fire(); });
        }
        return false;
    }

private:
    void fire() {
        if (m_done)
            return;
        m_done = true;
        std::function<void()> step = std::move(m_step);
        deleteLater();
        step();
    }

    std::function<void()> m_step;
    bool m_seen = false;
    bool m_done = false;
};

} // namespace

void runAfterNextFrame(QWidget* window, std::chrono::milliseconds limit, std::function<void()> step) {
    if (!window) {
        step();
        return;
    }
    new NextFrameWatch(window->window(), limit, std::move(step));
}

} // namespace brakenvale
